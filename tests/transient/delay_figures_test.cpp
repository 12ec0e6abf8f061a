// The delay figures of a ladder (its group delay at the pass band's centre
// and its extremes over the pass band), formed from the rational transfer
// function at some tens of points, against the ladder's chain sampled
// densely: every type, a narrow band-pass whose polynomials cancel to many
// digits, a steep high order, standard values and both kinds of loss.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/pass_band_figures.h"
#include "analysis/response.h"
#include "design/design.h"
#include "design/option_values.h"
#include "tests/support/time_designs.h"
#include "transient/delay_figures.h"
#include "transient/rational_delay.h"

namespace zl {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

DesignRequest typed(FilterType type, std::vector<double> edges, std::vector<double> stops) {
  DesignRequest r;
  r.type = type;
  r.approx.ripple_db = real_option<Real113>("ripple", "0.1");
  r.edges_hz = std::move(edges);
  r.stop_edges_hz = std::move(stops);
  r.approx.order = 5;
  return r;
}

struct Case {
  const char* name;
  DesignRequest (*request)();
};

const Case kCases[] = {
    {"elliptic5", [] { return test::elliptic_lowpass_request(5, 1050); }},
    {"elliptic9", [] { return test::elliptic_lowpass_request(9, 1100); }},
    {"chebyshev21",
     [] {
       DesignRequest r = test::elliptic_lowpass_request(21, 1500);
       r.response = ResponseKind::kChebyshev;
       r.approx.stopband.reset();
       return r;
     }},
    {"bandpass", test::elliptic_bandpass_request},
    {"narrow_bandpass",
     [] { return typed(FilterType::kBandPass, {9.99e6, 10.01e6}, {9.98e6, 10.02e6}); }},
    {"highpass", [] { return typed(FilterType::kHighPass, {1000}, {900}); }},
    {"bandstop", [] { return typed(FilterType::kBandStop, {1000, 2000}, {1300, 1500}); }},
    {"eseries_fixed_q",
     [] {
       DesignRequest r = test::elliptic_lowpass_request(7, 1500);
       r.ladder.responses.c_series = r.ladder.responses.l_series = ESeries::kE24;
       r.ladder.responses.q_inductor = 80;
       r.ladder.responses.q_capacitor = 300;
       r.ladder.responses.q_at_hz = 1000;
       return r;
     }},
    {"constant_q",
     [] {
       DesignRequest r = test::elliptic_lowpass_request(7, 1500);
       r.ladder.responses.q_inductor = 50;
       return r;
     }},
};

class Figures : public ::testing::TestWithParam<Case> {};

TEST_P(Figures, AgreeWithTheChainSampledDensely) {
  const DesignResult d = design_filter(GetParam().request());
  const Network& net = d.extras.modified;
  const FilterMasks& m = d.output.masks;
  std::vector<FrequencyInterval> bands;
  for (const FrequencyBand& b : m.pass_bands) bands.push_back({b.low_hz, b.high_hz});
  const double centre = pass_band_centre_hz(bands.front(), m.plot_min_hz, m.plot_max_hz);
  const DelayFigures f = delay_figures(net, {}, bands, centre, m.plot_max_hz);

  // The judge: the chain at 20001 points a band (the extremes of the
  // samples lie below the true ones by the delay's curvature times the
  // step squared, far below the tolerance here).
  double lo = INFINITY, hi = -INFINITY;
  for (const FrequencyInterval& b : bands) {
    const double top = std::min(static_cast<double>(b.high_hz), m.plot_max_hz);
    for (const double hz : crowded_samples(static_cast<double>(b.low_hz), top, 20001)) {
      const double tau = group_delay(net, kTwoPi * hz);
      lo = std::min(lo, tau);
      hi = std::max(hi, tau);
    }
  }
  EXPECT_NEAR(f.centre_s, group_delay(net, kTwoPi * centre), 1e-12 * f.centre_s);
  EXPECT_NEAR(f.max_s, hi, 1e-7 * hi);
  EXPECT_NEAR(f.min_s, lo, 1e-7 * hi);
  // Refined, never below the samples' extremes by more than rounding.
  EXPECT_GE(f.max_s, hi * (1 - 1e-12));
  EXPECT_LE(f.min_s, lo * (1 + 1e-12));
  EXPECT_NEAR(group_delay(net, kTwoPi * f.max_hz), f.max_s, 1e-12 * f.max_s);
}

INSTANTIATE_TEST_SUITE_P(Ladders, Figures, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The rational H's delay, where it gives one, is the chain's to its stated
// tolerance; it gives none for a constant Q, whose H is not rational.
TEST(RationalDelay, EqualsTheChainsOrGivesNone) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "chebyshev21") continue;  // its order runs the test long
    const DesignResult d = design_filter(c.request());
    const Network& net = d.extras.modified;
    const bool constant_q = std::string(c.name) == "constant_q";
    const double top = std::min(d.output.masks.plot_max_hz, 4 * d.output.masks.edge_hz);
    RationalDelay rational(net, kTwoPi * d.output.masks.edge_hz);
    int given = 0;
    for (const double hz : crowded_samples(0, top, 501)) {
      const std::optional<double> tau = rational.at(kTwoPi * hz);
      if (!tau) continue;
      ++given;
      const double chain = group_delay(net, kTwoPi * hz);
      EXPECT_NEAR(*tau, chain, 1e-9 * std::abs(chain) + 1e-15 / (kTwoPi * top)) << hz << " Hz";
    }
    if (constant_q) {
      EXPECT_EQ(given, 0);
    } else {
      EXPECT_GT(given, 250);
    }
  }
}

}  // namespace
}  // namespace zl
