#include "api/spelled_json.h"

#include <string>

namespace zl {

void spell_strings(nlohmann::ordered_json& j, Spelling spell) {
  if (j.is_string()) {
    std::string& s = j.get_ref<std::string&>();
    // Most strings name nothing: left untouched, without a copy.
    if (names_quantity(s)) s = spelled(s, spell);
    return;
  }
  if (j.is_array() || j.is_object()) {
    for (auto& item : j) spell_strings(item, spell);
  }
}

}  // namespace zl
