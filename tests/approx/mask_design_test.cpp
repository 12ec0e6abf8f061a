// The design for a stop-band mask: the refusals of a mask, the example of a
// narrow strict segment below a looser one (order 7 where the strictest loss
// from the lowest end needs 8), a table of masks met with a margin that no
// placement of the zeros on a brute-force grid beats, and the figures
// against a loss evaluated in the frequency itself.
#include "approx/mask_design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/failure.h"
#include "tests/test_util.h"

namespace zl {
namespace {

using LD = long double;
Real113 R(const char* text) { return test::real_of<Real113>(text); }

StopSegment seg(const char* low, const char* high, const char* loss) {
  StopSegment s;
  s.low = R(low);
  if (high) s.high = R(high);
  s.loss_db = R(loss);
  return s;
}

std::string refusal(const std::vector<StopSegment>& mask) {
  try {
    design_for_mask(R("0.1"), R("1"), mask);
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind(), FailureKind::kBadInput);
    return f.line();
  }
  return "";
}

TEST(MaskDesign, BadMasksAreRefusedInOneLineNamingTheSegment) {
  struct Case {
    std::vector<StopSegment> mask;
    const char* message;
  };
  const Case cases[] = {
      {{}, "Stop-band mask has no segment"},
      {{seg("1.2", "1.4", "60"), seg("1.3", nullptr, "30")},
       "Stop-band segments 1.2..1.4:60 and 1.3..:30 overlap"},
      {{seg("1.2", nullptr, "60"), seg("2", nullptr, "30")},
       "Stop-band segments 1.2..:60 and 2..:30 overlap"},
      {{seg("0.9", "1.3", "60")}, "Stop-band segment .9..1.3:60 reaches into the pass band (edge 1)"},
      {{seg("1", "1.3", "60")}, "Stop-band segment 1..1.3:60 reaches into the pass band (edge 1)"},
      {{seg("1.2", "1.3", "0")}, "Stop-band segment 1.2..1.3:0: loss 0 dB is not above 0"},
      {{seg("1.2", "1.3", "-3")}, "Stop-band segment 1.2..1.3:-3: loss -3 dB is not above 0"},
      {{seg("1.3", "1.2", "60")}, "Stop-band segment 1.3..1.2:60: upper end is not above its lower end"},
      {{seg("1.2", "2e6", "60")},
       "Stop-band segment 1.2..2000000:60: Stop-band edge 2000000 is too far above the pass-band "
       "edge 1 (more than 1000000 times it)"},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(c.mask), c.message);
  // Touching ends are no overlap.
  EXPECT_EQ(refusal({seg("1.3", nullptr, "30"), seg("1.2", "1.3", "60")}), "");
}

// The loss of the zeros' frequencies w (pairs +-jw) and M zeros at infinity
// at the frequency x, from the characteristic function in x itself:
// C(x) = cosh(G/2) with e^(G/2) = prod |(z_i + y)/(z_i - y)| ((1+y)/(1-y))^(M/2),
// y = sqrt(1 - 1/x^2), z_i = sqrt(1 - 1/w_i^2), summed term by term.
LD loss_at(const std::vector<LD>& w, int M, LD eps2, LD x) {
  const LD y = std::sqrt(1 - 1 / (x * x));
  LD half = M * 0.5L * std::log((1 + y) / (1 - y));
  for (LD wi : w) {
    const LD z = std::sqrt(1 - 1 / (wi * wi));
    half += std::log(std::abs((z + y) / (z - y)));
  }
  const LD c = std::cosh(half);
  return 10 * std::log10(1 + eps2 * c * c);
}

// The least margin of a placement by sampling each segment densely in the
// image (which spreads the samples to infinity for an open segment): never
// below the true least margin, and above it by the sampling's error only.
LD sampled_margin(const std::vector<StopSegment>& mask, const std::vector<LD>& w, int M,
                  LD eps2, int samples) {
  LD least = std::numeric_limits<LD>::infinity();
  for (const StopSegment& s : mask) {
    const LD lo = s.low.to_long_double();
    const LD ya = std::sqrt(1 - 1 / (lo * lo));
    const LD hi = s.high ? s.high->to_long_double() : 0;
    const LD yb = s.high ? std::sqrt(1 - 1 / (hi * hi)) : 1 - 1e-9L;
    for (int i = 0; i <= samples; ++i) {
      const LD y = ya + (yb - ya) * i / samples;
      const LD x = 1 / std::sqrt((1 - y) * (1 + y));
      least = std::min(least, loss_at(w, M, eps2, x) - s.loss_db.to_long_double());
    }
  }
  return least;
}

LD eps2_of(LD ripple) { return std::pow(10.0L, ripple / 10) - 1; }

std::vector<LD> omegas(const MaskDesign& d) {
  std::vector<LD> w;
  for (const Real113& x : d.design.omega) w.push_back(x.to_long_double());
  return w;
}

TEST(MaskDesign, ANarrowStrictSegmentBelowALooserOneTakesOrderSeven) {
  const std::vector<StopSegment> mask{seg("1.2", "1.3", "60"), seg("1.3", nullptr, "30")};
  const MaskDesign d = design_for_mask(R("0.1"), R("1"), mask);
  EXPECT_EQ(d.single_segment_order, 8);
  EXPECT_EQ(d.design.order, 7);
  EXPECT_EQ(d.design.zeros_at_infinity, 1);
  EXPECT_EQ(d.design.finite_zeros, 3);
  EXPECT_TRUE(d.converged);
  EXPECT_TRUE(d.design.meets_loss);
  ASSERT_EQ(d.segments.size(), 2u);
  EXPECT_GE(d.least_margin_db.to_double(), 0.0);
  // Each segment's figures against the loss sampled in the frequency.
  for (const SegmentFigure& f : d.segments) {
    const LD sampled = sampled_margin({f.segment}, omegas(d), 1, eps2_of(0.1L), 20000);
    EXPECT_NEAR(f.margin_db.to_double(), static_cast<double>(sampled), 1e-4);
    EXPECT_NEAR((f.least_loss_db - f.segment.loss_db).to_double(), f.margin_db.to_double(), 1e-12);
  }
}

TEST(MaskDesign, MasksAreMetAtNoHigherOrderThanTheirStrictestSegmentAlone) {
  struct Case {
    const char* ripple;
    std::vector<StopSegment> mask;
  };
  const Case cases[] = {
      {"0.1", {seg("1.2", "1.3", "60"), seg("1.3", nullptr, "30")}},
      {"0.5", {seg("1.5", "2", "40"), seg("2", "3", "50"), seg("3", nullptr, "60")}},
      {"0.1", {seg("2", "2.2", "50"), seg("3", "3.3", "60")}},
      {"1", {seg("1.1", "1.5", "20"), seg("1.5", "4", "45"), seg("4", nullptr, "30")}},
      {"0.2", {seg("1.3", "1.6", "35"), seg("2.5", nullptr, "55")}},
  };
  for (const Case& c : cases) {
    const MaskDesign d = design_for_mask(R(c.ripple), R("1"), c.mask);
    SCOPED_TRACE(c.ripple + (" order " + std::to_string(d.design.order)));
    EXPECT_LE(d.design.order, d.single_segment_order);
    EXPECT_TRUE(d.converged);
    EXPECT_GE(d.least_margin_db.to_double(), 0.0);
    const LD sampled = sampled_margin(c.mask, omegas(d), d.design.zeros_at_infinity,
                                      eps2_of(test::real_of<Real113>(c.ripple).to_long_double()), 20000);
    EXPECT_GE(static_cast<double>(sampled), 0.0);
    EXPECT_NEAR(d.least_margin_db.to_double(), static_cast<double>(sampled), 1e-4);
  }
}

// The largest least margin of one or two finite zeros (and M at infinity)
// by a grid of their images, then a pattern search from the best few
// points: the design's zeros must do at least as well, to 0.01 dB.
LD brute_force_margin(const std::vector<StopSegment>& mask, int nz, int M, LD eps2) {
  const int grid = nz == 1 ? 2000 : 120;
  auto margin_of = [&](const std::vector<LD>& z) {
    std::vector<LD> w;
    for (LD zi : z) {
      if (!(zi > 0 && zi < 1)) return -std::numeric_limits<LD>::infinity();
      w.push_back(1 / std::sqrt((1 - zi) * (1 + zi)));
    }
    return sampled_margin(mask, w, M, eps2, 300);
  };
  struct Point {
    std::vector<LD> z;
    LD m;
  };
  std::vector<Point> points;
  for (int i = 1; i < grid; ++i) {
    if (nz == 1) {
      points.push_back({{LD(i) / grid}, margin_of({LD(i) / grid})});
      continue;
    }
    for (int j = i + 1; j < grid; ++j) {
      const std::vector<LD> z{LD(i) / grid, LD(j) / grid};
      points.push_back({z, margin_of(z)});
    }
  }
  std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.m > b.m; });
  LD best = points.front().m;
  for (std::size_t p = 0; p < std::min<std::size_t>(5, points.size()); ++p) {
    Point cur = points[p];
    for (LD step = 1.0L / grid; step > 1e-7L; step /= 2) {
      for (bool moved = true; moved;) {
        moved = false;
        for (int k = 0; k < nz; ++k) {
          for (LD sign : {-1.0L, 1.0L}) {
            std::vector<LD> z = cur.z;
            z[k] += sign * step;
            const LD m = margin_of(z);
            if (m > cur.m) { cur = {z, m}; moved = true; }
          }
        }
      }
    }
    best = std::max(best, cur.m);
  }
  return best;
}

