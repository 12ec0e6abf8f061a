// The closed-form elliptic zeros: the addition-theorem steps against a
// direct Jacobi evaluation at every zero, and the frequencies against the
// textbook form 1/(k sn).
#include "approx/elliptic_zeros.h"

#include <gtest/gtest.h>

#include <boost/math/special_functions/ellint_1.hpp>
#include <boost/math/special_functions/jacobi_elliptic.hpp>
#include <string>
#include <vector>

#include "approx/loss_function.h"
#include "common/real.h"

namespace zl {
namespace {

using Quad = Real113::Backend;

// Orders of both parities up to the largest with nine zeros, and moduli
// from the narrowest transition accepted (WS/WP = 1.000001) to the widest
// (10^6).
TEST(EllipticZerosTest, StepsAgreeWithDirectEvaluationAtEveryZero) {
  for (const char* ratio : {"1.000001", "1.05", "2", "1e6"}) {
    const Quad k = Quad(1) / Quad(ratio);
    const Quad K = boost::math::ellint_1(k);
    for (int n : {2, 3, 5, 8, 11, 18, 19}) {
      const std::vector<Quad> z = elliptic_zero_images(n, k);
      ASSERT_EQ(z.size(), static_cast<std::size_t>(n / 2));
      for (int j = 1; j <= n / 2; ++j) {
        Quad cn, dn;
        const Quad sn = boost::math::jacobi_elliptic(
            k, Quad((2 * j - 1 + n % 2) * K / n), &cn, &dn);
        const Quad& got = z[static_cast<std::size_t>(n / 2 - j)];
        EXPECT_LT(abs(got - dn), Quad("1e-30"))
            << "WS/WP " << ratio << " n " << n << " j " << j;
        // w_j = 1/(k sn): its image is the z found.
        const Quad w = 1 / (k * sn);
        EXPECT_LT(abs(image_of_frequency(w) - got), Quad("1e-30"));
      }
      for (std::size_t i = 1; i < z.size(); ++i) EXPECT_LT(z[i - 1], z[i]);
    }
  }
}

}  // namespace
}  // namespace zl
