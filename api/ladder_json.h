// The JSON object of a ladder (synth and design): the design, its
// elements, the check, the real parts and the time responses asked for, as
// `--json` prints it and the module and the page get it. Its keys are the
// result's own names; its texts (notes, warnings) hold the quantities they
// name marked (common/quantity_name.h), for the front end to spell.
#ifndef ZLADDER_API_LADDER_JSON_H_
#define ZLADDER_API_LADDER_JSON_H_

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "analysis/network.h"
#include "design/design.h"
#include "design/response_extras.h"
#include "design/time_delay.h"

namespace zl {

// One element of the ladder as the table and the JSON list show it.
struct ElementEntry {
  const Element* element = nullptr;
  Place branch = Place::kShunt;
  std::optional<double> resonance;  // series L-C tank: its zero frequency
};

// The elements in ladder order, each with the place of its arm.
std::vector<ElementEntry> element_entries(const Synthesis& s);

// The object of the design (keys in the documented order).
nlohmann::ordered_json json_value(const DesignOutput& d);

// The members "eseries" and "tolerance" (and "q" and "eseries" under
// "analysis"), the buildable range's; the caller adds the warnings.
void add_extras_json(const ResponseExtras& x, nlohmann::ordered_json& j);

// The members "delay", "equalizer" and "time".
void add_time_delay_json(const TimeDelayReport& r, nlohmann::ordered_json& j);

// The whole object of a result: the design, the extras, the time figures
// when asked for, and the warnings of the design and of the responses.
nlohmann::ordered_json result_json(const DesignResult& result);

}  // namespace zl

#endif  // ZLADDER_API_LADDER_JSON_H_
