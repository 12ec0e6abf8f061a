// The text form of the JSON documents that zladder writes.
#ifndef ZLADDER_EXPORT_JSON_TEXT_H_
#define ZLADDER_EXPORT_JSON_TEXT_H_

#include <nlohmann/json.hpp>
#include <string>

namespace zl {

// The value (normally one object) as text that parses back to the same
// value, every double bit for bit:
//   - pretty-printed with 2-space indentation, one member or element a line,
//     "{}" and "[]" for empty ones, and a final newline;
//   - keys in the order of the ordered_json (insertion order; a plain
//     nlohmann::json converts to it with its keys sorted);
//   - a floating-point number with 17 significant digits (%.17g); when that
//     form has neither '.' nor an exponent, ".0" is appended so that it
//     reads back as a floating-point number (and -0 keeps its sign);
//     infinities and NaN, which JSON cannot hold, are written as null;
//   - integers as integers, booleans and null as themselves;
//   - strings (values and keys) escaped as nlohmann::json escapes them, any
//     byte sequence that is not UTF-8 replaced by U+FFFD.
// Nesting deeper than kMaxJsonDepth levels is refused (bad input).
inline constexpr int kMaxJsonDepth = 256;
std::string json_text(const nlohmann::ordered_json& value);

}  // namespace zl

#endif  // ZLADDER_EXPORT_JSON_TEXT_H_
