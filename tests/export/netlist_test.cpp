#include "export/netlist.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/failure.h"
#include "tests/support/ngspice.h"
#include "tests/support/process.h"
#include "tests/support/prototype.h"

namespace zl {
namespace {

namespace fs = std::filesystem;
using cplx = std::complex<double>;

constexpr double kPi = 3.14159265358979323846;
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- Networks built by hand, nodes named as the ladder builder names them.

// The ladder of values g[1..n] (normalized, edge 1 rad/s, 1 ohm),
// alternately shunt capacitor and series inductor, first a shunt capacitor
// when shunt_first, denormalized to `ohms` and the edge `edge_hz`.
Network chebyshev_ladder(int n, const std::vector<long double>& g,
                         bool shunt_first, double ohms, double edge_hz) {
  const double w = 2 * kPi * edge_hz;
  int series_total = 0;
  for (int k = 1; k <= n; ++k) series_total += ((k % 2 == 1) != shunt_first);
  Network net;
  net.source_ohms = ohms;
  std::string node = "in";
  int series_seen = 0;
  for (int k = 1; k <= n; ++k) {
    const bool shunt = (k % 2 == 1) == shunt_first;
    Element e;
    e.kind = shunt ? ElementKind::kCapacitor : ElementKind::kInductor;
    e.name = (shunt ? "C" : "L") + std::to_string(k);
    e.value = shunt ? static_cast<double>(g[k]) / (w * ohms)
                    : static_cast<double>(g[k]) * ohms / w;
    e.from = node;
    if (shunt) {
      e.to = "0";
    } else {
      ++series_seen;
      node = series_seen == series_total ? "out" : "n" + std::to_string(series_seen);
      e.to = node;
    }
    net.elements.push_back(e);
  }
  return net;
}

Element element(const char* name, ElementKind kind, double value,
                const char* from, const char* to, double q = kInf) {
  Element e;
  e.name = name;
  e.kind = kind;
  e.value = value;
  e.from = from;
  e.to = to;
  e.q = q;
  return e;
}

// ---- Running ngspice.

struct SpiceRun {
  std::vector<double> f_hz, loss_db;
  std::string log;  // standard output and error of ngspice
};

// Writes the deck into `dir` and runs ngspice on it in batch mode from the
// folder above (so that the data file must land beside the deck by itself).
SpiceRun run_ngspice(const fs::path& dir, const Network& net,
                     NetlistOptions options) {
  options.data_file = "";
  const fs::path deck = dir / "deck.cir";
  write_netlist(deck, net, options);
  const test::NgspiceRun r =
      test::run_ngspice(dir.parent_path(), deck, dir / "deck.loss.txt");
  SpiceRun run;
  run.log = r.log;
  for (const test::LossRow& row : r.rows) {
    run.f_hz.push_back(row.hz);
    run.loss_db.push_back(row.db);
  }
  return run;
}

// Options of a sweep over [start, stop] with 10 points a decade.
NetlistOptions sweep(double start_hz, double stop_hz) {
  NetlistOptions o;
  o.title = "zladder test deck";
  o.comments = {"test network"};
  o.start_hz = start_hz;
  o.stop_hz = stop_hz;
  o.points_per_decade = 10;
  o.data_file = "loss.txt";
  return o;
}

// Checks that ngspice's loss agrees with `expected` at every point of the
// sweep, which runs from start to stop, and that it needed no help to find
// an operating point.
void expect_loss(const SpiceRun& run, const NetlistOptions& o,
                 const std::function<double(double)>& expected,
                 const std::string& what, double tolerance_db = 1e-6) {
  EXPECT_EQ(run.log.find("singular"), std::string::npos) << what << run.log;
  EXPECT_EQ(run.log.find("gmin"), std::string::npos) << what << run.log;
  const double decades = std::log10(o.stop_hz / o.start_hz);
  EXPECT_EQ(run.f_hz.size(),
            static_cast<std::size_t>(std::lround(decades * o.points_per_decade)) + 1)
      << what;
  ASSERT_FALSE(run.f_hz.empty()) << what;
  EXPECT_NEAR(run.f_hz.front() / o.start_hz, 1, 1e-12) << what;
  EXPECT_NEAR(run.f_hz.back() / o.stop_hz, 1, 1e-12) << what;
  for (std::size_t i = 0; i < run.f_hz.size(); ++i) {
    EXPECT_NEAR(run.loss_db[i], expected(run.f_hz[i]), tolerance_db)
        << what << " at " << run.f_hz[i] << " Hz";
  }
}

class NgspiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::have_ngspice()) GTEST_SKIP() << "ngspice is not installed";
  }
  // A fresh folder below the work folder, so that ngspice runs one level up.
  fs::path deck_folder() {
    const fs::path dir = work_.path() / ("deck" + std::to_string(++decks_));
    fs::create_directory(dir);
    return dir;
  }
  test::WorkFolder work_;
  int decks_ = 0;
};

