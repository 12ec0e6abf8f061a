// The units of frequencies on the command line: the --unit option, and the
// values that name their own unit ("2.4GHz", "30MHz,45MHz"), read by
// common/frequency_text.h with one-line refusals that name the option.
#ifndef ZLADDER_API_FREQUENCY_UNIT_H_
#define ZLADDER_API_FREQUENCY_UNIT_H_

#include <optional>
#include <string>
#include <vector>

#include "common/frequency_text.h"
#include "common/real.h"

namespace zl {

// "rad/s", "Hz", "kHz", "MHz", "GHz" or the letters R, H, K, M, G (either
// case) as the upper-case letter; anything else is refused (bad input).
std::string unit_letter(const std::string& option_value);

// The name of a letter: "rad/s", "Hz", "kHz", "MHz", "GHz".
std::string unit_name(const std::string& letter);

// Hertz per unit of the letter: 1/(2 pi) for rad/s, 1, 1e3, 1e6, 1e9.
double hertz_per_unit(const std::string& letter);

// The unit of a command: --unit when given ("" when not; refused unless it
// names a unit), else the unit that the first value of the edge names
// (`edge`, "2.4GHz" or "1.8GHz,2.2GHz"), else Hz. It is the unit of the
// table and of the values typed without one. An edge that cannot be read
// counts as naming none: its own refusal comes when it is read.
FrequencyUnit command_unit(const std::string& unit_option, const std::string& edge);

// A frequency held as a double in `unit`, in hertz: for the hertz units
// the shortest decimal of the value shifted by the unit's power of ten and
// rounded once (14.35 MHz is 14350000 Hz, not the product 14.35 * 1e6, which
// can be off in its last digit); rad/s over 2 pi.
double hertz_of(double value, FrequencyUnit unit);

// The unit of a letter (R, H, K, M or G; Hz for any other).
FrequencyUnit unit_of_letter(const std::string& letter);

// One frequency as typed, refused unless the whole text is a number with
// at most one unit after it: `--edge: "2.4G" has no unit: write 2.4GHz ...`.
FrequencyText frequency_option(const std::string& option, const std::string& text);

// The items of a comma list of frequencies. Every item names its unit or
// none does: "30MHz,45" is refused, for the 45 could be meant in either.
std::vector<FrequencyText> frequency_list(const std::string& option,
                                          const std::string& text);

// The unit of the first item that names one; empty when none does.
std::optional<FrequencyUnit> named_unit(const std::vector<FrequencyText>& items);

// A frequency in `to`, its own unit or else `bare` being its unit, in the
// 113-bit Real (rad/s against hertz through the true pi); refused when it
// is beyond the Real113's range.
Real113 frequency_in_unit(const std::string& option, const FrequencyText& f,
                          FrequencyUnit bare, FrequencyUnit to);

// The items of a list, each in `to` as frequency_in_unit gives it.
std::vector<Real113> frequencies_in_unit(const std::string& option,
                                         const std::vector<FrequencyText>& items,
                                         FrequencyUnit bare, FrequencyUnit to);

// The same in hertz, each rounded once to a double (the band plan's and the
// response tables' frequencies).
std::vector<double> frequencies_hz(const std::string& option,
                                   const std::vector<FrequencyText>& items,
                                   FrequencyUnit bare);

}  // namespace zl

#endif  // ZLADDER_API_FREQUENCY_UNIT_H_
