/*
 * Reads units and frequencies from option texts and converts them. A unit travels either as an
 * enumerator or as a one-letter string; unit_letter is the strict way in, and the functions that
 * take a letter assume it has been used. Frequencies are first parsed into a number with an
 * optional unit, and only later converted in 113-bit arithmetic, once the unit for the bare ones
 * is known. Results as double are rounded at the end.
 */
#include "api/frequency_unit.h"

#include <boost/math/constants/constants.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "common/data_file.h"
#include "common/failure.h"
#include "common/quantity_name.h"
#include "design/option_values.h"

namespace zl {

std::string unit_letter(const std::string& v) {
  const std::optional<FrequencyUnit> u = unit_of_option(v);
  if (!u) {
    raise_bad_input(quantity("unit") + " \"" + shown_value(v) +
                    "\" is none of rad/s, Hz, kHz, MHz, GHz (or R, H, K, M, G)");
  }
  return std::string(1, unit_letter_of(*u));
}

// Does not refuse: an unknown letter counts as hertz, so text typed by a user has to pass
// unit_letter first.
FrequencyUnit unit_of_letter(const std::string& letter) {
  return unit_of_option(letter).value_or(FrequencyUnit::kHertz);
}

std::string unit_name(const std::string& letter) {
  return unit_symbol(unit_of_letter(letter));
}

double hertz_per_unit(const std::string& letter) {
  const FrequencyUnit u = unit_of_letter(letter);
  const std::optional<int> e = hertz_exponent(u);
  // Only a unit that is no power of ten of hertz lacks an exponent; it is taken as rad/s, with f =
  // w / (2 pi).
  if (!e) return 0.5 / boost::math::constants::pi<double>();
  double per = 1;
  for (int k = 0; k < *e; ++k) per *= 10;  // exact: 10^9 < 2^53
  return per;
}

// Moves the decimal exponent in the shortest text of the value in place of multiplying, so the
// result is the double nearest to the decimal number as written: 14.35 in MHz becomes "14.35e6",
// read as 14350000.
double hertz_of(double value, FrequencyUnit unit) {
  const std::optional<int> e = hertz_exponent(unit);
  if (!e) return value * (0.5 / boost::math::constants::pi<double>());
  // Infinity and NaN print as words, with no exponent to move.
  if (*e == 0 || !std::isfinite(value)) return value;
  char digits[64];
  // The shortest text of a double fits well within 64 characters, so the error code is not looked
  // at.
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
  const std::string text = std::string(digits, r.ptr);
  // The exponent of the shortest text, if any, moved by the unit's.
  const std::size_t mark = text.find('e');
  // The text may carry its own exponent: 1e-07 in GHz has -7, and adding 9 gives "1e2", which is
  // 100.
  const int exponent = (mark == std::string::npos ? 0 : std::stoi(text.substr(mark + 1))) + *e;
  return std::strtod((text.substr(0, mark) + "e" + std::to_string(exponent)).c_str(), nullptr);
}

// The option wins over the unit named by the first item of the edge. An edge that is bare or
// cannot be parsed gives hertz here without a refusal.
FrequencyUnit command_unit(const std::string& unit_option, const std::string& edge) {
  if (!unit_option.empty()) return unit_of_letter(unit_letter(unit_option));
  const FrequencyParse first = parse_frequency(edge.substr(0, edge.find(',')));
  if (first.value && first.value->unit) return *first.value->unit;
  return FrequencyUnit::kHertz;
}

FrequencyText frequency_option(const std::string& option, const std::string& text) {
  const FrequencyParse p = parse_frequency(text);
  if (!p.value) raise_bad_input(option + ": " + quoted_text(text) + " " + p.reason);
  return *p.value;
}

std::vector<FrequencyText> frequency_list(const std::string& option,
                                          const std::string& text) {
  std::vector<FrequencyText> out;
  for (const std::string& item : list_items(option, text)) {
    out.push_back(frequency_option(option, item));
  }
  for (const FrequencyText& f : out) {
    // Comparing with the first item is enough to find a mixture. "7MHz,7300kHz" passes, since the
    // units may differ, but "7MHz,7.3" is refused.
    if (f.unit.has_value() != out.front().unit.has_value()) {
      raise_bad_input(option + ": " + quoted_text(text) +
                      " names the unit of some values only: give it to every "
                      "value or to none");
    }
  }
  return out;
}

// On a list from frequency_list, no result means that every item is bare, since mixtures were
// refused there.
std::optional<FrequencyUnit> named_unit(const std::vector<FrequencyText>& items) {
  for (const FrequencyText& f : items) {
    if (f.unit) return f.unit;
  }
  return std::nullopt;
}

Real113 frequency_in_unit(const std::string& option, const FrequencyText& f,
                          FrequencyUnit bare, FrequencyUnit to) {
  // Pi is held to the full 113 bits, for a double here would limit each conversion to or from
  // rad/s; being static, it is computed once.
  static const Real113 kPi =
      Real113::from_backend(boost::math::constants::pi<Real113::Backend>());
  if (const auto v = frequency_in<Real113>(f, bare, to, kPi)) return *v;
  raise_bad_input(option + ": a value is beyond the range of the 113-bit numbers");
}

std::vector<Real113> frequencies_in_unit(const std::string& option,
                                         const std::vector<FrequencyText>& items,
                                         FrequencyUnit bare, FrequencyUnit to) {
  std::vector<Real113> out;
  for (const FrequencyText& f : items) {
    out.push_back(frequency_in_unit(option, f, bare, to));
  }
  return out;
}

std::vector<double> frequencies_hz(const std::string& option,
                                   const std::vector<FrequencyText>& items,
                                   FrequencyUnit bare) {
  std::vector<double> out;
  // Converts in 113 bits and rounds once per value, on storing it.
  for (const Real113& v :
       frequencies_in_unit(option, items, bare, FrequencyUnit::kHertz)) {
    out.push_back(v.to_double());
  }
  return out;
}

}  // namespace zl
