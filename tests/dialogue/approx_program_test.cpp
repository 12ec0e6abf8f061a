// The APPROX dialogue through a scripted terminal: the transcript of a whole
// session, the redo of every answer it cannot use, and DATA.FIL.
#include "dialogue/approx_program.h"

#include <gtest/gtest.h>

#include <string>

#include "dialogue/terminal.h"
#include "tests/support/work_folder.h"

namespace zl {
namespace {

namespace fs = std::filesystem;

struct Session {
  test::WorkFolder folder;
  std::string out;
  std::string failure;  // the line of a failure that ended the run

  explicit Session(const std::string& input) {
    ScriptTerminal terminal(input);
    Console console(terminal);
    try {
      run_approx(console, folder.path());
    } catch (const Failure& f) {
      failure = f.line();
    }
    out = terminal.output();
  }
  std::string data_fil() const { return folder.read("DATA.FIL"); }
  bool has(const std::string& text) const {
    return out.find(text) != std::string::npos;
  }
};

const char* const kRippleAndEdge =
    "\n"
    "ENTER THE PASS BAND RIPPLE (DB)\n? 0.5\n"
    "ENTER THE PASS BAND EDGE FREQUENCY\n? 1\n"
    "ENTER 1 FOR AN ELLIPTIC FILTER\n"
    "      2 FOR A CHEBYSHEV FILTER\n"
    "      3 FOR GIVEN ZERO FREQUENCIES\n";

TEST(ApproxProgramTest, EllipticSessionTranscriptAndFile) {
  const Session s("0.5\n1\n1\n2\n60\n");
  EXPECT_EQ(s.failure, "");
  EXPECT_EQ(s.out,
            std::string(kRippleAndEdge) +
                "? 1\n"
                "ENTER THE STOP BAND EDGE FREQUENCY\n? 2\n"
                "ENTER THE LEAST STOP BAND LOSS (DB), 0 FOR A GIVEN ORDER\n"
                "? 60\n"
                "\n"
                "ORDER  5     FINITE ZEROS  2     ZEROS AT INFINITY  1\n"
                "\n"
                "ZERO   FREQUENCY             NORMALIZED            Z\n"
                "  1    2.08924650229961      2.08924650229961      "
                ".878010450399005\n"
                "  2    3.250804874778057     3.250804874778057     "
                ".951510546129631\n"
                "\n"
                "LEAST STOP BAND LOSS = 66.0928 DB\n");
  EXPECT_EQ(s.data_fil(),
            " 2 \r\n .878010450399005 \r\n .951510546129631 \r\n 1 \r\n"
            " .5 \r\n 1 \r\n");
}

// Answers that cannot be used are asked again: not a number (the redo
// alone), a refused value (its reason, then the redo), a kind that does not
// exist, and a loss no order reaches (the kind's questions again).
TEST(ApproxProgramTest, UnusableAnswersAreAskedAgain) {
  const Session s("x\n0\n0.5\n-1\n1\n4\n2\n1\n2\n500\n2\n0\n4\n");
  EXPECT_EQ(s.failure, "");
  EXPECT_TRUE(
      s.has("ENTER THE PASS BAND RIPPLE (DB)\n? x\n?Redo from start\n"
            "? 0\nPass-band ripple AMAX = 0 dB is not above 0\n"
            "?Redo from start\n? 0.5\n"));
  EXPECT_TRUE(
      s.has("? -1\nPass-band edge WP = -1 is not above 0\n"
            "?Redo from start\n? 1\n"));
  EXPECT_TRUE(s.has("? 4\nKind 4 is not 1, 2 or 3\n?Redo from start\n? 2\n"));
  EXPECT_TRUE(
      s.has("ENTER THE STOP BAND EDGE FREQUENCY\n? 1\n"
            "Stop-band edge WS = 1 is not above the pass-band edge "
            "WP = 1\n?Redo from start\n? 2\n"));
  EXPECT_TRUE(s.has("? 500\nNo order up to 25 reaches AMIN = 500 dB"));
  EXPECT_TRUE(
      s.has(" dB\n?Redo from start\nENTER THE STOP BAND EDGE "
            "FREQUENCY\n? 2\n"));
  EXPECT_TRUE(s.has("ENTER THE ORDER OF THE FILTER\n? 4\n"));
  EXPECT_TRUE(s.has("ORDER  4     FINITE ZEROS  0     ZEROS AT INFINITY  4\n"));
  EXPECT_EQ(s.data_fil(), " 0 \r\n 4 \r\n .5 \r\n 1 \r\n");
}

TEST(ApproxProgramTest, TypedZerosSession) {
  const Session s(
      "0.5\n1000\n3\n2500,abc\n2500 3000,2500\n3000, 2500\n22\n1\n2000\n");
  EXPECT_EQ(s.failure, "");
  EXPECT_TRUE(
      s.has("ENTER THE ZERO FREQUENCIES\n2500,abc\n"
            "Zero frequency \"abc\" is not a number\n"
            "?Redo from start\n"));
  EXPECT_TRUE(
      s.has("2500 3000,2500\nZero frequency 2500 is typed twice\n"
            "?Redo from start\nENTER THE ZERO FREQUENCIES\n"
            "3000, 2500\n"));
  EXPECT_TRUE(
      s.has("ENTER THE NUMBER OF ZEROS AT INFINITY\n? 22\n"
            "Order 26 is outside 2 to 25\n?Redo from start\n? 1\n"));
  EXPECT_TRUE(s.has("ENTER THE STOP BAND EDGE FREQUENCY, 0 IF NONE\n? 2000\n"));
  EXPECT_TRUE(s.has("ORDER  5     FINITE ZEROS  2     ZEROS AT INFINITY  1\n"));
  EXPECT_TRUE(
      s.has("  1    2500                  2.5                   "
            ".916515138991168\n"));
  EXPECT_TRUE(s.has("LEAST STOP BAND LOSS = "));
  EXPECT_EQ(s.data_fil(),
            " 2 \r\n .916515138991168 \r\n .9428090415820634 \r\n 1 \r\n"
            " .5 \r\n 1000 \r\n");
}

// A typed zero below the stop-band edge is reported with a warning; input
// that ends before the design is complete ends the run and writes no
// DATA.FIL.
TEST(ApproxProgramTest, WarningAndEndOfInput) {
  const Session warned("0.5\n1\n3\n1.5,3\n1\n2\n");
  EXPECT_TRUE(warned.has(
      "WARNING: Zero frequency 1.5 lies below the stop-band edge WS = 2\n"));
  EXPECT_TRUE(warned.folder.exists("DATA.FIL"));
  const Session ended("0.5\n1\n1\n2\n");
  EXPECT_EQ(ended.failure, "End of input in REQUIREMENTS");
  EXPECT_FALSE(ended.folder.exists("DATA.FIL"));
}

}  // namespace
}  // namespace zl
