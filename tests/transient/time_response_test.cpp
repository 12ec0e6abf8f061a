// The exact time responses against closed forms computed here from the
// known polynomials (Butterworth poles on the unit circle, the Bessel
// polynomial), and the figures of a step against a dense sampling of that
// closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "analysis/network.h"
#include "design/design.h"
#include "design/option_values.h"
#include "tests/support/design_cases.h"
#include "transient/ladder_transfer.h"
#include "transient/time_response.h"

namespace zl {
namespace {

using CL = std::complex<long double>;
constexpr long double kPi = 3.141592653589793238462643383279L;

// A response by its poles p_k and the gain k of H(s) = k / prod (s - p_k),
// normalized to its DC gain: residues k / prod_{j != k}(p_k - p_j).
struct PoleForm {
  std::vector<CL> poles;
  long double step(long double t) const {
    return 1 + sum(t, true);
  }
  long double impulse(long double t) const { return sum(t, false); }

 private:
  long double sum(long double t, bool step) const {
    CL k = 1;
    for (const CL& p : poles) k *= -p;  // H(0) = 1
    CL y = 0;
    for (std::size_t i = 0; i < poles.size(); ++i) {
      CL d = 1;
      for (std::size_t j = 0; j < poles.size(); ++j) {
        if (j != i) d *= poles[i] - poles[j];
      }
      const CL r = k / d;
      y += (step ? r / poles[i] : r) * std::exp(poles[i] * t);
    }
    return y.real();
  }
};

// Butterworth of order n with `edge_db` at w_e rad/s: 1/(1 + eps^2 w^2n),
// its poles on the circle of radius w_e eps^(-1/n).
PoleForm butterworth_poles(int n, long double we, long double edge_db) {
  const long double eps2 = std::pow(10.0L, edge_db / 10) - 1;
  const long double radius = we * std::pow(eps2, -1.0L / (2 * n));
  PoleForm f;
  for (int k = 1; k <= n; ++k) {
    f.poles.push_back(radius * std::polar(1.0L, kPi * (2 * k + n - 1) / (2 * n)));
  }
  return f;
}

// The roots of a real polynomial (constant term first) by the iteration
// of Durand and Kerner, here as the reference's own search.
std::vector<CL> durand_kerner(const std::vector<long double>& c) {
  const std::size_t n = c.size() - 1;
  std::vector<CL> z(n);
  for (std::size_t k = 0; k < n; ++k) z[k] = std::pow(CL(0.4L, 0.9L), static_cast<int>(k)) * 3.0L;
  auto eval = [&](CL x) {
    CL v = 0;
    for (std::size_t k = c.size(); k-- > 0;) v = v * x + c[k];
    return v / c[n];
  };
  for (int it = 0; it < 2000; ++it) {
    for (std::size_t k = 0; k < n; ++k) {
      CL d = 1;
      for (std::size_t j = 0; j < n; ++j) {
        if (j != k) d *= z[k] - z[j];
      }
      z[k] -= eval(z[k]) / d;
    }
  }
  return z;
}

// The Bessel response of order n with `edge_db` at w_e: 1/theta_n(a s / w_e)
// normalized, a found so that the loss at the edge is edge_db.
PoleForm bessel_poles(int n, long double edge_db, long double we) {
  std::vector<long double> c(n + 1);
  for (int k = 0; k <= n; ++k) {
    // (2n - k)! / (2^(n-k) k! (n-k)!)
    long double v = 1;
    for (int i = n - k + 1; i <= 2 * n - k; ++i) v *= i;
    for (int i = 1; i <= k; ++i) v /= i;
    c[k] = v / std::pow(2.0L, n - k);
  }
  auto loss = [&](long double a) {
    CL v = 0;
    for (int k = n; k >= 0; --k) v = v * CL(0, a) + c[k];
    return 20 * std::log10(std::abs(v) / c[0]);
  };
  long double lo = 0, hi = 10;
  for (int i = 0; i < 200; ++i) {
    const long double mid = (lo + hi) / 2;
    (loss(mid) < edge_db ? lo : hi) = mid;
  }
  PoleForm f;
  for (const CL& r : durand_kerner(c)) f.poles.push_back(r * we / lo);
  return f;
}

Network butterworth_ladder(int n, bool shunt_first, double ohms, double we) {
  std::vector<double> g;
  for (int k = 1; k <= n; ++k) g.push_back(2 * std::sin((2 * k - 1) * static_cast<double>(kPi) / (2 * n)));
  Network net = alternating_ladder(g, shunt_first);
  for (Element& e : net.elements) {
    e.value = e.kind == ElementKind::kInductor ? e.value * ohms / we : e.value / (ohms * we);
  }
  net.source_ohms = net.load_ohms = ohms;
  return net;
}

Network designed(ResponseKind kind, int order, LadderForm form) {
  DesignRequest r;
  r.response = kind;
  r.ripple_given = false;
  r.edge_loss_db = real_option<Real113>("edge-loss", "3.0103");
  r.approx.edge = Real113(1000);
  r.approx.order = order;
  r.ladder.form = form;
  const DesignResult d = design_filter(r);
  return d.output.synthesis.network;
}

TimeModes modes_of(const Network& net, double we) {
  return time_modes(ladder_transfer(net, {we, we}));
}

struct ClosedCase {
  const char* name;
  Network (*net)();
  PoleForm (*reference)();
  double we;
};

const double kWe = 2 * 3.141592653589793 * 1000;

const ClosedCase kClosed[] = {
    {"butterworth 3 normalized", [] { return butterworth_ladder(3, true, 1, 1); },
     [] { return butterworth_poles(3, 1, 10 * std::log10(2.0L)); }, 1},
    {"butterworth 8 tee, 50 ohm, 1 kHz", [] { return butterworth_ladder(8, false, 50, kWe); },
     [] { return butterworth_poles(8, kWe, 10 * std::log10(2.0L)); }, kWe},
    {"butterworth 5 designed", [] { return designed(ResponseKind::kButterworth, 5, LadderForm::kPi); },
     [] { return butterworth_poles(5, kWe, 3.0103L); }, kWe},
    {"bessel 5 designed", [] { return designed(ResponseKind::kBessel, 5, LadderForm::kPi); },
     [] { return bessel_poles(5, 3.0103L, kWe); }, kWe},
    {"bessel 7 designed, tee", [] { return designed(ResponseKind::kBessel, 7, LadderForm::kTee); },
     [] { return bessel_poles(7, 3.0103L, kWe); }, kWe},
};

class ClosedForm : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedForm, StepAndImpulseAgreeWithThePartialFractions) {
  const ClosedCase& c = GetParam();
  const TimeModes m = modes_of(c.net(), c.we);
  const PoleForm ref = c.reference();
  ASSERT_EQ(m.poles.size(), ref.poles.size());
  const TimeSeries step = time_series(m, {TimeSignal::kStep});
  const TimeSeries impulse = time_series(m, {TimeSignal::kImpulse});
  EXPECT_NEAR(static_cast<double>(*step.final_value), 1, 1e-12);
  EXPECT_EQ(impulse.impulse_weight, 0);
  // 30 time constants of the edge cover the settling of both responses.
  long double worst_step = 0, worst_impulse = 0;
  for (int i = 0; i <= 600; ++i) {
    const long double t = 30.0L / c.we * i / 600;
    worst_step = std::max(worst_step, std::abs(step.value(t) - ref.step(t)));
    // The impulse response relative to its scale, w_e.
    worst_impulse = std::max(worst_impulse, std::abs(impulse.value(t) - ref.impulse(t)) / c.we);
  }
  EXPECT_LT(static_cast<double>(worst_step), 1e-9);
  EXPECT_LT(static_cast<double>(worst_impulse), 1e-9);
  // The span reaches the settling: beyond it the closed form stays within
  // 1e-4 of 1.
  const double span = settled_span(m, {});
  for (int i = 0; i <= 200; ++i) {
    const long double t = span * (1 + i / 20.0L);
    EXPECT_LT(std::abs(static_cast<double>(ref.step(t) - 1)), 1e-4) << t;
  }
}

INSTANTIATE_TEST_SUITE_P(Ladders, ClosedForm, ::testing::ValuesIn(kClosed),
                         [](const auto& info) {
                           std::string s = info.param.name;
                           for (char& ch : s) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return s;
                         });

// The figures of the fifth-order Bessel step against a dense sampling of
// its closed form: the peak, the crossings and the last exits from the
// settling bands, each located by linear interpolation between samples a
// 300000th of the span apart.
TEST(TimeFigures, FifthOrderBesselAgainstDenseSampling) {
  const TimeModes m = modes_of(designed(ResponseKind::kBessel, 5, LadderForm::kPi), kWe);
  const TimeFigures f = time_figures(time_series(m, {}));
  const PoleForm ref = bessel_poles(5, 3.0103L, kWe);
  const long double end = 20e-3L, dt = end / 300000;
  long double peak = 0, t10 = -1, t50 = -1, t90 = -1, s1 = 0, s01 = 0;
  long double prev = ref.step(0);
  for (int i = 1; i <= 300000; ++i) {
    const long double t = dt * i, y = ref.step(t);
    peak = std::max(peak, y);
    auto cross = [&](long double level, long double& at) {
      if (at < 0 && prev < level && y >= level) at = t - dt * (y - level) / (y - prev);
    };
    cross(0.1L, t10);
    cross(0.5L, t50);
    cross(0.9L, t90);
    if (std::abs(prev - 1) > 0.01L) s1 = t;
    if (std::abs(prev - 1) > 0.001L) s01 = t;
    prev = y;
  }
  ASSERT_TRUE(f.overshoot_percent && f.rise_s && f.delay_s);
  EXPECT_NEAR(*f.overshoot_percent, static_cast<double>((peak - 1) * 100), 1e-7);
  EXPECT_GT(*f.overshoot_percent, 0.5);  // a Bessel step does overshoot, by under 1 %
  EXPECT_LT(*f.overshoot_percent, 1.0);
  EXPECT_NEAR(*f.rise_s, static_cast<double>(t90 - t10), 1e-9);
  EXPECT_NEAR(*f.delay_s, static_cast<double>(t50), 1e-9);
  EXPECT_NEAR(f.settling_1_s, static_cast<double>(s1), 2 * static_cast<double>(dt));
  EXPECT_NEAR(f.settling_01_s, static_cast<double>(s01), 2 * static_cast<double>(dt));
}

// The envelope of a narrow band-pass is the step of its low-pass
// prototype at half the bandwidth, to about the relative bandwidth (here
// 1 %): the band-pass transformation maps w0 + d to 2 d / B.
TEST(TimeFigures, NarrowBandPassEnvelopeFollowsItsPrototype) {
  DesignRequest r;
  r.type = FilterType::kBandPass;
  r.response = ResponseKind::kButterworth;
  r.ripple_given = false;
  r.edge_loss_db = real_option<Real113>("edge-loss", "3.0103");
  r.edges_hz = {9.95e6, 10.05e6};
  r.approx.order = 4;
  const Network net = design_filter(r).output.synthesis.network;
  const double wc = 2 * 3.141592653589793 * std::sqrt(9.95e6 * 10.05e6);
  const TimeModes m = time_modes(ladder_transfer(net, {wc, wc}));
  const TimeSeries env = time_series(m, {TimeSignal::kStep, TimeView::Band::kEnvelope, 0, wc});
  const TimeSeries carrier = time_series(m, {TimeSignal::kStep, TimeView::Band::kCarrier, 0, wc});
  const PoleForm lp = butterworth_poles(4, 3.141592653589793L * 1e5L, 3.0103L);
  double worst = 0, above = 0;
  for (int i = 0; i <= 400; ++i) {
    const long double t = 60e-6L * i / 400;
    worst = std::max(worst, static_cast<double>(std::abs(env.value(t) - lp.step(t))));
    // The carrier stays within its envelope, up to the terms at -2 wc.
    above = std::max(above, static_cast<double>(std::abs(carrier.value(t)) - env.value(t)));
  }
  EXPECT_LT(worst, 2e-2);
  EXPECT_LT(above, 2e-2);
  const TimeFigures f = time_figures(env);
  ASSERT_TRUE(f.overshoot_percent);
  // Butterworth 4: about 10.8 % overshoot.
  EXPECT_NEAR(*f.overshoot_percent, 10.8, 0.5);
}

// A high-pass step falls from 1 to 0: settling figures only. Its impulse
// response carries the delta of the high-frequency gain.
TEST(TimeFigures, HighPassStepSettlesToZeroAndItsImpulseHasADelta) {
  Network lp = butterworth_ladder(3, true, 1, 1);
  // The high-pass of the same poles' reciprocals: C -> L of 1/g and back.
  Network hp;
  for (const Element& e : lp.elements) {
    const bool was_c = e.kind == ElementKind::kCapacitor;
    add_element(hp, (was_c ? "L" : "C") + e.name.substr(1),
                was_c ? ElementKind::kInductor : ElementKind::kCapacitor, 1 / e.value);
  }
  hp.branches = lp.branches;
  const TimeModes m = modes_of(hp, 1);
  const TimeSeries step = time_series(m, {TimeSignal::kStep, TimeView::Band::kBaseband,
                                          std::numeric_limits<double>::infinity()});
  EXPECT_NEAR(static_cast<double>(step.value(0)), 1, 1e-12);
  EXPECT_NEAR(static_cast<double>(*step.final_value), 0, 1e-15);
  const TimeFigures f = time_figures(step);
  EXPECT_FALSE(f.overshoot_percent);
  EXPECT_GT(f.settling_01_s, f.settling_1_s);
  EXPECT_LT(std::abs(static_cast<double>(step.value(f.settling_1_s * 1.0001))), 0.01 + 1e-12);
  const TimeSeries imp = time_series(m, {TimeSignal::kImpulse, TimeView::Band::kBaseband,
                                         std::numeric_limits<double>::infinity()});
  EXPECT_NEAR(static_cast<double>(imp.impulse_weight), 1, 1e-12);
  // The step is the delta's 1 plus the integral of the regular part.
  long double integral = 0;
  const int n = 200000;
  const long double t_end = 2, h = t_end / n;
  for (int i = 0; i < n; ++i) integral += h * imp.value(h * (i + 0.5L));
  EXPECT_NEAR(static_cast<double>(1 + integral), static_cast<double>(step.value(t_end)), 1e-8);
}

// A lossless series L-C across an ideal voltage source is a mode the
// output never sees: it is left out, and what remains is the series
// inductor into the load, 1 - e^{-t R/L}.
TEST(TimeResponse, ModeHiddenFromTheOutputIsLeftOut) {
  Network net;
  const std::size_t l1 = add_element(net, "L1", ElementKind::kInductor, 1);
  const std::size_t c1 = add_element(net, "C1", ElementKind::kCapacitor, 1);
  const std::size_t l2 = add_element(net, "L2", ElementKind::kInductor, 0.5);
  net.branches.push_back({Place::kShunt, Arm::series({Arm::of(l1), Arm::of(c1)})});
  net.branches.push_back({Place::kSeries, Arm::of(l2)});
  net.source_ohms = 0;
  net.load_ohms = 2;
  const TimeModes m = modes_of(net, 1);
  ASSERT_EQ(m.poles.size(), 1u);
  EXPECT_NEAR(static_cast<double>(m.poles[0].real()), -4, 1e-15);
  const TimeSeries s = time_series(m, {});
  EXPECT_NEAR(static_cast<double>(s.value(0.3L)), 1 - std::exp(-1.2), 1e-15);
}

TEST(TimeResponse, RefusesViewsWithoutMeaning) {
  const TimeModes m = modes_of(butterworth_ladder(3, true, 1, 1), 1);
  EXPECT_THROW(time_series(m, {TimeSignal::kStep, TimeView::Band::kCarrier, 0, 0}), Failure);
  EXPECT_THROW(time_series(m, {TimeSignal::kStep, TimeView::Band::kBaseband, 5}), Failure);
  EXPECT_THROW(time_values(time_series(m, {}), {-1.0}), Failure);
  EXPECT_THROW(time_figures(time_series(m, {TimeSignal::kImpulse})), Failure);
  EXPECT_THROW(ladder_transfer(butterworth_ladder(3, true, 1, 1), {0, 1}), Failure);
}

}  // namespace
}  // namespace zl
