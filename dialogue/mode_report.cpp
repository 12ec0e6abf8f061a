/*
 * Prints the natural modes as a table with fixed headings, one template row for each mode.
 */
#include "dialogue/mode_report.h"

#include "common/numeric_template.h"

namespace zl {

void print_mode_report(Console& console, const NaturalModes<Real>& modes) {
  for (int i = 0; i < 3; ++i) console.print_line();
  console.print_line(
      "THE LOCATIONS OF THE NATURAL MODES IN THE SECOND QUADRANT AND THEIR");
  console.print_line("RESPECTIVES Q'S ARE:");
  console.print_line();
  console.print_line(
      "             REAL         IMAGINARY        ZERO FREQ.            Q");
  console.print_line();
  // Rows count from 1, so element 0 of the arrays is not printed. The second bound ends the loop
  // at kModesSize - 1 even when ROWS is larger.
  for (int i = 1; i <= modes.ROWS && i < kModesSize; ++i) {
    console.print_line(render_template(
        kModeRow, {modes.MREAL[i], modes.MIMAG[i], modes.MFREQ[i],
                   modes.MQ[i]}));
  }
  console.print_line();
  console.print_line("NOTE: THESE LOCATIONS ARE NORMALIZED TO THE PASS BAND EDGE");
  for (int i = 0; i < 3; ++i) console.print_line();
}

}  // namespace zl
