// Frequencies as people type them: a number with an optional unit after it,
// "2.4GHz", "30 MHz", "100kHz", "1e6Hz", "6.283e6rad/s", "2400".
//
// The number has the form of common/number_text.h; the unit is one of the
// symbols Hz, kHz, MHz, GHz and rad/s, written exactly so (case counts),
// after the number or after blanks that follow it (the SI form "2.4 GHz").
// A bare prefix letter is refused: SPICE reads "M" as milli, so "2.4M" has
// no meaning a reader can trust, and the refusal says to write 2.4MHz.
//
// The value is kept as its exact decimal text; moving between Hz, kHz, MHz
// and GHz moves the decimal point of that text, so that 2.4GHz in MHz is
// exactly 2400 and rounds to a Real as "2400" does. Only rad/s against the
// hertz units goes through 2 pi.
#ifndef ZLADDER_COMMON_FREQUENCY_TEXT_H_
#define ZLADDER_COMMON_FREQUENCY_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

#include "common/number_text.h"
#include "common/real.h"

namespace zl {

enum class FrequencyUnit { kRadPerSecond, kHertz, kKilohertz, kMegahertz, kGigahertz };

// "rad/s", "Hz", "kHz", "MHz", "GHz".
const char* unit_symbol(FrequencyUnit unit);

// The unit whose symbol is exactly `symbol` (case as written); empty for
// any other text.
std::optional<FrequencyUnit> unit_of_symbol(std::string_view symbol);

// The unit a --unit option names: a symbol, or one letter R, H, K, M, G in
// either case (the letters of REALIZ's unit question, and G). Here a letter
// stands alone, so "M" can only be the unit, never a prefix. Empty for any
// other text.
std::optional<FrequencyUnit> unit_of_option(std::string_view text);

// The upper-case letter of a unit: R, H, K, M, G.
char unit_letter_of(FrequencyUnit unit);

// The power of ten of hertz that the unit is: 0, 3, 6, 9; empty for rad/s.
std::optional<int> hertz_exponent(FrequencyUnit unit);

// A frequency as typed: the number exactly, and the unit the text names
// (empty when it names none, so that the caller's default unit applies).
struct FrequencyText {
  Decimal number;
  std::optional<FrequencyUnit> unit;
};

// The reading of a text: the value, or why the text is refused.
struct FrequencyParse {
  std::optional<FrequencyText> value;
  // When refused: what follows the quoted text in a message, e.g.
  // "has no unit: write 2.4GHz (a bare M would be SPICE's milli)".
  std::string reason;
};

// Reads `text`: blanks at its ends are ignored, the number must come first
// and at most kMaxNumberLength long, and what follows it (after any blanks)
// must be nothing or one unit symbol. Never raises; the work is bounded by
// kMaxNumberLength and the length of the text.
FrequencyParse parse_frequency(std::string_view text);

// The number `n`, a value in `from`, as a value in `to`, exactly: the
// decimal point moved by the difference of the powers of ten. Empty when
// one of the units is rad/s and the other is not (no decimal shift turns
// one into the other).
std::optional<Decimal> exact_in_unit(const Decimal& n, FrequencyUnit from,
                                        FrequencyUnit to);

// The frequency in `to` as a Real of type T; the text's own unit is its
// unit, or else `bare_unit`. Between the hertz units the exact value is
// rounded once. Across rad/s and a hertz unit the number is first moved
// exactly to rad/s or Hz, rounded, then multiplied or divided by 2 `pi` in
// T (pi is the caller's: the true one, or REALIZ's single-precision one).
// Empty when the number is beyond T's range; a product or quotient beyond
// it raises "Overflow", as every arithmetic of T does.
template <class T>
std::optional<T> frequency_in(const FrequencyText& f, FrequencyUnit bare_unit,
                              FrequencyUnit to, const T& pi) {
  const FrequencyUnit from = f.unit.value_or(bare_unit);
  if (const auto exact = exact_in_unit(f.number, from, to)) {
    return to_real<T>(*exact);
  }
  // One of them is rad/s, the other a hertz unit: go through Hz.
  const FrequencyUnit hertz_side = from == FrequencyUnit::kRadPerSecond ? to : from;
  const Decimal n =
      from == FrequencyUnit::kRadPerSecond
          ? f.number
          : *exact_in_unit(f.number, from, FrequencyUnit::kHertz);
  const std::optional<T> v = to_real<T>(n);
  if (!v) return std::nullopt;
  const T two_pi = T(2) * pi;
  if (from != FrequencyUnit::kRadPerSecond) return *v * two_pi;  // Hz to rad/s
  // rad/s to Hz, then to the hertz unit: the power of ten is exact in T.
  T scale = two_pi;
  for (int k = 0; k < *hertz_exponent(hertz_side); ++k) scale = scale * T(10);
  return *v / scale;
}

}  // namespace zl

#endif  // ZLADDER_COMMON_FREQUENCY_TEXT_H_
