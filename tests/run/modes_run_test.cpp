// Whole runs of MODES through its real console, piped: the transcript, the
// "DAT1.FIL" it writes, and the hand-over. The expected figures come from
// the closed forms of the equal-ripple filter and from hand-checked values,
// never from the program's own output.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace zl::test {
namespace {

namespace fs = std::filesystem;
using cld = std::complex<long double>;

// MODES copied alone into a folder: its hand-over then finds no REALIZ and
// the run ends right after "DAT1.FIL" has been written.
struct ModesAlone {
  WorkFolder folder;
  ModesAlone() { fs::copy_file(bin("MODES"), folder.path() / "MODES"); }
  fs::path program() const { return folder.path() / "MODES"; }
};

// The lines of "DAT1.FIL", each of which must end with CR LF.
std::vector<std::string> dat1_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    EXPECT_NE(end, std::string::npos) << "line without CR LF at " << pos;
    if (end == std::string::npos) break;
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// The values of "DAT1.FIL": each line must have the writer form (sign
// position, number, one trailing blank).
std::vector<long double> dat1_values(const std::string& text) {
  std::vector<long double> v;
  const std::regex form(R"(^[ -](\d+|\d*\.\d+|\d(\.\d+)?D[+-]\d\d) $)");
  for (std::string line : dat1_lines(text)) {
    EXPECT_TRUE(std::regex_match(line, form)) << "[" << line << "]";
    for (char& c : line) {
      if (c == 'D') c = 'E';
    }
    v.push_back(std::strtold(line.c_str(), nullptr));
  }
  return v;
}

void expect_near_all(const std::vector<long double>& got,
                     const std::vector<long double>& want, long double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(got[i]), static_cast<double>(want[i]),
                static_cast<double>(tol))
        << "value " << i + 1;
  }
}

