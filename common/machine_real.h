// The 56-bit Real on machine integers: BasicReal<56, -128, 126>.
//
// The value is (-1)^neg * sig * 2^(exp - 55) with sig in [2^55, 2^56), a
// 64-bit word, and exp the exponent of the leading bit, in [-128, 126]; zero
// is sig = 0 and keeps its sign. The exact result of +, -, * and / is formed
// in 128-bit integers (sums aligned, products whole, quotients with the
// remainder as a sticky bit, roots as whole roots with theirs) and rounded
// once by round(): to nearest, ties to even, as if the exponent were
// unbounded; a rounded leading bit above 2^126 raises "Overflow", below
// 2^-128 gives 0, as the primary template on cpp_bin_float<56> does.
//
// Every result, the sign of every zero included, is that of the primary
// template (common/basic_real.h) on the same operands, which this type
// replaces for its speed: cpp_bin_float keeps its significand in a
// fixed-width big integer and rounds through generic loops. The signs of
// zeros follow it: x - x and a sum of zeros of opposite signs give +0, a
// product or quotient the exclusive or of its operands' signs (also when it
// underflows), the square root of -0 is -0, ldexp's underflow +0 and a
// conversion's underflow a zero of the value's sign. Functions that the
// primary template takes from Boost (10^x) are computed on the same Boost
// type and converted exactly, so they give its bits too.
#ifndef ZLADDER_COMMON_MACHINE_REAL_H_
#define ZLADDER_COMMON_MACHINE_REAL_H_

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "common/basic_real.h"

namespace zl {

template <>
class BasicReal<56, -128, 126> {
  using u64 = std::uint64_t;
  using u128 = unsigned __int128;
  static constexpr int kMinExp = -128;
  static constexpr int kMaxExp = 126;
  static constexpr u64 kTop = u64{1} << 55;  // the leading bit of sig

 public:
  static constexpr unsigned kBits = 56;
  // The same value on Boost.Multiprecision, for the functions that only it
  // provides; conversions both ways are exact.
  using Backend = mp::number<
      mp::cpp_bin_float<56, mp::digit_base_2, void, std::int32_t, -128, 126>,
      mp::et_off>;

  BasicReal() = default;
  // Exact for every int.
  BasicReal(int i) {  // NOLINT(google-explicit-constructor)
    if (i == 0) return;
    neg_ = i < 0;
    const u64 m = neg_ ? u64{0} - static_cast<u64>(static_cast<std::int64_t>(i))
                       : static_cast<u64>(i);
    const int msb = 63 - __builtin_clzll(m);
    sig_ = m << (55 - msb);
    exp_ = msb;
  }
  // Any other integer type of up to 64 bits, from its full width: exact below
  // 2^56 in magnitude, rounded to nearest (ties to even) above. Without it a
  // long or size_t reached the int constructor and wrapped beyond int's
  // range. A wider integer type does not compile.
  template <class I,
            std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, int>,
                             int> = 0>
  BasicReal(I i) {  // NOLINT(google-explicit-constructor)
    static_assert(sizeof(I) <= sizeof(u64), "BasicReal: integer wider than 64 bits");
    if (i == 0) return;
    bool neg = false;
    u64 m = 0;
    if constexpr (std::is_signed_v<I>) {
      neg = i < 0;
      const u64 w = static_cast<u64>(static_cast<std::int64_t>(i));
      m = neg ? u64{0} - w : w;  // |LLONG_MIN| = 2^63 is a u64
    } else {
      m = static_cast<u64>(i);
    }
    *this = round(neg, static_cast<u128>(m), 0, false);  // within the range
  }
  // No conversion from a floating-point number: it would reach the int
  // constructor and drop the fraction (0.159 became 0, silently), also in a
  // mixed expression (x * 0.5, x < 0.5). RealTraits<R>::from_double
  // (common/real_traits.h) widens a double exactly.
  template <class F, std::enable_if_t<std::is_floating_point_v<F>, int> = 0>
  BasicReal(F) = delete;