// The equal-ripple ladders, doubly terminated: the loss is the closed form
// 10*log10(1 + eps^2*T_n(f/edge)^2) at every frequency of the sweep.
TEST_F(NgspiceTest, DoublyTerminatedPrototypesHaveTheClosedFormLoss) {
  struct Case {
    int n;
    long double amax;
    double ohms, edge_hz;
    bool shunt_first;
  } cases[] = {
      {3, 0.5L, 50, 1, true},         {5, 0.1L, 50, 1000, true},
      {4, 0.5L, 600, 3400, true},     {4, 1.0L, 50, 2.45e9, false},
      {7, 0.01L, 600, 1e5, false},    {6, 0.25L, 50, 1e7, true},
  };
  for (const Case& c : cases) {
    const auto p = test::doubly_terminated_prototype<long double>(c.n, c.amax);
    Network net = chebyshev_ladder(c.n, p.g, c.shunt_first, c.ohms, c.edge_hz);
    // The ladder that begins with a series inductor is the dual one: its
    // even-order load is g(n+1) times the level rather than 1/g(n+1).
    const long double ratio =
        c.n % 2 == 1 ? 1 : (c.shunt_first ? p.load_r : 1 / p.load_r);
    net.load_ohms = c.ohms * static_cast<double>(ratio);
    const NetlistOptions o = sweep(0.01 * c.edge_hz, 10 * c.edge_hz);
    const SpiceRun run = run_ngspice(deck_folder(), net, o);
    expect_loss(
        run, o,
        [&](double f) {
          return static_cast<double>(
              test::equal_ripple_loss_db(c.n, c.amax, f / c.edge_hz));
        },
        "n=" + std::to_string(c.n) + " at " + std::to_string(c.edge_hz));
  }
}

// Singly terminated: the open end after a last shunt capacitor and the short
// end after a last series inductor. The loss is the ideal one less its
// value at 0 Hz (0 for odd orders, AMAX for even ones).
TEST_F(NgspiceTest, SinglyTerminatedPrototypesWithOpenAndShortEnds) {
  struct Case {
    int n;
    long double amax;
    double ohms, edge_hz;
    bool shunt_first;
    FarEnd far_end;
  } cases[] = {
      {5, 0.5L, 50, 1e6, true, FarEnd::kOpen},
      {4, 0.5L, 600, 1000, true, FarEnd::kShort},
      {3, 0.1L, 50, 1, false, FarEnd::kShort},
  };
  for (const Case& c : cases) {
    const auto p = test::singly_terminated_prototype<long double>(c.n, c.amax);
    Network net = chebyshev_ladder(c.n, p.g, c.shunt_first, c.ohms, c.edge_hz);
    net.far_end = c.far_end;
    const NetlistOptions o = sweep(0.01 * c.edge_hz, 10 * c.edge_hz);
    const SpiceRun run = run_ngspice(deck_folder(), net, o);
    const double at_dc =
        static_cast<double>(test::equal_ripple_loss_db(c.n, c.amax, 0));
    expect_loss(
        run, o,
        [&](double f) {
          return static_cast<double>(
                     test::equal_ripple_loss_db(c.n, c.amax, f / c.edge_hz)) -
                 at_dc;
        },
        "singly n=" + std::to_string(c.n));
  }
}

