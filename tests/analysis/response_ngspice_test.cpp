// The analysis against ngspice on the same circuits: the insertion loss and
// the return loss (from the input impedance that ngspice finds) over a
// sweep of each lossless ladder, and with finite Q in both models: a
// constant Q over the sweep, and the loss fixed at each frequency of a table
// with a deck of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/band_plan.h"
#include "analysis/band_transform.h"
#include "analysis/network.h"
#include "analysis/response.h"
#include "export/netlist.h"
#include "tests/support/elliptic_design.h"
#include "tests/support/ngspice.h"
#include "tests/support/process.h"
#include "tests/support/prototype.h"
#include "tests/support/realized_ladder.h"

namespace zl {
namespace {

namespace fs = std::filesystem;
constexpr double kTwoPi = 6.283185307179586476925286766559;

// The normalized prototype at `ohms` and the edge `edge_hz`: the low-pass
// transformation, which the netlist then holds.
Network at_level(const Network& prototype, double ohms, double edge_hz) {
  return transform_prototype(prototype,
                             plan_band(FilterType::kLowPass, {edge_hz}, {}),
                             ohms);
}

Network chebyshev5() {
  const auto p = test::doubly_terminated_prototype(5, 0.5L);
  Network n = test::prototype_network(p.g, 5, true);
  n.load_ohms = static_cast<double>(p.load_r);
  return at_level(n, 50, 1000);
}

Network chebyshev6_singly() {
  const auto p = test::singly_terminated_prototype(6, 0.1L);
  Network n = test::prototype_network(p.g, 6, false);
  n.far_end = natural_far_end(n);
  return at_level(n, 600, 2.45e9);
}

Network elliptic5() { return at_level(test::realize_design(test::elliptic5()), 50, 1e6); }

Network bandpass() {
  return transform_prototype(test::realize_design(test::elliptic5()),
                             plan_band(FilterType::kBandPass, {1.8e9, 2.2e9},
                                       {1.6e9, 2.5e9}),
                             50);
}

struct Case {
  const char* name;
  Network (*network)();
  double lo_hz, hi_hz;
};

const Case kCases[] = {
    {"chebyshev 5, 50 ohm, 1 kHz", chebyshev5, 10, 1e5},
    {"chebyshev 6 singly, 600 ohm, 2.45 GHz", chebyshev6_singly, 2.45e7, 2.45e11},
    {"elliptic 5 with tanks, 1 MHz", elliptic5, 1e4, 1e8},
    {"band-pass with four-element arms", bandpass, 1e8, 2e10},
};

// A copy of the deck that sweeps `ac` and also writes the return loss:
// with the 1 V source, rho = (Zin - Rs)/(Zin + Rs) = 2*V(in) - 1.
std::string with_return_loss(const std::string& deck, const std::string& ac) {
  std::istringstream in(deck);
  std::string text;
  int replaced = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("ac ", 0) == 0) {
      line = ac;
      ++replaced;
    } else if (line.rfind("wrdata ", 0) == 0) {
      text += "let rl_db = -db(2*v(in)-1)\n";
      line = "wrdata $outfile il_db rl_db";
      ++replaced;
    }
    text += line + "\n";
  }
  EXPECT_EQ(replaced, 2) << deck;
  return text;
}

struct Point {
  double hz, il_db, rl_db;
};

// ngspice's loss and return loss of `net` over the sweep `ac` (the deck
// without dense bands has one analysis, which `ac` takes the place of).
std::vector<Point> spice(const fs::path& dir, const Network& net,
                         const std::string& ac, double lo, double hi) {
  static int serial = 0;
  const std::string stem = "deck" + std::to_string(++serial);
  NetlistOptions o;
  o.start_hz = lo;
  o.stop_hz = hi;
  o.points_per_decade = 10;
  o.data_file = stem + ".txt";
  const fs::path deck = dir / (stem + ".cir");
  std::ofstream(deck, std::ios::binary)
      << with_return_loss(netlist_text(net, o), ac);
  const test::NgspiceTable t = test::run_ngspice_table(
      dir, deck, dir / o.data_file, {"frequency", "il_db", "rl_db"});
  std::vector<Point> points;
  for (const auto& r : t.rows) points.push_back({r[0], r[1], r[2]});
  return points;
}

// Return losses compare to what ngspice's 16 digits of V(in) allow: near a
// reflection zero |2 V(in) - 1| loses them.
void expect_same(const Network& net, const Point& p, const std::string& what) {
  const double w = kTwoPi * p.hz;
  const double il = insertion_loss_db(net, w);
  EXPECT_NEAR(p.il_db, il, 1e-6 * std::max(1.0, std::fabs(il) / 100))
      << what << " at " << p.hz << " Hz";
  const double rl = return_loss_db(net, w);
  if (rl < 80) {
    EXPECT_NEAR(p.rl_db, rl, 1e-6 * std::pow(10.0, rl / 20) + 1e-9)
        << what << " return loss at " << p.hz << " Hz";
  }
}

class ResponseNgspiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::have_ngspice()) GTEST_SKIP() << "ngspice is not installed";
  }
  test::WorkFolder work_;
};

TEST_F(ResponseNgspiceTest, LosslessLaddersOverASweep) {
  for (const Case& c : kCases) {
    const Network net = c.network();
    char ac[96];
    std::snprintf(ac, sizeof ac, "ac dec 40 %.17g %.17g", c.lo_hz, c.hi_hz);
    const std::vector<Point> points =
        spice(work_.path(), net, ac, c.lo_hz, c.hi_hz);
    EXPECT_GE(static_cast<double>(points.size()),
              40 * std::log10(c.hi_hz / c.lo_hz))
        << c.name;
    for (const Point& p : points) expect_same(net, p, c.name);
  }
}

// A constant Q: the deck's resistors follow the frequency, one sweep.
TEST_F(ResponseNgspiceTest, LossyLaddersOfConstantQOverASweep) {
  for (const Case& c : kCases) {
    Network net = c.network();
    set_quality(net, 60, 400);
    char ac[96];
    std::snprintf(ac, sizeof ac, "ac dec 40 %.17g %.17g", c.lo_hz, c.hi_hz);
    for (const Point& p : spice(work_.path(), net, ac, c.lo_hz, c.hi_hz)) {
      expect_same(net, p, std::string(c.name) + " with constant Q");
    }
  }
}

// The loss fixed at one frequency: one deck per frequency of the table,
// from well below the edge to the stop band, each evaluated at its own
// frequency and up to a decade above.
TEST_F(ResponseNgspiceTest, LossyLaddersAtATableOfFrequencies) {
  for (const Case& c : kCases) {
    Network net = c.network();
    for (double f : {c.lo_hz * 3, c.lo_hz * 50, std::sqrt(c.lo_hz * c.hi_hz),
                     c.hi_hz / 20}) {
      set_quality(net, 60, 400, kTwoPi * f);
      char ac[96];
      std::snprintf(ac, sizeof ac, "ac lin 3 %.17g %.17g", f, 10 * f);
      const std::vector<Point> points =
          spice(work_.path(), net, ac, c.lo_hz, c.hi_hz);
      ASSERT_EQ(points.size(), 3u) << c.name;
      EXPECT_NEAR(points[0].hz / f, 1, 1e-13);
      for (const Point& p : points) {
        expect_same(net, p, std::string(c.name) + " with Q fixed at " + std::to_string(f));
      }
    }
  }
}

}  // namespace
}  // namespace zl
