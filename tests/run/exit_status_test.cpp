// Exit statuses of whole runs that print what cannot be used: a REALIZ table
// with an element no circuit can be built of (alone, and handed over by
// MODES), and a standard output that nobody reads, for every program.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace zl::test {
namespace {

// The doubly terminated order-3 "DAT1.FIL" of the bad-input cases (values
// of MODES to seven digits) with the sign of R(0), the constant term of the
// denominator, given as `r0`: with its sign turned the extraction gives a
// negative C1, L2 and load, while C3 stays positive.
std::string order3_dat1(const std::string& r0) {
  return " 1 \r\n 2 \r\n 0 \r\n 0 \r\n-.4852553 \r\n .5088471 \r\n 2.520644 \r\n"
         " 1.526541 \r\n " + r0 + " \r\n 1 \r\n 3 \r\n 1000 \r\n 1 \r\n";
}

// The fault lines that the printed table itself calls for, judged from its
// digits alone: a value whose field starts with '-' (after the '%' of an
// overflowed field) is negative, one whose digits are all 0 is zero.
std::vector<std::string> faults_of_table(const std::string& out) {
  const std::regex value(R"(([CL])\(([ \d]\d)\)=%?(-?)\.(\d{6})D[+-]\d\d)");
  const std::regex load(R"(^LOAD IMPEDANCE =%?(-?)\.(\d{4})D[+-]\d\d OHMS$)");
  std::vector<std::string> faults;
  auto judge = [&](const std::string& name, const std::string& sign,
                   const std::string& digits) {
    if (digits.find_first_not_of('0') == std::string::npos) {
      faults.push_back("REALIZ: " + name + " is zero");
    } else if (sign == "-") {
      faults.push_back("REALIZ: " + name + " is negative");
    }
  };
  const std::size_t head = out.find("   CAP(FARADS)");
  EXPECT_NE(head, std::string::npos) << out;
  std::size_t pos = head == std::string::npos ? out.size() : head;
  while (pos < out.size()) {
    const std::size_t end = out.find('\n', pos);
    const std::string line = out.substr(pos, end - pos);
    pos = end == std::string::npos ? out.size() : end + 1;
    for (std::sregex_iterator m(line.begin(), line.end(), value), stop;
         m != stop; ++m) {
      const std::string k = (*m)[2].str();
      judge((*m)[1].str() + std::to_string(std::stoi(k)), (*m)[3], (*m)[4]);
    }
    std::smatch m;
    if (std::regex_match(line, m, load)) judge("the load impedance", m[1], m[2]);
  }
  return faults;
}

std::string lines(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& line : v) s += line + "\n";
  return s;
}

struct ElementCase {
  const char* name;
  const char* program;   // "REALIZ" alone, or "MODES" handing over to it
  const char* file;      // DAT1.FIL for REALIZ, DATA.FIL for MODES
  std::string file_text;
  std::string typed;
  std::vector<std::string> faults;  // the standard error, line by line
  std::string last_line;            // of the standard output
};

const ElementCase kElementCases[] = {
    {"negative elements", "REALIZ", "DAT1.FIL", order3_dat1("-1.011658"),
     "2,3,2\n1\nR\n",
     {"REALIZ: C1 is negative", "REALIZ: L2 is negative",
      "REALIZ: the load impedance is negative"},
     "LOAD IMPEDANCE =-.9885D+00 OHMS"},
    {"sound elements of the same file form", "REALIZ", "DAT1.FIL",
     order3_dat1("1.011658"), "2,3,2\n50\nH\n", {},
     "LOAD IMPEDANCE = .5000D+02 OHMS"},
    // cheby5 at 1E-30 ohms and WP = 1000 MHz: the inductors, about
    // 1.6e-40 H, fall below the smallest Real and print as 0, while the
    // capacitors, about 1e20 F, are in range.
    {"underflowed inductors through MODES", "MODES", "DATA.FIL",
     read_file(source("examples/cheby5/DATA.FIL")), "1\n2,3,2,3,2\n1E-30\nM\n",
     {"REALIZ: L2 is zero", "REALIZ: L4 is zero"},
     "NETWORK IS SINGLY TERMINATED"},
    {"the same ladder at 50 ohms through MODES", "MODES", "DATA.FIL",
     read_file(source("examples/cheby5/DATA.FIL")), "1\n2,3,2,3,2\n50\nM\n", {},
     "NETWORK IS SINGLY TERMINATED"},
};