// The band-pass ladder of a prototype: every shunt capacitor becomes a tank
// of L and C to ground, every series inductor a series L-C arm through an
// inner node. Its loss is the prototype's at (f/f0 - f0/f) * f0/bandwidth.
TEST_F(NgspiceTest, BandPassLadderWithSeriesArmsHasTheTransformedLoss) {
  const int n = 3;
  const long double amax = 0.5L;
  const double ohms = 50, f0 = 10e6, bw = 1e6;
  const auto p = test::doubly_terminated_prototype<long double>(n, amax);
  const double w0 = 2 * kPi * f0, wb = 2 * kPi * bw;
  const double c1 = static_cast<double>(p.g[1]) / (wb * ohms);
  const double l2 = static_cast<double>(p.g[2]) * ohms / wb;
  const double c3 = static_cast<double>(p.g[3]) / (wb * ohms);
  Network net;
  net.source_ohms = net.load_ohms = ohms;
  using K = ElementKind;
  net.elements = {
      element("C1", K::kCapacitor, c1, "in", "0"),
      element("L1", K::kInductor, 1 / (w0 * w0 * c1), "in", "0"),
      element("L2", K::kInductor, l2, "in", "b2_1"),
      element("C2", K::kCapacitor, 1 / (w0 * w0 * l2), "b2_1", "out"),
      element("C3", K::kCapacitor, c3, "out", "0"),
      element("L3", K::kInductor, 1 / (w0 * w0 * c3), "out", "0"),
  };
  const NetlistOptions o = sweep(f0 / 10, f0 * 10);
  const SpiceRun run = run_ngspice(deck_folder(), net, o);
  expect_loss(
      run, o,
      [&](double f) {
        const double x = (f / f0 - f0 / f) * f0 / bw;
        return static_cast<double>(test::equal_ripple_loss_db(n, amax, x));
      },
      "band-pass");
}

// The transducer loss of a source Rs driving the load through a network
// whose output voltage is h * Vs.
double transducer_loss_db(cplx h, double rs, double rl) {
  return -20 * std::log10(2 * std::abs(h) * std::sqrt(rs / rl));
}

// Nodes that only capacitors reach (two capacitors in series, a series
// capacitor before an open end) get DC paths, and the loss is still that of
// the capacitors alone; a ladder without a series arm has its output at its
// input.
TEST_F(NgspiceTest, NodesWithoutDcPathAndLaddersWithoutSeriesArm) {
  using K = ElementKind;
  const double rs = 50, rl = 75, ca = 1e-6, cb = 2.2e-6;
  {
    Network net;
    net.source_ohms = rs;
    net.load_ohms = rl;
    net.elements = {element("C1", K::kCapacitor, ca, "in", "n1"),
                    element("C2", K::kCapacitor, cb, "n1", "out")};
    const NetlistOptions o = sweep(10, 1e6);
    expect_loss(
        run_ngspice(deck_folder(), net, o), o,
        [&](double f) {
          const cplx zc = 1.0 / cplx(0, 2 * kPi * f * ca * cb / (ca + cb));
          return transducer_loss_db(rl / (rs + zc + rl), rs, rl);
        },
        "series capacitors");
  }
  {
    // A series capacitor, a shunt inductor, a series capacitor, open: the
    // open end is reached by a capacitor only.
    const double l = 1e-3;
    Network net;
    net.source_ohms = rs;
    net.far_end = FarEnd::kOpen;
    net.elements = {element("C1", K::kCapacitor, ca, "in", "n1"),
                    element("L2", K::kInductor, l, "n1", "0"),
                    element("C3", K::kCapacitor, cb, "n1", "out")};
    const NetlistOptions o = sweep(10, 1e6);
    expect_loss(
        run_ngspice(deck_folder(), net, o), o,
        [&](double f) {
          const double w = 2 * kPi * f;
          const cplx zl(0, w * l), z1 = 1.0 / cplx(0, w * ca);
          // Open end: no current in C3, V(out) = V(n1).
          const cplx h = zl / (rs + z1 + zl);
          return -20 * std::log10(std::abs(h));
        },
        "open high-pass section");
  }
  {
    Network net;
    net.source_ohms = rs;
    net.load_ohms = rl;
    net.elements = {element("C1", K::kCapacitor, ca, "in", "0")};
    const NetlistOptions o = sweep(10, 1e6);
    expect_loss(
        run_ngspice(deck_folder(), net, o), o,
        [&](double f) {
          const cplx y = cplx(1 / rl, 2 * kPi * f * ca);
          return transducer_loss_db((1.0 / y) / (rs + 1.0 / y), rs, rl);
        },
        "shunt capacitor alone");
  }
}

