// The rounding proof of both Real types (56 and 113 bits): every operation
// (+, -, *, /, square root, decimal text, the other precision) against the
// exact result rounded by a judge that shares nothing with the Real but
// whole-number arithmetic. Operands and results are read as
// sign * mant * 2^exp2; the exact result is a ratio of whole numbers; the
// judge rounds it to nearest, ties to even, by hand.
//
// What the type does at the edges, and so what the judge applies: a result is
// rounded as if the exponent range were unbounded; when the rounded value's
// leading bit then lies above 2^MaxExp the operation raises "Overflow"
// (decimal text that large gives no value), and when it lies below 2^MinExp
// the result is 0, for there are no subnormal numbers. So a difference of two
// distinct values at the bottom of the range can be 0, and a value just below
// 2^MinExp that rounds up to it is kept.
//
// Each type meets (a) a table of hard cases built on purpose and (b) a seeded
// random sweep; a mismatch is reported with its operands, what the Real gave
// and what the exact rounding is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "common/number_text.h"
#include "common/real.h"

namespace zl {
namespace {

using mp::cpp_int;

// ---------------------------------------------------------------------------
// Formats and values

// Precision and exponent range of a Real type: magnitudes from 2^min_exp to
// just below 2^(max_exp + 1).
struct Format {
  int bits;
  long min_exp;
  long max_exp;
};

template <class T>
struct FormatOf;
template <unsigned Bits, int MinExp, int MaxExp>
struct FormatOf<BasicReal<Bits, MinExp, MaxExp>> {
  static constexpr Format kValue{static_cast<int>(Bits), MinExp, MaxExp};
};
template <class T>
constexpr Format format_of() {
  return FormatOf<T>::kValue;
}

// The other precision, the source of the conversions into T.
template <class T>
struct OtherPrecision;
template <>
struct OtherPrecision<Real> {
  using type = Real113;
};
template <>
struct OtherPrecision<Real113> {
  using type = Real;
};

cpp_int pow2(long k) { return cpp_int(1) << static_cast<unsigned>(k); }

// (negative ? -1 : 1) * mant * 2^exp2, mant >= 0.
struct Dyadic {
  bool negative = false;
  cpp_int mant;
  long exp2 = 0;
};

Dyadic negated(Dyadic d) {
  d.negative = !d.negative;
  return d;
}

cpp_int signed_mant(const Dyadic& d) { return d.negative ? -d.mant : d.mant; }

std::string describe(const Dyadic& d) {
  std::ostringstream s;
  s << (d.negative ? "-" : "") << d.mant << "*2^" << d.exp2;
  return s.str();
}

// What an operation gave or must give: a failure, or a value with an odd
// mant (zero: mant 0, exp2 0, not negative).
struct Outcome {
  bool failed = false;
  FailureKind kind = FailureKind::kOverflow;
  Dyadic value;
};

bool operator==(const Outcome& a, const Outcome& b) {
  if (a.failed || b.failed) return a.failed == b.failed && a.kind == b.kind;
  return a.value.negative == b.value.negative && a.value.mant == b.value.mant &&
         a.value.exp2 == b.value.exp2;
}

Outcome failure_of(FailureKind kind) {
  Outcome o;
  o.failed = true;
  o.kind = kind;
  return o;
}

Outcome value_of(bool negative, cpp_int mant, long exp2) {
  Outcome o;
  if (mant == 0) return o;
  const unsigned tz = mp::lsb(mant);
  mant >>= tz;
  o.value = {negative, std::move(mant), exp2 + static_cast<long>(tz)};
  return o;
}

std::string describe(const Outcome& o) {
  return o.failed ? "\"" + std::string(failure_message(o.kind)) + "\""
                  : describe(o.value);
}

// ---------------------------------------------------------------------------
// The judge: exact results and their rounding

// num / den * 2^exp2 exactly, den > 0.
struct Ratio {
  cpp_int num;
  cpp_int den = 1;
  long exp2 = 0;
};

// floor(log2(n / d)) for n, d > 0.
long floor_log2(const cpp_int& n, const cpp_int& d) {
  const long e = static_cast<long>(mp::msb(n)) - static_cast<long>(mp::msb(d));
  const bool below = e >= 0 ? n < (d << static_cast<unsigned>(e))
                            : (n << static_cast<unsigned>(-e)) < d;
  return below ? e - 1 : e;
}

// x rounded to nearest, ties to even, at f.bits bits with an unbounded
// exponent; then "Overflow" above the range and 0 below it.
Outcome round_to(const Ratio& x, const Format& f) {
  if (x.num == 0) return Outcome();
  const cpp_int n = mp::abs(x.num);
  long lead = floor_log2(n, x.den);  // n / den in [2^lead, 2^(lead + 1))
  // q = n / den * 2^shift lies in [2^(bits - 1), 2^bits): its whole part is
  // the significand before rounding, the rest decides the rounding.
  const long shift = f.bits - 1 - lead;
  const cpp_int num =
      shift >= 0 ? cpp_int(n << static_cast<unsigned>(shift)) : n;
  const cpp_int den =
      shift >= 0 ? x.den : cpp_int(x.den << static_cast<unsigned>(-shift));
  cpp_int q, r;
  mp::divide_qr(num, den, q, r);
  const int half = cpp_int(r << 1).compare(den);  // rest against one half
  if (half > 0 || (half == 0 && mp::bit_test(q, 0))) ++q;
  long low = x.exp2 - shift;  // the value is q * 2^low
  if (q == pow2(f.bits)) {    // rounded up to the next power of two
    q >>= 1;
    ++low;
    ++lead;
  }
  lead += x.exp2;
  if (lead > f.max_exp) return failure_of(FailureKind::kOverflow);
  if (lead < f.min_exp) return Outcome();
  return value_of(x.num < 0, q, low);
}

Ratio exact(const Dyadic& a) { return {signed_mant(a), 1, a.exp2}; }

Ratio exact_sum(const Dyadic& a, const Dyadic& b, bool subtract) {
  const long low = std::min(a.exp2, b.exp2);
  const cpp_int sb = subtract ? cpp_int(-signed_mant(b)) : signed_mant(b);
  return {(signed_mant(a) << static_cast<unsigned>(a.exp2 - low)) +
              (sb << static_cast<unsigned>(b.exp2 - low)),
          1, low};
}

Ratio exact_product(const Dyadic& a, const Dyadic& b) {
  return {signed_mant(a) * signed_mant(b), 1, a.exp2 + b.exp2};
}

// b not zero.
Ratio exact_quotient(const Dyadic& a, const Dyadic& b) {
  return {b.negative ? cpp_int(-signed_mant(a)) : signed_mant(a), b.mant,
          a.exp2 - b.exp2};
}

// The square root, rounded: the whole root s of a widened to at least
// bits + 2 bits; when s * s falls short of the widened a the root lies
// strictly between s and s + 1, where no rounding boundary of that width can
// be (they are whole numbers), so it rounds as s + 1/2 does.
Outcome judge_sqrt(const Dyadic& a, const Format& f) {
  if (a.mant == 0) return Outcome();
  if (a.negative) return failure_of(FailureKind::kIllegalFunctionCall);
  cpp_int m = a.mant;
  long e = a.exp2;
  if (e % 2 != 0) {
    m <<= 1;
    --e;
  }
  const long widen =
      std::max(0L, f.bits + 2 - static_cast<long>(mp::msb(m)) / 2);
  m <<= static_cast<unsigned>(2 * widen);
  const cpp_int s = mp::sqrt(m);
  const cpp_int rest = m - s * s;
  EXPECT_TRUE(rest >= 0 && rest <= 2 * s) << "whole root of " << m;
  const long e2 = e / 2 - widen;
  return round_to(rest == 0 ? Ratio{s, 1, e2} : Ratio{2 * s + 1, 1, e2 - 1}, f);
}

// ---------------------------------------------------------------------------
// Cases and what the Real gives for them

enum class Op { kAdd, kSub, kMul, kDiv, kSqrt, kFromOther };

// An operation on operands of T (for kFromOther: a of the other precision).
struct Case {
  Op op;
  Dyadic a;
  Dyadic b;
};

std::string describe(const Case& c) {
  switch (c.op) {
    case Op::kAdd:
      return describe(c.a) + " + " + describe(c.b);
    case Op::kSub:
      return describe(c.a) + " - " + describe(c.b);
    case Op::kMul:
      return describe(c.a) + " * " + describe(c.b);
    case Op::kDiv:
      return describe(c.a) + " / " + describe(c.b);
    case Op::kSqrt:
      return "sqrt(" + describe(c.a) + ")";
    case Op::kFromOther:
      return "from the other precision " + describe(c.a);
  }
  return "";
}

Outcome judge(const Case& c, const Format& f) {
  switch (c.op) {
    case Op::kAdd:
      return round_to(exact_sum(c.a, c.b, false), f);
    case Op::kSub:
      return round_to(exact_sum(c.a, c.b, true), f);
    case Op::kMul:
      return round_to(exact_product(c.a, c.b), f);
    case Op::kDiv:
      if (c.b.mant == 0) return failure_of(FailureKind::kDivisionByZero);
      return round_to(exact_quotient(c.a, c.b), f);
    case Op::kSqrt:
      return judge_sqrt(c.a, f);
    case Op::kFromOther:
      return round_to(exact(c.a), f);
  }
  return Outcome();
}

// The operand itself: exact, for its mant fits the type.
template <class T>
T make(const Dyadic& d) {
  const T x = T::scaled(d.mant, static_cast<int>(d.exp2));
  return d.negative ? -x : x;
}

template <class T>
Outcome read(const T& x) {
  bool negative = false;
  cpp_int mant;
  int exp2 = 0;
  x.decompose(negative, mant, exp2);
  return value_of(negative, mant, exp2);
}

template <class T, class F>
Outcome observe(F&& f) {
  try {
    return read<T>(f());
  } catch (const Failure& failure) {
    return failure_of(failure.kind());
  }
}

template <class T>
Outcome compute(const Case& c) {
  return observe<T>([&c]() -> T {
    using Other = typename OtherPrecision<T>::type;
    if (c.op == Op::kFromOther) return T::rounded_from(make<Other>(c.a));
    const T a = make<T>(c.a);
    const T b = make<T>(c.b);
    switch (c.op) {
      case Op::kAdd:
        return a + b;
      case Op::kSub:
        return a - b;
      case Op::kMul:
        return a * b;
      case Op::kDiv:
        return a / b;
      case Op::kSqrt:
        return sqrt(a);
      case Op::kFromOther:
        break;
    }
    return T();
  });
}

// Decimal text: (negative ? -1 : 1) * digits * 10^exp10, written with the
// decimal point `point` digits from the right end (0: none) and the exponent
// letter `letter`.
struct TextCase {
  bool negative = false;
  std::string digits;
  long exp10 = 0;
  int point = 0;
  char letter = 'E';
};

std::string text_of(const TextCase& t) {
  std::string s = t.negative ? "-" : "";
  const std::size_t p = std::min<std::size_t>(t.point, t.digits.size());
  s += t.digits.substr(0, t.digits.size() - p);
  if (p > 0) s += "." + t.digits.substr(t.digits.size() - p);
  return s + t.letter + std::to_string(t.exp10 + static_cast<long>(p));
}

// The exact value of the digits, 18 at a time (no string conversion whose
// base depends on a leading zero).
Ratio exact(const TextCase& t) {
  cpp_int n = 0;
  for (std::size_t i = 0; i < t.digits.size(); i += 18) {
    const std::string chunk = t.digits.substr(i, 18);
    n = n * mp::pow(cpp_int(10), static_cast<unsigned>(chunk.size())) +
        std::stoull(chunk);
  }
  if (t.negative) n = -n;
  const cpp_int ten =
      mp::pow(cpp_int(10), static_cast<unsigned>(std::labs(t.exp10)));
  return t.exp10 >= 0 ? Ratio{n * ten, 1, 0} : Ratio{n, ten, 0};
}

// A value too large for the type gives no Real (its readers then refuse the
// number): written as "Overflow" here, as for the operations.
template <class T>
Outcome compute(const TextCase& t) {
  Decimal n;
  if (!parse_whole_text(text_of(t), n)) {
    return failure_of(FailureKind::kBadInput);
  }
  return observe<T>([&n] {
    const std::optional<T> r = to_real<T>(n);
    if (!r) raise(FailureKind::kOverflow);
    return *r;
  });
}

// The exact decimal digits of a dyadic value.
TextCase decimal_of(const Dyadic& d) {
  TextCase t;
  t.negative = d.negative;
  if (d.exp2 >= 0) {
    t.digits = cpp_int(d.mant << static_cast<unsigned>(d.exp2)).str();
  } else {
    t.digits =
        cpp_int(d.mant * mp::pow(cpp_int(5), static_cast<unsigned>(-d.exp2)))
            .str();
    t.exp10 = d.exp2;
  }
  return t;
}

// The same decimal moved by one unit in its digits-th place past the end:
// just above (up) or just below it.
TextCase nudged(TextCase t, bool up, int digits = 12) {
  if (up) {
    t.digits += std::string(digits - 1, '0') + "1";
  } else {
    t.digits = cpp_int(cpp_int(t.digits) *
                           mp::pow(cpp_int(10), static_cast<unsigned>(digits)) -
                       1)
                   .str();
  }
  t.exp10 -= digits;
  return t;
}

std::string describe(const TextCase& t) {
  const std::string text = text_of(t);
  if (text.size() <= 200) return "text " + text;
  return "text of " + std::to_string(text.size()) + " characters " +
         text.substr(0, 60) + "..." + text.substr(text.size() - 60);
}

// A text longer than kMaxNumberLength is no number; any other is rounded
// from its exact value.
Outcome judge(const TextCase& t, const Format& f) {
  if (text_of(t).size() > kMaxNumberLength) {
    return failure_of(FailureKind::kBadInput);
  }
  return round_to(exact(t), f);
}

// The text cut to its leading digits so that it is no longer than the
// readers take: a value within a unit of its last kept digit of the one
// given, as close to a tie as the digits that fit allow.
TextCase fitted(TextCase t) {
  while (text_of(t).size() > kMaxNumberLength) {
    const std::size_t over = text_of(t).size() - kMaxNumberLength;
    const std::size_t cut = std::min(t.digits.size() - 1, over + 2);
    t.digits.resize(t.digits.size() - cut);
    t.exp10 += static_cast<long>(cut);
    t.point = std::max(0, t.point - static_cast<int>(cut));
  }
  return t;
}

// Counts the mismatches and keeps the first few for the report.
class Tally {
 public:
  template <class T, class C>
  void check(const C& c) {
    const Outcome got = compute<T>(c);
    const Outcome want = judge(c, format_of<T>());
    ++checked_;
    if (got == want) return;
    if (++wrong_ <= 8) {
      samples_ += "\n  " + describe(c) + ": got " + describe(got) +
                  ", exact rounding " + describe(want);
    }
  }
  void expect_none(const std::string& what) const {
    std::printf("%ld %s checked against the exact rounding\n", checked_,
                what.c_str());
    EXPECT_EQ(wrong_, 0) << wrong_ << " of " << checked_ << " " << what
                         << " differ from the exact rounding, first:"
                         << samples_;
  }

