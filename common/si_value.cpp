#include "common/si_value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zl {

namespace {

constexpr const char* kPrefixes[] = {"f", "p", "n", "u", "m", "", "k", "M", "G"};
constexpr int kUnitPrefix = 5;  // index of no prefix
constexpr int kPrefixCount = 9;

std::string formatted(double x, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, x);
  return buf;
}

}  // namespace

std::string si_value(double value, const std::string& unit, int digits) {
  if (value == 0 || !std::isfinite(value)) {
    return formatted(value, digits) + " " + unit;
  }
  int p = static_cast<int>(std::floor(std::log10(std::fabs(value)) / 3)) +
          kUnitPrefix;
  for (int pass = 0; pass < 2; ++pass) {
    if (p < 0 || p >= kPrefixCount) break;
    const double m = value / std::pow(10.0, 3 * (p - kUnitPrefix));
    const std::string text = formatted(m, digits);
    const double shown = std::fabs(std::strtod(text.c_str(), nullptr));
    // Rounding to the digits can carry the mantissa to 1000, and log10 can
    // misplace a value next to a power of 1000 by one prefix.
    if (shown >= 1000) {
      ++p;
    } else if (shown < 1) {
      --p;
    } else {
      return text + " " + kPrefixes[p] + unit;
    }
  }
  return formatted(value, digits) + " " + unit;
}

std::string frequency_value(double value, const std::string& unit, int digits) {
  if (unit == "Hz") return si_value(value, unit, digits);
  return formatted(value, digits) + " " + unit;
}

}  // namespace zl
