// The table of natural modes on the screen.
#ifndef ZLADDER_DIALOGUE_MODE_REPORT_H_
#define ZLADDER_DIALOGUE_MODE_REPORT_H_

#include "common/real.h"
#include "dialogue/console.h"
#include "modes/natural_modes.h"

namespace zl {

// The mode row: REAL in columns 11 to 19, IMAGINARY in 27 to 35, ZERO FREQ.
// in 44 to 52 and Q in 63 to 67, its point in column 66 under the "Q".
inline constexpr const char* kModeRow =
    "          #.#######       #.#######        #.#######          ###.#";

// Prints the report of the natural modes of the second quadrant, rows 1 to
// ROWS, with the headings, the note and the empty lines around them.
void print_mode_report(Console& console, const NaturalModes<Real>& modes);

}  // namespace zl

#endif  // ZLADDER_DIALOGUE_MODE_REPORT_H_