  // The value of `b`; raises "Overflow" when it is not finite.
  static BasicReal from_backend(const Backend& b) {
    const auto& be = b.backend();
    using BE = Backend::backend_type;
    if (be.exponent() == BE::exponent_zero) return zero(be.sign());
    if (be.exponent() > BE::max_exponent) raise(FailureKind::kOverflow);
    static_assert(sizeof(*be.bits().limbs()) >= sizeof(u64));
    return make(be.sign(), static_cast<u64>(be.bits().limbs()[0]),
                be.exponent());
  }
  Backend backend() const { return converted<Backend>(); }
  // The value as a number of the Boost.Multiprecision type Number: exact
  // when Number has at least 56 bits and this exponent range.
  template <class Number>
  Number converted() const {
    if (sig_ == 0) return neg_ ? Number(-Number(0)) : Number(0);
    Number r = mp::ldexp(Number(static_cast<unsigned long long>(sig_)),
                         exp_ - 55);
    return neg_ ? Number(-r) : r;
  }

  // Another precision's value, rounded to nearest; raises "Overflow" when it
  // is beyond this type's range.
  static BasicReal rounded_from(const BasicReal<113, -16382, 16383>& other);
  template <unsigned B2, int Lo2, int Hi2, bool O2>
  static BasicReal rounded_from(const BasicReal<B2, Lo2, Hi2, O2>& other) {
    return from_backend(other.template converted<Backend>());
  }
  // m * 2^e, rounded to nearest; raises "Overflow" above the range, gives +0
  // below it.
  static BasicReal scaled(const mp::cpp_int& m, int e) {
    if (m == 0) return BasicReal();
    const bool neg = m < 0;
    const mp::cpp_int a = neg ? mp::cpp_int(-m) : m;
    // Past 128 bits, 120 leading ones and a sticky bit for the rest.
    const long width = static_cast<long>(mp::msb(a)) + 1;
    const long shift = width > 128 ? width - 120 : 0;
    const mp::cpp_int top = a >> static_cast<unsigned>(shift);
    const bool sticky = shift > 0 && mp::lsb(a) < static_cast<unsigned>(shift);
    const u128 w = (static_cast<u128>(static_cast<u64>(top >> 64)) << 64) |
                   static_cast<u64>(top & ~u64{0});
    // Exponents this far out are beyond the range whatever m is.
    const long e2 = static_cast<long>(e) + shift;
    if (e2 > (1L << 30)) raise(FailureKind::kOverflow);
    if (e2 < -(1L << 30)) return BasicReal();
    const BasicReal r = round(neg, w, static_cast<int>(e2), sticky);
    return r.is_zero() ? BasicReal() : r;
  }

  // The decimal number digits * 10^exp10 (digits: decimal digits only, at
  // least one), correctly rounded to nearest, ties to even. Empty when the
  // value is too large for the type; a value too small for it gives 0.
  static std::optional<BasicReal> from_decimal(bool negative,
                                               std::string_view digits,
                                               long exp10) {
    const BinaryRounding r = round_decimal_to_binary(digits, exp10, 56);
    if (r.zero) return BasicReal();
    if (r.too_large) return std::nullopt;
    // kept is 2^55 to 2^56, exact at 56 bits; then the range of ldexp (a
    // negative value below it gives -0, as the primary template makes it).
    const u64 kept = static_cast<u64>(r.kept);
    const long lead = 63 - __builtin_clzll(kept);  // 55 or 56
    const long e = r.exp2;
    if (e > 0 && kMaxExp - e < lead) return std::nullopt;
    if (e < 0 && kMinExp - e > lead) return zero(negative);
    return make(negative, kept >> (lead - 55), static_cast<int>(lead + e));
  }