TEST(MaskDesign, NoPlacementOfTheZerosOnABruteForceSearchHasALargerMargin) {
  struct Case {
    const char* ripple;
    std::vector<StopSegment> mask;
  };
  // Orders 3 to 5 (one or two finite zeros).
  const Case cases[] = {
      {"0.5", {seg("1.5", "1.8", "30"), seg("1.8", nullptr, "15")}},
      {"0.1", {seg("2", "2.5", "35"), seg("4", nullptr, "25")}},
      {"0.5", {seg("1.4", "1.6", "40"), seg("1.6", "3", "30"), seg("3", nullptr, "20")}},
  };
  for (const Case& c : cases) {
    const MaskDesign d = design_for_mask(R(c.ripple), R("1"), c.mask);
    SCOPED_TRACE(c.ripple + (" order " + std::to_string(d.design.order)));
    ASSERT_GE(d.design.order, 3);
    ASSERT_LE(d.design.order, 5);
    const LD eps2 = eps2_of(test::real_of<Real113>(c.ripple).to_long_double());
    const LD brute = brute_force_margin(c.mask, d.design.finite_zeros,
                                        d.design.zeros_at_infinity, eps2);
    EXPECT_LE(static_cast<double>(brute), d.least_margin_db.to_double() + 0.01);
  }
}

}  // namespace
}  // namespace zl
