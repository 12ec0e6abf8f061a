/*
 * Turns typed element values and MIN,MAX ranges into numbers, and measures the elements of a
 * ladder against such a range. Text passes from parse_value_range or parse_element_value through
 * one_value to value_text, which only reports a fault code; one_value turns that code into a
 * refusal quoting the text. The range checks share limits_of, which picks the inductance or the
 * capacitance limits by element kind. No state is kept between calls.
 */
#include "analysis/element_range.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/failure.h"
#include "common/quantity_name.h"
#include "common/si_value.h"

namespace zl {

namespace {

// The typed text shown in a refusal: printable ASCII, else '?'.
std::string shown(const std::string& text) {
  std::string s;
  for (char c : text) s += (c >= 0x20 && c < 0x7f) ? c : '?';
  return "\"" + s + "\"";
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// The length of the plain decimal number at the start of `t` (digits, an
// optional point and digits, an optional exponent), 0 when there is none.
// A sign is left to the caller: a range has no negative values.
std::size_t number_length(const std::string& t) {
  // Digits on both sides of the point count together, so ".5" and "5." are numbers while "." alone
  // is not.
  std::size_t i = 0, digits = 0;
  while (i < t.size() && digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    // The exponent is taken only when a digit follows it. In "2eF" the length stays 1 and the "e"
    // is later refused as a prefix.
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    const std::size_t first = j;
    while (j < t.size() && digit(t[j])) ++j;
    if (j > first) i = j;
  }
  return i;
}

double one_value(const std::string& key, const std::string& whole,
                 const std::string& t, char unit,
                 const char* expected = "two values MIN,MAX") {
  const std::string what = quantity(key) + ": " + shown(whole);
  // Names the failing half only when it is part of a longer text, as the "5" in "1nH,5".
  const std::string part = whole == t ? std::string() : ": " + shown(t);
  // Tested before value_text, which would report a leading minus merely as no number.
  if (!t.empty() && t[0] == '-') raise_bad_input(what + " has a negative value");
  const ValueText v = value_text(t, unit);
  // The refusing cases have no break: they rely on raise_bad_input not returning.
  switch (v.fault) {
    case ValueText::Fault::kNone: break;
    case ValueText::Fault::kNoNumber: raise_bad_input(what + " is not " + expected);
    case ValueText::Fault::kNoUnit:
      raise_bad_input(what + part + " has no unit " + std::string(1, unit));
    case ValueText::Fault::kPrefix:
      raise_bad_input(what + part + " has a prefix other than p, n, u, m");
    case ValueText::Fault::kBeyond: raise_bad_input(what + " is beyond the range of a double");
    case ValueText::Fault::kNotAbove0:
      raise_bad_input(what + " has a value that is not above 0");
  }
  return v.value;
}

const char* kind_noun(ElementKind kind) {
  return kind == ElementKind::kInductor ? "inductance" : "capacitance";
}

const char* unit_of(ElementKind kind) { return kind == ElementKind::kInductor ? "H" : "F"; }

std::pair<double, double> limits_of(ElementKind kind, const ElementRange& r) {
  return kind == ElementKind::kInductor ? std::make_pair(r.l_min_h, r.l_max_h)
                                        : std::make_pair(r.c_min_f, r.c_max_f);
}

}  // namespace

// Takes the number off the front and the unit off the back; what is left between must be a known
// prefix. "4.7pF" gives the number "4.7", then "pF", then "p", hence 4.7 * 1e-12.
ValueText value_text(const std::string& t, char unit) {
  ValueText out;
  const std::size_t n = number_length(t);
  if (n == 0) {
    out.fault = ValueText::Fault::kNoNumber;
    return out;
  }
  std::string rest = t.substr(n);
  // The unit is tested before the prefix, so "10n" is reported as lacking its unit. A space, as in
  // "10 nH", stays in the rest and fails as a prefix.
  if (rest.empty() || rest.back() != unit) {
    out.fault = ValueText::Fault::kNoUnit;
    return out;
  }
  rest.pop_back();
  double scale = 1;
  if (rest == "p") {
    scale = 1e-12;
  } else if (rest == "n") {
    // The two bytes are the micro sign U+00B5 in UTF-8; the Greek letter mu has another encoding
    // and is refused.
    scale = 1e-9;
  } else if (rest == "u" || rest == "\xC2\xB5") {
    scale = 1e-6;
  } else if (rest == "m") {
    scale = 1e-3;
  } else if (!rest.empty()) {
    out.fault = ValueText::Fault::kPrefix;
    return out;
  }
  // The tests follow the scaling, so they judge the final value: "1e400H" becomes infinite and
  // gives kBeyond, "0H" gives kNotAbove0.
  out.value = std::strtod(t.substr(0, n).c_str(), nullptr) * scale;
  if (!std::isfinite(out.value)) {
    out.fault = ValueText::Fault::kBeyond;
  } else if (!(out.value > 0)) {
    out.fault = ValueText::Fault::kNotAbove0;
  }
  return out;
}

std::pair<double, double> parse_value_range(const std::string& key,
                                            const std::string& text, char unit) {
  const std::size_t comma = text.find(',');
  // Exactly one comma is required. An empty half, as in "1nH,", passes here and is refused by
  // one_value as no number.
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) {
    raise_bad_input(quantity(key) + ": " + shown(text) + " is not two values MIN,MAX");
  }
  const double lo = one_value(key, text, text.substr(0, comma), unit);
  const double hi = one_value(key, text, text.substr(comma + 1), unit);
  if (!(lo < hi)) {
    raise_bad_input(quantity(key) + ": " + shown(text) + " has MIN not below MAX");
  }
  return {lo, hi};
}

double parse_element_value(const std::string& key, const std::string& text, char unit) {
  // Without this test "10nH,22nH" would be reported as a bad prefix, since the text starts with a
  // number and ends with the unit.
  if (text.find(',') != std::string::npos) {
    raise_bad_input(quantity(key) + ": " + shown(text) + " is not a value with its unit");
  }
  return one_value(key, text, text, unit, "a value with its unit");
}

bool inside_range(double value, ElementKind kind, const ElementRange& range) {
  const auto [lo, hi] = limits_of(kind, range);
  return value >= lo && value <= hi;
}

std::vector<RangeFault> outside_range(const Network& net, const ElementRange& range) {
  std::vector<RangeFault> out;
  for (const Element& e : net.elements) {
    if (inside_range(e.value, e.kind, range)) continue;
    const auto [lo, hi] = limits_of(e.kind, range);
    RangeFault f;
    f.name = e.name;
    f.kind = e.kind;
    f.value = e.value;
    // Negated so that a NaN, which inside_range also rejects, counts as below.
    f.below = !(e.value >= lo);
    f.limit = f.below ? lo : hi;
    out.push_back(f);
  }
  return out;
}

std::optional<std::pair<double, double>> impedance_factors(const Network& net,
                                                           const ElementRange& range) {
  // L k within [l_min, l_max] and C / k within [c_min, c_max] for every
  // element: k at least l_min / L and C / c_max, at most l_max / L and
  // C / c_min.
  double low = 0, high = std::numeric_limits<double>::infinity();
  // Each element narrows [low, high]. With the default range, an inductor of 50 pH needs k of at
  // least 2 and a capacitor of 30 mF at least 3, so low ends at 3.
  for (const Element& e : net.elements) {
    if (e.kind == ElementKind::kInductor) {
      low = std::max(low, range.l_min_h / e.value);
      high = std::min(high, range.l_max_h / e.value);
    } else {
      // Capacitance falls as k rises, so the greatest capacitance sets the lower bound and the
      // least sets the upper one.
      low = std::max(low, e.value / range.c_max_f);
      high = std::min(high, e.value / range.c_min_f);
    }
  }
  // Crossed bounds mean that no single level suits all the elements. A network without elements
  // leaves high infinite and also gives none.
  if (!(low <= high) || !(low > 0) || !std::isfinite(high)) return std::nullopt;
  return std::make_pair(low, high);
}

std::string range_words(const ElementRange& r) {
  return "inductors " + si_value(r.l_min_h, "H", 4) + " to " + si_value(r.l_max_h, "H", 4) +
         ", capacitors " + si_value(r.c_min_f, "F", 4) + " to " + si_value(r.c_max_f, "F", 4);
}

std::string fault_words(const RangeFault& f) {
  return f.name + " = " + si_value(f.value, unit_of(f.kind), 4) + " is " +
         (f.below ? "below the least " : "above the greatest ") + kind_noun(f.kind) + " " +
         si_value(f.limit, unit_of(f.kind), 4);
}

}  // namespace zl
