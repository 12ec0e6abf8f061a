// The design of a low-pass response of any kind: the polynomials of a
// classical response at the asked order or the lowest that meets the stop
// band, or the equal-ripple approximation, with equal terminations of an
// even order by the transformation of response_polynomials.h.
#ifndef ZLADDER_APPROX_RESPONSE_DESIGN_H_
#define ZLADDER_APPROX_RESPONSE_DESIGN_H_

#include <optional>
#include <string>
#include <vector>

#include "approx/approximation.h"
#include "approx/response_polynomials.h"
#include "common/failure.h"
#include "common/real.h"

namespace zl {

// What a design of any response asks.
struct ResponseRequirements {
  ResponseKind kind = ResponseKind::kElliptic;
  // Ripple (equal-ripple kinds), edge, stop band, loss, order, M and typed
  // zeros as the approximation takes them; its `chebyshev` follows `kind`.
  ApproxRequirements approx;
  bool ripple_given = false;            // approx.ripple_db holds a typed value
  std::optional<Real113> edge_loss_db;  // flat kinds; default half_power_loss_db()
  bool equal_terminations = false;      // even equal-ripple orders
  // Equal terminations by default, not asked: an odd order found by the
  // search is noted as nothing special.
  bool equal_by_default = false;
};

struct ResponseDesign {
  ResponseKind kind = ResponseKind::kElliptic;
  // The equal-ripple design of the approximation when the response is one
  // and its own polynomials are not needed (the z-domain path realizes it);
  // then `poly` is empty (order 0).
  std::optional<ApproxDesign> equal_ripple;
  CharacteristicPolynomials poly;
  // The pass band's greatest loss: the ripple, or the loss at the edge.
  Real113 pass_loss_db;
  // Where the stop band starts (the asked edge, or inverse-chebyshev's
  // minima when no edge is asked) and the least loss from it up.
  std::optional<Real113> stopband_edge;
  std::optional<Real113> min_stopband_loss_db;
  std::vector<std::string> warnings;
  std::vector<std::string> notes;
};

// The refusal that means equal terminations cannot be had for these
// requirements: an odd fixed order or one above the orders its synthesis
// reaches, zeros at infinity that no even order
// takes, no order that reaches the least stop-band loss with the
// transformation, or an option that only the untransformed function's
// synthesis takes. A design that has equal terminations only by default
// takes the untransformed function instead; every other refusal raised on
// the way is the design's own.
class EqualTerminationsUnavailable : public Failure {
 public:
  explicit EqualTerminationsUnavailable(std::string message)
      : Failure(FailureKind::kBadInput, std::move(message)) {}
};

// The design: the responses' polynomials at the given order or the lowest
// order (up to kMaxClassicalOrder, or the approximation's for the
// equal-ripple kinds) whose least loss from the stop-band edge reaches
// AMIN. Refused (bad input, one line) for an option that does not fit the
// response: the ripple of a flat response, the edge loss of an equal-ripple
// one, typed zeros or M beside a response without them, equal terminations
// of a flat response or an odd order, an order or stop band that no order
// meets; with equal terminations, the refusals that mean they cannot be
// had are EqualTerminationsUnavailable.
ResponseDesign design_response(const ResponseRequirements& req);

}  // namespace zl

#endif  // ZLADDER_APPROX_RESPONSE_DESIGN_H_