 private:
  long checked_ = 0;
  long wrong_ = 0;
  std::string samples_;
};

// ---------------------------------------------------------------------------
// The hard cases

// A bits-bit pattern with no structure to it: the leading hexadecimal digits
// of a constant (pi, e), the top bit set.
cpp_int pattern(int bits, const char* hex) {
  cpp_int m(std::string("0x") + hex);
  m >>= static_cast<unsigned>(mp::msb(m) + 1 - bits);
  mp::bit_set(m, bits - 1);
  return m;
}
const char* const kPiHex =
    "3243F6A8885A308D313198A2E03707344A4093822299F31D0082EFA98EC4E6C894528";
const char* const kEHex =
    "2B7E151628AED2A6ABF7158809CF4F3C762E7160F38B4DA56A784D9045190CFEF324E";

// Significands that matter to rounding: a power of two, odd, even but not a
// power of two, all ones.
std::vector<cpp_int> significand_kinds(int bits, const char* hex) {
  cpp_int odd = pattern(bits, hex);
  mp::bit_set(odd, 0);
  cpp_int even = odd;
  mp::bit_unset(even, 0);
  mp::bit_set(even, 1);
  return {pow2(bits - 1), odd, even, pow2(bits) - 1};
}

// Significand m (bits bits) with its leading bit at 2^lead.
struct At {
  int bits;
  Dyadic operator()(const cpp_int& m, long lead) const {
    return {false, m, lead - (bits - 1)};
  }
};

// Sums and differences of every sign and order, at the exponent differences
// where the rounding of the smaller operand's bits changes, and where the
// 56-bit Real's exact 128-bit alignment gives way to a sticky bit (64, 65).
std::vector<Case> aligned_cases(const Format& f) {
  const At at{f.bits};
  std::vector<Case> cases;
  for (long d : {0L, 1L, f.bits - 1L, f.bits + 0L, f.bits + 1L, f.bits + 2L, 63L,
                 64L, 65L, 66L}) {
    for (const cpp_int& big : significand_kinds(f.bits, kPiHex)) {
      for (const cpp_int& small : significand_kinds(f.bits, kEHex)) {
        for (int signs = 0; signs < 4; ++signs) {
          Dyadic x = at(big, 0), y = at(small, -d);
          x.negative = signs & 1;
          y.negative = signs & 2;
          for (Op op : {Op::kAdd, Op::kSub}) {
            cases.push_back({op, x, y});
            cases.push_back({op, y, x});
          }
        }
      }
    }
  }
  return cases;
}

// Ties, cancellation, the edges of the range, quotients and roots.
std::vector<Case> edge_cases(const Format& f) {
  const At at{f.bits};
  const long p = f.bits, lo = f.min_exp, hi = f.max_exp;
  const cpp_int top = pow2(p - 1), ones = pow2(p) - 1, three = 3 * pow2(p - 2);
  const cpp_int odd = significand_kinds(f.bits, kPiHex)[1];
  const Dyadic zero;
  std::vector<Case> cases = {
      // Ties and near-ties at 1, where half a unit is 2^-p.
      {Op::kAdd, at(top, 0), at(top, -p)},          // tie: stays at even 1
      {Op::kAdd, at(top + 1, 0), at(top, -p)},      // tie: odd goes up
      {Op::kAdd, at(top, 0), at(ones, -p - 1)},     // just below the tie
      {Op::kAdd, at(top, 0), at(top + 1, -p)},      // just above the tie
      {Op::kSub, at(top, 0), at(top, -p - 1)},      // tie below a power of two
      {Op::kSub, at(top, 0), at(top + 1, -p - 1)},  // just past it
      // Cancellation to exactly 0.
      {Op::kSub, at(odd, 5), at(odd, 5)},
      {Op::kAdd, at(odd, 5), negated(at(odd, 5))},
      {Op::kSub, negated(at(ones, lo)), negated(at(ones, lo))},
      // The bottom of the range: no subnormal numbers.
      {Op::kSub, at(top + 1, lo), at(top, lo)},        // 2^(lo-p+1): 0
      {Op::kSub, at(top, lo + 1), at(ones, lo)},       // likewise
      {Op::kAdd, at(top, lo), at(top, lo)},            // 2^(lo+1)
      {Op::kMul, at(top, lo), at(top, -1)},            // 2^(lo-1): 0
      {Op::kMul, negated(at(ones, lo)), at(top, -1)},  // p bits below: 0
      {Op::kMul, at(ones - 1, -1), at(top + 1, lo)},   // rounds up to 2^lo
      {Op::kDiv, at(top, lo), at(top, 1)},             // 2^(lo-1): 0
      {Op::kDiv, at(top, lo), at(ones, -1)},           // just above a tie
      {Op::kDiv, at(ones, lo), at(ones, 0)},           // 2^lo exactly
      {Op::kSqrt, at(top, lo), zero},
      {Op::kSqrt, at(top + 1, lo), zero},
      // The top of the range.
      {Op::kAdd, at(ones, hi), at(top, hi - p)},       // tie to 2^(hi+1)
      {Op::kAdd, at(ones, hi), at(ones, hi - p - 1)},  // just below it
      {Op::kSub, negated(at(ones, hi)), at(top, hi - p)},
      {Op::kAdd, at(ones, hi), at(ones, hi)},
      {Op::kMul, at(ones - 1, 0), at(top + 1, hi)},  // rounds up past 2^hi
      {Op::kMul, at(ones, hi), at(top, 0)},
      {Op::kMul, negated(at(ones, hi)), at(top + 1, 0)},
      {Op::kDiv, at(ones, hi), at(top, -1)},
      {Op::kDiv, at(ones, hi), at(ones, 0)},
      {Op::kSqrt, at(ones, hi), zero},
      // Quotients.
      {Op::kDiv, at(top, 0), at(three, 1)},  // 1/3
      {Op::kDiv, at(top, 1), at(three, 1)},  // 2/3
      {Op::kDiv, at(ones, 0), at(top + 1, 0)},
      {Op::kDiv, at(odd, 3), at(odd, 3)},
      {Op::kDiv, negated(at(odd, 3)), at(odd, -3)},
      {Op::kDiv, zero, at(odd, 0)},
      {Op::kDiv, at(odd, 0), zero},
      {Op::kDiv, zero, zero},
      // Roots: exact, irrational, of the largest significand, refused.
      {Op::kSqrt, at(top, 0), zero},
      {Op::kSqrt, at(top, 1), zero},
      {Op::kSqrt, {false, (pow2(p / 2) - 1) * (pow2(p / 2) - 1), 0}, zero},
      {Op::kSqrt, at(ones, 0), zero},
      {Op::kSqrt, at(ones, -1), zero},
      {Op::kSqrt, zero, zero},
      {Op::kSqrt, negated(zero), zero},
      {Op::kSqrt, negated(at(odd, 0)), zero},
  };
  // Roots next to a tie: the Reals nearest the squares of midpoints.
  for (const cpp_int& m : {top, odd, cpp_int(ones - 1)}) {
    const Dyadic mid{false, 2 * m + 1, -p};
    const Outcome square = round_to(exact_product(mid, mid), f);
    cases.push_back({Op::kSqrt, square.value, zero});
  }
  // An odd significand with a smaller operand just past the precision plus
  // one: a - b rounds back to a.
  if (p == 56) {
    const Dyadic a{false, cpp_int("51856248178393949"), -56};
    const Dyadic b{false, cpp_int("68924597458542643"), -113};
    for (Op op : {Op::kSub, Op::kAdd}) {
      cases.push_back({op, a, b});
      cases.push_back({op, b, a});
      cases.push_back({op, negated(a), b});
    }
  }
  return cases;
}

// The midpoint above significand m (leading bit 2^lead) of format f.
Dyadic midpoint(const Format& f, const cpp_int& m, long lead) {
  return {false, 2 * m + 1, lead - f.bits};
}

// Decimal text at ties, near them and at the edges of the range, each with
// the point and the exponent letter in a few places.
std::vector<TextCase> text_cases(const Format& f) {
  const At at{f.bits};
  const long p = f.bits, lo = f.min_exp, hi = f.max_exp;
  const cpp_int top = pow2(p - 1), ones = pow2(p) - 1;
  // Powers of ten beyond the range: about (hi + 1) log10 2, lo log10 2.
  const long beyond_hi = (hi + 1) * 30103 / 100000 + 2;
  const long beyond_lo = lo * 30103 / 100000 - 2;
  std::vector<TextCase> exact_values = {
      {false, "0", 0},
      {true, "0", 5},
      {false, "1", -1},
      {true, "25", 0},
      {false, "1", beyond_hi},
      {true, "1", beyond_hi},
      {false, "1", beyond_lo},
      decimal_of(at(top, p)),               // 2^p
      decimal_of({false, pow2(p) + 1, 0}),  // tie: to even 2^p
      decimal_of({false, pow2(p) + 3, 0}),  // tie: up to 2^p + 4
      decimal_of(at(ones, hi)),             // the largest
      decimal_of(at(top, lo)),              // the smallest
      decimal_of(at(top, lo - 1)),          // half of it: 0
  };
  // Ties, and one unit in the twelfth digit past them either way.
  const std::vector<Dyadic> ties = {
      midpoint(f, top, 0),        // 1 + 2^-p: to even 1
      midpoint(f, top + 1, 0),    // odd: up
      midpoint(f, ones, hi),      // past the largest: "Overflow"
      midpoint(f, ones, lo - 1),  // below the smallest: up to it
      negated(midpoint(f, significand_kinds(f.bits, kPiHex)[1], -7)),
  };
  std::vector<TextCase> cases;
  for (const Dyadic& t : ties) {
    for (const TextCase& c : {decimal_of(t), nudged(decimal_of(t), true),
                              nudged(decimal_of(t), false)}) {
      cases.push_back(c);
    }
  }
  cases.insert(cases.end(), exact_values.begin(), exact_values.end());
  // The same values in other notations: point inside or in front, D or e.
  const std::size_t n = cases.size();
  for (std::size_t i = 0; i < n; ++i) {
    TextCase t = cases[i];
    t.point = static_cast<int>(i % 3 == 0 ? t.digits.size() : i % 7 + 1);
    t.letter = "DeEd"[i % 4];
    cases.push_back(t);
  }
  // Exact decimals too long to be read (those at the bottom of the wide
  // range) are refused; their leading part that fits is read.
  const std::size_t all = cases.size();
  for (std::size_t i = 0; i < all; ++i) {
    if (text_of(cases[i]).size() > kMaxNumberLength) {
      cases.push_back(fitted(cases[i]));
    }
  }
  return cases;
}

// Ties and the rounding boundaries at the ends of the range, followed by
// long runs of digits: zeros and then one 1 (just above the tie), or nines
// (just below it), the last of them at `length` digits in all. Past the
// digits that can decide the rounding (deciding_digits) only whether a
// digit is non-zero counts, and it must still count however far out it
// stands: the tie alone goes to even, the same with a 1 far out goes up.
std::vector<TextCase> long_text_cases(const Format& f) {
  const long p = f.bits, lo = f.min_exp, hi = f.max_exp;
  const cpp_int top = pow2(p - 1), ones = pow2(p) - 1;
  const std::size_t keep = deciding_digits(static_cast<unsigned>(f.bits),
                                           static_cast<int>(lo),
                                           static_cast<int>(hi));
  // Room for the sign, the point and the exponent within the longest text.
  const std::size_t longest = kMaxNumberLength - 12;
  const std::vector<Dyadic> ties = {
      midpoint(f, top, 0),        // to even: down to 1
      midpoint(f, top + 1, 0),    // to even: up
      midpoint(f, ones, lo - 1),  // the threshold below the smallest
      midpoint(f, ones, lo),      // between the two smallest but one
      midpoint(f, ones, hi),      // the threshold of "Overflow"
      negated(midpoint(f, significand_kinds(f.bits, kPiHex)[1], -7)),
  };
  std::vector<TextCase> cases;
  for (const Dyadic& tie : ties) {
    const TextCase t = fitted(decimal_of(tie));
    const std::size_t n = t.digits.size();
    for (const std::size_t length :
         {keep, keep + 1, keep + 2, std::size_t{1000}, longest}) {
      if (length <= n || length > longest) continue;
      const int past = static_cast<int>(length - n);
      cases.push_back(nudged(t, true, past));
      cases.push_back(nudged(t, false, past));
    }
    // One digit more than the readers take: refused.
    TextCase over = nudged(t, true, static_cast<int>(kMaxNumberLength - n));
    cases.push_back(over);
    over.point = static_cast<int>(over.digits.size());
    cases.push_back(over);
  }
  return cases;
}

// Conversions from the other precision (format s): values at the ties, near
// them and at the edges of T's range, those that the source can hold, and
// the source's own extremes.
std::vector<Case> conversion_cases(const Format& f, const Format& s) {
  const At at{f.bits};
  const At src{s.bits};
  const long p = f.bits, lo = f.min_exp, hi = f.max_exp;
  const cpp_int top = pow2(p - 1), ones = pow2(p) - 1;
  const cpp_int odd = significand_kinds(f.bits, kPiHex)[1];
  // A midpoint less one unit of a significand wider by `more` bits.
  auto below = [&](const Dyadic& mid, long more) {
    return Dyadic{mid.negative, (mid.mant << static_cast<unsigned>(more)) - 1,
                  mid.exp2 - more};
  };
  const long more = s.bits - p - 2;
  std::vector<Dyadic> values = {
      at(top, 0),
      negated(at(odd, -3)),
      at(ones, hi),
      at(top, lo),
      midpoint(f, top, 0),
      midpoint(f, top + 1, 0),
      midpoint(f, ones, hi),
      midpoint(f, ones, lo - 1),
      negated(midpoint(f, odd, 9)),
  };
  if (more > 0) {
    for (const Dyadic& m : {midpoint(f, top + 1, 0), midpoint(f, ones, hi),
                            midpoint(f, ones, lo - 1)}) {
      values.push_back(below(m, more));
    }
  }
  const cpp_int src_ones = pow2(s.bits) - 1;
  for (const Dyadic& d : {src(src_ones, s.max_exp), src(src_ones, s.min_exp),
                          negated(src(src_ones, s.max_exp))}) {
    values.push_back(d);
  }
  std::vector<Case> cases;
  for (const Dyadic& d : values) {
    const long width = static_cast<long>(mp::msb(d.mant) - mp::lsb(d.mant)) + 1;
    const long lead = static_cast<long>(mp::msb(d.mant)) + d.exp2;
    if (width <= s.bits && lead >= s.min_exp && lead <= s.max_exp) {
      cases.push_back({Op::kFromOther, d, Dyadic()});
    }
  }
  return cases;
}

// ---------------------------------------------------------------------------
// The random sweep

// Every draw from one seeded generator, in the same way on every platform.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : rng_(seed) {}
  long in(long lo, long hi) {
    return lo +
           static_cast<long>(rng_() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool coin() { return (rng_() & 1) != 0; }
  cpp_int bits(int n) {
    cpp_int m = 0;
    for (int k = 0; k < n; k += 64) m = (m << 64) | cpp_int(rng_());
    return m >> static_cast<unsigned>((n + 63) / 64 * 64 - n);
  }
  // A bits-bit significand: random, or shaped to make exact results, ties
  // and near-ties frequent.
  cpp_int significand(int n) {
    cpp_int m = bits(n);
    mp::bit_set(m, n - 1);
    const long k = in(1, n - 1);
    switch (in(0, 7)) {
      case 0:
        return pow2(n - 1);
      case 1:
        return pow2(n) - 1;
      case 2:
        return (m >> static_cast<unsigned>(k)) << static_cast<unsigned>(k);
      case 3:
        return m | (pow2(k) - 1);
      default:
        return m;
    }
  }
  Dyadic operand(const Format& f, long lead) {
    return {coin(), significand(f.bits), lead - (f.bits - 1)};
  }
  // A leading exponent for a result: mostly moderate, sometimes at either
  // edge of the range and just past it.
  long result_lead(const Format& f) {
    switch (in(0, 9)) {
      case 0:
        return in(f.max_exp - 1, f.max_exp + 1);
      case 1:
        return in(f.min_exp - 2, f.min_exp + 1);
      default:
        return in(-100, 100);
    }
  }

 private:
  std::mt19937_64 rng_;
};

// Exponent differences 0 to 120, either operand the larger, any signs.
Case sum_case(Draw& d, const Format& f) {
  const long diff = d.in(0, 120);
  long lead = d.in(-60, 60);
  switch (d.in(0, 9)) {
    case 0:
      lead = d.in(f.max_exp - 2, f.max_exp);
      break;
    case 1:
      lead = f.min_exp + diff + d.in(0, 2);
      break;
    default:
      break;
  }
  Dyadic a = d.operand(f, lead), b = d.operand(f, lead - diff);
  if (d.coin()) std::swap(a, b);
  return {d.coin() ? Op::kAdd : Op::kSub, a, b};
}

Case product_case(Draw& d, const Format& f) {
  const long t = d.result_lead(f);
  const long la = d.in(std::max(f.min_exp, t - f.max_exp),
                       std::min(f.max_exp, t - f.min_exp));
  return {Op::kMul, d.operand(f, la), d.operand(f, t - la)};
}

Case quotient_case(Draw& d, const Format& f) {
  const long t = d.result_lead(f);
  const long la = d.in(std::max(f.min_exp, f.min_exp + t),
                       std::min(f.max_exp, f.max_exp + t));
  return {Op::kDiv, d.operand(f, la), d.operand(f, la - t)};
}

Case root_case(Draw& d, const Format& f) {
  Dyadic a = d.operand(f, d.in(f.min_exp, f.max_exp));
  a.negative = d.in(0, 19) == 0;
  return {Op::kSqrt, a, Dyadic()};
}

// A value of the other precision (format s) about T's range: when it is
// wider, its bits past T's precision are those of a tie, a near-tie, zero or
// random.
Case conversion_case(Draw& d, const Format& f, const Format& s) {
  const long lead = d.in(std::max(s.min_exp, f.min_exp - 3),
                         std::min(s.max_exp, f.max_exp + 3));
  Dyadic a = d.operand(s, lead);
  const long extra = s.bits - f.bits;
  if (extra > 0) {
    const cpp_int tie = pow2(extra - 1);
    cpp_int low;
    switch (d.in(0, 4)) {
      case 0:
        low = tie;
        break;
      case 1:
        low = tie - 1;
        break;
      case 2:
        low = tie + 1;
        break;
      case 3:
        low = 0;
        break;
      default:
        low = d.bits(static_cast<int>(extra));
        break;
    }
    a.mant = ((a.mant >> static_cast<unsigned>(extra))
              << static_cast<unsigned>(extra)) |
             low;
  }
  return {Op::kFromOther, a, Dyadic()};
}

// Random digits at any scale about the range, or the exact decimal of a
// midpoint, alone or nudged either way; in any notation.
TextCase text_case(Draw& d, const Format& f) {
  // Decimal exponents of the range and a little past it; for the wide range
  // mostly its moderate part, whose exact decimals stay short.
  const long far = std::min(f.max_exp, 1100L);
  TextCase t;
  if (d.coin()) {
    const long ndig = d.in(1, 45);
    for (long i = 0; i < ndig; ++i)
      t.digits += static_cast<char>('0' + d.in(0, 9));
    const long lead10 = d.in(0, 9) == 0
                            ? d.in(f.min_exp * 30103 / 100000 - 3,
                                   (f.max_exp + 1) * 30103 / 100000 + 3)
                            : d.in(-far * 3 / 10 - 3, far * 3 / 10 + 3);
    t.exp10 = lead10 - ndig;
    t.negative = d.coin();
  } else {
    const long lead =
        d.in(0, 99) == 0 ? d.in(f.min_exp - 1, f.max_exp) : d.in(-far, far);
    Dyadic mid = midpoint(f, d.significand(f.bits), lead);
    mid.negative = d.coin();
    t = decimal_of(mid);
    switch (d.in(0, 2)) {
      case 0:
        t = nudged(t, true, static_cast<int>(d.in(1, 30)));
        break;
      case 1:
        t = nudged(t, false, static_cast<int>(d.in(1, 30)));
        break;
      default:
        break;
    }
  }
  t.point = static_cast<int>(d.in(0, static_cast<long>(t.digits.size())));
  t.letter = "EeDd"[d.in(0, 3)];
  return fitted(t);
}

// Operations of the sweep for each type: two million for the 56-bit Real and
// two hundred thousand for the 113-bit one in an optimized build (about 1 us
// each); a hundredth and a tenth where the build is unoptimized or
// instrumented, which still passes every exponent difference many times.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZL_ROUNDING_SWEEP_SLOW 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
#define ZL_ROUNDING_SWEEP_SLOW 1
#endif
#ifdef ZL_ROUNDING_SWEEP_SLOW
constexpr long sweep_operations(unsigned bits) { return 20000 + 0 * bits; }
#else
constexpr long sweep_operations(unsigned bits) {
  return bits == 56 ? 2000000 : 200000;
}
#endif

// ---------------------------------------------------------------------------
// The tests

template <class T>
class RealRoundingTest : public ::testing::Test {};

struct TypeNames {
  template <class T>
  static std::string GetName(int) {
    return std::to_string(T::kBits) + "bits";
  }
};
using RealTypes = ::testing::Types<Real, Real113>;
TYPED_TEST_SUITE(RealRoundingTest, RealTypes, TypeNames);

TEST(RealRoundingJudgeTest, RoundsHandWorkedValues) {
  // Worked out by hand (long division and integer roots), not by the judge.
  const Format f56 = format_of<Real>();
  const Format f113 = format_of<Real113>();
  EXPECT_EQ(describe(round_to({1, 3, 0}, f56)), "48038396025285291*2^-57");
  EXPECT_EQ(describe(round_to({1, 10, 0}, f56)), "57646075230342349*2^-59");
  EXPECT_EQ(describe(round_to({1, 10, 0}, f113)),
            "4153837486827862102824397063376077*2^-115");
  EXPECT_EQ(describe(judge_sqrt({false, 2, 0}, f56)),
            "50952413380206181*2^-55");
  EXPECT_EQ(describe(judge_sqrt({false, 2, 0}, f113)),
            "7343016637207168931428032607349397*2^-112");
  // 2^56 + 1 is a tie between 2^56 and 2^56 + 2: to even, 2^56.
  EXPECT_EQ(describe(round_to({pow2(56) + 1, 1, 0}, f56)), "1*2^56");
  // Just below 2^-128 by a tie of 2^-185: up to 2^-128; past 2^127: none.
  EXPECT_EQ(describe(round_to({pow2(57) - 1, 1, -185}, f56)), "1*2^-128");
  EXPECT_EQ(describe(round_to({pow2(57) - 2, 1, -185}, f56)), "0*2^0");
  EXPECT_EQ(describe(round_to({pow2(57) - 1, 1, 71}, f56)), "\"Overflow\"");
}

TYPED_TEST(RealRoundingTest, HardCasesOfTheArithmetic) {
  const Format f = format_of<TypeParam>();
  Tally tally;
  for (const Case& c : aligned_cases(f)) tally.check<TypeParam>(c);
  tally.expect_none(
      "sums and differences at the critical exponent differences");
  Tally edges;
  for (const Case& c : edge_cases(f)) edges.check<TypeParam>(c);
  edges.expect_none(
      "ties, cancellations, edges of the range, quotients, roots");
}

TYPED_TEST(RealRoundingTest, HardCasesOfTheConversions) {
  using Other = typename OtherPrecision<TypeParam>::type;
  const Format f = format_of<TypeParam>();
  Tally text;
  for (const TextCase& t : text_cases(f)) text.check<TypeParam>(t);
  text.expect_none("decimal texts");
  Tally long_text;
  for (const TextCase& t : long_text_cases(f)) long_text.check<TypeParam>(t);
  long_text.expect_none("long decimal texts at ties");
  Tally other;
  for (const Case& c : conversion_cases(f, format_of<Other>())) {
    other.check<TypeParam>(c);
  }
  other.expect_none("values of the other precision");
}

TYPED_TEST(RealRoundingTest, SeededRandomSweep) {
  using Other = typename OtherPrecision<TypeParam>::type;
  const Format f = format_of<TypeParam>();
  Draw d(0x5eed0000u + TypeParam::kBits);
  Tally tally;
  for (long i = 0; i < sweep_operations(TypeParam::kBits); ++i) {
    const long kind = d.in(0, 99);
    if (kind < 50) {
      tally.check<TypeParam>(sum_case(d, f));
    } else if (kind < 62) {
      tally.check<TypeParam>(product_case(d, f));
    } else if (kind < 74) {
      tally.check<TypeParam>(quotient_case(d, f));
    } else if (kind < 80) {
      tally.check<TypeParam>(root_case(d, f));
    } else if (kind < 92) {
      tally.check<TypeParam>(text_case(d, f));
    } else {
      tally.check<TypeParam>(conversion_case(d, f, format_of<Other>()));
    }
  }
  tally.expect_none("random operations");
}

}  // namespace
}  // namespace zl
