// The report of APPROX: the design as found, before DATA.FIL is written.
//
//   (blank line)
//   ORDER  5     FINITE ZEROS  2     ZEROS AT INFINITY  1
//   (blank line)
//   ZERO   FREQUENCY             NORMALIZED            Z
//     1    2.08924650229961      2.08924650229961      .878010450399005
//     2    ...
//   (blank line)
//   LEAST STOP BAND LOSS = 66.0928 DB
//   WARNING: <each warning of the design>
//
// The zero rows and their heading appear only when NZ > 0, the loss line
// only when the stop-band edge is known. Frequencies are in the unit of the
// edge; every figure is the 16-digit form written to the data files (the
// loss: 4 decimals), rounded once from its 113-bit value.
#ifndef ZLADDER_DIALOGUE_APPROX_REPORT_H_
#define ZLADDER_DIALOGUE_APPROX_REPORT_H_

#include "approx/approximation.h"
#include "dialogue/console.h"

namespace zl {

void print_design_report(Console& console, const ApproxDesign& design);

}  // namespace zl

#endif  // ZLADDER_DIALOGUE_APPROX_REPORT_H_
