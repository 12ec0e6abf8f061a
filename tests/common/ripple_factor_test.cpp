#include "common/ripple_factor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/failure.h"
#include "tests/test_util.h"

namespace zl {
namespace {

using test::real_of;

template <class T>
class RippleFactorTest : public ::testing::Test {};
using RealTypes = ::testing::Types<Real, Real113>;
TYPED_TEST_SUITE(RippleFactorTest, RealTypes);

// The kept value serves only the same AMAX: in a sequence that repeats,
// alternates and steps by one unit in the last place, every answer is the
// one the expression forms anew, bit for bit.
TYPED_TEST(RippleFactorTest, EveryAnswerIsTheFactorFormedAnew) {
  using T = TypeParam;
  const T a = real_of<T>("0.1");
  const T next_up = a + ldexp(a, -static_cast<int>(sizeof(T) == sizeof(Real) ? 55 : 112));
  ASSERT_FALSE(next_up == a);
  const std::vector<T> sequence = {a,          a,     real_of<T>("0.5"), a,
                                   next_up,    a,     next_up,           next_up,
                                   real_of<T>("3"), T(0), T(0) * T(-1),
                                   real_of<T>("1e-20"), a};
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    const T& amax = sequence[i];
    const T expected = sqrt(pow10(amax / T(10)));
    const T got = ripple_factor(amax);
    EXPECT_TRUE(got == expected) << "entry " << i;
  }
  // One unit apart in AMAX, apart in the factor too: a kept value handed to
  // the neighbour would show here.
  EXPECT_FALSE(ripple_factor(a) == ripple_factor(real_of<T>("0.1000001")));
}

// A power beyond the range fails every time: the failure is not kept, and
// the value kept before it still serves its own AMAX.
TYPED_TEST(RippleFactorTest, AnOverflowRecursAndKeepsNothing) {
  using T = TypeParam;
  const T a = real_of<T>("0.25");
  const T before = ripple_factor(a);
  const T huge = sizeof(T) == sizeof(Real) ? real_of<T>("1000") : real_of<T>("100000");
  for (int i = 0; i < 2; ++i) {
    try {
      ripple_factor(huge);
      ADD_FAILURE() << "no overflow, try " << i;
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), FailureKind::kOverflow);
    }
  }
  EXPECT_TRUE(ripple_factor(a) == before);
  EXPECT_TRUE(ripple_factor(a) == sqrt(pow10(a / T(10))));
}

}  // namespace
}  // namespace zl
