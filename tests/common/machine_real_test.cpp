// The 56-bit Real on machine integers against the same Real on
// cpp_bin_float<56> (the template it replaces, BasicReal<56, -128, 126, true>):
// every operation the suite uses gives the same bits, the sign of every zero
// and every failure included, on a table of edge operands and on millions of
// seeded random ones. (Both are judged against exact rationals in
// real_rounding_test.cpp; this test proves them one and the same.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/real.h"

namespace zl {
namespace {

using Reference = BasicReal<56, -128, 126, true>;
using Backend = Real::Backend;
using u64 = std::uint64_t;
using Wide = mp::number<
    mp::cpp_bin_float<56, mp::digit_base_2, void, std::int32_t, -16382, 16383>,
    mp::et_off>;

// An operand: (-1)^neg * sig * 2^(exp - 55), sig in [2^55, 2^56), or a zero
// of either sign (sig = 0).
struct Operand {
  bool neg = false;
  u64 sig = 0;
  int exp = 0;
};

std::string describe(const Operand& o) {
  std::ostringstream s;
  s << (o.neg ? "-" : "+") << o.sig << "*2^" << (o.sig ? o.exp - 55 : 0);
  return s.str();
}

Backend backend_of(const Operand& o) {
  Backend b = o.sig == 0 ? Backend(0)
                         : mp::ldexp(Backend(static_cast<unsigned long long>(o.sig)),
                                     o.exp - 55);
  return o.neg ? Backend(-b) : b;
}

// The exact bits of a Boost value, the sign of zero included.
std::string bits_of(const Backend& b) {
  const auto& be = b.backend();
  std::ostringstream s;
  s << (be.sign() ? "-" : "+");
  if (be.exponent() == Backend::backend_type::exponent_zero) {
    s << "0";
  } else {
    s << be.bits().limbs()[0] << "*2^" << be.exponent() - 55;
  }
  return s.str();
}
std::string bits_of(const Real& x) { return bits_of(x.backend()); }
std::string bits_of(const Reference& x) { return bits_of(x.backend()); }
std::string bits_of(const Real113& x) {
  std::ostringstream s;
  s << (x.backend().backend().sign() ? "-" : "+") << x.backend().str(40, std::ios::scientific);
  return s.str();
}
std::string bits_of(double d) {
  u64 u;
  std::memcpy(&u, &d, sizeof u);
  return std::to_string(u);
}
std::string bits_of(long double d) {
  std::ostringstream s;
  s << std::hexfloat << d;
  return s.str();
}
std::string bits_of(const std::string& s) { return s; }

// What a computation gave: its bits, or the failure it raised.
template <class F>
std::string outcome(F&& f) {
  try {
    return bits_of(f());
  } catch (const Failure& failure) {
    return "\"" + std::string(failure_message(failure.kind())) + "\"";
  }
}

// Counts operations per name and mismatches, keeping the first few.
class Tally {
 public:
  template <class F, class G>
  void check(const std::string& op, const std::string& operands, F&& mine,
             G&& reference) {
    ++count_[op];
    const std::string got = outcome(mine);
    const std::string want = outcome(reference);
    if (got == want) return;
    if (++wrong_ <= 8) {
      samples_ += "\n  " + op + " " + operands + ": machine " + got +
                  ", cpp_bin_float " + want;
    }
  }
  void expect_none(const char* what) const {
    long total = 0;
    std::string counts;
    for (const auto& [op, n] : count_) {
      total += n;
      counts += " " + op + " " + std::to_string(n);
    }
    std::printf("%s: %ld operations checked (%s)\n", what, total, counts.c_str() + 1);
    EXPECT_GT(total, 0);
    EXPECT_EQ(wrong_, 0) << wrong_ << " of " << total << " " << what
                         << " differ, first:" << samples_;
  }