// Finite Q in both models of the analysis, against the loss worked by hand
// at every point of the sweep: a constant Q (the deck's resistors follow
// the frequency through ngspice's hertz), and the loss fixed at the edge
// (resistors of one value), which agree with each other at the edge only.
TEST_F(NgspiceTest, FiniteQHoldsTheModelOfTheElementsAtEveryFrequency) {
  using K = ElementKind;
  const double rs = 600, rl = 600, edge = 3400, c = 1.5e-7, l = 0.04;
  const double qc = 200, ql = 40;
  const double we = 2 * kPi * edge;
  // The loss with the elements' loss taken at w_loss(w).
  auto hand_loss = [&](double f, double w_loss, bool lossy) {
    const double w = 2 * kPi * f;
    const cplx z2 = cplx(lossy ? w_loss * l / ql : 0, w * l);
    const cplx y1 = cplx(lossy ? w_loss * c / qc : 0, w * c);
    const cplx z_right = z2 + rl;
    const cplx z_shunt = 1.0 / (y1 + 1.0 / z_right);
    const cplx h = z_shunt / (rs + z_shunt) * (rl / z_right);
    return transducer_loss_db(h, rs, rl);
  };
  Network lossless;
  lossless.source_ohms = rs;
  lossless.load_ohms = rl;
  lossless.elements = {element("C1", K::kCapacitor, c, "in", "0"),
                       element("L2", K::kInductor, l, "in", "out")};
  // 10 points a decade from edge/100 hit the edge itself.
  const NetlistOptions o = sweep(edge / 100, edge * 10);
  const SpiceRun a = run_ngspice(deck_folder(), lossless, o);
  expect_loss(a, o, [&](double f) { return hand_loss(f, 0, false); }, "lossless");
  struct Model {
    const char* what;
    double loss_w;  // 0: constant Q
  } models[] = {{"constant Q", 0}, {"loss fixed at the edge", we}};
  std::vector<SpiceRun> runs;
  for (const Model& m : models) {
    Network lossy = lossless;
    lossy.elements[0].q = qc;
    lossy.elements[1].q = ql;
    lossy.elements[0].loss_w = lossy.elements[1].loss_w = m.loss_w;
    runs.push_back(run_ngspice(deck_folder(), lossy, o));
    expect_loss(runs.back(), o,
                [&](double f) {
                  return hand_loss(f, m.loss_w == 0 ? 2 * kPi * f : m.loss_w, true);
                },
                m.what);
  }
  ASSERT_EQ(runs[0].f_hz.size(), a.f_hz.size());
  ASSERT_EQ(runs[1].f_hz.size(), a.f_hz.size());
  const std::size_t at_edge = 20;
  ASSERT_NEAR(a.f_hz[at_edge] / edge, 1, 1e-12);
  const double excess = hand_loss(edge, we, true) - hand_loss(edge, 0, false);
  EXPECT_GT(excess, 0.01);  // the case shows the loss, not rounding
  for (const SpiceRun& r : runs) {
    EXPECT_NEAR(r.loss_db[at_edge] - a.loss_db[at_edge], excess, 1e-6);
  }
  // Two decades below the edge the constant Q has a hundredth of the loss
  // resistance of the inductor (and conductance of the capacitor) that the
  // fixed one has: the models differ there by far more than the tolerance.
  EXPECT_GT(runs[1].loss_db[0] - runs[0].loss_db[0], 0.01);
}

// The dense bands of the sweep: a narrow band (evenly spread), a wide one
// (log-spaced at the density that gives its points), one that reaches
// below the sweep's start and one above its stop, gaps shorter than a step
// of the log sweep between them: every band holds at
// least kBandPoints points, the file one header and then frequencies
// strictly ascending, the log sweep between the bands keeps its density,
// and the loss is the closed form at every point.
TEST_F(NgspiceTest, DenseBandsHoldTheirPointsInOneAscendingFile) {
  const auto p = test::doubly_terminated_prototype<long double>(5, 0.5L);
  const double edge = 1000;
  Network net = chebyshev_ladder(5, p.g, true, 50, edge);
  net.load_ohms = 50;
  NetlistOptions o = sweep(10, 1e5);
  o.dense_bands = {{2000, 9000}, {0, edge}, {1001, 1010}, {9500, 1.2e4}, {2.2e4, kInf}};
  const fs::path dir = deck_folder();
  const SpiceRun run = run_ngspice(dir, net, o);
  ASSERT_FALSE(run.f_hz.empty()) << run.log;
  EXPECT_NEAR(run.f_hz.front() / o.start_hz, 1, 1e-12);
  EXPECT_NEAR(run.f_hz.back() / o.stop_hz, 1, 1e-12);
  // One header line, every other line a row.
  std::ifstream file(dir / "deck.loss.txt");
  std::size_t lines = 0, headers = 0;
  for (std::string line; std::getline(file, line); ++lines) {
    headers += line.find("frequency") != std::string::npos;
  }
  EXPECT_EQ(headers, 1u);
  EXPECT_EQ(lines, run.f_hz.size() + 1);
  // ngspice spreads the points of an `ac dec` piece so that its last is its
  // end: a step is at most two of the log sweep's.
  const double step = std::pow(10.0, 1.0 / o.points_per_decade);
  for (std::size_t i = 1; i < run.f_hz.size(); ++i) {
    ASSERT_GT(run.f_hz[i], run.f_hz[i - 1]) << i;
    EXPECT_LE(run.f_hz[i] / run.f_hz[i - 1], step * step * (1 + 1e-12)) << run.f_hz[i];
  }
  struct Band {
    double lo, hi;
  } bands[] = {{10, edge}, {1001, 1010}, {2000, 9000}, {9500, 1.2e4}, {2.2e4, 1e5}};
  for (const Band& b : bands) {
    const auto inside = std::count_if(run.f_hz.begin(), run.f_hz.end(), [&](double f) {
      return f >= b.lo * (1 - 1e-12) && f <= b.hi * (1 + 1e-12);
    });
    EXPECT_GE(inside, kBandPoints) << b.lo << " to " << b.hi;
  }
  for (std::size_t i = 0; i < run.f_hz.size(); ++i) {
    EXPECT_NEAR(run.loss_db[i],
                static_cast<double>(test::equal_ripple_loss_db(5, 0.5L, run.f_hz[i] / edge)),
                1e-6)
        << run.f_hz[i];
  }
}

