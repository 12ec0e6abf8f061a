// What `zladder synth` and `zladder design` show of a ladder as a table
// (the JSON object is api/ladder_json.h).
#ifndef ZLADDER_CLI_DESIGN_OUTPUT_H_
#define ZLADDER_CLI_DESIGN_OUTPUT_H_

#include <string>

#include "design/design.h"

namespace zl {

// The readable table: the design, its notes (with a note when some value
// lies outside what ngspice solves, ngspice_range_note), the elements, the
// terminations, the check line; "\n" line ends.
std::string table_text(const DesignOutput& d);

}  // namespace zl

#endif  // ZLADDER_CLI_DESIGN_OUTPUT_H_
