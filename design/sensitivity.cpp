#include "design/sensitivity.h"

#include <cmath>
#include <complex>
#include <utility>

#include "common/failure.h"

namespace zl {

namespace {

using Cx = std::complex<double>;

constexpr double kTwoPi = 6.283185307179586476925286766559;
// 20/ln(10): dB per neper of |T|.
constexpr double kDbPerNeper = 8.6858896380650365530225783783321;

// Products written out: std::complex's operator* also mends infinities
// and NaNs, which the callers rule out by checking finiteness themselves.
Cx mul(const Cx& a, const Cx& b) {
  return {a.real() * b.real() - a.imag() * b.imag(),
          a.real() * b.imag() + a.imag() * b.real()};
}
// j*x*c for a real x.
Cx mul_j(double x, const Cx& c) { return {-x * c.imag(), x * c.real()}; }

// The lossless arms are pure reactances: every impedance is jX, every
// admittance jB = -j/X, and the relative derivatives g are real. The walk
// reuses its buffers from one frequency to the next.
struct Walk {
  double w = 0;
  std::vector<double> g;              // by element
  std::vector<std::size_t> elements;  // of the arms walked, in walk order
  std::vector<std::pair<std::size_t, double>> frames;  // (first element, X)
};

// The reactance X of `arm` at walk.w; every element below it gets g =
// d(ln Z_arm)/d(ln x) in walk.g and is appended to walk.elements. An
// inductor has X = wL and g = 1, a capacitor X = -1/(wC) and g = -1; a
// series node sums reactances and scales its parts' g by X_part/X, a
// parallel node sums susceptances and scales them by B_part/B = X/X_part.
double reactance(const Network& net, const Arm& arm, Walk& walk, int depth) {
  if (depth > kMaxArmDepth) raise_bad_input("The arms nest too deeply");
  if (arm.form == Arm::Form::kElement) {
    const Element& e = net.elements.at(arm.element);
    walk.elements.push_back(arm.element);
    const bool inductor = e.kind == ElementKind::kInductor;
    walk.g[arm.element] = inductor ? 1 : -1;
    return inductor ? walk.w * e.value : -1 / (walk.w * e.value);
  }
  const bool series = arm.form == Arm::Form::kSeries;
  const std::size_t first_frame = walk.frames.size();
  double sum = 0;
  for (const Arm& p : arm.parts) {
    const std::size_t first = walk.elements.size();
    const double x = reactance(net, p, walk, depth + 1);
    walk.frames.emplace_back(first, x);
    sum += series ? x : -1 / x;
  }
  const double x = series ? sum : -1 / sum;
  for (std::size_t f = first_frame; f < walk.frames.size(); ++f) {
    const std::size_t begin = walk.frames[f].first;
    const std::size_t end =
        f + 1 < walk.frames.size() ? walk.frames[f + 1].first : walk.elements.size();
    const double xp = walk.frames[f].second;
    const double share = series ? xp / x : x / xp;
    for (std::size_t i = begin; i < end; ++i) walk.g[walk.elements[i]] *= share;
  }
  walk.frames.resize(first_frame);
  return x;
}

struct Row {
  Cx a, b;
};
struct Column {
  Cx a, b;
};

// What the derivatives at one frequency need, kept between frequencies.
struct Scratch {
  Walk walk;
  std::vector<double> x;               // X of a series arm, B of a shunt arm
  std::vector<std::size_t> arm_begin;  // each arm's elements in walk.elements
  std::vector<Column> right;
};

// dIL/d(ln x) of every element into `d`; false where an arm is at
// resonance or a figure is not finite. `net` has passed check_network.
bool derivatives_into(const Network& net, double w, Scratch& s, std::vector<double>& d) {
  if (!(std::isfinite(w) && w > 0)) {
    raise_bad_input("The frequency of a sensitivity must be finite and above 0");
  }
  const std::size_t n = net.branches.size();
  Walk& walk = s.walk;
  walk.w = w;
  walk.g.assign(net.elements.size(), 0.0);
  walk.elements.clear();
  walk.frames.clear();
  s.x.resize(n);
  s.arm_begin.resize(n + 1);
  for (std::size_t k = 0; k < n; ++k) {
    s.arm_begin[k] = walk.elements.size();
    const double x = reactance(net, net.branches[k].arm, walk, 0);
    // A series arm needs X finite, a shunt arm B = -1/X finite.
    const double v = net.branches[k].place == Place::kSeries ? x : -1 / x;
    if (!std::isfinite(v)) return false;
    s.x[k] = v;
  }
  s.arm_begin[n] = walk.elements.size();
  // Suffix columns r_k = M_{k+1} ... M_n e, stored by branch; r_n = e.
  Column r{Cx(1), Cx(0)};
  if (net.far_end == FarEnd::kLoad) r.b = Cx(1.0 / net.load_ohms);
  if (net.far_end == FarEnd::kShort) r = {Cx(0), Cx(1)};
  s.right.resize(n);
  for (std::size_t k = n; k-- > 0;) {
    s.right[k] = r;
    if (net.branches[k].place == Place::kSeries) {
      r = {r.a + mul_j(s.x[k], r.b), r.b};
    } else {
      r = {r.a, mul_j(s.x[k], r.a) + r.b};
    }
  }
  const Row source{Cx(1), Cx(net.source_ohms)};
  const Cx T = mul(source.a, r.a) + mul(source.b, r.b);
  const double t2 = std::norm(T);
  if (!(std::isfinite(t2) && t2 > 0)) return false;
  const Cx t_inverse = std::conj(T) / t2;
  d.assign(net.elements.size(), 0.0);
  Row l = source;
  for (std::size_t k = 0; k < n; ++k) {
    const bool series = net.branches[k].place == Place::kSeries;
    const double x = s.x[k];
    // Series: dM = [[0, dZ], [0, 0]], dZ = jX g. Shunt: dM = [[0, 0],
    // [dY, 0]], dY = -jB g. dT = l dM r; the loss moves by Re(dT/T) nepers.
    const Cx base = series ? mul_j(x, mul(l.a, s.right[k].b))
                           : mul_j(-x, mul(l.b, s.right[k].a));
    const double re = mul(base, t_inverse).real();
    for (std::size_t i = s.arm_begin[k]; i < s.arm_begin[k + 1]; ++i) {
      const std::size_t e = walk.elements[i];
      const double v = kDbPerNeper * re * walk.g[e];
      if (!std::isfinite(v)) return false;
      d[e] += v;
    }
    if (series) {
      l = {l.a, mul_j(x, l.a) + l.b};
    } else {
      l = {l.a + mul_j(x, l.b), l.b};
    }
  }
  return true;
}

}  // namespace

std::vector<double> loss_log_derivatives(const Network& net, double w) {
  check_network(net);
  Scratch s;
  std::vector<double> d;
  if (!derivatives_into(net, w, s, d)) return {};
  return d;
}

std::vector<double> sensitivity_grid(const FilterMasks& m, std::size_t points) {
  if (points < 1) raise_bad_input("A sensitivity grid needs a point per band");
  std::vector<double> w;
  for (const FrequencyBand& b : m.pass_bands) {
    const double lo = kTwoPi * b.low_hz, hi = kTwoPi * b.high_hz;
    if (!(lo >= 0 && hi > lo)) continue;
    if (lo > 0) w.push_back(lo);
    if (std::isfinite(hi)) {
      for (std::size_t i = 0; i < points; ++i) {
        w.push_back(lo + (hi - lo) * (static_cast<double>(i) + 0.5) /
                             static_cast<double>(points));
      }
      w.push_back(hi);
    } else if (lo > 0) {
      // Equal steps in 1/w from 1/lo down to 0.
      for (std::size_t i = 0; i < points; ++i) {
        w.push_back(lo * static_cast<double>(points) / (static_cast<double>(i) + 0.5));
      }
    }
  }
  return w;
}

std::optional<WorstSensitivity> worst_sensitivity(const Network& net,
                                                  const std::vector<double>& w) {
  check_network(net);
  std::optional<WorstSensitivity> worst;
  Scratch s;
  std::vector<double> d;
  for (double x : w) {
    if (!derivatives_into(net, x, s, d)) continue;
    for (std::size_t i = 0; i < d.size(); ++i) {
      const double v = std::fabs(d[i]) / 100;
      if (!worst || v > worst->db_per_percent) worst = WorstSensitivity{v, i, x};
    }
  }
  return worst;
}

}  // namespace zl
