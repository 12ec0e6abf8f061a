// Inputs for the fuzz targets, run through the very functions the
// fuzzers call, so that each keeps ending the way it must: with a
// zl::Failure of the stated kind, or normally. The targets' own checks run
// too (a broken one throws std::logic_error, which fails the case): failure
// lines short and printable, "DAT1.FIL" as MODES writes it read back by
// REALIZ's intake with the same counts and values, REALIZ on a file ending
// as its intake does, what APPROX writes read by MODES's intake, and a
// zladder refusal one short printable line.
//
// The cases are inputs at the edges those checks guard: the end-of-file
// mark, Reals at both ends of the range written in the D form, a pass-band
// edge of 0, a ripple beyond the range of 10^(AMAX/10), a screen terminal.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

#define ZLADDER_FUZZ_NO_ENTRY
#include "fuzz/approx_fuzzer.cpp"
#include "fuzz/dat1_fuzzer.cpp"
#include "fuzz/data_file_fuzzer.cpp"
#include "fuzz/suite_fuzzer.cpp"
#include "fuzz/zladder_fuzzer.cpp"

namespace zl {
namespace {

enum class Target { kDataFile, kDat1, kSuite, kApprox };

std::optional<FailureKind> run(Target target, const std::string& input) {
  switch (target) {
    case Target::kDataFile:
      return fuzz_data_file::run_input(input);
    case Target::kDat1:
      return fuzz_dat1::run_input(input);
    case Target::kSuite:
      return fuzz_suite::run_input(input);
    case Target::kApprox:
      return fuzz_approx::run_input(input);
  }
  return std::nullopt;
}

std::string bytes(std::initializer_list<unsigned> list) {
  std::string s;
  for (const unsigned b : list) s += static_cast<char>(b);
  return s;
}

// The suite target's input for the elliptic example of order 5: NZ 2, M 1,
// the zeros 0.9 and 0.7 (45000 and 35000 in fifty-thousandths), a ripple of
// (999 + 1) / 10000 = 0.1 dB, then the byte of WP, the flags and the pick.
std::string elliptic_session(unsigned wp, unsigned flags) {
  return bytes({2, 1, 0xAF, 0xC8, 0x88, 0xB8, 0x03, 0xE7, wp, flags, 0});
}

// The elliptic example as DATA.FIL with the given pass-band edge.
std::string elliptic_data(const std::string& wp) {
  return " 2 \r\n .9 \r\n .7 \r\n 1 \r\n .1 \r\n " + wp + " \r\n";
}

// A DAT1.FIL of order 3, doubly terminated, no finite zeros, with the given
// pass-band edge (values of an order-3 equal-ripple filter of 1 dB to seven
// digits). Its TERM of 2 makes the dat1 target answer the structure 2,3,2.
// Up to R(0), and from R(1) on.
const char* const kOrder3Head =
    " 1 \r\n 2 \r\n 0 \r\n 0 \r\n-.4852553 \r\n .5088471 \r\n"
    " 2.520644 \r\n 1.526541 \r\n 1.011658 \r\n";
std::string order3_tail(const std::string& wp) {
  return " 1 \r\n 3 \r\n " + wp + " \r\n 1 \r\n";
}
std::string order3_dat1(const std::string& wp) {
  return kOrder3Head + order3_tail(wp);
}

struct Case {
  const char* name;
  Target target;
  std::string input;
  std::optional<FailureKind> end;  // empty: the run ends normally
};

TEST(FuzzRegressionTest, EachInputEndsAsItMust) {
  const std::optional<FailureKind> normal;
  const Case cases[] = {
      // DATA.FIL: the writer's D form at both ends of the range must read
      // back within the rounding of its 16 digits.
      {"edge near the largest Real", Target::kDataFile, elliptic_data("1.7D38"),
       normal},
      {"edge near the smallest Real", Target::kDataFile, elliptic_data("3E-39"),
       normal},
      {"end mark after the last value", Target::kDataFile,
       "2,.9D0 7E-1,1,.1,1E3\x1A"
       "1,2,3",
       normal},
      {"end mark before WP", Target::kDataFile, "2,.9,.7,1,.1\x1A,1000",
       FailureKind::kInputPastEnd},
      {"ripple of 10^1000", Target::kDataFile, " 0 \r\n 3 \r\n 1E4 \r\n 1 \r\n",
       FailureKind::kOverflow},

      // DAT1.FIL: REALIZ ends as its intake does.
      {"order 3 to the load line", Target::kDat1, order3_dat1("1000"), normal},
      {"edge of 0: elements divided by it", Target::kDat1, order3_dat1("0"),
       FailureKind::kDivisionByZero},
      {"end mark before R(1)", Target::kDat1,
       kOrder3Head + ("\x1A" + order3_tail("1000")),
       FailureKind::kInputPastEnd},

      // Whole sessions.
      {"elliptic session", Target::kSuite, elliptic_session(0, 0), normal},
      {"elliptic session on a screen", Target::kSuite,
       elliptic_session(0, 0x40), normal},
      {"elliptic session on a screen of 50 rows", Target::kSuite,
       elliptic_session(0, 0xC0), normal},
      {"elliptic session with an edge of 0", Target::kSuite,
       elliptic_session(240, 0), FailureKind::kDivisionByZero},
      {"ripple of 10^1000 in a session", Target::kSuite,
       bytes({0, 3, 0xEA, 0x64, 0}), FailureKind::kOverflow},

      // APPROX's dialogue: DATA.FIL written and read back by MODES's intake.
      {"approx corpus: equal ripple", Target::kApprox,
       "0.5\n1000\n2\n2000\n40\n", normal},
      {"approx corpus: the fifth-order elliptic filter", Target::kApprox,
       "0.5\n1\n1\n2\n60\n2,1\n2\n1,1,2\n1\nR\n", normal},
      {"approx: no order reaches the loss, then the answers end",
       Target::kApprox, "0.5\n1\n1\n0.5\n2\n400\n",
       FailureKind::kEndOfInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<FailureKind> end;
    ASSERT_NO_THROW(end = run(c.target, c.input));
    if (c.end) {
      ASSERT_TRUE(end.has_value()) << "ran through";
      EXPECT_EQ(failure_message(*end), std::string(failure_message(*c.end)));
    } else {
      EXPECT_FALSE(end.has_value()) << "ended with " << failure_message(*end);
    }
  }
}

// zladder on argument lists (one argument a line) whose refusal names a
// bad argument: the line must stay one short printable line all the same
// (the target's own check), with the status 1.
TEST(FuzzRegressionTest, ZladderRefusalsStayOneShortPrintableLine) {
  const std::string design =
      "design\n--ripple\n0.5\n--edge\n1000\n--stopband\n2000\n--loss\n60";
  const struct {
    const char* name;
    std::string input;
  } cases[] = {
      {"a control byte in a number",
       "design\n--ripple\n0.5\x01\n--edge\n1000\n--stopband\n2000\n--loss\n60"},
      {"an option of 300 characters", design + "\n--" + std::string(298, 'q')},
      {"a value of 300 characters",
       "design\n--ripple\n" + std::string(300, '5') +
           "\n--edge\n1000\n--stopband\n2000\n--loss\n60"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    ASSERT_NO_THROW(status = fuzz_zladder::run_input(c.input));
    EXPECT_EQ(status, 1);
  }
}

// Inputs whose one run takes seconds of one core, and so minutes under the
// sanitizers, are passed over (-1) and never run: the fuzzing's 20 s
// time-out is for a hang, not for a slow design. The pi and tee forms run.
TEST(FuzzRegressionTest, ZladderPassesOverSlowRuns) {
  const std::string bandpass =
      "design\n--type\nbandpass\n--response\nchebyshev\n--ripple\n0.1\n--edge\n9MHz,11MHz\n"
      "--order\n";
  const struct {
    std::string input;
    bool runs;
  } cases[] = {
      {bandpass + "25\n--form\ncoupled-c", false},
      {bandpass + "25\n--form\ncoupled-l\n--resonator-inductance\n1uH", false},
      {bandpass + "25\n--form\nseries-lc.shunt-lc", false},
      {bandpass + "25\n--form\nshunt-lc.series-c", false},
      {bandpass + "25\n--form\nbest", false},
      {bandpass + "20\n--equalize\nauto\n--delay-ripple\n1ns", false},
      {bandpass + "20\n--equalize\n12", false},
      {bandpass + "4\n--form\ntee", true},
      {bandpass + "4\n--eseries\nE24\n--parts\nparallel", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    int status = -1;
    ASSERT_NO_THROW(status = fuzz_zladder::run_input(c.input));
    if (c.runs) {
      EXPECT_EQ(status, 0);
    } else {
      EXPECT_EQ(status, -1);
    }
  }
}

}  // namespace
}  // namespace zl