  // The exact value as sign * mant * 2^exp2, mant a whole number with no
  // trailing zero bits (mant = 0 and exp2 = 0 for zero).
  void decompose(bool& negative, mp::cpp_int& mant, int& exp2) const {
    negative = is_negative();
    if (sig_ == 0) {
      mant = 0;
      exp2 = 0;
      return;
    }
    const int tz = __builtin_ctzll(sig_);
    mant = sig_ >> tz;
    exp2 = exp_ - 55 + tz;
  }

  bool is_zero() const { return sig_ == 0; }
  bool is_negative() const { return neg_ && sig_ != 0; }
  // Rounded to nearest, ties to even. (cpp_bin_float<56>'s own conversions
  // form the rounded value within its exponent range, and so give 0 for
  // magnitudes from 2^124 as a double and below 2^-120 as a long double.)
  double to_double() const {
    if (sig_ == 0) return neg_ ? -0.0 : 0.0;
    u64 m = sig_ >> 3;
    const u64 rest = sig_ & 7;
    if (rest > 4 || (rest == 4 && (m & 1))) ++m;  // 2^53 is a double too
    const double d = std::ldexp(static_cast<double>(m), exp_ - 52);
    return neg_ ? -d : d;
  }
  // Exact: a long double holds 64 bits.
  long double to_long_double() const {
    const long double d = std::ldexp(static_cast<long double>(sig_), exp_ - 55);
    return neg_ ? -d : d;
  }

  BasicReal operator-() const {
    BasicReal r = *this;
    r.neg_ = !r.neg_;
    return r;
  }
  friend BasicReal operator+(const BasicReal& a, const BasicReal& b) {
    return sum(a, b, b.neg_);
  }
  friend BasicReal operator-(const BasicReal& a, const BasicReal& b) {
    return sum(a, b, !b.neg_);
  }
  friend BasicReal operator*(const BasicReal& a, const BasicReal& b) {
    const bool neg = a.neg_ != b.neg_;
    if (a.sig_ == 0 || b.sig_ == 0) return zero(neg);
    return round(neg, static_cast<u128>(a.sig_) * b.sig_,
                 a.exp_ + b.exp_ - 110, false);
  }
  friend BasicReal operator/(const BasicReal& a, const BasicReal& b) {
    if (b.sig_ == 0) raise(FailureKind::kDivisionByZero);
    const bool neg = a.neg_ != b.neg_;
    if (a.sig_ == 0) return zero(neg);
    // (a.sig * 2^57) / b.sig lies in (2^56, 2^58): 57 or 58 bits, the rest
    // a sticky bit.
    u64 q, r;
    divide(a.sig_ >> 7, a.sig_ << 57, b.sig_, q, r);
    return round(neg, q, a.exp_ - b.exp_ - 57, r != 0);
  }
  BasicReal& operator+=(const BasicReal& b) { return *this = *this + b; }
  BasicReal& operator-=(const BasicReal& b) { return *this = *this - b; }
  BasicReal& operator*=(const BasicReal& b) { return *this = *this * b; }
  BasicReal& operator/=(const BasicReal& b) { return *this = *this / b; }

  friend bool operator==(const BasicReal& a, const BasicReal& b) {
    return a.key() == b.key();
  }
  friend bool operator!=(const BasicReal& a, const BasicReal& b) {
    return a.key() != b.key();
  }
  friend bool operator<(const BasicReal& a, const BasicReal& b) {
    return a.key() < b.key();
  }
  friend bool operator<=(const BasicReal& a, const BasicReal& b) {
    return a.key() <= b.key();
  }
  friend bool operator>(const BasicReal& a, const BasicReal& b) {
    return a.key() > b.key();
  }
  friend bool operator>=(const BasicReal& a, const BasicReal& b) {
    return a.key() >= b.key();
  }

