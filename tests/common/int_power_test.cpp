#include "common/int_power.h"

#include <gtest/gtest.h>

#include "common/real.h"

namespace zl {
namespace {

TEST(IntPowerTest, NoSquareIsFormedAfterTheHighestBit) {
  // 16^16 = 2^64 is well within range; one more square of the square
  // (16^32 = 2^128) would overflow and end a valid run.
  EXPECT_EQ(int_power(Real(16), 16), ldexp(Real(1), 64));
  EXPECT_EQ(int_power(Real(-16), 31), -ldexp(Real(1), 124));
  EXPECT_THROW(int_power(Real(16), 32), Failure);  // the power itself: 2^128
}

TEST(IntPowerTest, ProductsInSquareAndMultiplyOrder) {
  const Real x = Real(1) / 3;
  const Real x2 = x * x;
  const Real x4 = x2 * x2;
  // bits of 5: 1, 0, 1 -> (1 * x) * x^4; of 6: 0, 1, 1 -> (1 * x^2) * x^4.
  EXPECT_EQ(int_power(x, 5), x * x4);
  EXPECT_EQ(int_power(x, 6), x2 * x4);
  EXPECT_EQ(int_power(x, 1), x);
  EXPECT_EQ(int_power(Real(0), 0), Real(1));
  EXPECT_EQ(int_power(x, 0), Real(1));
}

}  // namespace
}  // namespace zl
