// Numbers as text: the reader form shared by the data files, the prompts and
// the structure line.
//
// A number is an optional sign, digits with at most one decimal point (at
// least one digit, before or after the point, so ".5" and "5." are numbers),
// and an optional exponent: the letter E or D (or e, d), an optional sign and
// at least one digit. No blank may stand inside a number.
#ifndef ZLADDER_COMMON_NUMBER_TEXT_H_
#define ZLADDER_COMMON_NUMBER_TEXT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/decimal.h"
#include "common/real.h"
#include "common/real_traits.h"

namespace zl {

// The longest text taken as a number, sign and exponent included. A number
// the programs write has at most 23 characters, and one typed by hand a few
// dozen; 4096 is far above any of them, and keeps the exact conversion of a
// Real113 (whose deciding digits, 11565, are more than any text holds)
// under half a millisecond: its whole numbers stay below some 30000 bits
// even at the bottom of the range (bench/number_text_bench.cpp).
constexpr std::size_t kMaxNumberLength = 4096;

// The length of the longest leading part of `text` that forms a number, and
// that number in `out`; 0 when `text` does not begin with a number, or when
// that leading part is longer than kMaxNumberLength (no number is read from
// it then). The work is bounded by kMaxNumberLength whatever the length of
// `text`.
std::size_t scan_number(std::string_view text, Decimal& out);

// `text` without the blanks (spaces and tabs) at its ends.
std::string_view trim_blanks(std::string_view text);

// True when all of `text` is exactly one number.
bool parse_whole_text(std::string_view text, Decimal& out);

// The most significant digits of a decimal number that can decide how it
// rounds to a binary type of `bits` bits whose magnitudes run from 2^min_exp
// to just below 2^(max_exp + 1), rounded to nearest with no subnormal
// numbers: the most significant digits of any value at which the rounded
// result changes. Those values are the midpoints between neighbours,
// (2m + 1) * 2^(e - bits) for a significand m of `bits` bits and e from
// min_exp to max_exp, together with the threshold below 2^min_exp under
// which the result is 0, (2^(bits + 1) - 1) * 2^(min_exp - bits - 1), and
// the one above the largest value at which it overflows, which is a
// midpoint. An odd N below 2^(bits + 1) times 2^-k has exactly the decimal
// digits of N * 5^k (no trailing zero, for N * 5^k is odd), most when N and
// k are largest: k = bits + 1 - min_exp; a whole boundary has at most the
// digits of 2^(max_exp + 1). The count is the larger of the two, computed
// exactly: 147 for the Real (56 bits, 2^-128 to 2^127), 11565 for the
// Real113 (113 bits, 2^-16382 to 2^16384).
std::size_t deciding_digits(unsigned bits, int min_exp, int max_exp);

// `n` with every digit past the first `keep` replaced by one digit 1 when
// any of them is not zero (by nothing when all are zero), the exponent moved
// so that the kept digits keep their place. When keep >= deciding_digits of
// a type, n and the result round to the same value of that type: with D the
// first `keep` digits, both lie strictly between D and D + 1 units of the
// last kept place (or are equal), and a boundary in that open interval
// would have more than `keep` significant digits. The work is linear in the
// number of digits.
Decimal with_sticky_digit(const Decimal& n, std::size_t keep);

// deciding_digits of a Real type, computed at its first use.
template <class T>
std::size_t deciding_digits_of() {
  static const std::size_t kDigits = deciding_digits(
      RealTraits<T>::kBits, RealTraits<T>::kMinExp, RealTraits<T>::kMaxExp);
  return kDigits;
}

// The number as a Real of type T, correctly rounded; empty when it is beyond
// the type's range. Digits past those that can decide the rounding count
// only through whether any of them is non-zero, so that the exact
// conversion works on at most deciding_digits_of<T>() + 1 digits.
template <class T>
std::optional<T> to_real(const Decimal& n) {
  const std::size_t keep = deciding_digits_of<T>();
  if (n.digits.size() <= keep) {
    return T::from_decimal(n.negative, n.digits, n.exp10);
  }
  const Decimal short_form = with_sticky_digit(n, keep);
  return T::from_decimal(short_form.negative, short_form.digits,
                         short_form.exp10);
}

// The number as a Count: empty unless it is a whole number within the
// signed 16-bit range, in any notation (2, 2.0, 2E0, 20D-1).
std::optional<Count> to_count(const Decimal& n);

}  // namespace zl

#endif  // ZLADDER_COMMON_NUMBER_TEXT_H_