// ---- The text itself.

// The ends of the range of values that ngspice solves: prototypes scaled so
// that their values reach within a few decades of kNgspiceLeastValue and
// kNgspiceGreatestValue still have the closed-form loss in ngspice.
TEST_F(NgspiceTest, PrototypesAtTheEndsOfTheNgspiceRangeHaveTheClosedFormLoss) {
  struct Case {
    double ohms, edge_hz;
  } cases[] = {{1e-244, 1e3}, {1e244, 1e-3}};
  const auto p = test::doubly_terminated_prototype<long double>(5, 0.5L);
  for (const Case& c : cases) {
    Network net = chebyshev_ladder(5, p.g, true, c.ohms, c.edge_hz);
    net.load_ohms = c.ohms;
    double least = c.ohms, greatest = c.ohms;
    for (const Element& e : net.elements) {
      least = std::min(least, e.value);
      greatest = std::max(greatest, e.value);
    }
    // Both ends of the range are approached within 10 decades.
    EXPECT_LT(least, c.ohms < 1 ? 1e-240 : 1e-230);
    EXPECT_GT(greatest, c.ohms < 1 ? 1e230 : 1e240);
    EXPECT_TRUE(values_outside_ngspice(net).empty());
    const NetlistOptions o = sweep(0.01 * c.edge_hz, 10 * c.edge_hz);
    const SpiceRun run = run_ngspice(deck_folder(), net, o);
    expect_loss(
        run, o,
        [&](double f) {
          return static_cast<double>(
              test::equal_ripple_loss_db(5, 0.5L, f / c.edge_hz));
        },
        "ohms " + std::to_string(c.ohms));
  }
}

Network three_elements() {
  Network net;
  net.source_ohms = 50;
  net.load_ohms = 50;
  net.elements = {element("C1", ElementKind::kCapacitor, 1e-6, "in", "0"),
                  element("L2", ElementKind::kInductor, 2.5e-3, "in", "out"),
                  element("C3", ElementKind::kCapacitor, 1e-6, "out", "0")};
  return net;
}

bool has_line(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (l == line) return true;
  }
  return false;
}

TEST(NetlistTextTest, LayoutValuesAndCallerText) {
  Network net = three_elements();
  net.elements[1].value = 1.0 / 3.0;  // 15 digits, no suffix
  net.elements[0].value = 1e-3;       // never "1m" (milli) nor "1M"
  NetlistOptions o = sweep(10, 1e5);
  o.title = "order 3\nsecond line";
  o.comments = {"made by: zladder --order 3\t--edge 1k", "terminations 50/50"};
  o.data_file = "/abs/out.txt";
  const std::string text = netlist_text(net, o);
  EXPECT_EQ(text.substr(0, text.find('\n')), "order 3 second line");
  EXPECT_TRUE(has_line(text, "* made by: zladder --order 3 --edge 1k")) << text;
  EXPECT_TRUE(has_line(text, "* terminations 50/50")) << text;
  EXPECT_TRUE(has_line(text, ".subckt zladder in out")) << text;
  EXPECT_TRUE(has_line(text, "C1 in 0 0.001")) << text;
  EXPECT_TRUE(has_line(text, "L2 in out 0.333333333333333")) << text;
  EXPECT_TRUE(has_line(text, "C3 out 0 1e-06")) << text;
  EXPECT_TRUE(has_line(text, ".ends")) << text;
  EXPECT_TRUE(has_line(text, "RL out 0 50")) << text;
  EXPECT_TRUE(has_line(text, "ac dec 10 10 100000")) << text;
  EXPECT_EQ(text.find("ac lin"), std::string::npos);  // no dense band
  EXPECT_TRUE(has_line(text, "set outfile = \"/abs/out.txt\"")) << text;
  EXPECT_EQ(text.substr(text.size() - 5), ".end\n");
  EXPECT_EQ(text.find("RQ_"), std::string::npos);  // lossless: no resistors
  EXPECT_EQ(text.find("RDC_"), std::string::npos);  // every node has DC paths
}

