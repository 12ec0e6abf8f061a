// The Real on Boost.Multiprecision: the primary template of BasicReal.
//
// A binary floating-point number with a fixed significand of `Bits` bits,
// round to nearest (ties to even) on every operation, and the exponent range
// [MinExp, MaxExp] of a significand taken in [1, 2), with no subnormal
// numbers: a result too small for the range becomes 0. The arithmetic is
// Boost.Multiprecision's cpp_bin_float, whose operations are correctly
// rounded. This wrapper adds the failures of the system: a result too large
// gives "Overflow", a division by zero "Division by zero", the square root of
// a negative value "Illegal function call". Nothing is checked before an
// operation by the callers; the operation itself raises.
//
// The 56-bit Real of the programs is a specialization on machine integers
// (common/machine_real.h) that gives this template's bits on every
// operation; include common/real.h, which holds both.
//
// Boost 1.81 or later is required. Before it, cpp_bin_float rounds some sums
// and differences wrongly (operands whose exponents differ by exactly the
// precision plus one, the larger with an odd significand: a - b gives one
// unit less than a where a is right), and the programs' last digits would
// then depend on the Boost installed; so the header refuses an older Boost.
// The macro ZLADDER_ALLOW_OLD_BOOST_FOR_ROUNDING_CHECK lifts the refusal for
// one purpose only: compiling tests/common/real_rounding_test.cpp by hand
// against an older Boost, to see it fail there. Build nothing else with it.
#ifndef ZLADDER_COMMON_BASIC_REAL_H_
#define ZLADDER_COMMON_BASIC_REAL_H_

#include <boost/version.hpp>

#if BOOST_VERSION < 108100 && !defined(ZLADDER_ALLOW_OLD_BOOST_FOR_ROUNDING_CHECK)
#error "Boost 1.81 or later is required: the cpp_bin_float of older Boost rounds some sums and differences wrongly, and the Real must be correctly rounded"
#endif

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <boost/multiprecision/cpp_int.hpp>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

#include "common/decimal_to_binary.h"
#include "common/failure.h"

namespace zl {

namespace mp = boost::multiprecision;

// A signed 16-bit whole number: orders, counts, indices, answers, flags.
using Count = std::int16_t;

// OnBoost = true names this template where a specialization replaces it
// (BasicReal<56, -128, 126>): the reference its tests compare it with.
template <unsigned Bits, int MinExp, int MaxExp, bool OnBoost = false>
class BasicReal {
 public:
  static constexpr unsigned kBits = Bits;
  using Backend = mp::number<
      mp::cpp_bin_float<Bits, mp::digit_base_2, void, std::int32_t, MinExp,
                        MaxExp>,
      mp::et_off>;

  BasicReal() : v_(0) {}
  // Exact for every whole number below 2^Bits in magnitude.
  BasicReal(int i) : v_(i) {}  // NOLINT(google-explicit-constructor)
  // Any other integer type, from its full width: exact below 2^Bits in
  // magnitude, rounded to nearest (ties to even) above. Without it a long or
  // size_t reached the int constructor and wrapped beyond int's range.
  template <class I,
            std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, int>,
                             int> = 0>
  BasicReal(I i)  // NOLINT(google-explicit-constructor)
      : BasicReal(scaled(mp::cpp_int(i), 0)) {}
  // No conversion from a floating-point number: it would reach the int
  // constructor and drop the fraction (0.159 became 0, silently), also in a
  // mixed expression (x * 0.5, x < 0.5). RealTraits<R>::from_double
  // (common/real_traits.h) widens a double exactly.
  template <class F, std::enable_if_t<std::is_floating_point_v<F>, int> = 0>
  BasicReal(F) = delete;

  // The value of `b`; raises "Overflow" when it is not finite.
  static BasicReal from_backend(const Backend& b) {
    BasicReal r;
    r.v_ = b;
    r.check();
    return r;
  }
  // Another precision's value, rounded to nearest; raises "Overflow" when it
  // is beyond this type's range.
  template <unsigned B2, int Lo2, int Hi2, bool O2>
  static BasicReal rounded_from(const BasicReal<B2, Lo2, Hi2, O2>& other) {
    return from_backend(other.template converted<Backend>());
  }
  // The value as a number of the Boost.Multiprecision type Number, rounded by
  // that type's conversion.
  template <class Number>
  Number converted() const {
    return Number(v_);
  }
  // m * 2^e, rounded to nearest; raises "Overflow" above the range, gives +0
  // below it. (cpp_bin_float's own conversion of a whole number wider than
  // its significand drops the bits past it, rounding toward zero.)
  static BasicReal scaled(const mp::cpp_int& m, int e) {
    mp::cpp_int kept = mp::abs(m);
    long shift = 0;
    if (kept != 0 && mp::msb(kept) >= Bits) {
      shift = static_cast<long>(mp::msb(kept)) + 1 - static_cast<long>(Bits);
      const mp::cpp_int rest =
          kept & ((mp::cpp_int(1) << static_cast<unsigned>(shift)) - 1);
      const mp::cpp_int half = mp::cpp_int(1) << static_cast<unsigned>(shift - 1);
      kept >>= static_cast<unsigned>(shift);
      if (rest > half || (rest == half && mp::bit_test(kept, 0))) ++kept;
    }
    // Exponents this far out are beyond the range whatever m is.
    const long e2 = static_cast<long>(e) + shift;
    if (e2 > (1L << 30)) raise(FailureKind::kOverflow);
    if (e2 < -(1L << 30)) return BasicReal();
    const Backend b(kept);  // exact: at most 2^Bits
    return from_backend(mp::ldexp(m < 0 ? Backend(-b) : b, static_cast<int>(e2)));
  }

