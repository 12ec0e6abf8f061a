// What the command prints, as a keyword front end (the Python module, the
// JSON API) prints it: every option named, --q-inductor, spelled as its
// key, q_inductor. Found with a pattern of its own, apart from the marks
// the core writes, so that a comparison judges those.
#ifndef ZLADDER_TESTS_SUPPORT_KEY_SPELLING_H_
#define ZLADDER_TESTS_SUPPORT_KEY_SPELLING_H_

#include <nlohmann/json.hpp>
#include <regex>
#include <string>

namespace zl::test {

inline std::string key_spelled(const std::string& text) {
  static const std::regex option("--([a-z][a-z-]*[a-z])");
  std::string out;
  std::size_t last = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) {
    out += text.substr(last, static_cast<std::size_t>(it->position()) - last);
    std::string key = (*it)[1];
    for (char& c : key) c = c == '-' ? '_' : c;
    out += key;
    last = static_cast<std::size_t>(it->position() + it->length());
  }
  return out + text.substr(last);
}

// Every string of the value so spelled.
inline void key_spell_strings(nlohmann::ordered_json& j) {
  if (j.is_string()) j = key_spelled(j.get<std::string>());
  if (j.is_array() || j.is_object()) {
    for (auto& item : j) key_spell_strings(item);
  }
}

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SUPPORT_KEY_SPELLING_H_
