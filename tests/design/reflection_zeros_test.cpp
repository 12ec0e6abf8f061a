// The reflection zeros' side: the maximum-phase ladder of a general design
// has the loss of the minimum-phase one (to 1e-9 dB, by the chain matrices
// of tests/support/chain_loss.h) and is another ladder where the zeros lie
// off the axis (Bessel's equally terminated one is the mirror image); the
// z-domain path, and a load that takes the other side, refuse the choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "common/failure.h"
#include "common/quantity_name.h"
#include "design/design.h"
#include "design/option_values.h"
#include "tests/support/chain_loss.h"

namespace zl {
namespace {

struct Case {
  const char* name;
  ResponseKind response;
  int order;
  const char* ripple;  // nullptr: a flat response
  const char* load;
  bool mirrored;  // the maximum-phase ladder is the minimum-phase one reversed
  bool other;     // ... and differs from it
};

DesignRequest request(const Case& c, RootChoice side) {
  DesignRequest r;
  r.response = c.response;
  r.approx.edge = Real113(1000);
  r.approx.order = c.order;
  r.approx.chebyshev = c.response == ResponseKind::kChebyshev;
  r.ripple_given = c.ripple != nullptr;
  if (c.ripple) r.approx.ripple_db = real_option<Real113>("ripple", c.ripple);
  if (c.response == ResponseKind::kInverseChebyshev) {
    r.approx.stopband = Real113(2000);
    r.approx.loss_db = Real113(40);
  }
  r.load = c.load;
  r.reflection_zeros = side;
  return r;
}

TEST(ReflectionZeros, TheMaximumPhaseLadderHasTheSameLoss) {
  const Case cases[] = {
      {"Bessel order 5", ResponseKind::kBessel, 5, nullptr, "", true, true},
      {"Legendre order 6", ResponseKind::kLegendre, 6, nullptr, "", false, true},
      {"Butterworth order 5", ResponseKind::kButterworth, 5, nullptr, "", false, false},
      {"inverse Chebyshev order 5", ResponseKind::kInverseChebyshev, 5, nullptr, "", false,
       false},
      {"Chebyshev order 4, equal terminations", ResponseKind::kChebyshev, 4, "0.5", "", false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DesignResult lo = design_filter(request(c, RootChoice::kMinimumPhase));
    const DesignResult hi = design_filter(request(c, RootChoice::kMaximumPhase));
    EXPECT_EQ(lo.refusal, "");
    EXPECT_EQ(hi.refusal, "");
    const Network& a = lo.output.synthesis.network;
    const Network& b = hi.output.synthesis.network;
    for (int k = 0; k <= 400; ++k) {
      const long double w = 2 * 3.14159265358979323846L * 1000 * std::pow(10.0L, -2 + k / 100.0L);
      EXPECT_NEAR(test::chain_loss_db(a, w), test::chain_loss_db(b, w), 1e-9) << w;
    }
    ASSERT_EQ(a.elements.size(), b.elements.size());
    double differ = 0;
    for (std::size_t k = 0; k < a.elements.size(); ++k) {
      differ = std::max(differ, std::fabs(a.elements[k].value / b.elements[k].value - 1));
      if (c.mirrored) {
        const std::size_t m = a.elements.size() - 1 - k;
        EXPECT_NEAR(a.elements[k].value / b.elements[m].value, 1, 1e-12) << k;
      }
    }
    EXPECT_EQ(differ > 1e-9, c.other) << differ;
  }
}

TEST(ReflectionZeros, RefusedWhereTheSideIsNotFree) {
  auto refused = [](const DesignRequest& r) {
    try {
      design_filter(r);
      return std::string();
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), FailureKind::kBadInput);
      return f.marked_line();
    }
  };
  // The z-domain synthesis of an odd elliptic order.
  DesignRequest elliptic;
  elliptic.approx.ripple_db = real_option<Real113>("ripple", "0.5");
  elliptic.approx.edge = Real113(1000);
  elliptic.approx.stopband = Real113(2000);
  elliptic.approx.order = 5;
  elliptic.reflection_zeros = RootChoice::kMaximumPhase;
  EXPECT_NE(refused(elliptic).find(quantity("reflection_zeros") + " maximum"), std::string::npos);
  elliptic.reflection_zeros = RootChoice::kMinimumPhase;
  EXPECT_EQ(refused(elliptic), "");
  // A load below the source: the pi form of an even Bessel order takes one
  // side only, and refuses the other by name.
  int refusals = 0;
  for (RootChoice side : {RootChoice::kMinimumPhase, RootChoice::kMaximumPhase}) {
    const std::string line =
        refused(request({"", ResponseKind::kBessel, 4, nullptr, "25", false, false}, side));
    if (!line.empty()) {
      ++refusals;
      EXPECT_NE(line.find("reflection zeros"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(refusals, 1);
}

}  // namespace
}  // namespace zl
