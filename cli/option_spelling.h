// How the command spells the quantities the core names: as its long
// options, the key's '_' written '-' ("q_inductor" is --q-inductor).
#ifndef ZLADDER_CLI_OPTION_SPELLING_H_
#define ZLADDER_CLI_OPTION_SPELLING_H_

#include <string>
#include <string_view>

namespace zl {

std::string option_spelling(std::string_view key);

}  // namespace zl

#endif  // ZLADDER_CLI_OPTION_SPELLING_H_
