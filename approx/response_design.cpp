#include "approx/response_design.h"

#include <optional>
#include <string>
#include <utility>

#include "approx/figures.h"
#include "approx/requirements.h"
#include "common/failure.h"
#include "common/quantity_name.h"

namespace zl {

namespace {

using Quad = Real113::Backend;

Real113 exact(const Quad& q) { return Real113::from_backend(q); }

// The loss in dB at w, in Quad.
Quad loss_quad(const CharacteristicPolynomials& c, const Quad& w) {
  return characteristic_loss_db(c, exact(w)).backend();
}

// The shared checks of the stop band, the loss and the order.
void check_band(const ApproxRequirements& q) {
  check_edge(q.edge);
  if (q.stopband) check_stopband(q.edge, *q.stopband);
  if (q.loss_db) check_loss(*q.loss_db);
  if (q.loss_db && !q.stopband && !q.order) {
    raise_bad_input("A least stop-band loss needs the stop-band edge");
  }
}

std::optional<Quad> normalized_stopband(const ApproxRequirements& q) {
  if (!q.stopband) return std::nullopt;
  return Quad(q.stopband->backend() / q.edge.backend());
}

// The flat responses other than inverse-chebyshev, at order n.
CharacteristicPolynomials monotonic_polynomials(ResponseKind kind, int n,
                                                const Real113& edge_loss) {
  switch (kind) {
    case ResponseKind::kButterworth: return butterworth_polynomials(n, edge_loss);
    case ResponseKind::kLegendre: return legendre_polynomials(n, edge_loss);
    default: return bessel_polynomials(n, edge_loss);
  }
}

void check_classical_order(int n, ResponseKind kind) {
  if (n < kMinDesignOrder || n > kMaxClassicalOrder) {
    raise_bad_input("Order " + std::to_string(n) + ": the " + response_name(kind) +
                    " response is realized at orders " +
                    std::to_string(kMinDesignOrder) + " to " +
                    std::to_string(kMaxClassicalOrder));
  }
}

std::string short_words(int n, const Quad& loss, const Real113& amin) {
  return "Order " + std::to_string(n) + " reaches " + fixed_text(exact(loss), 4) +
         " dB, short of the least stop-band loss " + figure_text(amin) + " dB";
}

ResponseDesign flat_design(const ResponseRequirements& req, const Real113& edge_loss) {
  const ApproxRequirements& q = req.approx;
  const ResponseKind kind = req.kind;
  const std::optional<Quad> ws = normalized_stopband(q);
  ResponseDesign d;
  d.kind = kind;
  d.pass_loss_db = edge_loss;
  if (kind == ResponseKind::kInverseChebyshev) {
    if (!q.loss_db) {
      raise_bad_input("inverse-chebyshev needs " + quantity("loss") +
                      ", its equal stop-band minima");
    }
    if (!q.order && !q.stopband) {
      raise_bad_input("inverse-chebyshev needs " + quantity("stopband") + " or " +
                      quantity("order"));
    }
    auto at = [&](int n) { return inverse_chebyshev_polynomials(n, edge_loss, *q.loss_db); };
    std::optional<InverseChebyshev> got;
    if (q.order) {
      check_classical_order(*q.order, kind);
      got = at(*q.order);
    } else {
      for (int n = kMinDesignOrder; n <= kMaxClassicalOrder && !got; ++n) {
        InverseChebyshev ic = at(n);
        if (ic.stopband_edge.backend() <= *ws) got = std::move(ic);
      }
      if (!got) {
        const InverseChebyshev top = at(kMaxClassicalOrder);
        raise_bad_input("No order up to " + std::to_string(kMaxClassicalOrder) +
                        " of inverse-chebyshev reaches the least stop-band loss " +
                        figure_text(*q.loss_db) + " dB from the stop-band edge: order " +
                        std::to_string(kMaxClassicalOrder) + " reaches it from " +
                        figure_text(exact(top.stopband_edge.backend() * q.edge.backend())));
      }
    }
    d.poly = got->poly;
    const Quad w_min = got->stopband_edge.backend();
    if (ws && *ws < w_min) {
      // Below the minima the loss still rises: the least from WS is at WS.
      const Quad at_ws = loss_quad(d.poly, *ws);
      d.min_stopband_loss_db = exact(at_ws);
      d.stopband_edge = q.stopband;
      d.warnings.push_back(short_words(d.poly.order, at_ws, *q.loss_db) + " at the stop-band edge (its minima start at " +
                           figure_text(exact(w_min * q.edge.backend())) + ")");
    } else {
      d.min_stopband_loss_db = *q.loss_db;
      d.stopband_edge = q.stopband ? *q.stopband : exact(w_min * q.edge.backend());
    }
    return d;
  }
  if (q.order) {
    check_classical_order(*q.order, kind);
    d.poly = monotonic_polynomials(kind, *q.order, edge_loss);
  } else {
    if (!q.loss_db || !q.stopband) {
      raise_bad_input("A least stop-band loss and its edge, or an order, are needed");
    }
    std::optional<Quad> best;
    for (int n = kMinDesignOrder; n <= kMaxClassicalOrder; ++n) {
      CharacteristicPolynomials c = monotonic_polynomials(kind, n, edge_loss);
      const Quad loss = loss_quad(c, *ws);
      if (loss >= q.loss_db->backend()) {
        d.poly = std::move(c);
        break;
      }
      if (!best || loss > *best) best = loss;
    }
    if (d.poly.order == 0) {
      raise_bad_input("No order up to " + std::to_string(kMaxClassicalOrder) + " of " +
                      response_name(kind) + " reaches the least stop-band loss " +
                      figure_text(*q.loss_db) +
                      " dB: the best reaches " + fixed_text(exact(*best), 4) + " dB");
    }
  }
  if (ws) {
    // A monotonic loss: the least from WS up is the loss at WS.
    const Quad loss = loss_quad(d.poly, *ws);
    d.min_stopband_loss_db = exact(loss);
    d.stopband_edge = q.stopband;
    if (q.loss_db && loss < q.loss_db->backend()) {
      d.warnings.push_back(short_words(d.poly.order, loss, *q.loss_db));
    }
  }
  return d;
}

// The iterations of the stop-band edge of the even-order design before its
// transformation: each moves it by the change of w_1 it caused, some
// hundredth of the one before; sixty are met only by a search gone wrong.
constexpr int kEdgeIterations = 60;

// An even-order equal-ripple design with equal terminations whose least
// loss counts from the asked stop-band edge: the approximation is made for
// the edge w0 = sqrt(w_1^2 + (1 - w_1^2) w_s^2) that the transformation
// moves to w_s, w_1 its own lowest reflection zero (found by iteration).
struct TransformedDesign {
  ApproxDesign design;
  CharacteristicPolynomials poly;
};

TransformedDesign transformed_design(const ApproxRequirements& q0, int n) {
  ApproxRequirements q = q0;
  q.order = n;
  auto polynomials = [&](const ApproxDesign& d) {
    std::vector<Real113> w;
    for (const Real113& x : d.omega) w.push_back(x);
    return equal_ripple_polynomials(w, d.zeros_at_infinity, q.ripple_db);
  };
  if (!q.stopband) {
    const ApproxDesign d = approximate(q);
    return {d, equal_termination_polynomials(polynomials(d))};
  }
  const Quad ws = q0.stopband->backend() / q0.edge.backend();
  Quad w0 = ws;
  for (int i = 0; i < kEdgeIterations; ++i) {
    q.stopband = exact(w0 * q0.edge.backend());
    ApproxDesign d = approximate(q);
    const CharacteristicPolynomials c = polynomials(d);
    const Quad w1 = lowest_reflection_zero(c).backend();
    const Quad next = sqrt(w1 * w1 + (1 - w1 * w1) * ws * ws);
    if (abs(next - w0) <= ldexp(w0, kResponseToleranceExponent)) {
      return {std::move(d), equal_termination_polynomials(c)};
    }
    w0 = next;
  }
  throw Failure(FailureKind::kNoConvergence,
                "The stop-band edge of the equal-termination design of order " +
                    std::to_string(n) + " did not settle");
}

ResponseDesign equal_termination_design(const ResponseRequirements& req) {
  const ApproxRequirements& q = req.approx;
  if (!q.zeros.empty()) {
    throw EqualTerminationsUnavailable(quantity("terminations") +
                    " equal transforms the approximation's function; "
                    "typed " +
                    quantity("zeros") + " fix their own");
  }
  ResponseDesign d;
  d.kind = req.kind;
  d.pass_loss_db = q.ripple_db;
  auto finish = [&](TransformedDesign t) {
    d.poly = std::move(t.poly);
    d.min_stopband_loss_db = t.design.min_stopband_loss_db;
    d.stopband_edge = q.stopband;
    d.warnings = t.design.warnings;
    return d;
  };
  if (q.order) {
    check_order(*q.order);
    if (*q.order % 2 != 0) {
      throw EqualTerminationsUnavailable(quantity("terminations") + " equal is for an even order: order " +
                      std::to_string(*q.order) + " has equal terminations without it");
    }
    // An order the transformation's synthesis does not reach.
    try {
      check_classical_order(*q.order, req.kind);
    } catch (const Failure& f) {
      throw EqualTerminationsUnavailable(f.marked_line());
    }
    return finish(transformed_design(q, *q.order));
  }
  // The lowest order: an odd one as the approximation makes it, an even one
  // transformed; an order whose untransformed design falls short is skipped
  // (the transformation only lowers the least loss from WS). So the search
  // starts at the lowest order whose untransformed design meets the loss,
  // which the approximation's own search finds by its bounds without
  // designing the orders below (order_bound.h): the same design as from
  // the lowest order on, where an elliptic order costs an equal-minima
  // search. Where no order from there on has one, the search from the
  // lowest order names the best for the refusal.
  ApproxRequirements plain = q;
  std::optional<Quad> best;
  int best_order = 0;
  // The design of order n, or none, the best least loss kept; `found` the
  // approximation's design of order n when it is at hand.
  auto at_order = [&](int n, std::optional<ApproxDesign> found) -> std::optional<ResponseDesign> {
    if (q.infinity && (n - *q.infinity) % 2 != 0) return std::nullopt;
    if (q.infinity && (*q.infinity > n || (n - *q.infinity) / 2 > kMaxDesignZeros)) {
      return std::nullopt;
    }
    plain.order = n;
    ApproxDesign a = found ? std::move(*found) : approximate(plain);
    Quad loss = a.min_stopband_loss_db->backend();
    if (n % 2 != 0) {
      if (a.meets_loss) {
        d.equal_ripple = std::move(a);
        d.min_stopband_loss_db = d.equal_ripple->min_stopband_loss_db;
        d.stopband_edge = q.stopband;
        if (!req.equal_by_default) {
          d.notes.push_back("order " + std::to_string(n) +
                            " is odd: its terminations are equal as it is");
        }
        return d;
      }
    } else if (a.meets_loss) {
      TransformedDesign t = transformed_design(q, n);
      loss = t.design.min_stopband_loss_db->backend();
      if (t.design.meets_loss) return finish(std::move(t));
    }
    if (!best || loss > *best) {
      best = loss;
      best_order = n;
    }
    return std::nullopt;
  };
  int first = kMinDesignOrder;
  // The search's design of its order is the one of that fixed order (the
  // same shape, and it meets the loss: no warning). Chebyshev orders cost
  // some 20 us each: their search would cost more than it saves where no
  // order up to kMaxClassicalOrder is found.
  std::optional<ApproxDesign> lowest;
  if (q.loss_db && !q.chebyshev) {
    try {
      lowest = approximate(q);
      if (lowest->order <= kMaxClassicalOrder) {
        first = lowest->order;
      } else {
        lowest.reset();
      }
    } catch (const Failure&) {
      // No order reaches the loss untransformed: the search below says so.
    }
  }
  for (int n = first; n <= kMaxClassicalOrder; ++n) {
    std::optional<ApproxDesign> found;
    if (n == first && lowest) found = std::move(lowest);
    if (std::optional<ResponseDesign> r = at_order(n, std::move(found))) return std::move(*r);
  }
  if (first > kMinDesignOrder) {
    best.reset();
    for (int n = kMinDesignOrder; n <= kMaxClassicalOrder; ++n) at_order(n, std::nullopt);
  }
  if (!best) {
    throw EqualTerminationsUnavailable("No order up to " + std::to_string(kMaxClassicalOrder) +
                                       " fits " + quantity("infinity"));
  }
  throw EqualTerminationsUnavailable("No order up to " + std::to_string(kMaxClassicalOrder) +
                  " with equal terminations reaches the least stop-band loss " +
                  figure_text(*q.loss_db) +
                  " dB: the best, order " + std::to_string(best_order) + ", reaches " +
                  fixed_text(exact(*best), 4) + " dB");
}

}  // namespace

ResponseDesign design_response(const ResponseRequirements& req) {
  const ResponseKind kind = req.kind;
  ApproxRequirements q = req.approx;
  // The response is the kind; the approximation's own flag for all zeros at
  // infinity follows from it, and a caller that set the flag for another
  // response would otherwise get that response without a word.
  if (q.chebyshev && kind != ResponseKind::kChebyshev) {
    raise_bad_input(quantity("chebyshev") + " and " + quantity("response") + " " +
                    response_name(kind) + " exclude each other");
  }
  const bool ripple_kind = is_equal_ripple(kind);
  if (!ripple_kind && req.ripple_given) {
    raise_bad_input(quantity("ripple") + " is the ripple of the equal-ripple responses; " +
                    response_name(kind) + " takes " + quantity("edge_loss") +
                    ", its loss at the edge");
  }
  if (ripple_kind && req.edge_loss_db) {
    raise_bad_input(quantity("edge_loss") + " is for the flat responses; " + response_name(kind) +
                    " takes " + quantity("ripple"));
  }
  if (ripple_kind && !req.ripple_given) {
    raise_bad_input(quantity("ripple") + " is needed for the " + response_name(kind) + " response");
  }
  if (kind != ResponseKind::kElliptic && (!q.zeros.empty() || q.infinity)) {
    if (kind == ResponseKind::kChebyshev) {
      // The approximation's own words for the Chebyshev type.
      q.chebyshev = true;
      approximate(q);
    }
    raise_bad_input(quantity("zeros") + " and " + quantity("infinity") +
                    " are for the elliptic response, not " + response_name(kind));
  }
  if (!ripple_kind) {
    if (req.equal_terminations) {
      raise_bad_input(quantity("terminations") +
                      " equal is for even-order elliptic and "
                      "Chebyshev designs: " +
                      response_name(kind) + " has equal terminations at every order");
    }
    const Real113 edge_loss =
        req.edge_loss_db ? *req.edge_loss_db : half_power_loss_db();
    if (!(edge_loss > Real113(0)) || edge_loss > Real113(kMaxRippleDb)) {
      raise_bad_input(quantity("edge_loss") + " " + figure_text(edge_loss) +
                      " dB is not above 0 and at most " + std::to_string(kMaxRippleDb) + " dB");
    }
    check_band(q);
    return flat_design(req, edge_loss);
  }
  q.chebyshev = kind == ResponseKind::kChebyshev;
  if (req.equal_terminations) {
    ResponseRequirements r = req;
    r.approx = q;
    check_ripple(q.ripple_db);
    check_band(q);
    if (!q.loss_db && !q.order) {
      raise_bad_input("A least stop-band loss or an order is needed");
    }
    if (!q.chebyshev && !q.stopband) {
      raise_bad_input("The elliptic type needs the stop-band edge");
    }
    if (q.infinity) check_infinity(*q.infinity, q.order);
    return equal_termination_design(r);
  }
  ResponseDesign d;
  d.kind = kind;
  d.equal_ripple = approximate(q);
  d.pass_loss_db = q.ripple_db;
  d.min_stopband_loss_db = d.equal_ripple->min_stopband_loss_db;
  d.stopband_edge = q.stopband;
  d.warnings = d.equal_ripple->warnings;
  return d;
}

}  // namespace zl