TEST(ExitStatusTest, ElementsNoCircuitCanBeBuiltOfEndRealizWithStatusOne) {
  for (const ElementCase& c : kElementCases) {
    SCOPED_TRACE(c.name);
    WorkFolder work;
    work.write(c.file, c.file_text);
    const ProcessResult r = run_program(bin(c.program), work.path(), c.typed);
    // The table as always, its termination line last; the faults on the
    // standard error, in table order; the status tells whether there were
    // any, also through the hand-over of MODES.
    const std::string tail = "\n\n" + c.last_line + "\n";
    ASSERT_GE(r.out.size(), tail.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    EXPECT_EQ(r.err, lines(c.faults));
    EXPECT_EQ(lines(faults_of_table(r.out)), r.err) << r.out;
    EXPECT_EQ(r.status, c.faults.empty() ? 0 : 1);
  }
}

struct ClosedOutputCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  const char* file;  // its input file, copied from `file_source`; or nullptr
  const char* file_source;
  std::string typed;
  const char* not_written;  // a file the run would write had it gone on
  std::string error;
};

const ClosedOutputCase kClosedOutputCases[] = {
    {"APPROX", "APPROX", {}, nullptr, nullptr,
     read_file(source("examples/approx5/answers.txt")), "DATA.FIL",
     "cannot write standard output: Broken pipe\n"},
    {"MODES", "MODES", {}, "DATA.FIL", "examples/cheby5/DATA.FIL",
     read_file(source("examples/cheby5/answers.txt")), "DAT1.FIL",
     "cannot write standard output: Broken pipe\n"},
    {"REALIZ", "REALIZ", {}, "DAT1.FIL", nullptr, "2,3,2\n50\nH\n", nullptr,
     "cannot write standard output: Broken pipe\n"},
    {"zladder approx", "zladder",
     {"approx", "--ripple", "0.5", "--edge", "1e6", "--stopband", "2e6",
      "--loss", "60"},
     nullptr, nullptr, "", nullptr,
     "zladder: cannot write standard output: Broken pipe\n"},
    // A file sent to the standard output fails with the output's own reason.
    {"zladder approx --output -", "zladder",
     {"approx", "--ripple", "0.5", "--edge", "1e6", "--stopband", "2e6",
      "--loss", "60", "--output", "-"},
     nullptr, nullptr, "", nullptr,
     "zladder: Cannot write \"-\": Broken pipe\n"
     "zladder: cannot write standard output: Broken pipe\n"},
    {"zladder help", "zladder", {"--help"}, nullptr, nullptr, "", nullptr,
     "zladder: cannot write standard output: Broken pipe\n"},
};

TEST(ExitStatusTest, AStandardOutputNobodyReadsEndsEveryProgramWithItsReason) {
  for (const ClosedOutputCase& c : kClosedOutputCases) {
    SCOPED_TRACE(c.name);
    WorkFolder work;
    if (c.file != nullptr) {
      work.write(c.file, c.file_source != nullptr
                             ? read_file(source(c.file_source))
                             : order3_dat1("1.011658"));
    }
    const ProcessResult r =
        run_program_output_closed(bin(c.program), c.args, work.path(), c.typed);
    // Not killed by SIGPIPE (141), and no silent 0: the reason, status 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.error);
    // The interactive programs stop at the first failed write: no file of a
    // dialogue nobody saw.
    if (c.not_written != nullptr) {
      EXPECT_FALSE(work.exists(c.not_written));
    }
  }
}

}  // namespace
}  // namespace zl::test