// The numbers of the mode rows of a transcript, four to a row.
std::vector<std::vector<long double>> mode_rows(const std::string& out) {
  std::vector<std::vector<long double>> rows;
  const std::regex row(
      R"(^ {10}(\d\.\d{7}) {7}(\d\.\d{7}) {8}(\d\.\d{7}) {10}([ \d]{3}\.\d)$)");
  std::size_t pos = 0;
  while (pos < out.size()) {
    const std::size_t end = out.find('\n', pos);
    const std::string line = out.substr(pos, end - pos);
    std::smatch m;
    if (std::regex_match(line, m, row)) {
      rows.push_back({std::stold(m[1]), std::stold(m[2]), std::stold(m[3]),
                      std::stold(m[4])});
    }
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return rows;
}

// The second-quadrant natural modes of the equal-ripple (Chebyshev) filter
// of order n and ripple amax dB, normalized to the ripple-band edge, in the
// order the program reports them is not known here: returned as a set.
std::vector<cld> chebyshev_modes(int n, long double amax) {
  const long double eps = std::sqrt(std::pow(10.0L, amax / 10) - 1);
  const long double a = std::asinh(1 / eps) / n;
  const long double pi = std::acos(-1.0L);
  std::vector<cld> modes;
  for (int k = 1; k <= (n + 1) / 2; ++k) {
    const long double t = (2 * k - 1) * pi / (2 * n);
    modes.emplace_back(-std::sinh(a) * std::sin(t), std::cosh(a) * std::cos(t));
  }
  return modes;
}

// Every reported row must be one of the modes (real part, imaginary part,
// zero frequency, Q), to the digits shown.
void expect_rows_are_modes(const std::vector<std::vector<long double>>& rows,
                           const std::vector<cld>& modes) {
  ASSERT_EQ(rows.size(), modes.size());
  std::vector<bool> used(modes.size(), false);
  for (const auto& r : rows) {
    bool found = false;
    for (std::size_t k = 0; k < modes.size() && !found; ++k) {
      const cld s = modes[k];
      if (used[k] || std::fabs(r[0] + s.real()) > 6e-8L ||
          std::fabs(r[1] - s.imag()) > 6e-8L) {
        continue;
      }
      const long double f = std::abs(s);
      EXPECT_NEAR(static_cast<double>(r[2]), static_cast<double>(f), 6e-8);
      EXPECT_NEAR(static_cast<double>(r[3]),
                  static_cast<double>(f / (-s.real()) / 2), 0.051);
      used[k] = found = true;
    }
    EXPECT_TRUE(found) << "row " << r[0] << " " << r[1] << " is no mode";
  }
}

const std::string kReportHead =
    "\n\n\n"
    "THE LOCATIONS OF THE NATURAL MODES IN THE SECOND QUADRANT AND THEIR\n"
    "RESPECTIVES Q'S ARE:\n"
    "\n"
    "             REAL         IMAGINARY        ZERO FREQ.            Q\n"
    "\n";
const std::string kReportTail =
    "\n"
    "NOTE: THESE LOCATIONS ARE NORMALIZED TO THE PASS BAND EDGE\n"
    "\n\n\n"
    "ENTER 1 FOR SINGLY TERMINATED LC FILTER\n"
    "      2 FOR DOUBLY TERMINATED LC FILTER\n"
    "\n\n";

TEST(ModesRunTest, OddOrderSinglyTerminatedTranscriptAndFile) {
  ModesAlone modes;
  WorkFolder work;
  work.write("DATA.FIL", " 0 \r\n 3 \r\n 1 \r\n 1000 \r\n");
  const ProcessResult r = run_program(modes.program(), work.path(), "1\n");

  // The rows of the order-3, 1 dB filter, set by hand in the row template.
  const std::string rows =
      "          0.2470853       0.9659987        0.9970981            2.0\n"
      "          0.4941706       0.0000000        0.4941706            0.5\n";
  EXPECT_EQ(r.out, "\n" + kReportHead + rows + kReportTail +
                       " * * * * * * *  1\n");
  EXPECT_EQ(r.err, "File not found in HAND-OVER\n");
  EXPECT_EQ(r.status, 1);

  // 13 lines: NQ, TERM, EVEN, NZ, P(0) Q(0) P(1) Q(1), R(0) R(1), M, WP,
  // AMAX; Q written as zeros for a singly terminated ladder.
  const auto v = dat1_values(work.read("DAT1.FIL"));
  expect_near_all(v, {1, 1, 0, 0, -0.4852553L, 0, 2.520644L, 0, 1.011658L, 1,
                      3, 1000, 1},
                  6e-7L);
  EXPECT_EQ(work.read("DAT1.FIL").substr(0, 20), " 1 \r\n 1 \r\n 0 \r\n 0 \r\n");
  EXPECT_NE(work.read("DAT1.FIL").find("\r\n 1 \r\n 3 \r\n 1000 \r\n 1 \r\n"),
            std::string::npos);
}

TEST(ModesRunTest, EvenOrderDoublyTerminatedAfterARejectedAnswer) {
  ModesAlone modes;
  WorkFolder work;
  work.write("DATA.FIL", read_file(source("examples/cheby4/DATA.FIL")));
  const ProcessResult r = run_program(modes.program(), work.path(), "x\n2\n");

  // The prompt is shown again where the cursor stands after the message.
  const std::string ending =
      kReportTail +
      " * * * * * * *  x\n?Redo from start\n * * * * * * *  2\n";
  ASSERT_GE(r.out.size(), ending.size());
  EXPECT_EQ(r.out.substr(r.out.size() - ending.size()), ending);
  EXPECT_EQ(r.out.substr(0, kReportHead.size() + 1), "\n" + kReportHead);
  expect_rows_are_modes(mode_rows(r.out), chebyshev_modes(4, 0.5L));
  EXPECT_EQ(r.status, 1);

  // 15 lines; P, Q, R of order 4 at 0.5 dB to the digits known by hand.
  const auto v = dat1_values(work.read("DAT1.FIL"));
  expect_near_all(v,
                  {2, 2, 1, 0, -0.9440226L, 0.3493114L, 2.679260L, 2.095868L,
                   1.059254L, 0.3493114L, 0.4804579L, 2.865626L, 4, 1, 0.5L},
                  6e-7L);
}

TEST(ModesRunTest, SeventeenthOrderDoubleTerminationGivesTheExactDigits) {
  // The correctly rounded 56-bit computation writes 47.50635042569695 on
  // line 8 (a coefficient of P); a sum rounded one unit wrong on the way
  // shows here in the last digit. The file is complete before the hand-over,
  // so nothing REALIZ is told afterwards can change it.
  ModesAlone modes;
  WorkFolder work;
  work.write("DATA.FIL", "0\r\n17\r\n.5\r\n1000\r\n");
  const ProcessResult r = run_program(modes.program(), work.path(), "2\n");
  EXPECT_EQ(r.err, "File not found in HAND-OVER\n");
  expect_rows_are_modes(mode_rows(r.out), chebyshev_modes(17, 0.5L));

  const std::vector<std::string> lines = dat1_lines(work.read("DAT1.FIL"));
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[1], " 2 ");  // TERM
  EXPECT_EQ(lines[7], " 47.50635042569695 ");
}

// D(s) = s^n P(z^2) + s^(n-1) R(z^2) and F(s) = s^n Q(z^2), z^2 = 1 + 1/s^2.
struct Polys {
  int n;
  std::vector<long double> P, Q, R;
  cld poly(const std::vector<long double>& c, cld y) const {
    cld sum = 0, power = 1;
    for (long double k : c) {
      sum += k * power;
      power *= y;
    }
    return sum;
  }
  cld D(cld s) const {
    const cld y = 1.0L + 1.0L / (s * s);
    return std::pow(s, n) * poly(P, y) + std::pow(s, n - 1) * poly(R, y);
  }
  cld F(cld s) const {
    return std::pow(s, n) * poly(Q, 1.0L + 1.0L / (s * s));
  }
  // The loss in dB at s = j*w: |D|^2 / (|D|^2 - |F|^2).
  long double loss(long double w) const {
    const long double d = std::norm(D(cld(0, w)));
    const long double f = std::norm(F(cld(0, w)));
    return 10 * std::log10(d / (d - f));
  }
};

