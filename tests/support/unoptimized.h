// Where a test that enumerates or sweeps takes a smaller sample: in a build
// without optimization (the sanitizers' build, -O0), where the Real's
// multiprecision arithmetic runs some 50 to 100 times slower than at -O2.
// A test keeps its full sample in the optimized build and, unoptimized, a
// part that still holds each kind of case it checks (its comment says which).
#ifndef ZLADDER_TESTS_SUPPORT_UNOPTIMIZED_H_
#define ZLADDER_TESTS_SUPPORT_UNOPTIMIZED_H_

namespace zl::test {

#if defined(__OPTIMIZE__)
inline constexpr bool kOptimized = true;
#else
inline constexpr bool kOptimized = false;
#endif

// `full` in an optimized build, `reduced` in an unoptimized one.
template <class T>
constexpr T sample_size(T full, T reduced) {
  return kOptimized ? full : reduced;
}

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SUPPORT_UNOPTIMIZED_H_
