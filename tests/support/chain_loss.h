// The insertion loss of a lossless ladder by the chain (ABCD) matrices of
// its arms in long double complex arithmetic, and the least loss over an
// interval by a dense search: a judge of the analysis library's figures that
// shares none of its code (not its chain, not its extreme search).
#ifndef ZLADDER_TESTS_SUPPORT_CHAIN_LOSS_H_
#define ZLADDER_TESTS_SUPPORT_CHAIN_LOSS_H_

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "analysis/frequency_band.h"
#include "analysis/network.h"

namespace zl::test {

using Complex = std::complex<long double>;

// The impedance of an arm at w (the element losses are not modelled: the
// ladders judged here are lossless).
inline Complex arm_impedance(const Network& net, const Arm& a, long double w) {
  const Complex j(0, 1);
  switch (a.form) {
    case Arm::Form::kElement: {
      const Element& e = net.elements.at(a.element);
      const long double v = e.value;
      return e.kind == ElementKind::kInductor ? j * w * v : 1.0L / (j * w * v);
    }
    case Arm::Form::kSeries: {
      Complex z = 0;
      for (const Arm& p : a.parts) z += arm_impedance(net, p, w);
      return z;
    }
    case Arm::Form::kParallel: {
      Complex y = 0;
      for (const Arm& p : a.parts) y += 1.0L / arm_impedance(net, p, w);
      return 1.0L / y;
    }
  }
  return 0;
}

// The loss in dB as analysis/network.h defines it for each far end; w > 0.
inline long double chain_loss_db(const Network& net, long double w) {
  Complex A = 1, B = 0, C = 0, D = 1;
  for (const Branch& b : net.branches) {
    const Complex z = arm_impedance(net, b.arm, w);
    if (b.place == Place::kSeries) {
      B = A * z + B;  // [A B; C D] [1 z; 0 1]
      D = C * z + D;
    } else {
      const Complex y = 1.0L / z;  // [A B; C D] [1 0; y 1]
      A = A + B * y;
      C = C + D * y;
    }
  }
  const long double rs = net.source_ohms;
  long double ratio = 0;
  switch (net.far_end) {
    case FarEnd::kLoad: {
      const long double rl = net.load_ohms;
      if (rs == 0) {
        ratio = std::norm(A + B / rl);
      } else {
        ratio = std::norm(A * rl + B + rs * C * rl + rs * D) / (4 * rs * rl);
      }
      break;
    }
    case FarEnd::kOpen: ratio = std::norm(A + rs * C); break;
    case FarEnd::kShort: ratio = std::norm(B / rs + D); break;
  }
  return 10 * std::log10(ratio);
}

// The least of sign * loss over [a, b] (b finite; 0 < a < b), times sign:
// `points` log-spaced samples, then a golden-section search on the two
// intervals beside the best of them, to a relative width of 1e-13.
inline long double dense_extreme_loss_db(const Network& net, long double a, long double b,
                                         long double sign, int points) {
  auto f = [&](long double w) { return sign * chain_loss_db(net, w); };
  long double best = std::numeric_limits<long double>::infinity();
  int at = 0;
  const long double step = std::log(b / a) / (points - 1);
  auto wk = [&](int k) { return k == points - 1 ? b : a * std::exp(step * k); };
  for (int k = 0; k < points; ++k) {
    const long double x = f(wk(k));
    if (x < best) best = x, at = k;
  }
  long double lo = wk(std::max(at - 1, 0)), hi = wk(std::min(at + 1, points - 1));
  const long double g = (std::sqrt(5.0L) - 1) / 2;
  long double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
  long double f1 = f(x1), f2 = f(x2);
  while (hi - lo > 1e-13L * hi) {
    if (f1 < f2) {
      hi = x2, x2 = x1, f2 = f1, x1 = hi - g * (hi - lo), f1 = f(x1);
    } else {
      lo = x1, x1 = x2, f1 = f2, x2 = lo + g * (hi - lo), f2 = f(x2);
    }
  }
  return sign * std::min({best, f1, f2});
}

inline long double dense_least_loss_db(const Network& net, long double a, long double b,
                                       int points = 4000) {
  return dense_extreme_loss_db(net, a, b, 1, points);
}
inline long double dense_greatest_loss_db(const Network& net, long double a, long double b,
                                          int points = 40000) {
  return dense_extreme_loss_db(net, a, b, -1, points);
}

// The least loss over the stop bands (in hertz) by the dense search: each
// band cut at the zeros inside it (hertz), a piece reaching up searched to a
// hundred times its start or its last zero, one reaching down to 0 from a
// thousandth of its top (the loss of a high-pass rises to 0 Hz).
inline long double dense_stop_min_db(const Network& net,
                                     const std::vector<FrequencyBand>& stop_bands,
                                     const std::vector<double>& zeros_hz) {
  constexpr long double kTwoPi = 6.283185307179586476925286766559L;
  long double least = std::numeric_limits<long double>::infinity();
  for (const FrequencyBand& b : stop_bands) {
    std::vector<long double> cuts{b.low_hz};
    long double highest_zero = b.low_hz;
    for (double z : zeros_hz) {
      if (z > b.low_hz && z < b.high_hz) cuts.push_back(z);
      highest_zero = std::max<long double>(highest_zero, z);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(std::isfinite(b.high_hz) ? b.high_hz : 100 * highest_zero);
    if (cuts.front() == 0) cuts.front() = cuts[1] * 1e-3L;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
      if (!(cuts[i + 1] > cuts[i])) continue;
      least = std::min(least, dense_least_loss_db(net, kTwoPi * cuts[i], kTwoPi * cuts[i + 1]));
    }
  }
  return least;
}

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SUPPORT_CHAIN_LOSS_H_
