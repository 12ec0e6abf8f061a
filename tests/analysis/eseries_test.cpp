#include "analysis/eseries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "common/failure.h"

namespace zl {
namespace {

const ESeries kAll[] = {ESeries::kE6,  ESeries::kE12, ESeries::kE24,
                        ESeries::kE48, ESeries::kE96, ESeries::kE192};

// Each table has its count, runs from 10 (or 100) upwards, equals the
// rounded formula 10^(i/N) but at the standard's historical exceptions, and
// each series is every other value of the next finer one.
TEST(ESeries, TablesHaveTheSeriesProperties) {
  const std::map<ESeries, std::set<int>> exceptions = {
      {ESeries::kE6, {3, 4}},             // 3.3, 4.7
      {ESeries::kE12, {5, 6, 7, 8, 11}},  // 2.7 3.3 3.9 4.7 8.2
      {ESeries::kE24, {10, 11, 12, 13, 14, 15, 16, 22}},
      {ESeries::kE48, {}},
      {ESeries::kE96, {}},
      {ESeries::kE192, {185}},  // 9.20
  };
  const int count[] = {6, 12, 24, 48, 96, 192};
  for (int s = 0; s < 6; ++s) {
    const ESeries series = kAll[s];
    const std::vector<int>& f = eseries_figures(series);
    ASSERT_EQ(f.size(), static_cast<std::size_t>(count[s])) << eseries_name(series);
    const int scale = eseries_digits(series) == 2 ? 10 : 100;
    std::set<int> differing;
    for (std::size_t i = 0; i < f.size(); ++i) {
      const int formula = static_cast<int>(std::lround(scale * std::pow(10.0, double(i) / f.size())));
      if (formula != f[i]) differing.insert(static_cast<int>(i));
      if (i > 0) {
        EXPECT_LT(f[i - 1], f[i]);
      }
    }
    EXPECT_EQ(differing, exceptions.at(series)) << eseries_name(series);
    EXPECT_EQ(f.front(), scale);
    EXPECT_LT(f.back(), 10 * scale);
    if (series != ESeries::kE24 && series != ESeries::kE192) {
      const std::vector<int>& finer = eseries_figures(kAll[s + 1]);
      for (std::size_t i = 0; i < f.size(); ++i) EXPECT_EQ(f[i], finer[2 * i]);
    }
  }
  EXPECT_EQ(eseries_figures(ESeries::kE192)[185], 920);
}

TEST(ESeries, ParsesTheNamesOnly) {
  for (ESeries s : kAll) EXPECT_EQ(parse_eseries(eseries_name(s)), s);
  for (const char* bad : {"", "E7", "e12", "E12 ", "E024", "E", "192"}) {
    EXPECT_THROW(parse_eseries(bad), Failure) << bad;
  }
}

// At the geometric midpoint sqrt(lo*hi) of neighbours the value goes up,
// just below it down, in any decade and across the decade boundary.
TEST(ESeries, RoundsOnALogScaleWithMidpointsUp) {
  for (ESeries s : kAll) {
    std::vector<int> f = eseries_figures(s);
    f.push_back(10 * f.front());
    const double unit = eseries_digits(s) == 2 ? 10 : 100;
    for (int decade : {-12, -1, 0, 3, 9}) {
      const double p = std::pow(10.0, decade);
      for (std::size_t i = 0; i + 1 < f.size(); ++i) {
        const double lo = f[i] / unit * p, hi = f[i + 1] / unit * p;
        const double mid = std::sqrt(lo * hi);
        EXPECT_NEAR(nearest_standard_value(mid, s), hi, 1e-12 * hi);
        EXPECT_NEAR(nearest_standard_value(mid * (1 - 1e-9), s), lo, 1e-12 * lo);
        EXPECT_NEAR(nearest_standard_value(lo, s), lo, 1e-12 * lo);
      }
    }
  }
  struct Case {
    double value;
    ESeries s;
    double want;
  };
  const Case cases[] = {
      {9.6e-9, ESeries::kE12, 1e-8},   // past sqrt(8.2*10) = 9.06 into the next decade
      {9.0e-9, ESeries::kE12, 8.2e-9},
      {3.5e3, ESeries::kE24, 3.6e3},
      {3.4e3, ESeries::kE24, 3.3e3},
      {9.19, ESeries::kE192, 9.20},
      {0.99, ESeries::kE192, 0.988},
      {0.995, ESeries::kE192, 1.0},
      {47e-12, ESeries::kE6, 47e-12},
      {1, ESeries::kE96, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nearest_standard_value(c.value, c.s), c.want) << c.value;
  }
  // The last two have standard values beyond a double: 10 * 10^308 and,
  // below the least subnormal, 3.9 * 10^-324.
  for (double bad : {0.0, -1.0, double(NAN), double(HUGE_VAL), 1.7e308, 4e-323}) {
    EXPECT_THROW(nearest_standard_value(bad, ESeries::kE12), Failure) << bad;
  }
}

}  // namespace
}  // namespace zl
