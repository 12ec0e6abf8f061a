// The units of the pass-band edge: the names the command takes and shows,
// and REALIZ's letters.
#ifndef ZLADDER_CLI_FREQUENCY_UNIT_H_
#define ZLADDER_CLI_FREQUENCY_UNIT_H_

#include <string>

namespace zl {

// "rad/s", "Hz", "kHz", "MHz" or REALIZ's letters (R, H, K, M, either case)
// as the upper-case letter; anything else is refused (bad input).
std::string unit_letter(const std::string& option_value);

// The name of a letter: "rad/s", "Hz", "kHz", "MHz".
std::string unit_name(const std::string& letter);

// Hertz per unit of the letter: 1/(2 pi) for rad/s, 1, 1e3, 1e6.
double hertz_per_unit(const std::string& letter);

}  // namespace zl

#endif  // ZLADDER_CLI_FREQUENCY_UNIT_H_
