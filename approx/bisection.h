// Bisection of a bracket on a predicate, by Boost's bracketing root finder
// (boost::math::tools::bisect).
//
// `below(x)` is true from lo up to some point in (lo, hi] and false from
// there to hi: the predicate of a monotonic function's comparison with a
// target, or of a sign change. The bracket is halved at its midpoint,
// (lo + hi) / 2, keeping the half whose ends the predicate tells apart,
// while `settled(lo, hi)` is false, at most `max_steps` times. The finder
// is handed -1 and +1 for true and false, never 0, so every step halves the
// bracket: none stops early on an exact zero, and the ends are exactly
// those of the plain halving loop (the steps of the response polynomials'
// and the implied stop band's searches, whose results are in the outputs).
#ifndef ZLADDER_APPROX_BISECTION_H_
#define ZLADDER_APPROX_BISECTION_H_

#include <boost/math/tools/roots.hpp>
#include <cstdint>
#include <utility>

namespace zl {

// The final bracket {lo, hi}; `below` must be true at lo and false at hi
// (else Boost's evaluation_error).
template <class T, class Below, class Settled>
std::pair<T, T> bisect_bracket(Below below, const T& lo, const T& hi, Settled settled,
                               int max_steps) {
  auto sign = [&](const T& x) { return below(x) ? T(-1) : T(1); };
  auto done = [&](const T& a, const T& b) { return settled(a, b); };
  // Boost counts three evaluations among its iterations before the first
  // halving: max_steps halvings take max_steps + 3.
  std::uintmax_t iterations = static_cast<std::uintmax_t>(max_steps) + 3;
  return boost::math::tools::bisect(sign, lo, hi, done, iterations);
}

}  // namespace zl

#endif  // ZLADDER_APPROX_BISECTION_H_
