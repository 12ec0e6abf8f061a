// Published element tables beside the closed forms: rows of the classical
// tables of G. L. Matthaei, L. Young and E. M. T. Jones, "Microwave Filters,
// Impedance-Matching Networks, and Coupling Structures" (McGraw-Hill, 1964):
// Table 4.05-1(a), maximally flat (Butterworth) prototypes, and Table
// 4.05-2(a), Chebyshev prototypes of 0.1, 0.5 and 1 dB ripple, each to the
// four decimals printed (g0 = 1, shunt capacitor first, edge 1 rad/s;
// g(n+1) the load). The designs are made as a user makes them: edge 1
// rad/s, source 1 ohm.
//
// Where a table disagrees: those tables, and the five-decimal ones computed
// the same way, take beta = ln coth(A/17.37), 17.37 standing for
// 40/ln 10 = 17.3718. That moves every element by some 2.5e-5 relative at
// 0.5 dB (the fifth decimal); the ladders here follow the exact constant,
// the closed form with 40/ln 10 to 1e-12, and the four-decimal rows agree
// either way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "design/design.h"
#include "design/option_values.h"
#include "tests/support/prototype.h"

namespace zl {
namespace {

struct Row {
  const char* source;  // the table
  ResponseKind response;
  const char* ripple;  // nullptr: Butterworth, 3.0103 dB at the edge
  std::vector<double> g;  // g1..gn, then the load g(n+1)
};

DesignOutput prototype_design(const Row& row) {
  DesignRequest r;
  r.response = row.response;
  r.approx.chebyshev = row.response == ResponseKind::kChebyshev;
  r.ripple_given = row.ripple != nullptr;
  if (row.ripple) r.approx.ripple_db = real_option<Real113>("ripple", row.ripple);
  r.approx.edge = Real113(1);
  r.approx.order = static_cast<int>(row.g.size()) - 1;
  r.unequal_terminations = true;  // the tables' even orders keep their own load
  r.ladder.unit = EdgeUnit{"R", "rad/s", 1};
  r.ladder.impedance = "1";
  return design_filter(r).output;
}

TEST(PublishedTables, RowsOfTheClassicalTablesToTheirFourDecimals) {
  const char* const butterworth = "Matthaei, Young and Jones 1964, Table 4.05-1(a)";
  const char* const chebyshev = "Matthaei, Young and Jones 1964, Table 4.05-2(a)";
  const ResponseKind bw = ResponseKind::kButterworth, ch = ResponseKind::kChebyshev;
  const Row rows[] = {
      {butterworth, bw, nullptr, {1.4142, 1.4142, 1.0}},
      {butterworth, bw, nullptr, {1.0, 2.0, 1.0, 1.0}},
      {butterworth, bw, nullptr, {0.7654, 1.8478, 1.8478, 0.7654, 1.0}},
      {butterworth, bw, nullptr, {0.6180, 1.6180, 2.0000, 1.6180, 0.6180, 1.0}},
      {butterworth, bw, nullptr, {0.5176, 1.4142, 1.9319, 1.9319, 1.4142, 0.5176, 1.0}},
      {chebyshev, ch, "0.1", {1.0316, 1.1474, 1.0316, 1.0}},
      {chebyshev, ch, "0.1", {1.1468, 1.3712, 1.9750, 1.3712, 1.1468, 1.0}},
      {chebyshev, ch, "0.5", {1.5963, 1.0967, 1.5963, 1.0}},
      {chebyshev, ch, "0.5", {1.6703, 1.1926, 2.3661, 0.8419, 1.9841}},
      {chebyshev, ch, "0.5", {1.7058, 1.2296, 2.5408, 1.2296, 1.7058, 1.0}},
      {chebyshev, ch, "1", {2.0236, 0.9941, 2.0236, 1.0}},
      {chebyshev, ch, "1", {2.1349, 1.0911, 3.0009, 1.0911, 2.1349, 1.0}},
  };
  for (const Row& row : rows) {
    const int n = static_cast<int>(row.g.size()) - 1;
    SCOPED_TRACE(std::string(row.source) + ", n = " + std::to_string(n) +
                 (row.ripple ? std::string(", ") + row.ripple + " dB" : ""));
    const DesignOutput d = prototype_design(row);
    const Network& net = d.synthesis.network;
    ASSERT_EQ(static_cast<int>(net.elements.size()), n);
    for (int k = 0; k < n; ++k) {
      // Half a unit of the fourth decimal, and the rounding of the value.
      EXPECT_NEAR(net.elements[k].value, row.g[k], 0.5e-4 + 1e-9) << "g" << k + 1;
    }
    // The load: 1 ohm, or g(n+1) (an even Chebyshev order ends in 1/g(n+1)
    // after its last series inductor, g(n+1) after a last shunt capacitor).
    const double load = net.far_end == FarEnd::kLoad ? net.load_ohms : 0;
    const double want = row.g[n];
    EXPECT_TRUE(std::fabs(load - want) <= 0.5e-4 || std::fabs(load - 1 / want) <= 0.5e-4)
        << "load " << load << " against g(n+1) = " << want;
  }
}

// The Chebyshev ladders follow 40/ln 10: their elements are the closed
// form's to 1e-12, while the tables' 17.37 puts them some 2.5e-5 (relative)
// off at 0.5 dB, beyond a five-decimal table's rounding.
TEST(PublishedTables, SeventeenPointThreeSevenIsWhyAFiveDecimalTableDisagrees) {
  const long double exact_constant = 40 / std::log(10.0L);
  for (const char* ripple : {"0.1", "0.5", "1"}) {
    for (int n : {3, 5, 7}) {
      SCOPED_TRACE(std::string(ripple) + " dB, n = " + std::to_string(n));
      Row row{"", ResponseKind::kChebyshev, ripple, std::vector<double>(n + 1, 0.0)};
      const DesignOutput d = prototype_design(row);
      const long double amax = std::stold(ripple);
      const auto exact = test::doubly_terminated_prototype(n, amax);
      // beta = ln coth(A/17.37) is the exact form's beta of the ripple
      // A * (40/ln 10)/17.37.
      const auto table = test::doubly_terminated_prototype(n, amax * exact_constant / 17.37L);
      long double moved = 0;
      for (int k = 1; k <= n; ++k) {
        const long double got = d.synthesis.network.elements[k - 1].value;
        EXPECT_NEAR(static_cast<double>(got / exact.g[k]), 1, 1e-12) << "g" << k;
        moved = std::max(moved, std::fabs(table.g[k] / exact.g[k] - 1));
      }
      // 17.37 lies 1.0e-4 (relative) below 40/ln 10: every element moves
      // by more than 1e-6 and less than 1e-4, relative.
      EXPECT_GT(moved, 1e-6L);
      EXPECT_LT(moved, 1e-4L);
      if (std::string(ripple) == "0.5") {
        // The fifth decimal: g1 of the 17.37 table and of the exact ladder
        // differ by more than 0.5e-5.
        EXPECT_GT(std::fabs(table.g[1] - exact.g[1]), 0.5e-5L);
      }
    }
  }
}

}  // namespace
}  // namespace zl
