// The JSON object of explore: {"candidates": [...]}, the first `top` in
// rank order (0: all). A candidate that is not realizable has null figures
// and its "reason"; the keys: removal, form, realizable, inductance_spread,
// capacitance_spread, total_inductance, total_capacitance, min_element,
// max_element, sensitivity_db_per_percent, yield (with a tolerance),
// min_element_name, max_element_name, precision (56 or 113), and reason.
#ifndef ZLADDER_API_EXPLORE_JSON_H_
#define ZLADDER_API_EXPLORE_JSON_H_

#include <cstddef>
#include <nlohmann/json.hpp>

#include "design/explore.h"

namespace zl {

nlohmann::ordered_json explore_json(const ExploreResult& r, std::size_t top);

// How many candidates `top` shows (0: all of them).
std::size_t shown_count(const ExploreResult& r, std::size_t top);

}  // namespace zl

#endif  // ZLADDER_API_EXPLORE_JSON_H_
