// Malformed files and typed lines, through the real programs: each case ends
// with its one-line message and status 1, or runs to a correct end; none
// crashes, hangs, or leaves a "DAT1.FIL" behind when MODES failed before
// writing it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/process.h"

namespace zl::test {
namespace {

namespace fs = std::filesystem;

// A folder holding MODES alone, so that a MODES run that gets as far as the
// hand-over ends there ("File not found in HAND-OVER") instead of going on
// into REALIZ.
class ModesAlone {
 public:
  ModesAlone() {
    fs::copy_file(bin("MODES"), folder_.path() / "MODES");
  }
  fs::path program() const { return folder_.path() / "MODES"; }

 private:
  WorkFolder folder_;
};

// A "DAT1.FIL" written by hand in the file's own form: order 3, 1 dB,
// doubly terminated (values of MODES to seven digits).
const char* const kDat1Order3 =
    " 1 \r\n 2 \r\n 0 \r\n 0 \r\n-.4852553 \r\n .5088471 \r\n 2.520644 \r\n"
    " 1.526541 \r\n 1.011658 \r\n 1 \r\n 3 \r\n 1000 \r\n 1 \r\n";

const std::string kLongLine(10000, 'x');
// Longer than the terminal keeps of a line (64 KiB), shorter than it reads.
const std::string kLineBeyondKept(100000, 'x');
// A typed line without end: one byte more than the terminal reads (1 MiB).
const std::string kEndlessLine((1 << 20) + 1, 'x');
// A DATA.FIL one byte beyond the 1 MiB that the reader takes: a sound file
// padded with blanks.
const std::string kHugeDataFil =
    " 0 \r\n 3 \r\n 1 \r\n 1 \r\n" + std::string((1 << 20) - 19, ' ');

struct Case {
  const char* name;
  const char* program;  // "MODES" or "REALIZ"
  const char* file;     // its input file's text; nullptr: no file at all
  std::string typed;
  int status;
  std::string error;  // the whole standard error
};

std::string line(const std::string& s) { return s + "\n"; }

const Case kCases[] = {
    // DATA.FIL
    {"data missing", "MODES", nullptr, "", 1,
     line("File not found in DATA.FIL")},
    {"data empty", "MODES", "", "", 1, line("Input past end in DATA.FIL")},
    {"data truncated before WP", "MODES", " 0 \r\n 3 \r\n 1 \r\n", "", 1,
     line("Input past end in DATA.FIL")},
    {"data zero not a number", "MODES", " 1 \r\n .9x \r\n 1 \r\n 1 \r\n 1 \r\n",
     "1\n", 1, line("Bad number \".9x\" in DATA.FIL")},
    {"data count not whole", "MODES", " 0 \r\n 2.5 \r\n 1 \r\n 1 \r\n", "", 1,
     line("Bad count \"2.5\" in DATA.FIL")},
    {"data count beyond 16 bits", "MODES", " 70000 \r\n", "", 1,
     line("Bad count \"70000\" in DATA.FIL")},
    {"data count huge", "MODES", " 1E30000 \r\n", "", 1,
     line("Bad count \"1E30000\" in DATA.FIL")},
    {"data real beyond range", "MODES", " 0 \r\n 3 \r\n 1D39 \r\n 1 \r\n", "",
     1, line("Bad number \"1D39\" in DATA.FIL")},
    {"data negative NZ", "MODES", " -1 \r\n 3 \r\n 1 \r\n 1 \r\n", "", 1,
     line("Negative number of finite zeros (NZ = -1) in DATA.FIL")},
    {"data ten zeros", "MODES", " 10 \r\n", "", 1,
     line("More than nine finite zeros (NZ = 10) in DATA.FIL")},
    {"data largest NZ", "MODES", " 32767 \r\n", "", 1,
     line("More than nine finite zeros (NZ = 32767) in DATA.FIL")},
    {"data negative M", "MODES", " 0 \r\n -3 \r\n 1 \r\n 1 \r\n", "", 1,
     line("Negative number of zeros at infinity (M = -3) in DATA.FIL")},
    {"data order 1", "MODES", " 0 \r\n 1 \r\n 1 \r\n 1 \r\n", "", 1,
     line("Filter order 2*NZ+M = 1 is outside 2 to 25 in DATA.FIL")},
    {"data order 26", "MODES", " 0 \r\n 26 \r\n 1 \r\n 1 \r\n", "", 1,
     line("Filter order 2*NZ+M = 26 is outside 2 to 25 in DATA.FIL")},
    {"data order beyond 16 bits", "MODES", " 9 \r\n .1 \r\n .2 \r\n .3 \r\n"
     " .4 \r\n .5 \r\n .6 \r\n .7 \r\n .8 \r\n .9 \r\n 32767 \r\n", "", 1,
     line("Filter order 2*NZ+M = 32785 is outside 2 to 25 in DATA.FIL")},
    {"data zero ripple", "MODES", " 0 \r\n 3 \r\n 0 \r\n 1 \r\n", "", 1,
     line("Pass-band ripple AMAX = 0 dB is not above 0 in DATA.FIL")},
    {"data negative ripple", "MODES", " 0 \r\n 3 \r\n -.5 \r\n 1 \r\n", "",
     1, line("Pass-band ripple AMAX = -.5 dB is not above 0 in DATA.FIL")},
    {"data ripple lost in rounding", "MODES", " 0 \r\n 3 \r\n 1D-17 \r\n"
     " 1 \r\n", "", 1,
     line("Pass-band ripple AMAX = 1D-17 dB is too small to be told from 0 "
          "in DATA.FIL")},
    {"data zero of 0", "MODES", " 1 \r\n 0 \r\n", "", 1,
     line("Finite zero 1 = 0 is not between 0 and 1 in DATA.FIL")},
    {"data negative zero", "MODES", " 2 \r\n .5 \r\n -.5 \r\n", "", 1,
     line("Finite zero 2 = -.5 is not between 0 and 1 in DATA.FIL")},
    {"data zero of 1", "MODES", " 1 \r\n 1 \r\n", "", 1,
     line("Finite zero 1 = 1 is not between 0 and 1 in DATA.FIL")},
    // Typed lines of MODES
    {"removal end of input", "MODES", " 1 \r\n .5 \r\n 1 \r\n .5 \r\n 1 \r\n",
     "", 1, line("End of input in REMOVAL SEQUENCE")},
    {"removal long line", "MODES", " 1 \r\n .5 \r\n 1 \r\n .5 \r\n 1 \r\n",
     kLongLine + "\n", 1, line("End of input in REMOVAL SEQUENCE")},
    {"termination end of input", "MODES", " 0 \r\n 3 \r\n 1 \r\n 1 \r\n", "", 1,
     line("End of input in TERMINATION")},
    {"termination long line", "MODES", " 0 \r\n 3 \r\n 1 \r\n 1 \r\n",
     kLongLine + "\n", 1, line("End of input in TERMINATION")},
    {"termination line beyond what is kept", "MODES",
     " 0 \r\n 3 \r\n 1 \r\n 1 \r\n", kLineBeyondKept + "\n", 1,
     line("End of input in TERMINATION")},
    {"termination endless line", "MODES", " 0 \r\n 3 \r\n 1 \r\n 1 \r\n",
     kEndlessLine, 1,
     line("Typed line longer than 1048576 characters in TERMINATION")},
    {"data larger than 1 MiB", "MODES", kHugeDataFil.c_str(), "", 1,
     line("File larger than 1 MiB in DATA.FIL")},
    {"modes to the hand-over", "MODES", " 0 \r\n 3 \r\n 1 \r\n 1 \r\n",
     "x\n1\n", 1, line("File not found in HAND-OVER")},
    // DAT1.FIL
    {"dat1 missing", "REALIZ", nullptr, "", 1,
     line("File not found in DAT1.FIL")},
    {"dat1 truncated", "REALIZ", " 1 \r\n 2 \r\n 0 \r\n 0 \r\n-.48 \r\n", "", 1,
     line("Input past end in DAT1.FIL")},
    {"dat1 NQ above 16", "REALIZ", " 17 \r\n", "", 1,
     line("NQ = 17 is outside 0 to 16 in DAT1.FIL")},
    {"dat1 NQ negative", "REALIZ", " -1 \r\n", "", 1,
     line("NQ = -1 is outside 0 to 16 in DAT1.FIL")},
    {"dat1 EVEN 2", "REALIZ", " 1 \r\n 2 \r\n 2 \r\n", "", 1,
     line("EVEN = 2 is neither 0 nor 1 in DAT1.FIL")},
    {"dat1 21 zeros", "REALIZ", " 1 \r\n 2 \r\n 0 \r\n 21 \r\n", "", 1,
     line("NZ = 21 is outside 0 to 20 in DAT1.FIL")},
    {"dat1 33 slots", "REALIZ",
     " 0 \r\n 1 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 33 \r\n", "", 1,
     line("2*NZ+M = 33 element slots, more than 32 in DAT1.FIL")},
    {"dat1 negative M", "REALIZ",
     " 0 \r\n 1 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n -2 \r\n", "", 1,
     line("M = -2 is negative in DAT1.FIL")},
    {"dat1 nothing to realize", "REALIZ",
     " 0 \r\n 1 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n", "", 1,
     line("M + NZ = 0: no section to realize in DAT1.FIL")},
    // Typed lines of REALIZ
    {"structure end of input", "REALIZ", kDat1Order3, "", 1,
     line("End of input in STRUCTURE")},
    {"structure too long, then end", "REALIZ", kDat1Order3,
     "2,3,2,3,2,3\n50\nH\n", 0, ""},  // codes after the third are ignored
    {"structure too short, long line, then end", "REALIZ", kDat1Order3,
     "2,3\n" + kLongLine + "\n", 1, line("End of input in STRUCTURE")},
    {"impedance long line", "REALIZ", kDat1Order3,
     "2,3,2\n" + kLongLine + "\n", 1, line("End of input in UNITS")},
    {"impedance zero", "REALIZ", kDat1Order3, "2,3,2\n0\n-50\n", 1,
     line("End of input in UNITS")},
    {"unit long line", "REALIZ", kDat1Order3, "2,3,2\n50\n" + kLongLine + "\n",
     1, line("End of input in UNITS")},
    {"complete run", "REALIZ", kDat1Order3, "2,3,2\n50\nH\n", 0, ""},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class BadInputTest : public ::testing::TestWithParam<Case> {};

TEST_P(BadInputTest, EndsWithItsMessageOrRunsToTheEnd) {
  const Case& c = GetParam();
  WorkFolder work;
  ModesAlone alone;
  const bool modes = std::string(c.program) == "MODES";
  if (c.file != nullptr) work.write(modes ? "DATA.FIL" : "DAT1.FIL", c.file);
  const fs::path program = modes ? alone.program() : bin("REALIZ");
  const ProcessResult r = run_program(program, work.path(), c.typed, 30);
  // The expected line comes first, so that a wrong one shows in the report.
  EXPECT_EQ(r.err, c.error);
  EXPECT_EQ(r.status, c.status);
  if (modes) {
    // Only a run that reached the hand-over wrote "DAT1.FIL".
    const bool reached = c.error == line("File not found in HAND-OVER");
    EXPECT_EQ(work.exists("DAT1.FIL"), reached);
  }
  if (c.status == 0) {
    EXPECT_NE(r.out.find("LOAD IMPEDANCE ="), std::string::npos) << r.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string n = info.param.name;
      for (char& ch : n) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return n;
    });

// A "DAT1.FIL" at the capacity limits of REALIZ: the degree 16 and all 32
// element slots, with made-up polynomials. Whatever ladder they give, the run
// goes through every slot and prints 32 rows and the load line; an element
// no circuit has (made-up polynomials give negative ones) is named after the
// table and ends the run with status 1.
TEST(CapacityLimitTest, DegreeSixteenAndThirtyTwoSlotsRunThrough) {
  struct Limit {
    const char* name;
    int EVEN, NZ, M;
    std::string codes;
  } limits[] = {
      {"32 single elements", 0, 0, 32, ""},
      {"16 resonant sections", 1, 16, 0, ""},
  };
  for (int j = 0; j < 16; ++j) limits[0].codes += j == 0 ? "2,3" : ",2,3";
  for (int j = 0; j < 16; ++j) limits[1].codes += j == 0 ? "1" : " 1";
  for (const Limit& l : limits) {
    std::string text;
    const auto put = [&text](const std::string& v) { text += " " + v + " \r\n"; };
    put("16");
    put("2");
    put(std::to_string(l.EVEN));
    put(std::to_string(l.NZ));
    for (int i = 0; i <= 16; ++i) {
      put("1D-" + std::to_string(i % 3));  // P(i)
      put(".5");                           // Q(i)
    }
    for (int i = 0; i <= 16 - l.EVEN; ++i) put(std::to_string(i + 2));
    for (int k = 1; k <= l.NZ; ++k) put("." + std::to_string(10 + 5 * k));
    put(std::to_string(l.M));
    put("1000");
    put(".5");
    WorkFolder work;
    work.write("DAT1.FIL", text);
    const ProcessResult r =
        run_program(bin("REALIZ"), work.path(), l.codes + "\n50\nH\n", 30);
    const std::regex fault(
        R"(REALIZ: ([CL]\d+|the load impedance) is (negative|zero))");
    std::size_t faults = 0;
    for (std::size_t at = 0; at < r.err.size(); ++faults) {
      const std::size_t end = r.err.find('\n', at);
      EXPECT_TRUE(std::regex_match(r.err.substr(at, end - at), fault))
          << l.name << ": " << r.err;
      at = end == std::string::npos ? r.err.size() : end + 1;
    }
    EXPECT_EQ(r.status, faults == 0 ? 0 : 1) << l.name;
    EXPECT_NE(r.out.find("\nC( 1)="), std::string::npos) << l.name;
    EXPECT_NE(r.out.find("(32)="), std::string::npos) << l.name;
    EXPECT_NE(r.out.find("\nLOAD IMPEDANCE ="), std::string::npos) << l.name;
  }
}

}  // namespace
}  // namespace zl::test
