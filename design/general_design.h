// The ladder of any response from its characteristic polynomials
// (approx/response_polynomials.h) through the general synthesis
// (synthesis/ladder_extraction.h), at 113 bits, as the design core's
// Synthesis: the slots, the modes, the zeros and the denormalized network,
// so that the band transforms, the tee form and every output follow as
// they do for the equal-ripple path.
//
// The load: without one asked, the load that the function implies (the
// source's for an odd order or a flat response, the equal-ripple even
// order's own). An all-pole response takes any load RL that its shape
// allows: |S21|^2 = g * shape with g = 4 RS RL/(RS + RL)^2 / shape(0),
// which must be at most 1 (an even-order Chebyshev, whose shape(0) is below
// 1, takes only loads at least as far from the source as its own). Then
// E E* = F F* + P P* keeps E, and F comes from E E* - g P P*, its roots
// chosen for the side of the source that the load lies on: an even order
// of the pi form (a shunt capacitor first) ends below its source, its tee
// form above.
#ifndef ZLADDER_DESIGN_GENERAL_DESIGN_H_
#define ZLADDER_DESIGN_GENERAL_DESIGN_H_

#include <optional>
#include <string>
#include <vector>

#include "approx/response_design.h"
#include "common/real.h"
#include "design/ladder_synthesis.h"
#include "synthesis/classical_modes.h"
#include "synthesis/transfer_polynomials.h"

namespace zl {

struct GeneralSynthesisRequest {
  CharacteristicPolynomials poly;
  Real113 pass_loss_db;  // the ripple, or the loss at the edge
  Real113 edge;          // WP, in its unit
  Real113 edge_rad_s;    // W0, the edge in rad/s
  std::string unit = "H";           // the unit letter of the edge
  std::string impedance = "50";     // source ohms, as typed
  std::optional<Real113> load_ohms;  // the load of the form asked; none: implied
  LadderForm form = LadderForm::kPi;  // applied afterwards (ladder_form.h)
  std::vector<int> removal;  // zero numbers, ascending frequency; empty: default
  Termination termination = Termination::kDouble;
  // The side of the reflection zeros (F's roots off the axis): the
  // minimum-phase choice by default; the maximum-phase one gives the other,
  // equally valid ladder of the same |S21| (the mirrored one that some
  // tables print). With a load that the shape does not imply, the load
  // decides the side (its pi form ends below or above the source): a choice
  // given that the load does not take is refused.
  std::optional<RootChoice> reflection_zeros;
};

struct GeneralSynthesis {
  Synthesis synthesis;  // pi form, 113 bits
  TransferPolynomials tf;
  // The least loss of the pass band, 10 log10(1/g), in dB: 0 but for a
  // load that the shape does not imply.
  Real113 flat_loss_db;
};

// The transfer polynomials of the response with |S21|^2 = g * shape (g = 1:
// the function's own terminations), F's roots on the side `choice`.
// `closed`: E (and with g below 1 the F of E E* - g P P*) in closed form
// (synthesis/classical_modes.h), in place of the root searches.
TransferPolynomials response_transfer(const CharacteristicPolynomials& c,
                                      const Real113& g,
                                      RootChoice choice = RootChoice::kMinimumPhase,
                                      const ClassicalModes* closed = nullptr);

// A design's response as the design core realizes it: the equal-ripple
// design of the approximation for the z-domain path (`general` empty), or
// the polynomials for the general synthesis (a flat response, equal
// terminations of an even order, a Chebyshev with a load asked); `design`
// describes either in the approximation's terms (order, zeros, least
// stop-band loss, warnings), its frequencies in the unit of the edge.
struct ResponseRoute {
  ResponseDesign response;
  std::optional<CharacteristicPolynomials> general;
  ApproxDesign design;
};
ResponseRoute route_response(const ResponseRequirements& req, bool load_given);

// Runs it; singly terminated (a resistive source, the far end open or
// shorted, no load) for the flat responses. Refused (bad input, one line):
// a load not above 0, a load that no ladder of the response takes (with the
// reason), a singly terminated request with a load or of equal
// terminations, and what the extraction refuses (an element not above 0
// in every removal order tried as NoPositiveLadder).
GeneralSynthesis general_synthesis(const GeneralSynthesisRequest& request);

}  // namespace zl

#endif  // ZLADDER_DESIGN_GENERAL_DESIGN_H_
