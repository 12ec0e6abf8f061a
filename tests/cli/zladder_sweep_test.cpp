// The tables' frequencies as a user gets them: by default at least 200
// points in every pass band and every transition band beside the log grid
// (a 2.45 GHz band-pass's 1001-point log grid once held 8 points in its pass
// band), in one ascending list, the same in the CSV and the Touchstone file;
// --sweep and --sweep-scale set a uniform sweep instead.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/zladder_harness.h"

namespace zl::test {
namespace {

// Runs the design command in a fresh scratch folder for each case and checks the frequency column
// of what it writes. The default sweep is read back from a CSV and a Touchstone file of one run,
// and its rows are counted band by band. The uniform sweeps add their options to one common
// low-pass and read the CSV from standard output, where a refused sweep must leave nothing.
struct Interval {
  double lo = 0, hi = 0;
};

// The bands restate in plain hertz the edges typed in design, so a change to one needs the same
// change in the other.
struct SweepCase {
  const char* name;
  Args design;                         // after "design"
  std::vector<Interval> pass, transition;  // Hz
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of SweepCase;
// failures then show the case's name instead of its bytes.
void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

// An upper end of 1e300 stands for a pass band without end. The band-stop's transitions lie
// between its edges, 1.9 to 1.98 MHz and 2.02 to 2.1 MHz, with a pass band on either side.
const SweepCase kSweeps[] = {
    {"Bandpass2450MHz",
     {"--type", "bandpass", "--ripple", "0.1", "--edge", "2.4GHz,2.5GHz", "--stopband",
      "2.3GHz,2.6GHz", "--loss", "40"},
     {{2.4e9, 2.5e9}},
     {{2.3e9, 2.4e9}, {2.5e9, 2.6e9}}},
    {"Bandstop",
     {"--type", "bandstop", "--ripple", "0.5", "--edge", "1.9MHz,2.1MHz", "--stopband",
      "1.98MHz,2.02MHz", "--loss", "30"},
     {{0, 1.9e6}, {2.1e6, 1e300}},
     {{1.9e6, 1.98e6}, {2.02e6, 2.1e6}}},
    {"NarrowTransitionLowpass",
     {"--ripple", "0.1", "--edge", "10MHz", "--stopband", "10.5MHz", "--loss", "50"},
     {{0, 10e6}},
     {{10e6, 10.5e6}}},
    {"Highpass",
     {"--type", "highpass", "--response", "chebyshev", "--ripple", "0.5", "--edge", "1kHz",
      "--stopband", "900Hz", "--loss", "20"},
     {{1e3, 1e300}},
     {{900, 1e3}}},
};

std::vector<double> csv_frequencies(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  // The header row is dropped here, since std::stod would throw on its text.
  std::getline(in, line);
  std::vector<double> f;
  while (std::getline(in, line)) f.push_back(std::stod(line.substr(0, line.find(','))));
  return f;
}

std::vector<double> touchstone_frequencies(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::vector<double> f;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    // A row has to begin with its frequency: a leading space would leave an empty text, on which
    // std::stod throws.
    f.push_back(std::stod(line.substr(0, line.find(' '))));
  }
  return f;
}

int inside(const std::vector<double>& f, const Interval& b) {
  int n = 0;
  // Both ends count, so a row exactly on 2.4 GHz is in the pass band and in the transition band
  // beside it.
  for (double x : f) n += x >= b.lo && x <= b.hi;
  return n;
}

class DefaultSweepTest : public testing::TestWithParam<SweepCase> {};

TEST_P(DefaultSweepTest, EveryPassAndTransitionBandHasItsPoints) {
  const SweepCase& c = GetParam();
  WorkFolder work;
  Args args = {"design"};
  args.insert(args.end(), c.design.begin(), c.design.end());
  args.insert(args.end(), {"--csv", "t.csv", "--touchstone", "t.s2p"});
  const ProcessResult r = run_zladder_in(work.path(), args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> f = csv_frequencies(work.read("t.csv"));
  ASSERT_GE(f.size(), 1001u);
  for (std::size_t i = 1; i < f.size(); ++i) {
    // Strictly less: a frequency listed twice, as where band points meet the log grid, fails too.
    ASSERT_LT(f[i - 1], f[i]) << "row " << i;
  }
  for (const Interval& b : c.pass) {
    EXPECT_GE(inside(f, b), 200) << "pass band from " << b.lo << " Hz";
  }
  for (const Interval& b : c.transition) {
    EXPECT_GE(inside(f, b), 200) << "transition band from " << b.lo << " Hz";
  }
  // The Touchstone file holds the CSV's rows (to the CSV's 12 digits).
  const std::vector<double> t = touchstone_frequencies(work.read("t.s2p"));
  ASSERT_EQ(t.size(), f.size());
  for (std::size_t i = 0; i < f.size(); ++i) {
    // The tolerance is relative, about 0.024 Hz at 2.4 GHz.
    ASSERT_NEAR(t[i] / f[i], 1, 1e-11) << "row " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, DefaultSweepTest, testing::ValuesIn(kSweeps),
                         [](const testing::TestParamInfo<SweepCase>& i) {
                           // The name becomes part of the test's name, so it must be unique and
                           // free of spaces and punctuation.
                           return std::string(i.param.name);
                         });

const Args kLowpass = {"design", "--ripple", "0.5", "--edge", "1MHz", "--stopband", "2MHz",
                       "--loss", "40", "--csv", "-"};

// The base is taken by value, so the shared kLowpass stays unchanged from case to case.
Args with(Args a, const Args& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// --sweep START,STOP with units, log by default or --sweep-scale lin:
// exactly --points rows, ends exact, evenly spaced on their scale.
TEST(UniformSweep, PointsEvenlySpacedOnTheirScale) {
  struct Case {
    Args extra;
    double start, stop;
    bool log;
  };
  // Worked rows: 21 log points over two decades step by 10^0.1, putting row 10 at 1 MHz; 11 linear
  // points from 0.5 to 1.5 MHz step by 0.1 MHz; 4 from 0 to 3 MHz fall on whole megahertz.
  const Case cases[] = {
      {{"--sweep", "100kHz,10MHz", "--points", "21"}, 1e5, 1e7, true},
      {{"--sweep", "0.5MHz,1.5MHz", "--sweep-scale", "lin", "--points", "11"}, 5e5, 1.5e6, false},
      {{"--sweep", "0,3000000", "--sweep-scale", "lin", "--points", "4", "--unit", "Hz"}, 0, 3e6,
       false},
  };
  for (const Case& c : cases) {
    WorkFolder work;
    const ProcessResult r = run_zladder_in(work.path(), with(kLowpass, c.extra));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<double> f = csv_frequencies(r.out);
    // The expected count comes from the case's own options, so each case must give --points, and
    // at least 2 for the division by n - 1 below.
    const std::size_t n = static_cast<std::size_t>(std::stoi(*option_of(c.extra, "--points")));
    ASSERT_EQ(f.size(), n) << r.out;
    EXPECT_EQ(f.front(), c.start);
    EXPECT_EQ(f.back(), c.stop);
    for (std::size_t i = 0; i < n; ++i) {
      const double k = static_cast<double>(i) / static_cast<double>(n - 1);
      const double want = c.log ? c.start * std::pow(c.stop / c.start, k)
                                : c.start + (c.stop - c.start) * k;
      // Scaled by the stop, not by the wanted value, so the row at 0 Hz still has a tolerance
      // above zero.
      EXPECT_NEAR(f[i], want, 1e-9 * c.stop) << "row " << i;
    }
  }
}

TEST(UniformSweep, RefusalsNameTheSweep) {
  struct Case {
    Args extra;
    const char* says;
  };
  // The 0Hz start is refused only for the default log scale; the linear case above starts at 0 and
  // runs.
  const Case cases[] = {
      {{"--sweep", "2MHz"}, "--sweep: \"2MHz\" is not two frequencies START,STOP"},
      {{"--sweep", "2MHz,1MHz"}, "the stop above the start"},
      {{"--sweep", "0Hz,1MHz"}, "above 0 on a log scale"},
      {{"--sweep-scale", "linear"}, "--sweep-scale: \"linear\" is neither log nor lin"},
  };
  for (const Case& c : cases) {
    WorkFolder work;
    const ProcessResult r = run_zladder_in(work.path(), with(kLowpass, c.extra));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace zl::test
