// What `zladder explore` shows of its candidates: a table, or the JSON
// object {"candidates": [...]}.
#ifndef ZLADDER_CLI_EXPLORE_OUTPUT_H_
#define ZLADDER_CLI_EXPLORE_OUTPUT_H_

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "design/explore.h"

namespace zl {

// The first `top` candidates in rank order (0: all). In the JSON a
// candidate that is not realizable has null figures and its "reason"; the
// keys: removal, form, realizable, inductance_spread, capacitance_spread,
// total_inductance, total_capacitance, min_element, max_element,
// sensitivity_db_per_percent, yield (with a tolerance), min_element_name,
// max_element_name, precision (56 or 113), and reason.
std::string explore_table_text(const ExploreResult& r, std::size_t top);
nlohmann::ordered_json explore_json(const ExploreResult& r, std::size_t top);

}  // namespace zl

#endif  // ZLADDER_CLI_EXPLORE_OUTPUT_H_
