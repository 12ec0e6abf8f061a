// The integer literals of a JSON text that no 64-bit integer holds: the
// JSON parser reads them as doubles, whose text (1.2345678901234568e+29)
// is not the number that was sent. Their own digits are kept here, with
// where they stand among the options, so that the command is typed with
// them as they came.
#ifndef ZLADDER_SERVER_INTEGER_LITERALS_H_
#define ZLADDER_SERVER_INTEGER_LITERALS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zl {

struct IntegerLiteral {
  std::string key;                   // of the top-level object
  std::optional<std::size_t> index;  // in that key's list; none: the value itself
  std::string text;                  // the digits as sent, with any '-'
};

// Those of the top-level object's values and of the items of its lists;
// none for a text that is no JSON object.
std::vector<IntegerLiteral> wide_integer_literals(const std::string& json);

}  // namespace zl

#endif  // ZLADDER_SERVER_INTEGER_LITERALS_H_
