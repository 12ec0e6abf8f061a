#include "common/frequency_text.h"

#include <array>
#include <cctype>

#include "common/data_file.h"

namespace zl {

namespace {

struct UnitEntry {
  FrequencyUnit unit;
  const char* symbol;
  char letter;
  int exponent;  // power of ten of hertz; -1 for rad/s
};

constexpr std::array<UnitEntry, 5> kUnits{{
    {FrequencyUnit::kRadPerSecond, "rad/s", 'R', -1},
    {FrequencyUnit::kHertz, "Hz", 'H', 0},
    {FrequencyUnit::kKilohertz, "kHz", 'K', 3},
    {FrequencyUnit::kMegahertz, "MHz", 'M', 6},
    {FrequencyUnit::kGigahertz, "GHz", 'G', 9},
}};

const UnitEntry& entry(FrequencyUnit unit) {
  for (const UnitEntry& e : kUnits) {
    if (e.unit == unit) return e;
  }
  return kUnits[1];  // every enumerator is in the table
}

bool same_letters_any_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The unit a bare SI prefix most likely meant, as SPICE users type them:
// G, k, M and meg; empty for any other text.
std::optional<FrequencyUnit> meant_by_prefix(std::string_view s) {
  if (s == "G" || s == "g") return FrequencyUnit::kGigahertz;
  if (s == "k" || s == "K") return FrequencyUnit::kKilohertz;
  if (s == "M" || s == "m" || same_letters_any_case(s, "meg")) {
    return FrequencyUnit::kMegahertz;
  }
  return std::nullopt;
}

// "write 2.4GHz": the number as typed when it is short enough to repeat.
std::string write_as(std::string_view number, FrequencyUnit unit) {
  constexpr std::size_t kLongestRepeated = 24;
  const std::string shown = number.size() <= kLongestRepeated
                                ? std::string(number)
                                : std::string("the number followed by ");
  return "write " + shown + unit_symbol(unit);
}

std::string refusal_reason(std::string_view number, std::string_view suffix) {
  if (const auto meant = meant_by_prefix(suffix)) {
    return "has no unit: " + write_as(number, *meant) +
           " (a bare SI letter is not taken: SPICE reads M as milli)";
  }
  for (const UnitEntry& e : kUnits) {
    if (same_letters_any_case(suffix, e.symbol)) {
      return "has the unit " + quoted_text(suffix) + ": " +
             write_as(number, e.unit) + " (the case as written)";
    }
  }
  return "has " + quoted_text(suffix) +
         " after the number, none of Hz, kHz, MHz, GHz, rad/s";
}

}  // namespace

const char* unit_symbol(FrequencyUnit unit) { return entry(unit).symbol; }

std::optional<FrequencyUnit> unit_of_symbol(std::string_view symbol) {
  for (const UnitEntry& e : kUnits) {
    if (symbol == e.symbol) return e.unit;
  }
  return std::nullopt;
}

std::optional<FrequencyUnit> unit_of_option(std::string_view text) {
  if (const auto u = unit_of_symbol(text)) return u;
  if (text.size() == 1) {
    const char c = static_cast<char>(
        std::toupper(static_cast<unsigned char>(text.front())));
    for (const UnitEntry& e : kUnits) {
      if (c == e.letter) return e.unit;
    }
  }
  return std::nullopt;
}

char unit_letter_of(FrequencyUnit unit) { return entry(unit).letter; }

std::optional<int> hertz_exponent(FrequencyUnit unit) {
  const int e = entry(unit).exponent;
  if (e < 0) return std::nullopt;
  return e;
}

FrequencyParse parse_frequency(std::string_view whole) {
  const std::string_view text = trim_blanks(whole);
  FrequencyParse p;
  Decimal n;
  const std::size_t length = scan_number(text, n);
  if (length == 0) {
    p.reason = "is not a number";
    return p;
  }
  const std::string_view suffix = trim_blanks(text.substr(length));
  if (suffix.empty()) {
    p.value = FrequencyText{n, std::nullopt};
  } else if (const auto unit = unit_of_symbol(suffix)) {
    p.value = FrequencyText{n, unit};
  } else {
    p.reason = refusal_reason(text.substr(0, length), suffix);
  }
  return p;
}

std::optional<Decimal> exact_in_unit(const Decimal& n, FrequencyUnit from,
                                        FrequencyUnit to) {
  const auto from_exp = hertz_exponent(from);
  const auto to_exp = hertz_exponent(to);
  if (from_exp.has_value() != to_exp.has_value()) return std::nullopt;
  Decimal r = n;
  // The exponent read from a text stays far inside a long (number_text.cpp
  // bounds it), so moving it by at most 9 cannot wrap.
  if (from_exp && !r.digits.empty()) r.exp10 += *from_exp - *to_exp;
  return r;
}

}  // namespace zl
