// The stop-band minima of the loss exponent: at the closed-form points of
// the elliptic function, and against a dense sweep for zeros of any kind.
#include "approx/loss_minima.h"

#include <gtest/gtest.h>

#include <boost/math/special_functions/ellint_1.hpp>
#include <boost/math/special_functions/jacobi_elliptic.hpp>
#include <string>
#include <vector>

#include "approx/elliptic_zeros.h"
#include "common/real.h"
#include "tests/support/unoptimized.h"

namespace zl {
namespace {

using Quad = Real113::Backend;

const Quad kTol = ldexp(Quad(1), -100);
constexpr int kSteps = 400;

// For an odd order n the elliptic function has its stop-band minima at
// u = (2j - 1) K/n between the zeros (z = dn(u)) and at u = K, the edge
// z_s = dn(K) = k'; all with the same G.
TEST(LossMinimaTest, EllipticMinimaLieAtTheOddMultiplesOfKOverN) {
  for (int n : {3, 5, 9, 15}) {
    const Quad k = Quad(1) / Quad("1.3");
    const Quad K = boost::math::ellint_1(k);
    const std::vector<Quad> z = elliptic_zero_images(n, k);
    const Quad z_s = image_of_modulus(k);
    const auto minima = stopband_minima(z, 1, z_s, {}, kTol, kSteps);
    ASSERT_EQ(minima.size(), z.size() + 1);
    EXPECT_EQ(minima[0].point, z_s);
    for (std::size_t i = 1; i < minima.size(); ++i) {
      // Segment i lies above zero i (ascending z, descending u).
      const int j = static_cast<int>(z.size() - i) + 1;
      Quad cn, dn;
      boost::math::jacobi_elliptic(k, Quad((2 * j - 1) * K / n), &cn, &dn);
      EXPECT_LT(abs(minima[i].point - dn), Quad("1e-28")) << n << " " << i;
      EXPECT_LT(abs(minima[i].value - minima[0].value), Quad("1e-28"))
          << n << " " << i;
    }
  }
}

struct SweepCase {
  std::string name;
  std::vector<double> zeros;  // images, ascending
  int M;
  double z_s;
};

// The least G over [z_s, 1) from the minima search is never above G at
// any of 20000 points of the band, and one of them comes within the
// sweep's resolution of it: zeros that are not equal-ripple, M = 0 (the
// minimum at z = 1), a zero below the stop-band edge (the first minimum
// inside the first segment), and a zero exactly at the edge. Unoptimized the
// sweep has 4000 points, and the resolution (as the square of the spacing
// near a minimum) is 25 times coarser.
TEST(LossMinimaTest, LeastExponentIsTheLeastOfADenseSweep) {
  const SweepCase cases[] = {
      {"uneven zeros", {0.7, 0.75, 0.97}, 1, 0.6},
      {"no zero at infinity", {0.8, 0.9}, 0, 0.7},
      {"zero below the edge", {0.5, 0.95}, 2, 0.6},
      {"zero at the edge", {0.6, 0.9}, 1, 0.6},
      {"all at infinity", {}, 6, 0.3},
  };
  for (const SweepCase& c : cases) {
    std::vector<Quad> z;
    for (double v : c.zeros) z.push_back(Quad(v));
    const Quad z_s(c.z_s);
    const ExponentMinimum<Quad> least =
        least_exponent(z, c.M, z_s, kTol, kSteps);
    Quad sampled = -1;
    const int points = test::sample_size(20000, 4000);
    for (int i = 0; i <= points; ++i) {
      const Quad y = z_s + (Quad(1) - z_s) * i / points;
      if (y == Quad(1) && c.M > 0) continue;
      bool at_zero = false;
      for (const Quad& zi : z) at_zero = at_zero || zi == y;
      if (at_zero) continue;
      const Quad g = loss_exponent(z, c.M, y);
      EXPECT_GE(g, least.value - Quad("1e-25")) << c.name << " at " << y;
      if (sampled < 0 || g < sampled) sampled = g;
    }
    const Quad resolution = Quad("1e-6") * (20000 / points) * (20000 / points);
    EXPECT_LT(sampled - least.value, resolution) << c.name;
    EXPECT_GE(least.point, z_s) << c.name;
  }
}

// The segments of the band: a zero at the edge opens the first segment, a
// zero below it bounds none, and z = 1 is closed only without zeros at
// infinity.
TEST(LossMinimaTest, SegmentsOfTheBand) {
  const std::vector<Quad> z = {Quad("0.5"), Quad("0.6"), Quad("0.9")};
  const auto segs = stopband_segments(z, 0, Quad("0.6"));
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[0].lo, Quad("0.6"));
  EXPECT_FALSE(segs[0].lo_closed);
  EXPECT_EQ(segs[0].hi, Quad("0.9"));
  EXPECT_EQ(segs[1].hi, Quad(1));
  EXPECT_TRUE(segs[1].hi_closed);
  EXPECT_FALSE(stopband_segments(z, 3, Quad("0.55")).back().hi_closed);
  EXPECT_TRUE(stopband_segments(z, 3, Quad("0.55")).front().lo_closed);
}

}  // namespace
}  // namespace zl
