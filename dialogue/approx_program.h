// APPROX from its first question to the written "DATA.FIL".
//
// The dialogue, in the console style of the suite (every answer that cannot
// be used prints "?Redo from start" and is asked again; one that the
// approximation refuses first prints the refusal's own line):
//
//   ENTER THE PASS BAND RIPPLE (DB)            AMAX
//   ENTER THE PASS BAND EDGE FREQUENCY         WP, in any unit
//   ENTER 1 FOR AN ELLIPTIC FILTER             the kind
//         2 FOR A CHEBYSHEV FILTER
//         3 FOR GIVEN ZERO FREQUENCIES
// then, for 1 and 2:
//   ENTER THE STOP BAND EDGE FREQUENCY         WS, in the unit of WP
//   ENTER THE LEAST STOP BAND LOSS (DB), 0 FOR A GIVEN ORDER
//   ENTER THE ORDER OF THE FILTER              only after a 0
// and for 3:
//   ENTER THE ZERO FREQUENCIES                 one line, commas or blanks
//   ENTER THE NUMBER OF ZEROS AT INFINITY      M
//   ENTER THE STOP BAND EDGE FREQUENCY, 0 IF NONE
// When the approximation refuses the answers of a kind together (no order
// reaches the loss, say), its questions are asked again from their first.
// The numbers are read at 113 bits, so that the design is the one the
// non-interactive command makes from the same figures.
#ifndef ZLADDER_DIALOGUE_APPROX_PROGRAM_H_
#define ZLADDER_DIALOGUE_APPROX_PROGRAM_H_

#include <filesystem>

#include "dialogue/console.h"

namespace zl {

// Asks for the requirements, finds and reports the design and writes
// "DATA.FIL" into `dir`. The hand-over to MODES is the caller's. Failures
// are raised with the step where they occurred.
void run_approx(Console& console, const std::filesystem::path& dir);

}  // namespace zl

#endif  // ZLADDER_DIALOGUE_APPROX_PROGRAM_H_
