// What `zladder explore` shows of its candidates as a table (the JSON
// object is api/explore_json.h).
#ifndef ZLADDER_CLI_EXPLORE_OUTPUT_H_
#define ZLADDER_CLI_EXPLORE_OUTPUT_H_

#include <cstddef>
#include <string>

#include "design/explore.h"

namespace zl {

// The first `top` candidates in rank order (0: all), a candidate that is
// not realizable with its reason.
std::string explore_table_text(const ExploreResult& r, std::size_t top);

}  // namespace zl

#endif  // ZLADDER_CLI_EXPLORE_OUTPUT_H_
