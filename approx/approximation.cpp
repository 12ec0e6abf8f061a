#include "approx/approximation.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "approx/equal_minima.h"
#include "approx/figures.h"
#include "approx/implied_stopband.h"
#include "approx/loss_function.h"
#include "approx/loss_minima.h"
#include "approx/order_bound.h"
#include "common/failure.h"

namespace zl {

namespace {

using Quad = Real113::Backend;

// Newton steps of the equal-minima search: from the M = 1 zeros it
// converges in about ten, so fifty are met only by a search gone wrong.
constexpr int kNewtonSteps = 50;
// The zeros and the minima are located to 2^-100 in z: some 10^4 units in
// the last place of a 113-bit value, and 10^-14 of the last of the 16 digits
// that are written.
constexpr int kToleranceExponent = -100;

Quad tolerance() { return ldexp(Quad(1), kToleranceExponent); }

// The kinds whose zeros the approximation finds (typed zeros are given).
enum class Kind { kElliptic, kChebyshev };

struct Shape {
  int order = 0, NZ = 0, M = 0;
};

// The numeric work of one design: the finite zeros as images (ascending)
// and, with a stop-band edge, the least loss there.
struct Solution {
  Shape shape;
  std::vector<Quad> z;
  std::optional<Quad> loss_db;
};

// "M = 2", or "2 at infinity".
std::string infinity_words(int M, Words w) {
  return w == Words::kProgram ? "M = " + std::to_string(M) : std::to_string(M) + " at infinity";
}

std::string shape_words(const Shape& s, Words w) {
  return "order " + std::to_string(s.order) + " with " + infinity_words(s.M, w);
}

// Runs a numeric step, a failure of the Boost.Math functions turned into
// one of the system's.
template <class Fn>
auto numeric(Fn&& fn) {
  return as_failure("The elliptic functions failed: ", std::forward<Fn>(fn));
}

Quad least_loss(const std::vector<Quad>& z, int M, const Quad& ripple_db,
                const Quad& z_s) {
  const ExponentMinimum<Quad> least =
      least_exponent(z, M, z_s, tolerance(), kMinimumSteps);
  return loss_db(ripple_factor_squared(ripple_db), least.value);
}

// The zeros with equal stop-band minima for the shape (NZ > 0), stop-band
// modulus k, with those minima.
EqualMinima<Quad> equal_minima_design(const Shape& s, const Quad& k) {
  try {
    return numeric([&] {
      return equal_minima_zeros(s.NZ, s.M, k, tolerance(), kNewtonSteps);
    });
  } catch (const Failure& f) {
    if (f.kind() != FailureKind::kNoConvergence) throw;
    throw Failure(FailureKind::kNoConvergence,
                  "No zeros found for " + shape_words(s, Words::kTrade) + ": " + f.message());
  }
}

// What every kind needs: the ripple and the edge, and the stop band.
struct Band {
  Quad ripple_db;
  std::optional<Quad> k;    // WP/WS
  std::optional<Quad> z_s;  // image of WS/WP
};

Band band_of(const ApproxRequirements& req) {
  Band b;
  b.ripple_db = req.ripple_db.backend();
  if (req.stopband) {
    b.k = req.edge.backend() / req.stopband->backend();
    b.z_s = image_of_modulus(*b.k);
  }
  return b;
}

Solution solve(const Shape& s, std::vector<Quad> z, const Band& b) {
  Solution sol{s, std::move(z), std::nullopt};
  if (b.z_s) {
    sol.loss_db =
        numeric([&] { return least_loss(sol.z, s.M, b.ripple_db, *b.z_s); });
  }
  return sol;
}

// The search has found the minima on [z_s, 1) already: the least loss is
// the least of them.
Solution elliptic_solution(const Shape& s, const Band& b) {
  if (s.NZ == 0) return solve(s, {}, b);
  if (s.M == 1) {
    // The elliptic function in closed form: its stop-band minima are all
    // equal, so the least is the value at the stop-band edge, with no
    // search (the sweep test of the least loss holds it to that).
    std::vector<Quad> z = numeric([&] {
      return elliptic_zero_images(2 * s.NZ + 1, *b.k);
    });
    const Quad g = loss_exponent(z, 1, *b.z_s);
    return {s, std::move(z), numeric([&] {
              return loss_db(ripple_factor_squared(b.ripple_db), g);
            })};
  }
  EqualMinima<Quad> em = equal_minima_design(s, *b.k);
  const Quad least = least_of(em.minima).value;
  return {s, std::move(em.zeros), numeric([&] {
            return loss_db(ripple_factor_squared(b.ripple_db), least);
          })};
}

Solution chebyshev_solution(int order, const Band& b) {
  return solve({order, 0, order}, {}, b);
}

// The orders that the lowest-order search tries, lowest first.
std::vector<Shape> search_shapes(Kind kind, std::optional<int> M) {
  std::vector<Shape> shapes;
  for (int n = kMinDesignOrder; n <= kMaxDesignOrder; ++n) {
    const int m = kind == Kind::kChebyshev ? n : M ? *M : (n % 2 != 0 ? 1 : 2);
    if (m > n || (n - m) % 2 != 0 || (n - m) / 2 > kMaxDesignZeros) continue;
    shapes.push_back({n, (n - m) / 2, m});
  }
  return shapes;
}

// The closed-form bounds on the least loss of the designs of every order
// (order_bound.h).
OrderBounds order_bounds(const Band& b) {
  return OrderBounds(b.k->convert_to<double>(), b.z_s->convert_to<double>(),
                     b.ripple_db.convert_to<double>());
}

// The lowest order whose least loss reaches AMIN, as designing every order
// from the lowest on would find it, but designing only the orders whose
// bound may reach AMIN. When none does, the refusal names the design of the
// largest least loss (the lowest order of them on a tie), found by designing
// the orders in descending bound until no bound may beat the best so far.
Solution lowest_order(Kind kind, std::optional<int> M, const Band& b,
                      const Quad& amin, const Real113& amin_shown, Words w) {
  const std::vector<Shape> shapes = search_shapes(kind, M);
  const std::size_t count = shapes.size();
  const OrderBounds bounds = order_bounds(b);
  std::vector<double> bound(count);
  for (std::size_t i = 0; i < count; ++i) {
    bound[i] = kind == Kind::kChebyshev ? bounds.chebyshev_db(shapes[i].order)
                                        : bounds.elliptic_db(shapes[i].order);
  }
  const double amin_d = amin.convert_to<double>();
  std::vector<std::optional<Solution>> solved(count);
  auto solution = [&](std::size_t i) -> const Solution& {
    if (!solved[i]) {
      solved[i] = kind == Kind::kChebyshev
                      ? chebyshev_solution(shapes[i].order, b)
                      : elliptic_solution(shapes[i], b);
    }
    return *solved[i];
  };
  for (std::size_t i = 0; i < count; ++i) {
    if (!may_reach(bound[i], amin_d)) continue;
    if (*solution(i).loss_db >= amin) return std::move(*solved[i]);
  }
  std::vector<std::size_t> by_bound(count);
  for (std::size_t i = 0; i < count; ++i) by_bound[i] = i;
  std::stable_sort(by_bound.begin(), by_bound.end(),
                   [&](std::size_t x, std::size_t y) {
                     return bound[x] > bound[y];
                   });
  std::optional<std::size_t> best;
  for (std::size_t i : by_bound) {
    if (best && !may_reach(bound[i],
                           solved[*best]->loss_db->convert_to<double>())) {
      break;  // every later bound is lower still
    }
    const Quad& loss = *solution(i).loss_db;
    if (!best) {
      best = i;
      continue;
    }
    const Quad& best_loss = *solved[*best]->loss_db;
    if (loss > best_loss || (loss == best_loss && i < *best)) best = i;
  }
  // search_shapes is never empty: n = M + 2 (or n = M for M >= 2) has NZ <= 1.
  const Solution& top = *solved[*best];
  raise_bad_input("No order up to " + std::to_string(shapes.back().order) +
                  " reaches " +
                  (w == Words::kProgram ? "AMIN = " + figure_text(amin_shown)
                                        : "the least stop-band loss " + figure_text(amin_shown)) +
                  " dB: the best allowed design, " + shape_words(top.shape, w) +
                  ", reaches " +
                  fixed_text(Real113::from_backend(*top.loss_db), 4) + " dB");
}

Real113 exact(const Quad& q) { return Real113::from_backend(q); }

ApproxDesign design_of(const Solution& sol, const ApproxRequirements& req,
                       const std::vector<Real113>* typed) {
  ApproxDesign d;
  d.order = sol.shape.order;
  d.finite_zeros = sol.shape.NZ;
  d.zeros_at_infinity = sol.shape.M;
  for (std::size_t i = 0; i < sol.z.size(); ++i) {
    const Quad w = frequency_of_image(sol.z[i]);
    d.z.push_back(exact(sol.z[i]));
    d.omega.push_back(exact(w));
    d.frequency.push_back(typed ? (*typed)[i] : exact(w * req.edge.backend()));
  }
  if (sol.loss_db) {
    d.min_stopband_loss_db = exact(*sol.loss_db);
    if (req.loss_db) d.meets_loss = *d.min_stopband_loss_db >= *req.loss_db;
  }
  return d;
}

// `who_reach`: "Order 5 reaches", "The typed zeros reach".
void warn_if_short(ApproxDesign& d, const ApproxRequirements& req,
                   const std::string& who_reach) {
  if (d.meets_loss) return;
  d.warnings.push_back(
      who_reach + " " + fixed_text(*d.min_stopband_loss_db, 4) +
      " dB, short of " +
      named_value(req.words, "the least stop-band loss", "AMIN", figure_text(*req.loss_db)) +
      " dB");
}

void check_combination(const ApproxRequirements& req) {
  const Words w = req.words;
  const bool program = w == Words::kProgram;
  check_ripple(req.ripple_db, w);
  check_edge(req.edge, w);
  if (req.stopband) check_stopband(req.edge, *req.stopband, w);
  if (req.loss_db) check_loss(*req.loss_db, w);
  if (req.order) check_order(*req.order);
  if (req.infinity) check_infinity(*req.infinity, req.order, w);
  if (req.chebyshev && !req.zeros.empty()) {
    raise_bad_input("Typed zeros and the Chebyshev type exclude each other");
  }
  if (req.chebyshev && req.infinity) {
    raise_bad_input(program ? "The Chebyshev type has all its zeros at infinity: M is not given "
                              "for it"
                            : "The Chebyshev type has all its zeros at infinity: their number "
                              "is not given for it");
  }
  if (req.loss_db && !req.stopband) {
    raise_bad_input(std::string("A least stop-band loss needs the stop-band edge") +
                    (program ? " WS" : ""));
  }
  if (req.zeros.empty() && !req.loss_db && !req.order) {
    raise_bad_input(std::string("A least stop-band loss") + (program ? " AMIN" : "") +
                    " or an order is needed");
  }
  if (!req.chebyshev && req.zeros.empty() && !req.stopband) {
    raise_bad_input(std::string("The elliptic type needs the stop-band edge") +
                    (program ? " WS" : ""));
  }
}

ApproxDesign typed_design(const ApproxRequirements& req, const Band& b) {
  const bool program = req.words == Words::kProgram;
  check_zeros(req.edge, req.zeros, req.words);
  const int NZ = static_cast<int>(req.zeros.size());
  if (req.order && !req.infinity && *req.order < 2 * NZ) {
    raise_bad_input("Order " + std::to_string(*req.order) +
                    " leaves no room for " + std::to_string(NZ) + " typed zeros (" +
                    (program ? "2 NZ = " + std::to_string(2 * NZ)
                             : "each a pair: order " + std::to_string(2 * NZ) + " at least") +
                    ")");
  }
  const int M = req.infinity ? *req.infinity
                : req.order  ? *req.order - 2 * NZ
                             : 1;
  const int order = 2 * NZ + M;
  if (req.order && *req.order != order) {
    raise_bad_input("Order " + std::to_string(*req.order) +
                    (program ? " differs from 2 NZ + M = " + std::to_string(order) +
                                   " of the typed zeros"
                             : " differs from " + std::to_string(order) +
                                   ", twice the typed zeros and those at infinity"));
  }
  check_order(order);
  std::vector<Real113> sorted = req.zeros;
  std::sort(sorted.begin(), sorted.end());
  std::vector<Quad> z;
  for (const Real113& f : sorted) {
    z.push_back(image_of_frequency(Quad(f.backend() / req.edge.backend())));
  }
  ApproxDesign d =
      design_of(solve({order, NZ, M}, std::move(z), b), req, &sorted);
  for (const Real113& f : sorted) {
    if (req.stopband && f < *req.stopband) {
      d.warnings.push_back(
          "Zero frequency " + figure_text(f) +
          " lies below the " +
          named_value(req.words, "stop-band edge", "WS", figure_text(*req.stopband)));
    }
  }
  if (req.loss_db) warn_if_short(d, req, "The typed zeros reach");
  return d;
}

ApproxDesign fixed_order_design(Kind kind, const ApproxRequirements& req,
                                const Band& b) {
  const int n = *req.order;
  Solution sol;
  if (kind == Kind::kChebyshev) {
    sol = chebyshev_solution(n, b);
  } else {
    const int M = req.infinity ? *req.infinity : (n % 2 != 0 ? 1 : 2);
    const Shape s{n, (n - M) / 2, M};
    if (s.NZ > kMaxDesignZeros) {
      raise_bad_input("Order " + std::to_string(n) + " with " + infinity_words(M, req.words) +
                      " needs " +
                      std::to_string(s.NZ) + " finite zeros, more than " +
                      std::to_string(kMaxDesignZeros));
    }
    sol = elliptic_solution(s, b);
  }
  ApproxDesign d = design_of(sol, req, nullptr);
  if (req.loss_db)
    warn_if_short(d, req, "Order " + std::to_string(n) + " reaches");
  return d;
}

}  // namespace

ApproxDesign approximate(const ApproxRequirements& req) {
  check_combination(req);
  const Band b = band_of(req);
  if (!req.zeros.empty()) return typed_design(req, b);
  const Kind kind = req.chebyshev ? Kind::kChebyshev : Kind::kElliptic;
  if (req.order) return fixed_order_design(kind, req, b);
  return design_of(
      lowest_order(kind, req.infinity, b, req.loss_db->backend(), *req.loss_db,
                   req.words),
      req, nullptr);
}

std::optional<ZerosStopband> stopband_of_zeros(std::vector<Real113> z, int M,
                                               const Real113& ripple_db) {
  std::sort(z.begin(), z.end());
  std::vector<Quad> zq;
  for (const Real113& x : z) zq.push_back(x.backend());
  const auto s = numeric(
      [&] { return implied_stopband(zq, M, tolerance(), kMinimumSteps); });
  if (!s) return std::nullopt;
  return ZerosStopband{
      exact(s->edge_ratio),
      exact(numeric([&] {
        return loss_db(ripple_factor_squared(ripple_db.backend()),
                       s->least_exponent);
      }))};
}

}  // namespace zl