 private:
  std::map<std::string, long> count_;
  long wrong_ = 0;
  std::string samples_;
};

// sign * mant * 2^exp2 as decompose gives it.
template <class T>
std::string decomposed(const T& x) {
  bool n;
  mp::cpp_int m;
  int e;
  x.decompose(n, m, e);
  return std::string(n ? "-" : "+") + m.str() + "*2^" + std::to_string(e);
}

// Every binary operation and comparison, the square root, negation, abs,
// the conversions to double, long double, the 113-bit Real and the
// decomposition of a and b.
void check_pair(Tally& t, const Operand& oa, const Operand& ob) {
  const Backend ba = backend_of(oa), bb = backend_of(ob);
  const Real a = Real::from_backend(ba), b = Real::from_backend(bb);
  const Reference ra = Reference::from_backend(ba), rb = Reference::from_backend(bb);
  const std::string ab = describe(oa) + ", " + describe(ob);
  t.check("+", ab, [&] { return a + b; }, [&] { return ra + rb; });
  t.check("-", ab, [&] { return a - b; }, [&] { return ra - rb; });
  t.check("*", ab, [&] { return a * b; }, [&] { return ra * rb; });
  t.check("/", ab, [&] { return a / b; }, [&] { return ra / rb; });
  const auto order = [](bool eq, bool ne, bool lt, bool le, bool gt, bool ge) {
    return std::string{"01"[eq], "01"[ne], "01"[lt], "01"[le], "01"[gt], "01"[ge]};
  };
  t.check("compare", ab,
          [&] { return order(a == b, a != b, a < b, a <= b, a > b, a >= b); },
          [&] { return order(ra == rb, ra != rb, ra < rb, ra <= rb, ra > rb, ra >= rb); });
  t.check("sqrt", describe(oa), [&] { return sqrt(a); }, [&] { return sqrt(ra); });
  t.check("negate", describe(oa), [&] { return -a; }, [&] { return -ra; });
  t.check("abs", describe(oa), [&] { return abs(a); }, [&] { return abs(ra); });
  // cpp_bin_float<56>'s conversions to double and long double lose the
  // ends of its range (they round within it: 0 from 2^124 as a double,
  // below 2^-120 as a long double); the same conversion from a type of a
  // wider range is the judge.
  t.check("to_double", describe(oa), [&] { return a.to_double(); },
          [&] { return Wide(ba).convert_to<double>(); });
  t.check("to_long_double", describe(oa), [&] { return a.to_long_double(); },
          [&] { return Wide(ba).convert_to<long double>(); });
  t.check("to 113 bits", describe(oa), [&] { return Real113::rounded_from(a); },
          [&] { return Real113::rounded_from(ra); });
  t.check("decompose", describe(oa), [&] { return decomposed(a); },
          [&] { return decomposed(ra); });
}

void check_ldexp(Tally& t, const Operand& oa, int e) {
  const Backend ba = backend_of(oa);
  const Real a = Real::from_backend(ba);
  const Reference ra = Reference::from_backend(ba);
  t.check("ldexp", describe(oa) + ", " + std::to_string(e),
          [&] { return ldexp(a, e); }, [&] { return ldexp(ra, e); });
}

void check_from_113(Tally& t, const Real113& x) {
  t.check("from 113 bits", bits_of(x), [&] { return Real::rounded_from(x); },
          [&] { return Reference::rounded_from(x); });
}

void check_scaled(Tally& t, const mp::cpp_int& m, int e) {
  t.check("scaled", m.str() + "*2^" + std::to_string(e),
          [&] { return Real::scaled(m, e); }, [&] { return Reference::scaled(m, e); });
}

void check_int(Tally& t, int i) {
  t.check("from int", std::to_string(i), [&] { return Real(i); },
          [&] { return Reference(i); });
}

void check_decimal(Tally& t, bool negative, const std::string& digits, long exp10) {
  const auto text = [](const auto& r) {
    return r ? bits_of(*r) : std::string("too large");
  };
  t.check("from decimal", (negative ? "-" : "") + digits + "e" + std::to_string(exp10),
          [&] { return text(Real::from_decimal(negative, digits, exp10)); },
          [&] { return text(Reference::from_decimal(negative, digits, exp10)); });
}

void check_pow10(Tally& t, const Operand& oa) {
  const Backend ba = backend_of(oa);
  t.check("pow10", describe(oa), [&] { return pow10(Real::from_backend(ba)); },
          [&] { return pow10(Reference::from_backend(ba)); });
}

constexpr u64 kTop = u64{1} << 55;
constexpr u64 kOnes = (u64{1} << 56) - 1;
constexpr u64 kOdd = 0xC90FDAA22168C3u | kTop;  // pi's bits, odd

// Sums and differences where the exact alignment gives way to a sticky bit
// (exponent differences 64 and 65) and where cpp_bin_float drops the smaller
// operand or treats it apart (56 to 58), with every significand kind that
// rounds differently, both signs and both orders; products, quotients and
// roots at the ends of the range; zeros of both signs with everything.
std::vector<std::pair<Operand, Operand>> edge_pairs() {
  std::vector<std::pair<Operand, Operand>> pairs;
  const u64 kinds[] = {kTop, kTop + 1, kOnes, kOnes - 1, kOdd};
  for (int d : {0, 1, 2, 55, 56, 57, 58, 63, 64, 65, 66, 120, 200}) {
    for (u64 x : kinds) {
      for (u64 y : kinds) {
        for (int signs = 0; signs < 4; ++signs) {
          const int hi = d > 100 ? 60 : 0;
          const Operand a{(signs & 1) != 0, x, hi};
          const Operand b{(signs & 2) != 0, y, hi - d};
          pairs.push_back({a, b});
          pairs.push_back({b, a});
        }
      }
    }
  }
  const std::vector<Operand> ends = {
      {false, kTop, -128}, {true, kOnes, -128}, {false, kTop + 1, -127},
      {false, kOnes, 126}, {true, kTop, 126},   {false, kOdd, 125},
      {false, kTop, 0},    {true, kOnes, -1},   {false, kOdd, 63},
      {false, 0, 0},       {true, 0, 0},        {false, kOnes, 64},
  };
  for (const Operand& a : ends) {
    for (const Operand& b : ends) pairs.push_back({a, b});
  }
  return pairs;
}

// Every draw from one seeded generator.
class Draw {
 public:
  explicit Draw(u64 seed) : rng_(seed) {}
  long in(long lo, long hi) {
    return lo + static_cast<long>(rng_() % static_cast<u64>(hi - lo + 1));
  }
  u64 word() { return rng_(); }
  // A significand: random, or shaped to make exact results, ties and
  // carries frequent.
  u64 significand() {
    const u64 m = (rng_() >> 8) | kTop;
    const int k = static_cast<int>(in(1, 55));
    switch (in(0, 7)) {
      case 0:
        return kTop;
      case 1:
        return kOnes;
      case 2:
        return (m >> k) << k;
      case 3:
        return m | ((u64{1} << k) - 1);
      default:
        return m;
    }
  }
  // A leading exponent: mostly moderate, sometimes at either end.
  int lead() {
    switch (in(0, 9)) {
      case 0:
        return static_cast<int>(in(120, 126));
      case 1:
        return static_cast<int>(in(-128, -122));
      default:
        return static_cast<int>(in(-70, 70));
    }
  }
  Operand operand(int lead) {
    if (in(0, 49) == 0) return {in(0, 1) == 1, 0, 0};
    return {in(0, 1) == 1, significand(), lead};
  }
  // A pair whose sum, product or quotient lands anywhere, the range's ends
  // and just past them included.
  std::pair<Operand, Operand> pair() {
    const int la = lead();
    int lb;
    switch (in(0, 3)) {
      case 0:  // exponent differences up to past the precision
        lb = la - static_cast<int>(in(-130, 130));
        break;
      case 1:  // a product near the ends of the range
        lb = static_cast<int>(in(0, 1) ? in(120, 128) : in(-130, -124)) - la;
        break;
      case 2:  // a quotient near the ends of the range
        lb = la - static_cast<int>(in(0, 1) ? in(120, 128) : in(-130, -124));
        break;
      default:
        lb = lead();
        break;
    }
    lb = std::max(-128, std::min(126, lb));
    return {operand(la), operand(lb)};
  }

