// The texts that the SPICE deck and the LTspice schematic share: numbers as
// both simulators read them, and a caller's text kept on one line.
#ifndef ZLADDER_EXPORT_SPICE_TEXT_H_
#define ZLADDER_EXPORT_SPICE_TEXT_H_

#include <string>

namespace zl {

// %.15g: a plain SI number, never a scale suffix ("1e-06", not "1u"; SPICE
// reads "M" as milli), 15 significant digits, which a double keeps exactly.
std::string spice_number(double x);

// The text with every control character (below 0x20, and 0x7f) turned into
// a blank, so that a title or a name cannot start a new line of a deck.
std::string one_line(const std::string& text);

// Whether `s` is a name both simulators take as it is (an element's or a
// node's): letters, digits and '_', at least one.
bool is_spice_word(const std::string& s);

}  // namespace zl

#endif  // ZLADDER_EXPORT_SPICE_TEXT_H_
