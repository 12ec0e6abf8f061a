// MODES from its first line to the written "DAT1.FIL".
#ifndef ZLADDER_DIALOGUE_MODES_PROGRAM_H_
#define ZLADDER_DIALOGUE_MODES_PROGRAM_H_

#include <filesystem>

#include "dialogue/console.h"

namespace zl {

// Reads "DATA.FIL" from `dir`, asks for the removal sequence, finds and
// reports the natural modes, builds the impedance polynomials, asks for the
// termination and writes "DAT1.FIL" into `dir`. The hand-over to REALIZ is
// the caller's. Failures are raised with the step where they occurred.
void run_modes(Console& console, const std::filesystem::path& dir);

}  // namespace zl

#endif  // ZLADDER_DIALOGUE_MODES_PROGRAM_H_