  friend BasicReal abs(const BasicReal& a) {
    BasicReal r = a;
    r.neg_ = false;
    return r;
  }
  // Raises "Illegal function call" for a negative argument (not for -0,
  // whose root is -0).
  friend BasicReal sqrt(const BasicReal& a) {
    if (a.sig_ == 0) return a;
    if (a.neg_) raise(FailureKind::kIllegalFunctionCall);
    // a = sig * 2^E, E = exp - 55; sig * 2^s with s of E's parity has 114 or
    // 115 bits, so its whole root has 57 or 58, the remainder a sticky bit.
    const int E = a.exp_ - 55;
    const int s = (E & 1) ? 59 : 58;
    const u128 t = static_cast<u128>(a.sig_) << s;
    u64 root = static_cast<u64>(std::sqrt(static_cast<long double>(t)));
    // The estimate is within a few units; make it the whole root exactly.
    while (static_cast<u128>(root) * root > t) --root;
    while (static_cast<u128>(root + 1) * (root + 1) <= t) ++root;
    const bool sticky = static_cast<u128>(root) * root != t;
    return round(false, root, (E - s) / 2, sticky);
  }
  // a * 2^e, exact unless the range is left: "Overflow" above it, +0 below.
  friend BasicReal ldexp(const BasicReal& a, int e) {
    if (a.sig_ == 0) return a;
    if (e > 0 && kMaxExp - e < a.exp_) raise(FailureKind::kOverflow);
    if (e < 0 && kMinExp - e > a.exp_) return BasicReal();
    BasicReal r = a;
    r.exp_ += e;
    return r;
  }
  // 10^x as the primary template forms it: in a wider precision, rounded once.
  friend BasicReal pow10(const BasicReal& x) {
    using Wide = mp::number<mp::cpp_bin_float<2 * 56 + 32, mp::digit_base_2,
                                              void, std::int32_t, -100000,
                                              100000>,
                            mp::et_off>;
    const Wide w = mp::pow(Wide(10), x.converted<Wide>());
    if (mp::isinf(w) || w > Wide((std::numeric_limits<Backend>::max)())) {
      raise(FailureKind::kOverflow);
    }
    return from_backend(Backend(w));
  }

 private:
  static BasicReal zero(bool neg) {
    BasicReal r;
    r.neg_ = neg;
    return r;
  }
  static BasicReal make(bool neg, u64 sig, int exp) {
    BasicReal r;
    r.neg_ = neg;
    r.sig_ = sig;
    r.exp_ = exp;
    return r;
  }

  // The first 128 bits of a significand's limbs.
  template <class Limb>
  static u128 two_words(const Limb* limbs) {
    if constexpr (sizeof(Limb) >= sizeof(u128)) {
      return static_cast<u128>(limbs[0]);
    } else {
      static_assert(sizeof(Limb) == sizeof(u64), "64-bit limbs");
      return (static_cast<u128>(limbs[1]) << 64) | limbs[0];
    }
  }