 private:
  std::mt19937_64 rng_;
};

// Operations of the random sweep: millions in an optimized build, a
// fiftieth where the build is unoptimized or instrumented.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZL_MACHINE_REAL_SWEEP_SLOW 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
#define ZL_MACHINE_REAL_SWEEP_SLOW 1
#endif
#ifdef ZL_MACHINE_REAL_SWEEP_SLOW
constexpr long kPairs = 5000;
#else
constexpr long kPairs = 250000;
#endif

TEST(MachineRealTest, EdgeOperandsGiveTheBitsOfCppBinFloat) {
  Tally t;
  for (const auto& [a, b] : edge_pairs()) {
    check_pair(t, a, b);
    for (int e : {-300, -255, -254, -200, -129, -1, 0, 1, 252, 253, 254, 300}) {
      check_ldexp(t, a, e);
    }
  }
  for (int i : {0, 1, -1, 3, 1000000007, -1000000007, std::numeric_limits<int>::max(),
                std::numeric_limits<int>::min()}) {
    check_int(t, i);
  }
  // From the 113-bit Real: ties and their neighbours at 1, about the
  // smallest value (2^-128 and half of it) and the largest (2^127), zeros.
  const mp::cpp_int top113 = mp::cpp_int(1) << 112;
  const mp::cpp_int tie = mp::cpp_int(1) << 56;
  for (int lead : {0, -128, -129, -130, 126, 127, 5000, -5000}) {
    const std::vector<mp::cpp_int> lows = {0, tie, tie - 1, tie + 1, tie * 2 - 1};
    for (const mp::cpp_int& low : lows) {
      // The smallest significand, the largest but its low bits, an odd one.
      const std::vector<mp::cpp_int> ms = {top113 + low,
                                           top113 * 2 - tie * 2 + low,
                                           top113 + tie * 2 + low};
      for (const mp::cpp_int& m : ms) {
        const Real113 x = Real113::scaled(m, lead - 112);
        check_from_113(t, x);
        check_from_113(t, -x);
      }
    }
  }
  check_from_113(t, Real113(0));
  check_from_113(t, -Real113(0));
  // Whole numbers wider than the significand and their scaling to the ends.
  const mp::cpp_int p127 = mp::cpp_int(1) << 127;
  const std::vector<mp::cpp_int> wide = {
      0, 1, tie + 1, tie * 2 + 1, tie * 2 + 3, p127 - 1, p127, -(tie * 2 + 1),
      (mp::cpp_int(1) << 126) + (mp::cpp_int(1) << 69)};
  for (const mp::cpp_int& m : wide) {
    for (int e : {0, -73, -200, -255, 60, 70, 126}) check_scaled(t, m, e);
  }
  // Decimal texts: about 1, the smallest, below it (a zero of the text's
  // sign), the largest, past it.
  for (bool neg : {false, true}) {
    for (const auto& [digits, exp10] :
         std::vector<std::pair<std::string, long>>{{"1", 0},
                                                   {"3", -1},
                                                   {"29387358770557187699218413430556141945466", -79},
                                                   {"1", -39},
                                                   {"1", -45},
                                                   {"17014118346046923173168730371588410572", 1},
                                                   {"1", 39},
                                                   {"1", 7000},
                                                   {"1", -7000}}) {
      check_decimal(t, neg, digits, exp10);
    }
  }
  // 10^x: small, negative, near the largest and past it.
  for (const Operand& x : {Operand{false, kTop, 0}, Operand{true, kOdd, 3},
                           Operand{false, 0x9800000000000000u >> 8, 5},
                           Operand{false, kTop + (kTop >> 1), 5}, Operand{true, 0, 0}}) {
    check_pow10(t, x);
  }
  t.expect_none("edge operations");
}

TEST(MachineRealTest, SeededRandomOperandsGiveTheBitsOfCppBinFloat) {
  Draw d(0x3a11e5u);
  Tally t;
  for (long i = 0; i < kPairs; ++i) {
    const auto [a, b] = d.pair();
    check_pair(t, a, b);
    check_ldexp(t, a, static_cast<int>(d.in(-260, 260)));
    check_int(t, static_cast<int>(static_cast<std::int32_t>(d.word())));
    // A 113-bit value about the range, its low bits a tie, near one or random.
    mp::cpp_int m = (mp::cpp_int(d.word() | (u64{1} << 63)) << 49) |
                    (d.word() >> 15);
    switch (d.in(0, 3)) {
      case 0:
        m = ((m >> 57) << 57) | (mp::cpp_int(1) << 56);
        break;
      case 1:
        m = ((m >> 57) << 57) | ((mp::cpp_int(1) << 56) - d.in(0, 1));
        break;
      default:
        break;
    }
    check_from_113(t, Real113::scaled(d.in(0, 1) ? m : mp::cpp_int(-m),
                                      d.lead() + static_cast<int>(d.in(-3, 3)) - 112));
    if (i % 8 == 0) {
      const mp::cpp_int w = (mp::cpp_int(d.word()) << 64 | d.word()) >>
                            static_cast<unsigned>(d.in(0, 127));
      check_scaled(t, d.in(0, 1) ? w : mp::cpp_int(-w), static_cast<int>(d.in(-260, 130)));
      std::string digits(static_cast<std::size_t>(d.in(1, 40)), '0');
      for (char& c : digits) c = static_cast<char>('0' + d.in(0, 9));
      digits[0] = static_cast<char>('1' + d.in(0, 8));
      check_decimal(t, d.in(0, 1) == 1, digits,
                    d.in(-45, 40) - static_cast<long>(digits.size()));
    }
    if (i % 100 == 0) {
      check_pow10(t, Operand{d.in(0, 1) == 1, d.significand(), static_cast<int>(d.in(-20, 5))});
    }
  }
  t.expect_none("random operations");
}

}  // namespace
}  // namespace zl
