// REALIZ from "DAT1.FIL" to the component list.
#ifndef ZLADDER_DIALOGUE_REALIZ_PROGRAM_H_
#define ZLADDER_DIALOGUE_REALIZ_PROGRAM_H_

#include <filesystem>
#include <string>
#include <vector>

#include "dialogue/console.h"

namespace zl {

// Reads "DAT1.FIL" from `dir`, asks for the structure, extracts the elements,
// asks for the impedance level and the unit, runs the second pass of a
// doubly terminated ladder and prints the report. Failures are raised with
// the step where they occurred. Returns what no circuit can be built of
// among the printed values (element_faults), empty when the table is sound:
// the caller reports it after the table.
std::vector<std::string> run_realiz(Console& console,
                                    const std::filesystem::path& dir);

}  // namespace zl

#endif  // ZLADDER_DIALOGUE_REALIZ_PROGRAM_H_
