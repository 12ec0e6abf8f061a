// Splitting of the mode polynomial into real factors.
//
// For an odd order one linear factor z - ZR, found by a Newton search, and
// NQ = ORDER/2 quadratic factors z^2 + QB(j)*z + QC(j), found one after the
// other by Bairstow's method on what remains after each division. Every
// division is a composite deflation: the quotient is formed once from the
// highest power down and once from the constant term up, and the two rows
// are joined where they agree best.
//
// Both searches end when their correction falls below the absolute
// tolerance TOL. Near a root rounding can hold a correction a few times
// above TOL, so from the 1000th iteration on a search also ends when its
// correction is below 2^-40 of the value it corrects (some 10^4 units in the
// last place of a 56-bit real: far below anything the results show, far
// above the rounding noise). A search still running after 10000 iterations
// raises "No convergence".
//
// The next iterate of either search depends on its current one alone, so
// once an iterate recurs exactly the search repeats that cycle until one of
// the ends above is met. A search that meets a recurrence of period up to 7
// therefore ends at once with the iterate and the iteration count at which
// the rules above would have ended it (or fails as they would): the same
// bits, without running the cycle out to the 1000th iteration.
#ifndef ZLADDER_MODES_ROOT_FINDER_H_
#define ZLADDER_MODES_ROOT_FINDER_H_

#include <array>
#include <string>

#include "common/failure.h"
#include "common/int_power.h"
#include "common/real.h"
#include "modes/mode_polynomial.h"

namespace zl {

// Iteration from which a search also ends on a relative stall, the exponent
// of that relative bound, and the iteration after which a search fails.
constexpr int kStallFrom = 1000;
constexpr int kStallExponent = -40;
constexpr int kMaxIterations = 10000;
// Start of the real-root search, and the most unit moves to the left that
// the start may make while the mode polynomial is still positive there.
constexpr int kNewtonStart = -10;
constexpr int kMaxStartMoves = 10000;

template <class T>
struct Factors {
  T ZR;        // the real root for an odd ORDER, 0 for an even one
  Count NQ = 0;  // ORDER / 2
  // Factor j = 1..NQ is z^2 + QB(j)*z + QC(j): 1..NQ-1 from the searches in
  // the order found, NQ the quadratic left at the end. QE1, QE0: the factor
  // times its mirror image is z^4 + QE1(j)*z^2 + QE0(j).
  std::array<T, kModesSize> QB{}, QC{}, QE1{}, QE0{};
  int newton_iterations = 0;  // 0 for an even ORDER
  std::array<int, kModesSize> bairstow_iterations{};  // per search 1..NQ-1
};

// The polynomial being split, highest power first: DP(k) is the coefficient
// of z^(DEG - k). DP(0) is taken as exactly 1 whatever rounding has left in
// it.
template <class T>
struct DeflationWork {
  std::array<T, kModesSize> DP{};
  Count DEG = 0;
};

namespace detail {

// The longest period of a recurring iterate that a search recognises, plus 1.
constexpr int kCycleWindow = 8;

// The last kCycleWindow iterates of a search, each with whether its
// iteration passes the relative stall test, indexed by iteration number.
template <class S>
struct IterateRing {
  std::array<S, kCycleWindow> value{};
  std::array<bool, kCycleWindow> stalled{};

  static int slot(int it) { return it % kCycleWindow; }

  void put(int it, const S& s, bool stall) {
    value[slot(it)] = s;
    stalled[slot(it)] = stall;
  }

  // The least p in 1..kCycleWindow-1 with iterate `it` exactly iterate
  // it - p (both held), 0 for none.
  int period(int it) const {
    for (int p = 1; p < kCycleWindow && it - p >= 1; ++p) {
      if (value[slot(it - p)] == value[slot(it)]) return p;
    }
    return 0;
  }

  // Of a search whose iterate `it` recurs with period p: the iteration m
  // of iterate m, m > it, equals the held iteration j in it-p+1..it with
  // j = m (mod p).
  static int representative(int it, int p, int m) {
    const int d = (m - it) % p;
    return it - (p - d) % p;
  }

  // The iteration at which such a search ends on the relative stall test:
  // the first m > it, m >= kStallFrom, whose representative passes it; 0
  // when none of the cycle passes (the search runs to kMaxIterations).
  int stall_exit(int it, int p) const {
    const int from = it + 1 > kStallFrom ? it + 1 : kStallFrom;
    for (int m = from; m < from + p && m <= kMaxIterations; ++m) {
      if (stalled[slot(representative(it, p, m))]) return m;
    }
    return 0;
  }

