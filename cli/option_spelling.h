// How the command spells the quantities the core names: as its long
// options, the key's '_' written '-' ("q_inductor" is --q-inductor).
#ifndef ZLADDER_CLI_OPTION_SPELLING_H_
#define ZLADDER_CLI_OPTION_SPELLING_H_

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zl {

std::string option_spelling(std::string_view key);

// A text of the core as the command shows it: the quantities it names as
// the command's options.
std::string shown(const std::string& text);

// The strings of a JSON value (notes, warnings, reasons) spelled so.
nlohmann::ordered_json shown(nlohmann::ordered_json j);

}  // namespace zl

#endif  // ZLADDER_CLI_OPTION_SPELLING_H_
