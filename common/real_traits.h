// What generic numeric code needs to know of a Real beyond its arithmetic:
// its precision and range, its unit roundoff, whether a value is finite, the
// exact widening of a double, and the size of a value's exponent. One
// specialization for the system's Reals (BasicReal), one for the built-in
// floating types; a template over the Real asks these traits and nothing
// else (no test of the type itself).
#ifndef ZLADDER_COMMON_REAL_TRAITS_H_
#define ZLADDER_COMMON_REAL_TRAITS_H_

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "common/real.h"

namespace zl {

// The built-in floating types.
template <class R>
struct RealTraits {
  static_assert(std::is_floating_point_v<R>, "RealTraits: no traits for this type");
  static constexpr int kBits = std::numeric_limits<R>::digits;
  // Half a unit in the last place of 1.
  static R unit_roundoff() { return R(std::numeric_limits<R>::epsilon() / 2); }
  static bool finite(const R& x) { return std::isfinite(x); }
  static R from_double(double d) { return R(d); }
  static R from_long_double(long double d) { return static_cast<R>(d); }
  // About log2|x| (x not 0), to within 1.
  static int log2_estimate(const R& x) { return std::ilogb(x); }
};

template <unsigned B, int Lo, int Hi>
struct RealTraits<BasicReal<B, Lo, Hi>> {
  using Type = BasicReal<B, Lo, Hi>;
  static constexpr int kBits = static_cast<int>(B);
  // Magnitudes from 2^kMinExp to just below 2^(kMaxExp + 1).
  static constexpr int kMinExp = Lo;
  static constexpr int kMaxExp = Hi;
  static Type unit_roundoff() { return ldexp(Type(1), -kBits); }
  // Every BasicReal is finite: an operation that would leave the range raises.
  static bool finite(const Type&) { return true; }
  // Exact within the Real's range (a double's 53 bits are fewer than any
  // Real's); "Overflow" above it and for inf and nan, a zero of d's sign
  // below it. Formed from d's own bits: cpp_bin_float's conversion from a
  // double keeps the double's exponent whatever the type's range, so that
  // 1e-300 became a 56-bit Real far below its range and 2^127 the encoding
  // of zero.
  static Type from_double(double d) { return from_binary(d); }
  // The same for a long double, formed from its own bits in the same way:
  // exact within the range when the Real has at least the long double's
  // significand bits (64 on x86), else rounded to nearest, ties to even
  // (once: the 56-bit Real); "Overflow" above the range and for inf and nan,
  // a zero of d's sign below it (also for its subnormal numbers when the
  // Real's range ends at the long double's smallest normal number).
  static Type from_long_double(long double d) { return from_binary(d); }
  static int log2_estimate(const Type& x) {
    bool negative = false;
    mp::cpp_int mant;
    int e = 0;
    x.decompose(negative, mant, e);
    return mant == 0 ? 0 : e + static_cast<int>(mp::msb(mant));
  }

 private:
  // d's significand as a whole number (exact: ldexp and floor only move or
  // split bits of f's significand), then scaled and rounded once.
  template <class F>
  static Type from_binary(F d) {
    if (!std::isfinite(d)) raise(FailureKind::kOverflow);
    if (d == 0) return std::signbit(d) ? -Type() : Type();
    constexpr int kDigits = std::numeric_limits<F>::digits;
    int e = 0;
    F f = std::frexp(std::fabs(d), &e);  // in [0.5, 1)
    mp::cpp_int m = 0;
    if constexpr (kDigits <= 64) {
      m = static_cast<unsigned long long>(std::ldexp(f, kDigits));  // below 2^64
      e -= kDigits;
    } else {
      // A wider significand (a 113-bit long double), 32 bits at a time.
      while (f != 0) {
        f = std::ldexp(f, 32);
        const F chunk = std::floor(f);
        m = (m << 32) + static_cast<std::uint32_t>(chunk);
        f -= chunk;
        e -= 32;
      }
    }
    const Type r = Type::scaled(d < 0 ? mp::cpp_int(-m) : m, e);
    return r.is_zero() && d < 0 ? -r : r;
  }
};

}  // namespace zl

#endif  // ZLADDER_COMMON_REAL_TRAITS_H_
