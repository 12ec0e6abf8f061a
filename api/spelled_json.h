// A result's JSON in a front end's spelling of the quantities its texts
// name (notes, warnings, reasons: common/quantity_name.h).
#ifndef ZLADDER_API_SPELLED_JSON_H_
#define ZLADDER_API_SPELLED_JSON_H_

#include <nlohmann/json.hpp>

#include "common/quantity_name.h"

namespace zl {

// Every string value of `j`, at any depth, spelled with `spell`; the keys
// are left as they are (they are the result's own names, never marked).
void spell_strings(nlohmann::ordered_json& j, Spelling spell);

}  // namespace zl

#endif  // ZLADDER_API_SPELLED_JSON_H_
