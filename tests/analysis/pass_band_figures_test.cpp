#include "analysis/pass_band_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "analysis/band_plan.h"
#include "analysis/band_transform.h"
#include "common/failure.h"
#include "tests/support/prototype.h"
#include "tests/support/realized_ladder.h"

namespace zl {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kInf = HUGE_VAL;
constexpr int kOrder = 5;
constexpr double kRipple = 0.5;

// The closed form of the fifth-order 0.5 dB Chebyshev ladder: the loss
// 10 log10(1 + eps^2 T5(Omega)^2) at the prototype frequency Omega.
double chebyshev_loss_db(double omega) {
  const double eps2 = std::pow(10.0, kRipple / 10) - 1;
  const double t = omega <= 1 ? std::cos(kOrder * std::acos(omega))
                              : std::cosh(kOrder * std::acosh(omega));
  return 10 * std::log10(1 + eps2 * t * t);
}

// Omega(f) of each type, written out here as the reactance mappings define
// it, for the judge.
double prototype_omega(FilterType type, const std::vector<double>& edges,
                       double f) {
  switch (type) {
    case FilterType::kLowPass:
      return f / edges[0];
    case FilterType::kHighPass:
      return edges[0] / f;
    case FilterType::kBandPass:
      return std::fabs(f * f - edges[0] * edges[1]) / (f * (edges[1] - edges[0]));
    case FilterType::kBandStop:
      return f * (edges[1] - edges[0]) / std::fabs(edges[0] * edges[1] - f * f);
  }
  return 0;
}

// The transducer loss of a ladder by the chain (ABCD) matrices of its arms,
// each arm's impedance from its tree: an independent judge of the lossy
// ladder (inductor jwL + wL/Q in series, capacitor jwC + wC/Q across; with
// the loss fixed at loss_w, loss_w in place of w in the loss terms).
using Cx = std::complex<double>;
Cx arm_impedance(const Network& net, const Arm& a, double w) {
  if (a.form == Arm::Form::kElement) {
    const Element& e = net.elements[a.element];
    const double at = e.loss_w > 0 ? e.loss_w : w;
    const double loss = std::isfinite(e.q) ? at * e.value / e.q : 0;
    return e.kind == ElementKind::kInductor ? Cx(loss, w * e.value)
                                            : 1.0 / Cx(loss, w * e.value);
  }
  Cx sum = 0;
  for (const Arm& p : a.parts) {
    sum += a.form == Arm::Form::kSeries ? arm_impedance(net, p, w)
                                        : 1.0 / arm_impedance(net, p, w);
  }
  return a.form == Arm::Form::kSeries ? sum : 1.0 / sum;
}

double judged_loss_db(const Network& net, double w) {
  Cx A = 1, B = 0, C = 0, D = 1;
  for (const Branch& b : net.branches) {
    const Cx z = arm_impedance(net, b.arm, w);
    if (b.place == Place::kSeries) {
      B += A * z;
      D += C * z;
    } else {
      A += B / z;
      C += D / z;
    }
  }
  const double rs = net.source_ohms, rl = net.load_ohms;
  return 10 * std::log10(std::norm(A * rl + B + rs * (C * rl + D)) / (4 * rs * rl));
}

struct TypeCase {
  FilterType type;
  std::vector<double> edges, stop_edges;
  double plot_min_hz, plot_max_hz;
  std::vector<double> centres_hz;  // where the figures must be taken
};

const std::vector<TypeCase>& type_cases() {
  static const std::vector<TypeCase> cases = {
      {FilterType::kLowPass, {1e6}, {2e6}, 1e5, 1e7, {1e5}},
      {FilterType::kHighPass, {1e6}, {0.5e6}, 1e5, 1e7, {1e7}},
      // A narrow band-pass: its stop bands hold far greater losses than
      // its centre, the figure the summary must give.
      {FilterType::kBandPass, {200e6, 220e6}, {190e6, 232e6}, 100e6, 400e6,
       {std::sqrt(200e6 * 220e6)}},
      {FilterType::kBandStop, {1e6, 4e6}, {1.8e6, 2.2e6}, 1e5, 4e7, {1e5, 4e7}},
  };
  return cases;
}

Network ladder_of(const TypeCase& c, double q_inductor, double q_capacitor,
                  double loss_w = 0) {
  const auto p = test::doubly_terminated_prototype<long double>(kOrder, kRipple);
  const Network prototype = test::prototype_network(p.g, kOrder, true);
  Network net = transform_prototype(prototype, plan_band(c.type, c.edges, c.stop_edges), 50);
  set_quality(net, q_inductor, q_capacitor, loss_w);
  return net;
}

std::vector<FrequencyInterval> intervals(const TypeCase& c, bool pass) {
  const BandPlan plan = plan_band(c.type, c.edges, c.stop_edges);
  return pass ? pass_bands(plan) : stop_bands(plan);
}

// Lossless parts: every figure from the closed form, for every type.
TEST(PassBandFigures, LosslessLadderOfEveryTypeMatchesTheClosedForm) {
  for (const TypeCase& c : type_cases()) {
    const std::string type = filter_type_name(c.type);
    const Network net = ladder_of(c, kInf, kInf);
    const PassBandFigures f = pass_band_figures(
        net, intervals(c, true), intervals(c, false), c.plot_min_hz, c.plot_max_hz);
    ASSERT_EQ(f.centres.size(), c.centres_hz.size()) << type;
    for (std::size_t k = 0; k < c.centres_hz.size(); ++k) {
      EXPECT_NEAR(f.centres[k].f_hz, c.centres_hz[k], 1e-9 * c.centres_hz[k]) << type;
      EXPECT_NEAR(f.centres[k].loss_db,
                  chebyshev_loss_db(prototype_omega(c.type, c.edges, c.centres_hz[k])),
                  1e-9)
          << type;
    }
    // The equal ripple: 0 to AMAX over the pass bands.
    EXPECT_NEAR(f.pass_min_db, 0, 1e-9) << type;
    EXPECT_NEAR(f.pass_max_db, kRipple, 1e-7) << type;
    // The least stop-band loss is at the stop edge nearer the pass band in
    // the prototype's terms: the smaller Omega of the stop edges.
    double omega_s = kInf;
    for (double e : c.stop_edges) {
      omega_s = std::min(omega_s, prototype_omega(c.type, c.edges, e));
    }
    ASSERT_TRUE(f.stop_min_db) << type;
    EXPECT_NEAR(*f.stop_min_db, chebyshev_loss_db(omega_s), 1e-6) << type;
  }
}

// Lossy parts, a constant Q and one whose loss is fixed at the first edge:
// the loss at each centre is the lossy ladder's there, judged by chain
// matrices; the range holds every judged point of the bands, and the least
// stop-band loss lies at or below every judged stop-band point.
TEST(PassBandFigures, LossyLadderOfEveryTypeMatchesAChainMatrixJudge) {
  for (const TypeCase& c : type_cases()) {
    for (const bool fixed : {false, true}) {
      const std::string type =
          std::string(filter_type_name(c.type)) + (fixed ? " fixed at the edge" : "");
      const Network net = ladder_of(c, 60, 300, fixed ? kTwoPi * c.edges[0] : 0);
      const auto pass = intervals(c, true), stop = intervals(c, false);
      const PassBandFigures f =
          pass_band_figures(net, pass, stop, c.plot_min_hz, c.plot_max_hz);
      ASSERT_EQ(f.centres.size(), c.centres_hz.size()) << type;
      for (std::size_t k = 0; k < c.centres_hz.size(); ++k) {
        const double judged = judged_loss_db(net, kTwoPi * c.centres_hz[k]);
        EXPECT_NEAR(f.centres[k].loss_db, judged, 1e-9 * std::max(1.0, judged)) << type;
        // Lossy parts lose something everywhere, but far less at a centre
        // than the ripple plus their loss at the edges.
        EXPECT_GT(f.centres[k].loss_db, 1e-4) << type;
        EXPECT_LT(f.centres[k].loss_db, f.pass_max_db) << type;
      }
      double judged_min = kInf, judged_max = -kInf;
      for (const FrequencyInterval& b : pass) {
        // The whole band, 0 Hz included; a band reaching up to 10^4 times
        // its edge, where the loss has long settled.
        const double lo = static_cast<double>(b.low_hz);
        const double hi = std::isfinite(static_cast<double>(b.high_hz))
                              ? static_cast<double>(b.high_hz)
                              : 1e4 * lo;
        for (int i = 0; i <= 4000; ++i) {
          const double even = lo + (hi - lo) * i / 4000;
          const double logs = lo > 0 ? lo * std::pow(hi / lo, i / 4000.0) : even;
          for (double f : {even, logs}) {
            const double x = judged_loss_db(net, kTwoPi * f);
            judged_min = std::min(judged_min, x);
            judged_max = std::max(judged_max, x);
          }
        }
      }
      EXPECT_LE(f.pass_min_db, judged_min + 1e-9) << type;
      EXPECT_GE(f.pass_max_db, judged_max - 1e-9) << type;
      // The search finds the extremes the dense judge brackets, not others.
      EXPECT_NEAR(f.pass_max_db, judged_max, 0.01) << type;
      EXPECT_NEAR(f.pass_min_db, judged_min, 0.01) << type;
      EXPECT_GT(f.pass_max_db, kRipple) << type;
      ASSERT_TRUE(f.stop_min_db) << type;
      for (double e : c.stop_edges) {
        EXPECT_LE(*f.stop_min_db, judged_loss_db(net, kTwoPi * e) + 1e-9) << type;
      }
    }
  }
}

TEST(PassBandFigures, CentresOfTheBandForms) {
  const struct {
    FrequencyInterval band;
    double centre;
  } cases[] = {
      {{0, 1e6}, 1e3},        // from 0 Hz: the lowest plotted frequency
      {{1e6, kInf}, 1e9},     // reaching up: the highest plotted one
      {{1e6, 4e6}, 2e6},      // between edges: the geometric centre
      {{1e300, 4e300}, 2e300},  // no overflow of F1*F2
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(pass_band_centre_hz(c.band, 1e3, 1e9), c.centre);
  }
}

TEST(PassBandFigures, RefusesBadInput) {
  const TypeCase& c = type_cases()[0];
  const Network net = ladder_of(c, kInf, kInf);
  const auto pass = intervals(c, true), stop = intervals(c, false);
  EXPECT_THROW(pass_band_figures(net, {}, stop, 1e5, 1e7), Failure);
  EXPECT_THROW(pass_band_figures(net, pass, stop, 0, 1e7), Failure);
  EXPECT_THROW(pass_band_figures(net, pass, stop, 1e7, 1e5), Failure);
  EXPECT_THROW(pass_band_figures(net, pass, stop, 1e5, kInf), Failure);
  EXPECT_THROW(pass_band_figures(net, {{2e6, 1e6}}, stop, 1e5, 1e7), Failure);
  EXPECT_THROW(pass_band_figures(net, {{-1, 1e6}}, stop, 1e5, 1e7), Failure);
  EXPECT_THROW(pass_band_figures(net, pass, {{NAN, 1e6}}, 1e5, 1e7), Failure);
  Network broken = net;
  broken.source_ohms = -1;
  EXPECT_THROW(pass_band_figures(broken, pass, stop, 1e5, 1e7), Failure);
}

}  // namespace
}  // namespace zl