  const Backend& backend() const { return v_; }

  // The decimal number digits * 10^exp10 (digits: decimal digits only, at
  // least one), correctly rounded to nearest, ties to even. Empty when the
  // value is too large for the type; a value too small for it gives 0.
  static std::optional<BasicReal> from_decimal(bool negative,
                                               std::string_view digits,
                                               long exp10);

  // The exact value as sign * mant * 2^exp2, mant a whole number with no
  // trailing zero bits (mant = 0 and exp2 = 0 for zero).
  void decompose(bool& negative, mp::cpp_int& mant, int& exp2) const;

  bool is_zero() const { return v_.is_zero(); }
  bool is_negative() const { return v_.backend().sign() && !v_.is_zero(); }
  // For reports of test and benchmark figures only, never for the results.
  double to_double() const { return v_.template convert_to<double>(); }
  long double to_long_double() const {
    return v_.template convert_to<long double>();
  }

  BasicReal operator-() const {
    BasicReal r;
    r.v_ = -v_;
    return r;
  }
  friend BasicReal operator+(const BasicReal& a, const BasicReal& b) {
    return from_backend(a.v_ + b.v_);
  }
  friend BasicReal operator-(const BasicReal& a, const BasicReal& b) {
    return from_backend(a.v_ - b.v_);
  }
  friend BasicReal operator*(const BasicReal& a, const BasicReal& b) {
    return from_backend(a.v_ * b.v_);
  }
  friend BasicReal operator/(const BasicReal& a, const BasicReal& b) {
    if (b.v_.is_zero()) raise(FailureKind::kDivisionByZero);
    return from_backend(a.v_ / b.v_);
  }
  BasicReal& operator+=(const BasicReal& b) { return *this = *this + b; }
  BasicReal& operator-=(const BasicReal& b) { return *this = *this - b; }
  BasicReal& operator*=(const BasicReal& b) { return *this = *this * b; }
  BasicReal& operator/=(const BasicReal& b) { return *this = *this / b; }

  friend bool operator==(const BasicReal& a, const BasicReal& b) {
    return a.v_ == b.v_;
  }
  friend bool operator!=(const BasicReal& a, const BasicReal& b) {
    return a.v_ != b.v_;
  }
  friend bool operator<(const BasicReal& a, const BasicReal& b) {
    return a.v_ < b.v_;
  }
  friend bool operator<=(const BasicReal& a, const BasicReal& b) {
    return a.v_ <= b.v_;
  }
  friend bool operator>(const BasicReal& a, const BasicReal& b) {
    return a.v_ > b.v_;
  }
  friend bool operator>=(const BasicReal& a, const BasicReal& b) {
    return a.v_ >= b.v_;
  }

  friend BasicReal abs(const BasicReal& a) {
    BasicReal r;
    r.v_ = mp::abs(a.v_);
    return r;
  }
  // Raises "Illegal function call" for a negative argument.
  friend BasicReal sqrt(const BasicReal& a) {
    if (a.v_ < 0) raise(FailureKind::kIllegalFunctionCall);
    return from_backend(mp::sqrt(a.v_));
  }
  // a * 2^e, exact unless the range is left.
  friend BasicReal ldexp(const BasicReal& a, int e) {
    return from_backend(mp::ldexp(a.v_, e));
  }
  // 10^x, correctly rounded but for results within a few units of the
  // 2*Bits+32-th bit of a rounding boundary: the power is formed in that
  // wider precision and then rounded once.
  friend BasicReal pow10(const BasicReal& x) {
    using Wide = mp::number<mp::cpp_bin_float<2 * Bits + 32, mp::digit_base_2,
                                              void, std::int32_t, -100000,
                                              100000>,
                            mp::et_off>;
    const Wide w = mp::pow(Wide(10), x.template converted<Wide>());
    if (mp::isinf(w) || w > Wide((std::numeric_limits<Backend>::max)())) {
      raise(FailureKind::kOverflow);
    }
    return from_backend(Backend(w));
  }

 private:
  void check() const {
    if (!mp::isfinite(v_)) raise(FailureKind::kOverflow);
  }

  Backend v_;
};

template <unsigned Bits, int MinExp, int MaxExp, bool OnBoost>
std::optional<BasicReal<Bits, MinExp, MaxExp, OnBoost>>
BasicReal<Bits, MinExp, MaxExp, OnBoost>::from_decimal(bool negative,
                                              std::string_view digits,
                                              long exp10) {
  const BinaryRounding r = round_decimal_to_binary(digits, exp10, Bits);
  if (r.zero) return BasicReal();
  if (r.too_large) return std::nullopt;
  Backend b = mp::ldexp(Backend(r.kept), static_cast<int>(r.exp2));
  if (!mp::isfinite(b)) return std::nullopt;
  BasicReal out;
  out.v_ = negative ? Backend(-b) : b;
  return out;
}

template <unsigned Bits, int MinExp, int MaxExp, bool OnBoost>
void BasicReal<Bits, MinExp, MaxExp, OnBoost>::decompose(bool& negative,
                                                mp::cpp_int& mant,
                                                int& exp2) const {
  negative = is_negative();
  if (v_.is_zero()) {
    mant = 0;
    exp2 = 0;
    return;
  }
  int e = 0;
  const Backend f = mp::frexp(mp::abs(v_), &e);  // f in [0.5, 1)
  mant = mp::cpp_int(mp::ldexp(f, static_cast<int>(Bits)));
  exp2 = e - static_cast<int>(Bits);
  const unsigned tz = mp::lsb(mant);
  mant >>= tz;
  exp2 += static_cast<int>(tz);
}

}  // namespace zl

#endif  // ZLADDER_COMMON_BASIC_REAL_H_
