// Whole runs of APPROX through its real console, piped: APPROX -> MODES ->
// REALIZ on one input, the ladder against the published table of the
// fifth-order filter and against its own loss; APPROX alone; a refusal.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "analysis/network.h"
#include "analysis/response.h"
#include "realiz/extraction.h"
#include "tests/support/process.h"
#include "tests/support/realized_ladder.h"

namespace zl::test {
namespace {

namespace fs = std::filesystem;

long double number(std::string s) {
  for (char& c : s) {
    if (c == 'D') c = 'E';
  }
  return std::stold(s);
}

// The printed ladder: the element rows of REALIZ as its slots (a shunt
// capacitor has no inductor, a series tank both), and the load.
struct PrintedLadder {
  std::array<long double, kSlotSize + 1> CN{}, LN{};
  int rows = 0;
  long double load = 0;
  Network network() const {
    return network_from_slots(CN, LN, rows, std::optional<long double>(load));
  }
};

PrintedLadder printed_ladder(const std::string& out) {
  PrintedLadder p;
  const std::string f = R"((\.\d{6}D[+-]\d\d))";
  const std::regex cap("^C\\( ?\\d+\\)=" + f + " {11}- - - -$");
  const std::regex tank("^C\\( ?\\d+\\)=" + f + " {6}L\\( ?\\d+\\)=" + f +
                        ".*$");
  const std::regex load(R"(^LOAD IMPEDANCE = (\.\d{4}D[+-]\d\d) OHMS$)");
  std::size_t pos = 0;
  while (pos < out.size() && p.rows < kSlotSize) {
    const std::size_t end = out.find('\n', pos);
    const std::string line = out.substr(pos, end - pos);
    pos = end == std::string::npos ? out.size() : end + 1;
    std::smatch m;
    if (std::regex_match(line, m, cap)) {
      p.CN[++p.rows] = number(m[1]);
    } else if (std::regex_match(line, m, tank)) {
      p.CN[++p.rows] = number(m[1]);
      p.LN[p.rows] = number(m[2]);
    } else if (std::regex_match(line, m, load)) {
      p.load = number(m[1]);
    }
  }
  return p;
}

// 0.5 dB up to 1 rad/s, 60 dB from 2 rad/s on: APPROX finds the fifth-order
// filter and hands over; MODES removes the zeros in the order 2,1, doubly
// terminated; REALIZ builds 1,1,2 at 1 ohm in rad/s (the answers of
// examples/approx5). The ladder is the classical table of that filter, to
// the six printed digits.
TEST(ApproxRunTest, PipedRunThroughTheSuiteGivesThePublishedLadder) {
  WorkFolder work;
  const ProcessResult r =
      run_program(bin("APPROX"), work.path(),
                  read_file(source("examples/approx5/answers.txt")));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("LEAST STOP BAND LOSS = 66.0928 DB\n\n"
                       "ENTER THE SEQUENCE OF ZERO REMOVAL  2,1\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(work.read("DATA.FIL"),
            " 2 \r\n .878010450399005 \r\n .951510546129631 \r\n 1 \r\n"
            " .5 \r\n 1 \r\n");

  const PrintedLadder p = printed_ladder(r.out);
  ASSERT_EQ(p.rows, 5) << r.out;
  // C and L of each row from the source end; L = 0: a shunt capacitor.
  const long double table[5][2] = {{1.63695L, 0},
                                   {0.0813016L, 1.16391L},
                                   {2.31423L, 0},
                                   {0.218668L, 1.04770L},
                                   {1.51534L, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(static_cast<double>(p.CN[i + 1]),
                static_cast<double>(table[i][0]),
                static_cast<double>(6e-6L * table[i][0]))
        << "C " << i + 1;
    EXPECT_NEAR(static_cast<double>(p.LN[i + 1]),
                static_cast<double>(table[i][1]),
                static_cast<double>(6e-6L * table[i][1]))
        << "L " << i + 1;
  }
  EXPECT_NEAR(static_cast<double>(p.load), 1, 1e-4);
  const Network net = p.network();

  // The ladder itself: within 0.5 dB in the pass band, at least the least
  // loss APPROX reported from 2 rad/s on (the six printed digits move the
  // loss by some 1e-3 dB).
  for (int i = 0; i <= 1000; ++i) {
    const long double loss = insertion_loss_db(net, i / 1000.0L);
    EXPECT_LE(loss, 0.5L + 1e-3L) << i;
  }
  for (int i = 0; i <= 4000; ++i) {
    const long double w = 2 * std::pow(100.0L, i / 4000.0L);
    EXPECT_GE(insertion_loss_db(net, w), 66.0928L - 0.01L) << w;
  }
}

// APPROX copied alone into a folder writes DATA.FIL and then finds no MODES
// beside it.
TEST(ApproxRunTest, AloneItWritesDataFilAndFindsNoModes) {
  WorkFolder work;
  fs::copy_file(bin("APPROX"), work.path() / "APPROX");
  const ProcessResult r = run_program(work.path() / "APPROX", work.path(),
                                      "0.1\n1000\n2\n1500\n0\n4\n");
  EXPECT_EQ(r.err, "File not found in HAND-OVER\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(work.read("DATA.FIL"), " 0 \r\n 4 \r\n .1 \r\n 1000 \r\n");
}

// Answers it cannot use, then the end of the input: the run ends with one
// line and the status 1, and the DATA.FIL already there stays as it was.
TEST(ApproxRunTest, RefusalLeavesTheOldDataFil) {
  WorkFolder work;
  work.write("DATA.FIL", "old");
  const ProcessResult r =
      run_program(bin("APPROX"), work.path(), "0.5\n1\n1\n0.5\n2\n400\n");
  EXPECT_NE(r.out.find("Stop-band edge WS = .5 is not above the pass-band "
                       "edge WP = 1\n?Redo from start\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("No order up to 20 reaches AMIN = 400 dB"),
            std::string::npos);
  EXPECT_EQ(r.err, "End of input in REQUIREMENTS\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(work.read("DATA.FIL"), "old");
}

}  // namespace
}  // namespace zl::test
