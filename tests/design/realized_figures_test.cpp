// Every figure a design shows is its realized ladder's: the check's pass-band
// range and least stop-band loss, and the least stop-band loss the output
// names, are those of a dense search of the ladder's loss from its chain
// matrices (tests/support/chain_loss.h), at 56 and 113 bits; a singly
// terminated even order, whose ladder lies the ripple below its function,
// is designed for the asked loss (its order searched for the asked loss plus
// the ripple) or warned of when its order is fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/real_traits.h"
#include "design/design.h"
#include "design/option_values.h"
#include "tests/support/chain_loss.h"

namespace zl {
namespace {

constexpr long double kTwoPi = 6.283185307179586476925286766559L;

Real113 real(const std::string& text) { return real_option<Real113>("test", text); }

struct Requirements {
  const char* name;
  FilterType type = FilterType::kLowPass;
  ResponseKind response = ResponseKind::kElliptic;
  const char* ripple = "0.5";  // nullptr: a flat response's edge loss
  std::vector<double> edges_hz = {}, stop_edges_hz = {};  // low-pass: {edge}, {stop edge}
  const char* loss = nullptr;
  std::optional<int> order = std::nullopt;
  Termination termination = Termination::kDouble;
  PrecisionChoice precision = PrecisionChoice::kAuto;
  const char* load = "";
};

DesignRequest request_of(const Requirements& c) {
  DesignRequest r;
  r.type = c.type;
  r.response = c.response;
  r.ripple_given = c.ripple != nullptr;
  if (c.ripple) r.approx.ripple_db = real(c.ripple);
  if (c.loss) r.approx.loss_db = real(c.loss);
  r.approx.order = c.order;
  if (c.type == FilterType::kLowPass) {
    r.approx.edge = RealTraits<Real113>::from_double(c.edges_hz.at(0));
    r.approx.stopband = RealTraits<Real113>::from_double(c.stop_edges_hz.at(0));
  } else {
    r.approx.edge = Real113(1);
    r.edges_hz = c.edges_hz;
    r.stop_edges_hz = c.stop_edges_hz;
  }
  r.ladder.termination = c.termination;
  r.ladder.precision = c.precision;
  r.load = c.load;
  return r;
}

long double dense_stop_min(const DesignOutput& d) {
  return test::dense_stop_min_db(d.synthesis.network, d.masks.stop_bands, d.masks.zeros_hz);
}

// The greatest loss over the pass bands (from a thousandth of a band that
// reaches down to 0, to a thousand times one that reaches up).
long double dense_pass_max(const DesignOutput& d) {
  long double most = -std::numeric_limits<long double>::infinity();
  for (const FrequencyBand& b : d.masks.pass_bands) {
    const long double hi = std::isfinite(b.high_hz) ? b.high_hz : 1000.0L * b.low_hz;
    const long double lo = b.low_hz > 0 ? b.low_hz : hi * 1e-3L;
    most = std::max(most, test::dense_greatest_loss_db(d.synthesis.network, kTwoPi * lo,
                                                       kTwoPi * hi, 200000));
  }
  return most;
}

TEST(RealizedFigures, CheckAndOutputFiguresAreTheLaddersAt56And113Bits) {
  const Requirements cases[] = {
      {"elliptic 1 MHz / 2 MHz / 60 dB, 56 bits", FilterType::kLowPass,
       ResponseKind::kElliptic, "0.5", {1e6}, {2e6}, "60", std::nullopt,
       Termination::kDouble, PrecisionChoice::k56},
      {"the same at 113 bits", FilterType::kLowPass, ResponseKind::kElliptic, "0.5", {1e6},
       {2e6}, "60", std::nullopt, Termination::kDouble, PrecisionChoice::k113},
      {"singly terminated even order 4, 56 bits", FilterType::kLowPass,
       ResponseKind::kElliptic, "0.5", {1000}, {2000}, nullptr, 4, Termination::kSingle,
       PrecisionChoice::k56},
      {"singly terminated even order 4, 113 bits", FilterType::kLowPass,
       ResponseKind::kElliptic, "0.5", {1000}, {2000}, nullptr, 4, Termination::kSingle,
       PrecisionChoice::k113},
      {"Butterworth into 100 ohm (the load lifts the loss)", FilterType::kLowPass,
       ResponseKind::kButterworth, nullptr, {1000}, {3000}, "20", std::nullopt,
       Termination::kDouble, PrecisionChoice::kAuto, "100"},
      {"high-pass", FilterType::kHighPass, ResponseKind::kElliptic, "0.1", {1e6}, {0.6e6},
       "50"},
      {"band-pass, singly terminated", FilterType::kBandPass, ResponseKind::kElliptic, "0.25",
       {0.95e6, 1.05e6}, {0.9e6, 1.11e6}, "40", std::nullopt, Termination::kSingle},
  };
  for (const Requirements& c : cases) {
    SCOPED_TRACE(c.name);
    const DesignResult got = design_filter(request_of(c));
    EXPECT_EQ(got.refusal, "");
    const DesignOutput& d = got.output;
    ASSERT_TRUE(d.check.stop_min_db && d.requirements && d.requirements->min_stopband_loss_db);
    const long double stop = dense_stop_min(d);
    EXPECT_NEAR(*d.check.stop_min_db, stop, 1e-9);
    EXPECT_NEAR(*d.requirements->min_stopband_loss_db, stop, 1e-6);
    EXPECT_NEAR(d.check.pass_max_db, dense_pass_max(d), 1e-9);
  }
}

// The ladder of a singly terminated even order loses the ripple at w = 0:
// the order search asks the ripple more of the function, so that the ladder
// meets the asked loss; with the order fixed the shortfall is warned of.
TEST(RealizedFigures, SinglyTerminatedEvenOrdersMeetTheAskedLoss) {
  struct Case {
    Requirements req;
    double asked_db;
    int doubly_order;  // the order that the asked loss alone gives
    bool warned;
  };
  const Case cases[] = {
      {{"elliptic 1 MHz / 1.5 MHz / 66 dB", FilterType::kLowPass, ResponseKind::kElliptic,
        "1", {1e6}, {1.5e6}, "66", std::nullopt, Termination::kSingle},
       66, 6, false},
      {{"Chebyshev 1 kHz / 2 kHz / 30.3 dB", FilterType::kLowPass, ResponseKind::kChebyshev,
        "0.5", {1000}, {2000}, "30.3", std::nullopt, Termination::kSingle},
       30.3, 4, false},
      {{"band-pass order found even", FilterType::kBandPass, ResponseKind::kElliptic, "1",
        {0.95e6, 1.05e6}, {0.9e6, 1.11e6}, "50.7", std::nullopt, Termination::kSingle},
       50.7, 4, false},
      {{"elliptic of fixed order 6", FilterType::kLowPass, ResponseKind::kElliptic, "1",
        {1e6}, {1.5e6}, "66", 6, Termination::kSingle},
       66, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.req.name);
    DesignRequest r = request_of(c.req);
    r.approx.chebyshev = c.req.response == ResponseKind::kChebyshev;
    const DesignResult got = design_filter(r);
    const DesignOutput& d = got.output;
    ASSERT_TRUE(d.check.stop_min_db);
    const long double ladder = dense_stop_min(d);
    EXPECT_NEAR(*d.check.stop_min_db, ladder, 1e-6);
    EXPECT_NEAR(*d.requirements->min_stopband_loss_db, ladder, 1e-6);
    const bool short_warning =
        std::any_of(d.warnings.begin(), d.warnings.end(), [](const std::string& w) {
          return w.find("short of") != std::string::npos;
        });
    EXPECT_EQ(short_warning, c.warned);
    if (c.warned) {
      EXPECT_LT(ladder, c.asked_db);
      continue;
    }
    EXPECT_GE(ladder, c.asked_db - 1e-9);
    if (c.doubly_order) {
      // The asked loss alone would give this even order, whose ladder falls
      // short by the ripple.
      DesignRequest doubly = r;
      doubly.ladder.termination = Termination::kDouble;
      doubly.unequal_terminations = true;  // the untransformed function's order
      const DesignOutput dd = design_filter(doubly).output;
      EXPECT_EQ(dd.synthesis.order, c.doubly_order);
      EXPECT_LT(*dd.requirements->min_stopband_loss_db - std::stod(c.req.ripple), c.asked_db);
      EXPECT_GT(d.synthesis.order, c.doubly_order);
    }
    if (d.synthesis.order % 2 == 0) {
      // An even order kept: its pass band spans the ripple below 0 dB.
      EXPECT_NEAR(d.check.pass_min_db, -std::stod(c.req.ripple), 1e-6);
      EXPECT_NEAR(d.check.pass_max_db, 0, 1e-6);
    }
  }
}

}  // namespace
}  // namespace zl
