#include "cli/option_spelling.h"

namespace zl {

std::string option_spelling(std::string_view key) {
  std::string o = "--";
  for (char c : key) o += c == '_' ? '-' : c;
  return o;
}

}  // namespace zl
