// Decimal numbers: the one form in which the system reads and writes them.
//
// A Decimal is a sign, a string of decimal digits and a power of ten. The
// reader (common/number_text.h) scans text into one and rounds it to a Real
// exactly; the writers turn a Real into its exact decimal digits first
// (every binary fraction has a finite decimal expansion) and round
// afterwards, on the digits: the 16-digit writer of the data files and
// every template field round the exact binary value, ties away from zero.
#ifndef ZLADDER_COMMON_DECIMAL_H_
#define ZLADDER_COMMON_DECIMAL_H_

#include <string>

#include "common/real.h"

namespace zl {

// value = (negative ? -1 : 1) * DIGITS * 10^exp10. `digits` has no leading
// zeros; it is empty for the value 0 (exp10 is then 0). The writers and the
// reader's scan move trailing zeros into the exponent, so that DIGITS is
// minimal.
struct Decimal {
  bool negative = false;
  std::string digits;
  long exp10 = 0;

  // The position of the decimal point counted from the first digit: value
  // = (negative ? -1 : 1) * 0.DIGITS * 10^point (0 for the value 0).
  int point() const { return static_cast<int>(exp10 + static_cast<long>(digits.size())); }
};

template <class T>
Decimal exact_decimal(const T& x) {
  Decimal d;
  mp::cpp_int mant;
  int exp2 = 0;
  x.decompose(d.negative, mant, exp2);
  if (mant == 0) {
    d.negative = false;
    return d;
  }
  if (exp2 >= 0) {
    d.digits = mp::cpp_int(mant << static_cast<unsigned>(exp2)).str();
  } else {
    // mant * 2^-k = mant * 5^k / 10^k
    const unsigned k = static_cast<unsigned>(-exp2);
    d.digits = mp::cpp_int(mant * mp::pow(mp::cpp_int(5), k)).str();
    d.exp10 = -static_cast<long>(k);
  }
  while (!d.digits.empty() && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exp10;
  }
  return d;
}

// Keeps the first `keep` digits of d (keep may be 0 or negative: nothing is
// kept of digits that stand that far to the right), rounding half away from
// zero; a carry out of the first digit raises the point by one. The result
// has no trailing zeros.
Decimal round_digits(const Decimal& d, int keep);

// d rounded to `n` significant digits (n >= 1).
inline Decimal round_significant(const Decimal& d, int n) {
  return round_digits(d, n);
}

// d rounded to `decimals` digits after the decimal point.
inline Decimal round_decimals(const Decimal& d, int decimals) {
  return round_digits(d, d.point() + decimals);
}

// The digit at position i (0 = the first digit of d.digits); '0' beyond them.
inline char digit_at(const Decimal& d, int i) {
  return (i >= 0 && i < static_cast<int>(d.digits.size())) ? d.digits[i]
                                                           : '0';
}

}  // namespace zl

#endif  // ZLADDER_COMMON_DECIMAL_H_
