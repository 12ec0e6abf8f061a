#include "export/json_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/failure.h"

namespace zl {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kIndent = 2;

// The double with 17 significant digits (%.17g), which reads back as
// exactly this double; null for what JSON cannot hold.
std::string number_text(double x) {
  if (!std::isfinite(x)) return "null";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", x);
  std::string s = buf;
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// A string as JSON text. Printable ASCII without '"' and '\\' (every key and
// most values) stands as it is between quotes; anything else goes through
// nlohmann's escaping, which also replaces bytes that are not UTF-8.
std::string string_text(const std::string& s) {
  const bool plain = std::all_of(s.begin(), s.end(), [](char c) {
    return c >= ' ' && c <= '~' && c != '"' && c != '\\';
  });
  if (plain) return '"' + s + '"';
  return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void append(std::string& out, const Json& value, int depth);

void append_newline(std::string& out, int depth) {
  out += '\n';
  out.append(static_cast<std::size_t>(depth * kIndent), ' ');
}

void append_object(std::string& out, const Json& value, int depth) {
  if (value.empty()) {
    out += "{}";
    return;
  }
  out += '{';
  bool first = true;
  for (const auto& [key, member] : value.items()) {
    if (!first) out += ',';
    first = false;
    append_newline(out, depth + 1);
    out += string_text(key);
    out += ": ";
    append(out, member, depth + 1);
  }
  append_newline(out, depth);
  out += '}';
}

void append_array(std::string& out, const Json& value, int depth) {
  if (value.empty()) {
    out += "[]";
    return;
  }
  out += '[';
  bool first = true;
  for (const Json& element : value) {
    if (!first) out += ',';
    first = false;
    append_newline(out, depth + 1);
    append(out, element, depth + 1);
  }
  append_newline(out, depth);
  out += ']';
}

void append(std::string& out, const Json& value, int depth) {
  if (depth > kMaxJsonDepth) {
    raise_bad_input("JSON text: nested deeper than " +
                    std::to_string(kMaxJsonDepth) + " levels");
  }
  switch (value.type()) {
    case Json::value_t::object: append_object(out, value, depth); return;
    case Json::value_t::array: append_array(out, value, depth); return;
    case Json::value_t::number_float:
      out += number_text(value.get<double>());
      return;
    case Json::value_t::string:
      out += string_text(value.get_ref<const std::string&>());
      return;
    default:
      // Integers, booleans, null (and binary values) as nlohmann writes them.
      out += value.dump();
      return;
  }
}

}  // namespace

std::string json_text(const nlohmann::ordered_json& value) {
  std::string out;
  append(out, value, 0);
  out += '\n';
  return out;
}

}  // namespace zl