TEST(ModesRunTest, OddOrderWithZerosInAChosenOrder) {
  ModesAlone modes;
  WorkFolder work;
  work.write("DATA.FIL", read_file(source("examples/elliptic5/DATA.FIL")));
  // 3 names no zero of two: asked again; then the second zero first.
  const ProcessResult r =
      run_program(modes.program(), work.path(), "3,1\n2 1\n2\n");
  const std::string start =
      "\nENTER THE SEQUENCE OF ZERO REMOVAL  3,1\n"
      "?Redo from start\n"
      "ENTER THE SEQUENCE OF ZERO REMOVAL  2 1\n" +
      kReportHead;
  EXPECT_EQ(r.out.substr(0, start.size()), start);
  EXPECT_EQ(r.status, 1);

  // The modes of the quadratic factors and the real root of the mode
  // polynomial (worked out by hand to 15 digits), mapped by s^2 = 1/(z^2-1).
  std::vector<cld> expected;
  const long double qb[] = {1.62432213261689L, 0.843347999174062L};
  const long double qc[] = {1.03814683508499L, 0.217153721807299L};
  for (int j = 0; j < 2; ++j) {
    const cld z = (-qb[j] + std::sqrt(cld(qb[j] * qb[j] - 4 * qc[j]))) / 2.0L;
    cld s = std::sqrt(1.0L / (z * z - 1.0L));
    expected.emplace_back(-std::fabs(s.real()), std::fabs(s.imag()));
  }
  const long double zr = -1.78096357610063L;
  expected.emplace_back(-std::sqrt(1 / (zr * zr - 1)), 0);
  expect_rows_are_modes(mode_rows(r.out), expected);

  // 18 lines; the zeros stand in the order of removal.
  const auto v = dat1_values(work.read("DAT1.FIL"));
  ASSERT_EQ(v.size(), 18u);
  EXPECT_EQ(v[0], 2);  // NQ
  EXPECT_EQ(v[1], 2);  // TERM
  EXPECT_EQ(v[2], 0);  // EVEN
  EXPECT_EQ(v[3], 2);  // NZ
  EXPECT_EQ(v[13], 0.7L);
  EXPECT_EQ(v[14], 0.9L);
  EXPECT_EQ(v[15], 1);     // M
  EXPECT_EQ(v[16], 1000);  // WP
  EXPECT_EQ(v[17], 0.1L);  // AMAX
  Polys d{5, {v[4], v[6], v[8]}, {v[5], v[7], v[9]}, {v[10], v[11], v[12]}};

  // The transmission zeros: |F| = |D| at w = 1/sqrt(1 - z^2) ...
  for (long double z : {0.7L, 0.9L}) {
    const cld s(0, 1 / std::sqrt(1 - z * z));
    EXPECT_NEAR(static_cast<double>(std::norm(d.D(s)) - std::norm(d.F(s))), 0,
                static_cast<double>(1e-12L * std::norm(d.D(s))));
  }
  // ... and in the pass band the loss ripples between 0 and AMAX dB, AMAX at
  // the edge.
  for (int k = 1; k <= 1000; ++k) {  // s = 0 itself has no z
    const long double loss = d.loss(k / 1000.0L);
    EXPECT_GE(loss, -1e-9L) << k;
    EXPECT_LE(loss, 0.1L + 1e-9L) << k;
  }
  EXPECT_NEAR(static_cast<double>(d.loss(1)), 0.1, 1e-9);
}

TEST(ModesRunTest, HandsOverToTheRealizBesideIt) {
  // From the build folder, REALIZ is installed beside MODES: it starts and
  // reads the rest of the piped answers, so MODES read nothing past its own.
  WorkFolder work;
  work.write("DATA.FIL", read_file(source("examples/cheby5/DATA.FIL")));
  const ProcessResult r = run_program(
      bin("MODES"), work.path(),
      read_file(source("examples/cheby5/answers.txt")));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(" * * * * * * *  1\nCODE #1 -- Shunt capacitor"),
            std::string::npos);
  EXPECT_NE(r.out.find("\nNETWORK IS SINGLY TERMINATED\n"), std::string::npos);
}

TEST(ModesRunTest, AHandOverTargetInTheWorkFolderIsNeverRun) {
  // A program file named REALIZ in the data folder (or on the PATH) is not
  // what MODES starts: only the one installed beside MODES.
  ModesAlone modes;
  WorkFolder work;
  work.write("DATA.FIL", " 0 \r\n 3 \r\n 1 \r\n 1000 \r\n");
  work.write("REALIZ", "#!/bin/sh\necho planted > PLANTED\n");
  fs::permissions(work.path() / "REALIZ", fs::perms::owner_all);
  const ProcessResult r = run_program(modes.program(), work.path(), "1\n");
  EXPECT_EQ(r.err, "File not found in HAND-OVER\n");
  EXPECT_FALSE(work.exists("PLANTED"));
}

}  // namespace
}  // namespace zl::test
