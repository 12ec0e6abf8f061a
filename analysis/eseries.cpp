#include "analysis/eseries.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/failure.h"

namespace zl {
namespace {

// IEC 60063, one decade each.
const std::vector<int> kE6 = {10, 15, 22, 33, 47, 68};
const std::vector<int> kE12 = {10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82};
const std::vector<int> kE24 = {10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                               33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91};
const std::vector<int> kE48 = {
    100, 105, 110, 115, 121, 127, 133, 140, 147, 154, 162, 169,
    178, 187, 196, 205, 215, 226, 237, 249, 261, 274, 287, 301,
    316, 332, 348, 365, 383, 402, 422, 442, 464, 487, 511, 536,
    562, 590, 619, 649, 681, 715, 750, 787, 825, 866, 909, 953};
const std::vector<int> kE96 = {
    100, 102, 105, 107, 110, 113, 115, 118, 121, 124, 127, 130, 133, 137,
    140, 143, 147, 150, 154, 158, 162, 165, 169, 174, 178, 182, 187, 191,
    196, 200, 205, 210, 215, 221, 226, 232, 237, 243, 249, 255, 261, 267,
    274, 280, 287, 294, 301, 309, 316, 324, 332, 340, 348, 357, 365, 374,
    383, 392, 402, 412, 422, 432, 442, 453, 464, 475, 487, 499, 511, 523,
    536, 549, 562, 576, 590, 604, 619, 634, 649, 665, 681, 698, 715, 732,
    750, 768, 787, 806, 825, 845, 866, 887, 909, 931, 953, 976};
const std::vector<int> kE192 = {
    100, 101, 102, 104, 105, 106, 107, 109, 110, 111, 113, 114, 115, 117,
    118, 120, 121, 123, 124, 126, 127, 129, 130, 132, 133, 135, 137, 138,
    140, 142, 143, 145, 147, 149, 150, 152, 154, 156, 158, 160, 162, 164,
    165, 167, 169, 172, 174, 176, 178, 180, 182, 184, 187, 189, 191, 193,
    196, 198, 200, 203, 205, 208, 210, 213, 215, 218, 221, 223, 226, 229,
    232, 234, 237, 240, 243, 246, 249, 252, 255, 258, 261, 264, 267, 271,
    274, 277, 280, 284, 287, 291, 294, 298, 301, 305, 309, 312, 316, 320,
    324, 328, 332, 336, 340, 344, 348, 352, 357, 361, 365, 370, 374, 379,
    383, 388, 392, 397, 402, 407, 412, 417, 422, 427, 432, 437, 442, 448,
    453, 459, 464, 470, 475, 481, 487, 493, 499, 505, 511, 517, 523, 530,
    536, 542, 549, 556, 562, 569, 576, 583, 590, 597, 604, 612, 619, 626,
    634, 642, 649, 657, 665, 673, 681, 690, 698, 706, 715, 723, 732, 741,
    750, 759, 768, 777, 787, 796, 806, 816, 825, 835, 845, 856, 866, 876,
    887, 898, 909, 920, 931, 942, 953, 965, 976, 988};

struct Named {
  const char* name;
  ESeries series;
};
const Named kNames[] = {{"E6", ESeries::kE6},   {"E12", ESeries::kE12},
                        {"E24", ESeries::kE24}, {"E48", ESeries::kE48},
                        {"E96", ESeries::kE96}, {"E192", ESeries::kE192}};

// 10^k as the nearest double: exact for |k| <= 22, correctly rounded beyond
// by the library's power.
double power_of_ten(int k) { return std::pow(10.0, k); }

// figure * 10^exponent as the nearest double where the power is exact.
double scaled(int figure, int exponent) {
  return exponent >= 0 ? figure * power_of_ten(exponent)
                       : figure / power_of_ten(-exponent);
}

}  // namespace

ESeries parse_eseries(const std::string& name) {
  for (const Named& n : kNames) {
    if (name == n.name) return n.series;
  }
  raise_bad_input("Unknown E series '" + name + "' (E6, E12, E24, E48, E96 or E192)");
}

const char* eseries_name(ESeries series) {
  for (const Named& n : kNames) {
    if (n.series == series) return n.name;
  }
  return "?";
}

const std::vector<int>& eseries_figures(ESeries series) {
  switch (series) {
    case ESeries::kE6: return kE6;
    case ESeries::kE12: return kE12;
    case ESeries::kE24: return kE24;
    case ESeries::kE48: return kE48;
    case ESeries::kE96: return kE96;
    case ESeries::kE192: return kE192;
  }
  raise_bad_input("Unknown E series");
}

int eseries_digits(ESeries series) {
  return eseries_figures(series).front() < 100 ? 2 : 3;
}

double nearest_standard_value(double value, ESeries series,
                              double tie_tolerance) {
  if (!(std::isfinite(value) && value > 0)) {
    raise_bad_input("A standard value for a value not finite and above 0");
  }
  if (!(tie_tolerance >= 0 && tie_tolerance < 1e-3)) {
    raise_bad_input("Tie tolerance outside [0, 1e-3)");
  }
  const std::vector<int>& figures = eseries_figures(series);
  const int top = figures.front() * 10;  // the first figure of the next decade
  // value = m * 10^e with figures.front() <= m < top, in long double so that
  // the comparisons below see the value's own digits.
  int e = static_cast<int>(std::floor(std::log10(value))) - (eseries_digits(series) - 1);
  long double m = static_cast<long double>(value) / std::pow(10.0L, e);
  while (m >= top) {
    m /= 10;
    ++e;
  }
  while (m < figures.front()) {
    m *= 10;
    --e;
  }
  std::size_t k = 0;
  while (k + 1 < figures.size() && figures[k + 1] <= m) ++k;
  const long double lo = figures[k];
  const long double hi = k + 1 < figures.size() ? figures[k + 1] : top;
  // On a log scale m is nearer hi when m^2 >= lo*hi.
  const bool up = m * m >= lo * hi * (1 - 2 * static_cast<long double>(tie_tolerance));
  const double out = !up                      ? scaled(figures[k], e)
                     : k + 1 < figures.size() ? scaled(figures[k + 1], e)
                                              : scaled(figures.front(), e + 1);
  // Near the ends of the double range the standard value may lie beyond it
  // (10 * 10^308) or below it.
  if (!(std::isfinite(out) && out > 0)) {
    raise_bad_input("The standard value nearest " + std::to_string(value) +
                    " is beyond the range of a double");
  }
  return out;
}

std::vector<double> standard_neighbours(double value, ESeries series, int below, int above) {
  if (!(std::isfinite(value) && value > 0)) {
    raise_bad_input("Standard values around a value not finite and above 0");
  }
  if (below < 0 || below > 24 || above < 0 || above > 24) {
    raise_bad_input("Standard neighbours: counts outside 0 to 24");
  }
  const std::vector<int>& figures = eseries_figures(series);
  // Five decades on either side hold 30 values of the coarsest series (E6)
  // each way, more than the 24 asked at most.
  const int e0 = static_cast<int>(std::floor(std::log10(value))) - (eseries_digits(series) - 1);
  std::vector<double> under, over;
  for (int e = e0 - 5; e <= e0 + 5; ++e) {
    for (int f : figures) {
      const double s = scaled(f, e);
      if (!(std::isfinite(s) && s > 0)) continue;
      (s < value ? under : over).push_back(s);
    }
  }
  std::sort(under.begin(), under.end());
  std::sort(over.begin(), over.end());
  std::vector<double> out;
  const std::size_t nb = std::min<std::size_t>(static_cast<std::size_t>(below), under.size());
  out.insert(out.end(), under.end() - static_cast<std::ptrdiff_t>(nb), under.end());
  const std::size_t na = std::min<std::size_t>(static_cast<std::size_t>(above), over.size());
  out.insert(out.end(), over.begin(), over.begin() + static_cast<std::ptrdiff_t>(na));
  return out;
}

}  // namespace zl
