// The best finite zeros for M zeros at infinity: all stop-band minima equal.
//
// For NZ finite zeros z_1 < ... < z_NZ in (z_s, 1), G has NZ + 1 minima on
// [z_s, 1): the value at z_s and one on each segment above a zero (see
// loss_minima.h). The zeros that maximize the least of them make them all
// equal, so they solve the NZ equations
//
//   F_j(z) = m_j(z) - m_0(z) = 0,   j = 1..NZ,
//
// m_j the minimum of G on segment j. At an inner minimum dG/dy = 0, and the
// ends z_s and 1 do not move, so dm_j/dz_i is the partial derivative of G at
// the point of that minimum: 4 y_j / (y_j^2 - z_i^2). Newton's method runs on
// these equations with two safeguards: a step is shortened so that no zero
// moves more than a third of the way to a neighbour (another zero, z_s or 1),
// which keeps the zeros in order and inside the band, and it is halved until
// the largest |F_j| falls. The linear systems are solved by LU decomposition
// with partial pivoting (Boost.uBLAS).
#ifndef ZLADDER_APPROX_EQUAL_MINIMA_H_
#define ZLADDER_APPROX_EQUAL_MINIMA_H_

#include <boost/numeric/ublas/lu.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "approx/elliptic_zeros.h"
#include "approx/loss_minima.h"
#include "common/failure.h"

