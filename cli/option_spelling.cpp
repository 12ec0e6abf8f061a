#include "cli/option_spelling.h"

#include "api/spelled_json.h"
#include "common/quantity_name.h"

namespace zl {

std::string option_spelling(std::string_view key) {
  std::string o = "--";
  for (char c : key) o += c == '_' ? '-' : c;
  return o;
}

std::string shown(const std::string& text) { return spelled(text, option_spelling); }

nlohmann::ordered_json shown(nlohmann::ordered_json j) {
  spell_strings(j, option_spelling);
  return j;
}

}  // namespace zl
