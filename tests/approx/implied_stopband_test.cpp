// The stop band that zeros imply: for the zeros of a design from
// requirements, its stop-band edge and least loss come back; for other
// zeros, the loss is never below the least from the edge up.
#include "approx/implied_stopband.h"

#include <gtest/gtest.h>

#include <cmath>

#include "approx/approximation.h"
#include "tests/test_util.h"

namespace zl {
namespace {

using test::real_of;

Real113 R(const char* text) { return real_of<Real113>(text); }

TEST(ImpliedStopband, DesignsGiveBackTheirEdgeAndLeastLoss) {
  struct Case {
    const char* ripple;
    const char* ws;
    int order;
  } cases[] = {{"0.5", "2", 5}, {"0.1", "1.5", 6}, {"0.01", "1.05", 11},
               {"1", "3", 8}};
  for (const Case& c : cases) {
    ApproxRequirements req;
    req.ripple_db = R(c.ripple);
    req.edge = R("1");
    req.stopband = R(c.ws);
    req.order = c.order;
    const ApproxDesign d = approximate(req);
    const auto s = stopband_of_zeros(d.z, d.zeros_at_infinity, req.ripple_db);
    ASSERT_TRUE(s) << c.order;
    EXPECT_NEAR(s->edge_ratio.to_double(), R(c.ws).to_double(), 1e-12)
        << c.order;
    EXPECT_NEAR(s->least_loss_db.to_double(),
                d.min_stopband_loss_db->to_double(), 1e-9)
        << c.order;
  }
}

// Zeros typed by hand (their minima unequal): from the edge up the loss is
// never below the least, and just below the edge it is.
TEST(ImpliedStopband, TypedZerosHoldTheirLeastFromTheEdgeUp) {
  const std::vector<Real113> z = {R("0.8"), R("0.95"), R("0.6")};
  const Real113 ripple = R("0.5");
  const auto s = stopband_of_zeros(z, 1, ripple);
  ASSERT_TRUE(s);
  const double ws = s->edge_ratio.to_double();
  const double least = s->least_loss_db.to_double();
  const double eps2 = std::expm1(0.5 * std::log(10.0) / 10);
  auto loss = [&](double w) {  // closed form of the stop-band loss
    const double y = std::sqrt(1 - 1 / (w * w));
    double g = std::log((1 + y) / (1 - y));
    for (double zi : {0.8, 0.95, 0.6}) g += 2 * std::log((zi + y) / std::fabs(zi - y));
    return 10 * std::log10(1 + eps2 * std::pow(std::cosh(g / 2), 2));
  };
  EXPECT_NEAR(loss(ws), least, 1e-6);
  EXPECT_LT(loss(ws * (1 - 1e-4)), least);
  for (int i = 0; i <= 20000; ++i) {
    const double w = ws * std::pow(1e4, i / 20000.0);
    EXPECT_GE(loss(w), least - 1e-7) << w;
  }
}

TEST(ImpliedStopband, NoFiniteZeroNoStopband) {
  EXPECT_FALSE(stopband_of_zeros({}, 5, R("0.5")));
}

}  // namespace
}  // namespace zl
