// What `zladder synth` and `zladder design` show of a ladder: the table and
// the JSON object.
#ifndef ZLADDER_CLI_DESIGN_OUTPUT_H_
#define ZLADDER_CLI_DESIGN_OUTPUT_H_

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "analysis/network.h"
#include "design/design.h"

namespace zl {

// One element of the ladder as the table and the JSON list show it.
struct ElementEntry {
  const Element* element = nullptr;
  Place branch = Place::kShunt;
  std::optional<double> resonance;  // series L-C tank: its zero frequency
};

// The elements in ladder order, each with the place of its arm.
std::vector<ElementEntry> element_entries(const Synthesis& s);

// The readable table: the design, its notes (with a note when some value
// lies outside what ngspice solves, ngspice_range_note), the elements, the
// terminations, the check line; "\n" line ends.
std::string table_text(const DesignOutput& d);

// The JSON object (keys in the documented order).
nlohmann::ordered_json json_value(const DesignOutput& d);

}  // namespace zl

#endif  // ZLADDER_CLI_DESIGN_OUTPUT_H_