  // (hi * 2^64 + lo) / d with hi < d: the quotient and the remainder.
  static void divide(u64 hi, u64 lo, u64 d, u64& q, u64& r) {
#if defined(__x86_64__)
    __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d));
#else
    const u128 n = (static_cast<u128>(hi) << 64) | lo;
    q = static_cast<u64>(n / d);
    r = static_cast<u64>(n % d);
#endif
  }

  // (-1)^neg * (m + f) * 2^e, m > 0, where f lies strictly between 0 and 1
  // when sticky and is 0 otherwise, rounded to nearest, ties to even, then
  // put in the range: "Overflow" above it, a zero of sign neg below it. With
  // sticky set, m must have at least 57 bits (the rounding bit is m's).
  static BasicReal round(bool neg, u128 m, int e, bool sticky) {
    const u64 hi = static_cast<u64>(m >> 64);
    const int msb = hi ? 127 - __builtin_clzll(hi)
                       : 63 - __builtin_clzll(static_cast<u64>(m));
    int lead = e + msb;
    u64 kept;
    if (msb <= 55) {
      kept = static_cast<u64>(m) << (55 - msb);
    } else {
      const int shift = msb - 55;
      kept = static_cast<u64>(m >> shift);
      const u128 rest = m & ((static_cast<u128>(1) << shift) - 1);
      const u128 half = static_cast<u128>(1) << (shift - 1);
      if (rest > half || (rest == half && (sticky || (kept & 1)))) {
        ++kept;
        if (kept >> 56) {
          kept >>= 1;
          ++lead;
        }
      }
    }
    if (lead > kMaxExp) raise(FailureKind::kOverflow);
    if (lead < kMinExp) return zero(neg);
    return make(neg, kept, lead);
  }

  // a + (-1)^b_neg * |b|.
  static BasicReal sum(const BasicReal& a, const BasicReal& b, bool b_neg) {
    if (b.sig_ == 0) {
      if (a.sig_ != 0) return a;
      return zero(a.neg_ && b_neg);  // +0 unless both zeros are negative
    }
    if (a.sig_ == 0) return make(b_neg, b.sig_, b.exp_);
    // x the operand of the larger exponent, y the other.
    const bool swap = a.exp_ < b.exp_;
    const BasicReal& x = swap ? b : a;
    const BasicReal& y = swap ? a : b;
    const bool x_neg = swap ? b_neg : a.neg_;
    const bool y_neg = swap ? a.neg_ : b_neg;
    const int d = x.exp_ - y.exp_;
    const bool add = x_neg == y_neg;
    if (d <= 64) {
      // Exact in 128 bits: x.sig * 2^d has at most 120.
      const u128 xs = static_cast<u128>(x.sig_) << d;
      const int e = y.exp_ - 55;
      if (add) return round(x_neg, xs + y.sig_, e, false);
      if (xs == y.sig_) return BasicReal();
      const BasicReal r = xs > y.sig_ ? round(x_neg, xs - y.sig_, e, false)
                                      : round(y_neg, y.sig_ - xs, e, false);
      return r.is_zero() ? BasicReal() : r;  // a difference's underflow is +0
    }
    // y lies below 2^(x.exp - 64): far below a quarter of x's last unit, so
    // only that something is there counts: x.sig * 8 at x's scale with a
    // sticky bit, just above or (one unit less) just below.
    const u128 xs = static_cast<u128>(x.sig_) << 3;
    return round(x_neg, add ? xs : xs - 1, x.exp_ - 58, true);
  }

  // A whole number of the value's order: (exp + 129) * 2^55 + sig - 2^55
  // for a positive value, below 2^63, negated for a negative; 0 for zero,
  // whose exp is kZeroExp.
  std::int64_t key() const {
    const std::int64_t k = static_cast<std::int64_t>(
        (static_cast<u64>(exp_ + 129) << 55) | (sig_ & (kTop - 1)));
    return neg_ ? -k : k;
  }

  static constexpr std::int32_t kZeroExp = -129;
  u64 sig_ = 0;
  std::int32_t exp_ = kZeroExp;
  bool neg_ = false;
};

inline BasicReal<56, -128, 126> BasicReal<56, -128, 126>::rounded_from(
    const BasicReal<113, -16382, 16383>& other) {
  const auto& be = other.backend().backend();
  using BE = BasicReal<113, -16382, 16383>::Backend::backend_type;
  if (be.exponent() == BE::exponent_zero) return zero(be.sign());
  if (be.exponent() > BE::max_exponent) raise(FailureKind::kOverflow);
  // The 113-bit significand, its leading bit at 2^112: one 128-bit limb where
  // the platform has them, else two of 64 bits.
  const auto* limbs = be.bits().limbs();
  const u128 m = two_words(limbs);
  return round(be.sign(), m, be.exponent() - 112, false);
}

}  // namespace zl

#endif  // ZLADDER_COMMON_MACHINE_REAL_H_
