// The coupled-resonator forms of an all-pole band-pass design: coupled-c
// (parallel resonators to ground coupled by series capacitors) and
// coupled-l (coupled by series inductors), every resonator with the same
// inductor (synthesis/coupled_resonator.h).
//
// No exact ladder of the band-pass function has this form: the function has
// as many zeros of transmission at 0 Hz as at infinity, coupled resonators
// have all but one of theirs at one of them, and Norton's transformations
// keep the zeros. The only exact case is one resonator loaded directly by
// both terminations (order 1): it is the band-pass ladder itself. Every
// other coupled design is approximate: designed from the prototype's
// coupling coefficients and external Q's, its true loss computed by the
// analysis, then tuned (synthesis/coupled_tuning.h) so that its pass band
// meets the requirement as stated (the loss amax at both edges, and for an
// equal-ripple response at every ripple's peak), and checked against the
// requirement with the check's own search: the pass band's loss at most
// amax, the stop bands' at least the loss asked.
//
// What is left of the ideal function is deviation_db: the largest
// |loss - ideal loss| over kDeviationPoints frequencies evenly spaced from
// the lower stop-band edge F3 to the upper one F4 (the pass band and both
// transition bands, ends included); without a stop band, from F1 - B/2 to
// F2 + B/2 (B = F2 - F1). The ideal loss is the exact band-pass ladder's.
#ifndef ZLADDER_DESIGN_COUPLED_FORM_H_
#define ZLADDER_DESIGN_COUPLED_FORM_H_

#include <optional>
#include <string>

#include "analysis/network.h"
#include "approx/response_polynomials.h"
#include "design/filter_masks.h"
#include "design/ladder_check.h"
#include "synthesis/coupled_resonator.h"

namespace zl {

struct CoupledFormRequest {
  CouplingKind kind = CouplingKind::kCapacitive;
  // Every resonator's inductor, in henries; none: kDefaultInductanceFactor
  // times the least at which both ends can be coupled (for one resonator
  // the least, where it is the band-pass ladder exactly).
  std::optional<double> resonator_h;
};

// The default resonator inductance over the least: at the least an end is
// loaded directly, and its resonator's tuning and loaded Q are then one
// value, too few for the tuning to hold the pass band; at twice the least
// each end is coupled through a series element of about the termination's
// reactance (for capacitive coupling exactly: the end resonator's load is
// halved), which the tuning moves freely.
inline constexpr long double kDefaultInductanceFactor = 2;

// "coupled-c" or "coupled-l".
const char* coupled_form_name(CouplingKind kind);

// The kind of a coupled form's name; none for any other text.
std::optional<CouplingKind> coupled_form_kind(const std::string& name);

// The widest band the forms take: a fractional bandwidth (F2 - F1)/F0 of
// 40 %. The tuned designs meet their requirements well beyond the 20 % of
// the classical narrow-band rule, but near 50 % a capacitive coupling uses
// up its resonators' capacitors and an inductive one's couplings no longer
// settle.
inline constexpr double kMaxCoupledFractionalBandwidth = 0.4;

inline constexpr int kDeviationPoints = 4001;

struct CoupledFigures {
  CouplingKind kind = CouplingKind::kCapacitive;
  bool exact = false;
  double resonator_h = 0;
  double deviation_db = 0;
  double deviation_low_hz = 0, deviation_high_hz = 0;  // the span of its grid
  int fit_steps = 0, hold_steps = 0;
  // Whether the tuned ladder meets the requirement (check_coupled).
  bool meets = false;
};

// What the coupled form needs of the design: the exact band-pass ladder of
// an all-pole response (the pi form, doubly terminated), its masks and the
// band's edges. check_coupled_request needs neither the ladder nor the
// masks.
struct CoupledSource {
  const Network* exact = nullptr;
  ResponseKind response = ResponseKind::kChebyshev;
  int zeros_finite = 0;  // NZ
  bool doubly_terminated = true;
  const FilterMasks* masks = nullptr;
  std::vector<double> edges_hz, stop_edges_hz;  // F1, F2 and F3, F4 (or none)
  int order = 0;
};

struct CoupledLadder {
  Network network;  // tuned
  CoupledFigures figures;
  LossCheck check;  // against the requirement
  std::string note;  // what was done, for the design's notes
};

// The refusal, when there is one, of a coupled form for this design (bad
// input, one line naming the option): not a band-pass, a response with
// finite zeros, singly terminated, a band wider than the limit, a
// resonator inductance not above 0 or below the least.
void check_coupled_request(const CoupledSource& s, const CoupledFormRequest& r);

// The tuned coupled ladder of the design, checked against the requirement.
// Refused as check_coupled_request refuses, and as coupled_resonators
// refuses the plan.
CoupledLadder coupled_ladder(const CoupledSource& s, const CoupledFormRequest& r);

// The loss check of a coupled ladder against the requirement: measured as
// check_ladder measures, agreeing when the pass band's loss lies within 0
// and amax (both less the masks' offset, as check_ladder reads them; a loss
// below the function's least is no fault) and the stop bands' is at least
// amin, each to kCheckToleranceDb.
LossCheck check_coupled(const Network& net, const FilterMasks& m, int order);

}  // namespace zl

#endif  // ZLADDER_DESIGN_COUPLED_FORM_H_