TEST(NetlistTextTest, LossResistorsGetInternalNodesOfTheirOwn) {
  Network net = three_elements();
  net.elements[1].q = 50;   // constant Q
  net.elements[0].q = 100;  // loss fixed at 1 kHz
  const double w = 2 * kPi * 1000;
  net.elements[0].loss_w = w;
  // A node already named like the inductor's internal node.
  net.elements[2].from = "q_L2";
  net.elements.push_back(element("L4", ElementKind::kInductor, 1e-3, "q_L2", "out"));
  const std::string text = netlist_text(net, sweep(10, 1e5));
  EXPECT_TRUE(has_line(text, "L2 in q_L2_1 0.0025")) << text;
  char r[96];
  // 2*pi*L/Q per Hz; the guard a millionth of the 10 Hz start.
  std::snprintf(r, sizeof r, "RQ_L2 q_L2_1 out r={%.15g*max(hertz,1e-05)}",
                2 * kPi * 2.5e-3 / 50);
  EXPECT_TRUE(has_line(text, r)) << text;
  std::snprintf(r, sizeof r, "RQ_C1 in 0 %.15g", 100 / (w * 1e-6));
  EXPECT_TRUE(has_line(text, r)) << text;
  EXPECT_NE(text.find("* L2: Q = 50 at every frequency, series loss resistor wL/Q"),
            std::string::npos);
  EXPECT_NE(text.find("* C1: Q = 100 at 1000 Hz, fixed parallel loss resistor Q/(w0C)"),
            std::string::npos);
  // A capacitor of constant Q: the conductance 2*pi*f*C/Q.
  net.elements[0].loss_w = 0;
  std::snprintf(r, sizeof r, "RQ_C1 in 0 r={1/(%.15g*max(hertz,1e-05))}",
                2 * kPi * 1e-6 / 100);
  EXPECT_TRUE(has_line(netlist_text(net, sweep(10, 1e5)), r));
}

