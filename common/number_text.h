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

#include "common/real.h"

namespace zl {

// value = (negative ? -1 : 1) * DIGITS * 10^exp10, DIGITS a decimal whole
// number with no leading zeros (empty for zero).
struct NumberText {
  bool negative = false;
  std::string digits;
  long exp10 = 0;
};

// The length of the longest leading part of `text` that forms a number, and
// that number in `out`; 0 when `text` does not begin with a number.
std::size_t scan_number(std::string_view text, NumberText& out);

// `text` without the blanks (spaces and tabs) at its ends.
std::string_view trim_blanks(std::string_view text);

// True when all of `text` is exactly one number.
bool parse_whole_text(std::string_view text, NumberText& out);

// The number as a Real of type T, correctly rounded; empty when it is beyond
// the type's range.
template <class T>
std::optional<T> to_real(const NumberText& n) {
  return T::from_decimal(n.negative, n.digits, n.exp10);
}

// The number as a Count: empty unless it is a whole number within the
// signed 16-bit range, in any notation (2, 2.0, 2E0, 20D-1).
std::optional<Count> to_count(const NumberText& n);

}  // namespace zl

#endif  // ZLADDER_COMMON_NUMBER_TEXT_H_