namespace zl {

// Halvings of one Newton step before the search gives up on it: 2^-60 of a
// step is below every tolerance used.
constexpr int kStepHalvings = 60;
// Steps of each minimum search: a bisection of the unit interval reaches
// 2^-113 in 113 steps, so this bound is only met by a search gone wrong.
constexpr int kMinimumSteps = 400;

template <class F>
struct EqualMinima {
  std::vector<F> zeros;                    // ascending
  std::vector<ExponentMinimum<F>> minima;  // at z_s, then above each zero
};

namespace equal_minima_detail {

template <class F>
F largest_magnitude(const std::vector<F>& v) {
  using std::abs;
  F m = 0;
  for (const F& x : v) m = std::max(m, F(abs(x)));
  return m;
}

template <class F>
std::vector<F> residuals(const std::vector<ExponentMinimum<F>>& minima) {
  std::vector<F> r;
  for (std::size_t j = 1; j < minima.size(); ++j) {
    r.push_back(minima[j].value - minima[0].value);
  }
  return r;
}

template <class F>
std::vector<F> minimum_points(const std::vector<ExponentMinimum<F>>& minima) {
  std::vector<F> p;
  for (const auto& m : minima) p.push_back(m.point);
  return p;
}

// The Newton step: solves J d = -r, J(j, i) = dm_j/dz_i - dm_0/dz_i.
// Raises kNoConvergence when J is singular.
template <class F>
std::vector<F> newton_step(const std::vector<F>& zeros,
                           const std::vector<ExponentMinimum<F>>& minima,
                           const std::vector<F>& r) {
  namespace ublas = boost::numeric::ublas;
  const std::size_t n = zeros.size();
  ublas::matrix<F> J(n, n);
  ublas::vector<F> d(n);
  const F& y0 = minima[0].point;
  for (std::size_t j = 0; j < n; ++j) {
    const F& yj = minima[j + 1].point;
    for (std::size_t i = 0; i < n; ++i) {
      J(j, i) = loss_exponent_zero_slope(zeros[i], yj) -
                loss_exponent_zero_slope(zeros[i], y0);
    }
    d(j) = -r[j];
  }
  ublas::permutation_matrix<std::size_t> pivots(n);
  if (ublas::lu_factorize(J, pivots) != 0) {
    throw Failure(FailureKind::kNoConvergence,
                  "The equal-minima equations became singular");
  }
  ublas::lu_substitute(J, pivots, d);
  return std::vector<F>(d.begin(), d.end());
}

// True when the step d moves no zero by more than tol (1 - z_i), or by more
// than 8 units in the last place of a z near 1 (2^-110 at 113 bits) where
// that is less: close to z = 1 only the distance to 1 tells the frequency,
// 1/sqrt(1 - z^2), and the floor is what a z of F can resolve there.
template <class F>
bool step_within_tolerance(const std::vector<F>& zeros, const std::vector<F>& d,
                           const F& lambda, const F& tol) {
  using std::abs;
  using std::ldexp;
  const F floor = ldexp(F(1), 3 - std::numeric_limits<F>::digits);
  for (std::size_t i = 0; i < zeros.size(); ++i) {
    if (abs(lambda * d[i]) > std::max(F(tol * (1 - zeros[i])), floor)) {
      return false;
    }
  }
  return true;
}

// The largest fraction (at most 1) of the step d that moves no zero more
// than a third of the way to its lower or upper neighbour.
template <class F>
F bounded_fraction(const std::vector<F>& zeros, const std::vector<F>& d,
                   const F& z_s) {
  F lambda = 1;
  const std::size_t n = zeros.size();
  for (std::size_t i = 0; i < n; ++i) {
    const F lower = i == 0 ? z_s : zeros[i - 1];
    const F upper = i + 1 == n ? F(1) : zeros[i + 1];
    const F room = d[i] > 0 ? (upper - zeros[i]) / 3 : (zeros[i] - lower) / 3;
    const F move = d[i] > 0 ? d[i] : F(-d[i]);
    if (move > room) lambda = std::min(lambda, F(room / move));
  }
  return lambda;
}

}  // namespace equal_minima_detail

// The zeros with equal stop-band minima for M zeros at infinity and the
// band [z_s, 1), by Newton's method from `start` (ascending, inside
// (z_s, 1), else a kBadInput failure). Converged when a step moves no zero
// by more than tol (1 - z) (see step_within_tolerance); the minima are
// located to the absolute tolerance tol. Raises kNoConvergence after
// `max_iterations` Newton steps, or when a step cannot lower the residual.
// `guesses` (may be empty, else one per segment of the band: the minima's
// points of a nearby solution) start the first searches of the minima.
template <class F>
EqualMinima<F> solve_equal_minima(std::vector<F> start, int M, const F& z_s,
                                  const F& tol, int max_iterations,
                                  const std::vector<F>& guesses = {}) {
  namespace detail = equal_minima_detail;
  for (std::size_t i = 0; i < start.size(); ++i) {
    const F& lower = i == 0 ? z_s : start[i - 1];
    if (!(start[i] > lower && start[i] < F(1))) {
      raise_bad_input(
          "The start of the equal-minima search is not inside "
          "the stop band in ascending order");
    }
  }
  EqualMinima<F> out;
  out.zeros = std::move(start);
  out.minima = stopband_minima(out.zeros, M, z_s, guesses, tol, kMinimumSteps);
  if (out.zeros.empty()) return out;
  std::vector<F> r = detail::residuals(out.minima);
  for (int step = 1; step <= max_iterations; ++step) {
    const std::vector<F> d = detail::newton_step(out.zeros, out.minima, r);
    const F norm = detail::largest_magnitude(r);
    F lambda = detail::bounded_fraction(out.zeros, d, z_s);
    for (int h = 0;; ++h) {
      std::vector<F> trial = out.zeros;
      for (std::size_t i = 0; i < trial.size(); ++i) trial[i] += lambda * d[i];
      auto minima =
          stopband_minima(trial, M, z_s, detail::minimum_points(out.minima),
                          tol, kMinimumSteps);
      std::vector<F> tr = detail::residuals(minima);
      const bool converged =
          detail::step_within_tolerance(out.zeros, d, lambda, tol);
      if (converged || detail::largest_magnitude(tr) < norm) {
        out.zeros = std::move(trial);
        out.minima = std::move(minima);
        r = std::move(tr);
        if (converged) return out;
        break;
      }
      if (h == kStepHalvings) {
        throw Failure(FailureKind::kNoConvergence,
                      "The equal-minima search could not lower its residual");
      }
      lambda /= 2;
    }
  }
  throw Failure(FailureKind::kNoConvergence,
                "The equal-minima search did not converge within " +
                    std::to_string(max_iterations) + " steps");
}

// The equal-minima zeros in double precision, from the closed-form zeros of
// M = 1, as the start of the search at the precision of F: the zeros and
// the points of their minima, or none when the double search does not
// converge or its zeros, rounded to F, are not strictly inside (z_s, 1) in
// ascending order (a band so narrow or so wide that double cannot tell
// them apart there). Its tolerance 2^-40 (1 - z) leaves the double zeros
// at the rounding of double after the last step (Newton's error squares),
// so the search at 113 bits needs two steps from them.
template <class F>
std::optional<EqualMinima<F>> double_start(int NZ, int M, const F& k, const F& z_s,
                                           int max_iterations) {
  constexpr int kDoubleToleranceExponent = -40;
  EqualMinima<double> d;
  try {
    const double kd = static_cast<double>(k);
    d = solve_equal_minima(elliptic_zero_images(2 * NZ + 1, kd), M, image_of_modulus(kd),
                           std::ldexp(1.0, kDoubleToleranceExponent), max_iterations);
  } catch (const Failure&) {
    return std::nullopt;
  } catch (const std::exception&) {  // a Boost.Math domain or evaluation error
    return std::nullopt;
  }
  EqualMinima<F> start;
  for (const double z : d.zeros) {
    const F zf(z);
    const F& lower = start.zeros.empty() ? z_s : start.zeros.back();
    if (!(zf > lower && zf < F(1))) return std::nullopt;
    start.zeros.push_back(zf);
  }
  for (const auto& m : d.minima) start.minima.push_back({F(m.point), F(m.value)});
  return start;
}

// The zeros for NZ finite zeros and M zeros at infinity with the stop-band
// edge z_s = sqrt(1 - k^2). M = 1 is the elliptic function of order
// 2 NZ + 1 in closed form. Any other M starts Newton's method at F from
// the solution in double precision (double_start), which leaves it two
// steps to go, with the double minima's points as the first guesses of
// its minima; where double cannot find it, from the closed-form zeros of
// M = 1 at F (also should the steps from the double start not converge).
// Both converge to the same zeros within the tolerance: over
// every shape the approximation allows (NZ 1 to 9, 2 NZ + M up to 25,
// WS/WP from 1.000001 to 10^6) from the M = 1 zeros in a dozen steps or
// fewer.
// Raises kNoConvergence when it does not.
template <class F>
EqualMinima<F> equal_minima_zeros(int NZ, int M, const F& k, const F& tol,
                                  int max_iterations) {
  const F z_s = image_of_modulus(k);
  if (M != 1) {
    if (std::optional<EqualMinima<F>> near = double_start(NZ, M, k, z_s, max_iterations)) {
      std::vector<F> guesses;
      for (const auto& m : near->minima) guesses.push_back(m.point);
      try {
        return solve_equal_minima(std::move(near->zeros), M, z_s, tol, max_iterations,
                                  guesses);
      } catch (const Failure& f) {
        if (f.kind() != FailureKind::kNoConvergence) throw;
      }
    }
    return solve_equal_minima(elliptic_zero_images(2 * NZ + 1, k), M, z_s, tol,
                              max_iterations);
  }
  std::vector<F> start = elliptic_zero_images(2 * NZ + 1, k);
  EqualMinima<F> closed;
  closed.minima = stopband_minima(start, 1, z_s, {}, tol, kMinimumSteps);
  closed.zeros = std::move(start);
  return closed;
}

}  // namespace zl

#endif  // ZLADDER_APPROX_EQUAL_MINIMA_H_