TEST(NetlistTextTest, RefusesWhatSpiceCannotTakeAsIs) {
  struct Case {
    const char* what;
    std::function<void(Network&, NetlistOptions&)> spoil;
  } cases[] = {
      {"capacitor named L", [](Network& n, NetlistOptions&) { n.elements[0].name = "L9"; }},
      {"blank in a name", [](Network& n, NetlistOptions&) { n.elements[0].name = "C 1"; }},
      {"empty name", [](Network& n, NetlistOptions&) { n.elements[0].name = ""; }},
      {"names equal but for case",
       [](Network& n, NetlistOptions&) { n.elements[2].name = "c1"; }},
      {"nodes equal but for case",
       [](Network& n, NetlistOptions&) { n.elements[2].from = "OUT"; }},
      {"gnd node", [](Network& n, NetlistOptions&) { n.elements[0].to = "GND"; }},
      {"empty node", [](Network& n, NetlistOptions&) { n.elements[0].to = ""; }},
      {"node with a dot", [](Network& n, NetlistOptions&) { n.elements[0].to = "x.1"; }},
      {"both ends one node",
       [](Network& n, NetlistOptions&) { n.elements[1].to = "in"; }},
      {"zero value", [](Network& n, NetlistOptions&) { n.elements[1].value = 0; }},
      {"infinite value",
       [](Network& n, NetlistOptions&) { n.elements[1].value = kInf; }},
      {"NaN Q", [](Network& n, NetlistOptions&) { n.elements[1].q = std::nan(""); }},
      {"negative Q", [](Network& n, NetlistOptions&) { n.elements[1].q = -5; }},
      {"NaN loss frequency",
       [](Network& n, NetlistOptions&) {
         n.elements[1].q = 50;
         n.elements[1].loss_w = std::nan("");
       }},
      {"negative loss frequency",
       [](Network& n, NetlistOptions&) {
         n.elements[1].q = 50;
         n.elements[1].loss_w = -1;
       }},
      {"fixed loss resistor underflows",
       [](Network& n, NetlistOptions&) {
         n.elements[1].q = 1e300;
         n.elements[1].value = 1e-300;
         n.elements[1].loss_w = 1e-10;
       }},
      {"constant-Q loss coefficient underflows",
       [](Network& n, NetlistOptions&) {
         n.elements[1].q = 1e300;
         n.elements[1].value = 1e-300;
       }},
      {"constant-Q capacitor resistance at the guard overflows",
       [](Network& n, NetlistOptions& o) {
         n.elements[0].q = 1e10;
         n.elements[0].value = 1e-300;
         o.start_hz = 1e-5;
       }},
      {"dense band reversed",
       [](Network&, NetlistOptions& o) { o.dense_bands = {{2000, 1000}}; }},
      {"dense band of NaN",
       [](Network&, NetlistOptions& o) { o.dense_bands = {{std::nan(""), 1000}}; }},
      {"dense band below 0",
       [](Network&, NetlistOptions& o) { o.dense_bands = {{-1, 1000}}; }},
      {"too many dense bands",
       [](Network&, NetlistOptions& o) {
         o.dense_bands.assign(kMaxDenseBands + 1, SweepBand{100, 200});
       }},
      {"dense bands that overlap",
       [](Network&, NetlistOptions& o) { o.dense_bands = {{100, 300}, {200, 400}}; }},
      {"dense bands that touch",
       [](Network&, NetlistOptions& o) { o.dense_bands = {{200, 400}, {100, 200}}; }},
      {"two points a band", [](Network&, NetlistOptions& o) { o.band_points = 2; }},
      {"too many points a band",
       [](Network&, NetlistOptions& o) { o.band_points = kMaxBandPoints + 1; }},
      {"negative source", [](Network& n, NetlistOptions&) { n.source_ohms = -50; }},
      {"zero source with an open end",
       [](Network& n, NetlistOptions&) {
         n.source_ohms = 0;
         n.far_end = FarEnd::kOpen;
       }},
      {"NaN load", [](Network& n, NetlistOptions&) { n.load_ohms = std::nan(""); }},
      {"stop below start", [](Network&, NetlistOptions& o) { o.stop_hz = 5; }},
      {"zero start", [](Network&, NetlistOptions& o) { o.start_hz = 0; }},
      {"no points", [](Network&, NetlistOptions& o) { o.points_per_decade = 0; }},
      {"too many points",
       [](Network&, NetlistOptions& o) { o.points_per_decade = kMaxPointsPerDecade + 1; }},
      {"empty data file", [](Network&, NetlistOptions& o) { o.data_file = ""; }},
      {"quote in data file", [](Network&, NetlistOptions& o) { o.data_file = "a\"b"; }},
      {"dollar in data file", [](Network&, NetlistOptions& o) { o.data_file = "$x"; }},
      {"line end in data file", [](Network&, NetlistOptions& o) { o.data_file = "a\nb"; }},
      {"capital in data file (ngspice would write it in lower case)",
       [](Network&, NetlistOptions& o) { o.data_file = "Loss.txt"; }},
      {"long data file",
       [](Network&, NetlistOptions& o) { o.data_file = std::string(kMaxDataFileName + 1, 'a'); }},
  };
  for (const Case& c : cases) {
    Network net = three_elements();
    NetlistOptions o = sweep(10, 1e5);
    c.spoil(net, o);
    try {
      netlist_text(net, o);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), FailureKind::kBadInput) << c.what;
      EXPECT_EQ(f.message().find('\n'), std::string::npos) << c.what;
      EXPECT_EQ(f.message().rfind("Netlist: ", 0), 0u) << c.what << ": " << f.message();
    }
  }
  // An open end needs no load resistance.
  Network open = three_elements();
  open.far_end = FarEnd::kOpen;
  open.load_ohms = 0;
  EXPECT_NO_THROW(netlist_text(open, sweep(10, 1e5)));
}

