// The loss exponent against the Chebyshev closed form and its derivatives
// against difference quotients.
#include "approx/loss_function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/real.h"

namespace zl {
namespace {

using Quad = Real113::Backend;
using LD = long double;

// With no finite zeros cosh(G/2) is the Chebyshev polynomial T_n(w), so the
// loss is 10 log10(1 + eps^2 T_n(w)^2), T_n(w) = cosh(n acosh w) for w >= 1.
TEST(LossFunctionTest, AllZerosAtInfinityGiveTheChebyshevLoss) {
  struct Case {
    int n;
    LD amax, w;
  };
  const Case cases[] = {{2, 0.5L, 1.2L}, {5, 0.5L, 2},      {7, 0.1L, 1.05L},
                        {12, 1, 3},      {25, 0.01L, 1.5L}, {3, 3, 40}};
  for (const Case& c : cases) {
    const LD eps2 = std::pow(10.0L, c.amax / 10) - 1;
    const LD t = std::cosh(c.n * std::acosh(c.w));
    const LD want = 10 * std::log10(1 + eps2 * t * t);
    const LD z = image_of_frequency(c.w);
    const LD got =
        loss_db(ripple_factor_squared(c.amax), loss_exponent<LD>({}, c.n, z));
    EXPECT_NEAR(static_cast<double>(got), static_cast<double>(want),
                1e-12 * static_cast<double>(want))
        << "n " << c.n << " w " << static_cast<double>(c.w);
  }
}

// A finite zero pair z_i contributes 2 ln|(z_i + z)/(z_i - z)|; checked
// term by term on both sides of the zero.
TEST(LossFunctionTest, FiniteZerosAddTheirLogarithms) {
  const std::vector<LD> zeros = {0.6L, 0.9L};
  for (LD y : {0.1L, 0.7L, 0.95L}) {
    LD want = 3 * std::log((1 + y) / (1 - y));
    for (LD zi : zeros) want += 2 * std::log(std::fabs((zi + y) / (zi - y)));
    EXPECT_NEAR(static_cast<double>(loss_exponent(zeros, 3, y)),
                static_cast<double>(want), 1e-15);
  }
  // With M = 0 the exponent is finite at z = 1 (w = infinity).
  LD at_infinity = 0;
  for (LD zi : zeros) at_infinity += 2 * std::log((zi + 1) / (1 - zi));
  EXPECT_NEAR(static_cast<double>(loss_exponent(zeros, 0, LD(1))),
              static_cast<double>(at_infinity), 1e-15);
}

// The slope, the curvature and the slope in a zero against central
// difference quotients of the exponent, at 113 bits (step 1e-12: the
// quotient's error is some 1e-24 relative, far below the 1e-15 asked).
TEST(LossFunctionTest, DerivativesMatchDifferenceQuotients) {
  const std::vector<Quad> zeros = {Quad("0.8"), Quad("0.93"), Quad("0.99")};
  const Quad h("1e-12");
  for (int M : {0, 1, 4}) {
    for (const char* at : {"0.5", "0.85", "0.96", "0.995"}) {
      const Quad y(at);
      const auto d = loss_exponent_slopes(zeros, M, y);
      const Quad slope = (loss_exponent(zeros, M, Quad(y + h)) -
                          loss_exponent(zeros, M, Quad(y - h))) /
                         (2 * h);
      const Quad curvature =
          (loss_exponent_slopes(zeros, M, Quad(y + h)).slope -
           loss_exponent_slopes(zeros, M, Quad(y - h)).slope) /
          (2 * h);
      EXPECT_LT(abs(d.slope - slope), 1e-15 * abs(slope)) << M << " " << at;
      EXPECT_LT(abs(d.curvature - curvature), 1e-15 * abs(curvature))
          << M << " " << at;
      for (std::size_t i = 0; i < zeros.size(); ++i) {
        std::vector<Quad> up = zeros, down = zeros;
        up[i] += h;
        down[i] -= h;
        const Quad dz =
            (loss_exponent(up, M, y) - loss_exponent(down, M, y)) / (2 * h);
        EXPECT_LT(abs(loss_exponent_zero_slope(zeros[i], y) - dz),
                  1e-15 * abs(dz))
            << M << " " << at << " zero " << i;
      }
    }
  }
}

// The images keep their relative accuracy next to the edge, where
// 1 - 1/w^2 cancels, and next to z = 1, where 1 - z^2 does: z^2 w^2 = w^2 - 1
// and w^2 (1 - z^2) = 1 hold to a few units of 2^-113 (the naive forms lose
// up to 20 digits at these points). Back from z, w can keep only the digits
// that 1 - z keeps.
TEST(LossFunctionTest, ImagesKeepTheirDigitsAtBothEnds) {
  const Quad unit = ldexp(Quad(1), -108);
  for (const char* w_text : {"1.0000000000000000000001", "1.5", "1e6"}) {
    const Quad w(w_text);
    const Quad z = image_of_frequency(w);
    EXPECT_LT(abs(z * z * w * w / ((w - 1) * (w + 1)) - 1), unit) << w_text;
    EXPECT_LT(abs(frequency_of_image(z) / w - 1), Quad("1e-20")) << w_text;
  }
  const Quad z("0.9999999999999999999");
  const Quad w = frequency_of_image(z);
  EXPECT_LT(abs(w * w * (1 - z) * (1 + z) - 1), unit);
  EXPECT_LT(abs(image_of_modulus(Quad(1) / w) / z - 1), unit);
}

// eps^2 = 10^(AMAX/10) - 1 keeps its digits for a tiny ripple:
// eps^2 = x + x^2/2 + ..., x = AMAX ln(10)/10.
TEST(LossFunctionTest, RippleFactorOfASmallRipple) {
  const Quad amax("1e-20");
  const Quad x = amax * log(Quad(10)) / 10;
  const Quad want = x + x * x / 2;
  EXPECT_LT(abs(ripple_factor_squared(amax) / want - 1), Quad("1e-32"));
}

}  // namespace
}  // namespace zl
