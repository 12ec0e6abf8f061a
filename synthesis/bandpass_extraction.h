// An equivalent band-pass ladder: the input admittance of a doubly
// terminated band-pass function (synthesis/bandpass_admittance.h) expanded
// into elements in a given order of removal of its transmission zeros.
//
// The function has M zeros at s = 0, M at infinity and finite ones w_k
// (normalized to the centre, numbered 1, 2, ... in ascending frequency).
// The admittance Y = N/D at the source starts with its poles at 0 and at
// infinity (a shunt arm first); the expansion removes, token by token:
//   kZeroAtInfinity  the whole pole at infinity, from the immittance that
//                    holds it: a shunt capacitor (from Y) or a series
//                    inductor (from Z = 1/Y); the pole moves to the other;
//   kZeroAtDc        the whole pole at 0: a shunt inductor or a series
//                    capacitor, likewise;
//   k >= 1           the finite zero w_k by zero shifting: part of the pole
//                    at infinity (w_k above the centre) or at 0 (below it)
//                    is removed, so much that what remains vanishes at
//                    j w_k, from the immittance that holds that pole; then
//                    the pole of its inverse at j w_k is removed whole as a
//                    resonator in the other place: a parallel L-C tank in
//                    the line (after a shunt element) or a series L-C trap
//                    to ground (after a series one).
// Every order of the tokens in which each finite zero comes before the last
// whole removal of the pole it shifts gives a canonic ladder of the same
// transfer function, ending in a load resistance (which differs from one
// order to another: the orders move the impedance level).
//
// As in synthesis/ladder_extraction.h the steps run in WorkReal and every
// ladder is checked before it is returned: each element above 0, and its
// transducer gain, with the values rounded to Real113 (and computed in
// Real113), equal to that of the function, 4 Re Y / |1 + Y|^2, to 1e-10 dB
// across the band, the transition, the stop bands and beside every zero.
#ifndef ZLADDER_SYNTHESIS_BANDPASS_EXTRACTION_H_
#define ZLADDER_SYNTHESIS_BANDPASS_EXTRACTION_H_

#include <optional>
#include <string>
#include <vector>

#include "analysis/network.h"
#include "common/real.h"
#include "synthesis/bandpass_admittance.h"

namespace zl {

inline constexpr int kZeroAtDc = 0;
inline constexpr int kZeroAtInfinity = -1;

// One removal: a single element (shunt or series), or a resonator of a
// finite zero (a series L-C trap to ground, or a parallel L-C tank in the
// line), with its values normalized (centre 1 rad/s, source 1 ohm).
struct BandStep {
  Place place = Place::kShunt;
  bool resonator = false;
  ElementKind kind = ElementKind::kCapacitor;  // a single element's
  Real113 value;                               // a single element's
  Real113 L, C;                                // a resonator's
  int token = 0;                               // what the step removes
  bool partial = false;                        // a zero-shifting element
};

// A frequency of the self-check and the function's gain there.
struct BandCheckPoint {
  Real113 w, gain;
};

struct BandLadderRequest {
  BandAdmittance y;
  int M = 0;                   // zeros at 0, and at infinity
  std::vector<WorkReal> zeros;  // finite, normalized, ascending
  Real113 bandwidth;           // relative: where the self-check looks
  std::vector<int> tokens;
  // The function's gains at the self-check's frequencies, when computed
  // once for many orders (band_check_points); empty: computed here.
  std::vector<BandCheckPoint> check_points;
};

struct BandLadder {
  std::vector<BandStep> steps;  // from the source end
  Real113 load;                 // ohms, normalized
  Real113 self_check_db;
};

// True when the tokens are a removal order of M zeros at 0 and at infinity
// and the finite zeros 1..nz, each finite zero before the last whole
// removal of the pole it shifts (`above[k-1]`: zero k lies above the
// centre, so it shifts the pole at infinity).
bool band_tokens_ordered(const std::vector<int>& tokens, int M, const std::vector<bool>& above);

// The ladder of one order. Refused (bad input, one line): tokens that are
// not such an order, an element not above 0 (which one, from the source),
// polynomials not of this form, a ladder that fails the self-check.
BandLadder extract_band_ladder(const BandLadderRequest& request);

// The self-check's frequencies (across the band, the transition, the stop
// bands and beside every zero, none within 1e-6 of a zero) and the
// function's gain 4 Re Y / |1 + Y|^2 at each.
std::vector<BandCheckPoint> band_check_points(const BandAdmittance& y,
                                              const std::vector<WorkReal>& zeros,
                                              const Real113& bandwidth);

// An order as text: "inf", "0" and the zero numbers, comma-separated.
std::string band_tokens_text(const std::vector<int>& tokens);

}  // namespace zl

#endif  // ZLADDER_SYNTHESIS_BANDPASS_EXTRACTION_H_
