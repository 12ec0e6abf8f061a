// The ripple factor sqrt(10^(AMAX/10)) of MODES, formed once per value.
//
// Three stages of one design form it from the same AMAX: the requirement
// check of the approximation, the reading of the specification and the
// mode polynomial. Each power is formed at 2*Bits+32 bits (common/real.h),
// which makes it the dearest single operation of a low-order design, so the
// last value formed is kept (one per thread and type) and handed out again
// for an AMAX that is exactly the same. The result is the one that
// sqrt(pow10(AMAX / T(10))) gives, bit for bit: on a hit it is that very
// value, and a failure (overflow) is never kept, so it recurs as before.
#ifndef ZLADDER_COMMON_RIPPLE_FACTOR_H_
#define ZLADDER_COMMON_RIPPLE_FACTOR_H_

#include "common/real.h"

namespace zl {

template <class T>
T ripple_factor(const T& AMAX) {
  struct Kept {
    bool valid = false;
    T amax, factor;
  };
  thread_local Kept kept;
  // An exact hit only: equal values, and the same sign, so that -0 and 0
  // (equal, but not the same operand) never share an entry.
  if (kept.valid && kept.amax == AMAX &&
      signbit(kept.amax.backend()) == signbit(AMAX.backend())) {
    return kept.factor;
  }
  const T factor = sqrt(pow10(AMAX / T(10)));
  kept.valid = true;
  kept.amax = AMAX;
  kept.factor = factor;
  return factor;
}

}  // namespace zl

#endif  // ZLADDER_COMMON_RIPPLE_FACTOR_H_
