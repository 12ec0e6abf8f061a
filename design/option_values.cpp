#include "design/option_values.h"

namespace zl {

namespace {

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

}  // namespace

std::string shown_value(const std::string& text) {
  const std::string quoted = quoted_text(text);
  return quoted.substr(1, quoted.size() - 2);
}

std::vector<std::string> list_items(const std::string& option,
                                    const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string item = trimmed(text.substr(
        start, comma == std::string::npos ? std::string::npos : comma - start));
    if (item.empty()) {
      raise_bad_input(option + ": " + quoted_text(text) + " has an empty item");
    }
    items.push_back(item);
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

std::vector<int> whole_list(const std::string& option,
                            const std::string& text) {
  std::vector<int> out;
  for (const std::string& item : list_items(option, text)) {
    if (item.size() > 2 || item.find_first_not_of("0123456789") !=
                               std::string::npos) {
      raise_bad_input(option + ": " + quoted_text(item) +
                      " is not a whole number from 0 to 99");
    }
    out.push_back(std::stoi(item));
  }
  return out;
}

KindValues kind_values(const std::string& option, const std::string& text) {
  KindValues out;
  const std::vector<std::string> items = list_items(option, text);
  if (items.size() == 1 && items[0].find('=') == std::string::npos) {
    out.both = items[0];
    return out;
  }
  for (const std::string& item : items) {
    const std::size_t eq = item.find('=');
    if (eq == std::string::npos) {
      raise_bad_input(option + ": " + quoted_text(item) +
                      " names no kind: give one value for every part, or C=... and L=...");
    }
    const std::string kind = item.substr(0, eq), value = item.substr(eq + 1);
    if (kind != "C" && kind != "L") {
      raise_bad_input(option + ": " + quoted_text(kind) +
                      " is no kind of part (C for the capacitors, L for the inductors)");
    }
    if (value.empty()) raise_bad_input(option + ": " + kind + "= without a value");
    std::string& slot = kind == "C" ? out.capacitor : out.inductor;
    if (!slot.empty()) raise_bad_input(option + ": " + kind + "= given twice");
    slot = value;
  }
  return out;
}

}  // namespace zl