  const S& iterate(int it, int p, int m) const {
    return value[slot(representative(it, p, m))];
  }
};

inline void check_degree(int deg, int lowest) {
  if (deg < lowest || deg > kModesSize - 1) {
    raise_bad_input("A polynomial of degree " + std::to_string(deg) +
                    " cannot be split here");
  }
}

// MP(0..ORDER) at x, summed from the constant term up; every power formed
// anew by square-and-multiply.
template <class T>
T newton_value(const std::array<T, kModesSize>& MP, int order, const T& x) {
  T S0 = T(0);
  for (int i = 0; i <= order; ++i) {
    S0 = S0 + MP[i] * int_power(x, static_cast<unsigned>(i));
  }
  return S0;
}

// The derivative of MP at x, formed the same way.
template <class T>
T newton_slope(const std::array<T, kModesSize>& MP, int order, const T& x) {
  T S1 = T(0);
  for (int i = 1; i <= order; ++i) {
    S1 = S1 + (MP[i] * T(i)) * int_power(x, static_cast<unsigned>(i - 1));
  }
  return S1;
}

}  // namespace detail

// A real root of MP(0..ORDER) (lowest power first, monic, ORDER odd in
// use): Newton's method from -10, or from the first of -11, -12, ... where MP
// is not positive, so that the search starts left of the leftmost real root.
// `iterations` receives the number of Newton steps. Failures are reported in
// the step "NEWTON".
template <class T>
T newton_root(const std::array<T, kModesSize>& MP, Count ORDER,
              int& iterations) {
  return in_step("NEWTON", [&] {
    detail::check_degree(ORDER, 1);
    const T TOL = tolerance<T>();
    T x = T(kNewtonStart);
    int moves = 0;
    while (detail::newton_value(MP, ORDER, x) > T(0)) {
      if (++moves > kMaxStartMoves) raise(FailureKind::kNoConvergence);
      x = x - T(1);
    }
    detail::IterateRing<T> ring;
    for (int it = 1;; ++it) {
      const T S0 = detail::newton_value(MP, ORDER, x);
      const T S1 = detail::newton_slope(MP, ORDER, x);
      const T step = S0 / S1;
      x = x - step;
      iterations = it;
      if (abs(step) < TOL) break;
      const bool stall = abs(step) <= ldexp(abs(x), kStallExponent);
      if (it >= kStallFrom && stall) break;
      if (it >= kMaxIterations) raise(FailureKind::kNoConvergence);
      ring.put(it, x, stall);
      if (const int p = ring.period(it)) {
        const int m = ring.stall_exit(it, p);
        if (m == 0) {
          iterations = kMaxIterations;
          raise(FailureKind::kNoConvergence);
        }
        iterations = m;
        return ring.iterate(it, p, m);
      }
    }
    return x;
  });
}

// Divides w by z - ZR (w.DEG >= 1) and returns the split index k: the
// quotient takes the forward row below k and the backward row from k on.
// Coefficients that are exactly 0 take no part in the choice of k. Failures
// are reported in the step "DEFLATION".
template <class T>
Count deflate_linear(DeflationWork<T>& w, const T& ZR) {
  return in_step("DEFLATION", [&] {
    detail::check_degree(w.DEG, 1);
    const int n = w.DEG;
    const std::array<T, kModesSize>& DP = w.DP;
    const T r = -ZR;
    std::array<T, kModesSize> f{}, g{};
    f[0] = T(1);
    for (int i = 1; i <= n; ++i) f[i] = DP[i] - f[i - 1] * r;
    g[n] = T(0);
    g[n - 1] = DP[n] / r;
    for (int i = n - 2; i >= 0; --i) g[i] = (DP[i + 1] - g[i + 1]) / r;

    // An equal agreement moves the split to the later index.
    T best = abs(g[0] - T(1));
    int k = 0;
    for (int i = 1; i <= n; ++i) {
      if (DP[i] == T(0)) continue;
      const T e = abs((g[i] - f[i]) / DP[i]);
      if (e <= best) {
        best = e;
        k = i;
      }
    }
    std::array<T, kModesSize> quotient{};
    for (int i = 0; i <= n - 1; ++i) quotient[i] = i < k ? f[i] : g[i];
    for (int i = 0; i <= n - 1; ++i) w.DP[i] = quotient[i];
    w.DP[n] = T(0);
    w.DEG = static_cast<Count>(n - 1);
    return static_cast<Count>(k);
  });
}

// Bairstow's method from p = q = 1 for a quadratic factor z^2 + p*z + q of
// w (w.DEG >= 4). `iterations` receives the number of iterations. Failures
// are reported in the step "BAIRSTOW".
template <class T>
void bairstow_factor(const DeflationWork<T>& w, T& p, T& q, int& iterations) {
  in_step("BAIRSTOW", [&] {
    detail::check_degree(w.DEG, 4);
    const int n = w.DEG;
    const std::array<T, kModesSize>& DP = w.DP;
    const T TOL = tolerance<T>();
    p = T(1);
    q = T(1);
    std::array<T, kModesSize> b{}, c{};
    detail::IterateRing<std::array<T, 2>> ring;
    for (int it = 1;; ++it) {
      b[0] = T(1);
      b[1] = DP[1] - p;
      for (int i = 2; i <= n; ++i) b[i] = (DP[i] - b[i - 1] * p) - b[i - 2] * q;
      c[0] = T(1);
      c[1] = b[1] - p;
      for (int i = 2; i <= n - 1; ++i) {
        c[i] = (b[i] - c[i - 1] * p) - c[i - 2] * q;
      }
      const T d = c[n - 1] - b[n - 1];
      const T den = int_power(c[n - 2], 2) - c[n - 3] * d;
      const T dp = (b[n - 1] * c[n - 2] - b[n] * c[n - 3]) / den;
      const T dq = (b[n] * c[n - 2] - b[n - 1] * d) / den;
      p = p + dp;
      q = q + dq;
      iterations = it;
      if (abs(dp) <= TOL && abs(dq) <= TOL) break;
      const bool stall = abs(dp) <= ldexp(abs(p), kStallExponent) &&
                         abs(dq) <= ldexp(abs(q), kStallExponent);
      if (it >= kStallFrom && stall) break;
      if (it >= kMaxIterations) raise(FailureKind::kNoConvergence);
      ring.put(it, {p, q}, stall);
      if (const int r = ring.period(it)) {
        const int m = ring.stall_exit(it, r);
        if (m == 0) {
          iterations = kMaxIterations;
          raise(FailureKind::kNoConvergence);
        }
        iterations = m;
        p = ring.iterate(it, r, m)[0];
        q = ring.iterate(it, r, m)[1];
        break;
      }
    }
  });
}

// Divides w by z^2 + p*z + q (w.DEG >= 3) and returns the split index k:
// the quotient takes the forward row below k and the backward row from k
// on. A zero coefficient met in the choice of k raises "Division by zero".
// Failures are reported in the step "DEFLATION".
template <class T>
Count deflate_quadratic(DeflationWork<T>& w, const T& p, const T& q) {
  return in_step("DEFLATION", [&] {
    detail::check_degree(w.DEG, 3);
    const int n = w.DEG;
    const std::array<T, kModesSize>& DP = w.DP;
    std::array<T, kModesSize> f{}, g{};
    f[0] = T(1);
    f[1] = DP[1] - p;
    for (int i = 2; i <= n - 2; ++i) f[i] = (DP[i] - f[i - 1] * p) - f[i - 2] * q;
    g[n - 2] = DP[n] / q;
    g[n - 3] = (DP[n - 1] - g[n - 2] * p) / q;
    for (int i = n - 4; i >= 0; --i) {
      g[i] = ((DP[i + 2] - g[i + 1] * p) - g[i + 2]) / q;
    }

    // Two passes; an equal agreement moves the split to the later index,
    // and the second pass may move it back to a smaller one.
    T best = abs(g[0] - T(1));
    int k = 0;
    for (int i = 1; i <= n - 2; ++i) {
      const T e = abs((f[i] - g[i]) / DP[i]);
      if (e <= best) {
        best = e;
        k = i;
      }
    }
    for (int i = 1; i <= n - 1; ++i) {
      const T e = abs(((f[i - 1] - g[i - 1]) / DP[i + 1]) * q);
      if (e <= best) {
        best = e;
        k = i;
      }
    }
    std::array<T, kModesSize> quotient{};
    for (int i = 0; i <= n - 2; ++i) quotient[i] = i < k ? f[i] : g[i];
    for (int i = 0; i <= n - 2; ++i) w.DP[i] = quotient[i];
    w.DP[n - 1] = T(0);
    w.DP[n] = T(0);
    w.DEG = static_cast<Count>(n - 2);
    return static_cast<Count>(k);
  });
}

// Splits the monic MP(0..ORDER) (lowest power first) into its real root ZR
// (odd ORDER) and its quadratic factors. Refused (bad input) unless ORDER
// lies in 2..25.
template <class T>
Factors<T> find_factors(const std::array<T, kModesSize>& MP, Count ORDER) {
  if (ORDER < 2 || ORDER > kModesSize - 1) {
    raise_bad_input("The order " + std::to_string(ORDER) +
                    " is outside 2 to " + std::to_string(kModesSize - 1));
  }
  Factors<T> f;
  const int n = ORDER;
  const bool odd = n % 2 != 0;
  f.NQ = static_cast<Count>(n / 2);
  if (odd) f.ZR = newton_root(MP, ORDER, f.newton_iterations);

  DeflationWork<T> w;
  for (int k = 0; k <= n; ++k) w.DP[k] = MP[n - k];
  w.DEG = ORDER;
  if (odd) deflate_linear(w, f.ZR);

  for (int j = 1; j <= (n - 2) / 2; ++j) {
    T p, q;
    bairstow_factor(w, p, q, f.bairstow_iterations[j]);
    deflate_quadratic(w, p, q);
    f.QB[j] = p;
    f.QC[j] = q;
  }
  f.QB[f.NQ] = w.DP[1];
  f.QC[f.NQ] = w.DP[2];
  for (int j = 1; j <= f.NQ; ++j) {
    f.QE1[j] = T(2) * f.QC[j] - int_power(f.QB[j], 2);
    f.QE0[j] = int_power(f.QC[j], 2);
  }
  return f;
}

}  // namespace zl

#endif  // ZLADDER_MODES_ROOT_FINDER_H_