// Values outside what ngspice solves are named, the terminations with
// their unit, and the deck says so in a comment; at the bounds themselves
// nothing is said.
TEST(NetlistTextTest, ValuesOutsideTheNgspiceRangeAreNamed) {
  struct Case {
    const char* what;
    std::function<void(Network&)> change;
    std::vector<std::string> outside;
  } cases[] = {
      {"in range", [](Network&) {}, {}},
      {"at both bounds",
       [](Network& n) {
         n.elements[0].value = kNgspiceLeastValue;
         n.elements[1].value = kNgspiceGreatestValue;
       },
       {}},
      {"tiny capacitor", [](Network& n) { n.elements[0].value = 1e-260; },
       {"C1 = 1e-260"}},
      {"huge inductor and capacitor",
       [](Network& n) {
         n.elements[1].value = 2e251;
         n.elements[2].value = 1e-251;
       },
       {"L2 = 2e+251", "C3 = 1e-251"}},
      {"terminations",
       [](Network& n) {
         n.source_ohms = 1e-300;
         n.load_ohms = 1e300;
       },
       {"source 1e-300 ohm", "load 1e+300 ohm"}},
      {"an open end has no load",
       [](Network& n) {
         n.far_end = FarEnd::kOpen;
         n.load_ohms = 1e300;
       },
       {}},
  };
  for (const Case& c : cases) {
    Network net = three_elements();
    c.change(net);
    EXPECT_EQ(values_outside_ngspice(net), c.outside) << c.what;
    const std::string note = ngspice_range_note(net);
    const std::string text = netlist_text(net, sweep(10, 1e5));
    if (c.outside.empty()) {
      EXPECT_EQ(note, "") << c.what;
      EXPECT_EQ(text.find("Warning"), std::string::npos) << c.what;
    } else {
      EXPECT_EQ(note.rfind("element values outside what ngspice solves (1e-250 "
                           "to 1e+250): " + c.outside[0], 0), 0u)
          << c.what << ": " << note;
      EXPECT_TRUE(has_line(text, "* Warning: " + note)) << c.what << text;
    }
  }
}

// The data file named after a deck is one that ngspice writes as named:
// lower case, with the characters it would misread replaced.
TEST(NetlistTextTest, DefaultDataFileIsOneNgspiceWritesAsNamed) {
  EXPECT_EQ(default_data_file("out/Filter(1).cir"), "filter_1_.loss.txt");
  EXPECT_EQ(default_data_file("deck.cir"), "deck.loss.txt");
  EXPECT_EQ(default_data_file("a b$c"), "a_b_c.loss.txt");
  for (const char* deck : {"Filter(1).cir", "X Y.cir", "\xc3\xa9t\xc3\xa9.cir"}) {
    NetlistOptions o = sweep(10, 1e5);
    o.data_file = default_data_file(deck);
    EXPECT_NO_THROW(netlist_text(three_elements(), o)) << deck;
  }
}

// The bench's exit status tells whether the data file holds the loss, as
// ngspice itself runs it: 0 with a finite loss at every point (the three
// elements; shorted or open far ends), 1 when the loss cannot be formed. A
// shunt capacitor of 1e308 F puts exactly 0 V on its node at every
// frequency (its admittance overflows), so db(0) fails and il_db never
// exists, whichever far end follows it.
TEST(NetlistBenchTest, NgspiceEndsWithStatusOneWhenNoLossWasWritten) {
  if (!test::have_ngspice()) GTEST_SKIP() << "ngspice is not installed";
  struct Case {
    const char* what;
    double c3;  // farads
    FarEnd far_end;
    bool written;
  } cases[] = {
      {"load", 1e-6, FarEnd::kLoad, true},
      {"open", 1e-6, FarEnd::kOpen, true},
      {"short", 1e-6, FarEnd::kShort, true},
      {"load, output held at 0 V", 1e308, FarEnd::kLoad, false},
      {"open, output held at 0 V", 1e308, FarEnd::kOpen, false},
  };
  test::WorkFolder work;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Network net = three_elements();
    net.elements[2].value = c.c3;
    net.far_end = c.far_end;
    const fs::path deck = work.path() / "deck.cir";
    const fs::path data = work.path() / "loss.txt";
    fs::remove(data);
    write_netlist(deck, net, sweep(10, 1e5));
    const std::string cmd = "cd " + test::shell_quoted(work.path().string()) +
                            " && timeout 120 ngspice -b deck.cir > log.txt 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    const std::string log = test::read_file(work.path() / "log.txt");
    EXPECT_EQ(WEXITSTATUS(status), c.written ? 0 : 1) << log;
    // A written loss is 41 rows (10 Hz to 100 kHz, 10 a decade) of finite
    // numbers after the header.
    std::ifstream f(data);
    std::string header;
    std::getline(f, header);
    int rows = 0;
    for (double hz, db; f >> hz >> db; ++rows) {
      EXPECT_TRUE(std::isfinite(db)) << hz;
    }
    EXPECT_EQ(rows, c.written ? 41 : 0) << log;
  }
}

}  // namespace
}  // namespace zl
