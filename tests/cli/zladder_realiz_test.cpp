// `zladder synth` at 56 bits against what MODES and REALIZ print for the
// same answers: the JSON's element values, load and natural modes rounded
// as REALIZ rounds them are the printed digits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "api/frequency_unit.h"
#include "tests/cli/zladder_harness.h"

namespace zl::test {
namespace {

struct Printed {
  std::map<std::string, std::string> values;  // "C2" -> ".262830D-09"
  std::vector<std::string> zero_freqs;        // of the tank rows, as printed
  std::vector<std::vector<std::string>> modes;  // REAL, IMAGINARY, ZERO FREQ.
  std::string load;                             // ".5000D+02"; empty: singly
  bool singly = false;
};

Printed parse_printed(const std::string& out) {
  Printed p;
  const std::string f = R"((\.\d{6}D[+-]\d\d))";
  const std::regex cap("^C\\( ?(\\d+)\\)=" + f + " {11}- - - -$");
  const std::regex ind("^ {5}- - - - {11}L\\( ?(\\d+)\\)=" + f + "$");
  const std::regex tank("^C\\( ?(\\d+)\\)=" + f + " {6}L\\( ?(\\d+)\\)=" + f +
                        R"( {5}([ \d]{6}\.\d{3}) {4}$)");
  const std::regex load(R"(^LOAD IMPEDANCE = (\.\d{4}D[+-]\d\d) OHMS$)");
  const std::regex mode(R"(^ {10}(\d\.\d{7}) {7}(\d\.\d{7}) {8}(\d\.\d{7}) +\d+\.\d$)");
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_match(line, m, cap)) {
      p.values["C" + m[1].str()] = m[2];
    } else if (std::regex_match(line, m, ind)) {
      p.values["L" + m[1].str()] = m[2];
    } else if (std::regex_match(line, m, tank)) {
      EXPECT_EQ(m[1], m[3]) << line;
      p.values["C" + m[1].str()] = m[2];
      p.values["L" + m[3].str()] = m[4];
      p.zero_freqs.push_back(m[5]);
    } else if (std::regex_match(line, m, load)) {
      p.load = m[1];
    } else if (line == "NETWORK IS SINGLY TERMINATED") {
      p.singly = true;
    } else if (std::regex_match(line, m, mode)) {
      p.modes.push_back({m[1], m[2], m[3]});
    }
  }
  return p;
}

// x as REALIZ prints it: .d1...dn D+-ee, rounded to n digits.
std::string realiz_form(double x, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, x);  // d.ddddde+XX
  const std::string s = buf;
  const std::size_t e = s.find('e');
  std::string mantissa = s.substr(0, 1) + s.substr(2, e - 2);
  const int exponent = std::stoi(s.substr(e + 1)) + 1;
  char out[64];
  std::snprintf(out, sizeof out, ".%sD%c%02d", mantissa.c_str(),
                exponent < 0 ? '-' : '+', std::abs(exponent));
  return out;
}

double realiz_number(std::string s) {
  for (char& c : s) {
    if (c == 'D') c = 'E';
  }
  return std::stod(s);
}

// The JSON double holds the 56-bit value to 53 bits: its digits are the
// printed ones unless it lies within that rounding of a midpoint.
void expect_printed(double value, const std::string& printed, int digits,
                    const std::string& what) {
  const std::string mine = realiz_form(value, digits);
  if (mine == printed) return;
  const double p = realiz_number(printed);
  const int exponent = std::stoi(printed.substr(printed.size() - 3));
  const double half = 0.5 * std::pow(10.0, exponent - digits);
  EXPECT_NEAR(std::fabs(value - p), half, 1e-15 * std::fabs(value))
      << what << ": JSON " << value << " gives " << mine << ", REALIZ printed "
      << printed;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) v.push_back(line);
  return v;
}

struct RealizCase {
  std::string name;
  std::string example;  // folder under examples/
  std::string answers;  // the typed answers of MODES and REALIZ, one a line
};

void PrintTo(const RealizCase& c, std::ostream* os) {
  *os << c.example << " with answers [" << c.answers << "]";
}

class RealizAgreementTest : public testing::TestWithParam<RealizCase> {};

TEST_P(RealizAgreementTest, JsonValuesRoundToThePrintedDigits) {
  const RealizCase& c = GetParam();
  const std::string data = read_file(source("examples/" + c.example + "/DATA.FIL"));
  ASSERT_FALSE(data.empty());
  const std::string answers =
      c.answers.empty() ? read_file(source("examples/" + c.example + "/answers.txt"))
                        : c.answers;

  WorkFolder interactive;
  interactive.write("DATA.FIL", data);
  const ProcessResult realiz = run_program(bin("MODES"), interactive.path(), answers);
  ASSERT_EQ(realiz.status, 0) << realiz.err;
  const Printed printed = parse_printed(realiz.out);
  ASSERT_FALSE(printed.values.empty()) << realiz.out;

  // The same answers as options: removal (when the file has finite zeros),
  // termination, structure, impedance, unit.
  std::vector<std::string> a = lines_of(answers);
  const bool finite_zeros = a.size() == 5;
  ASSERT_EQ(a.size(), finite_zeros ? 5u : 4u) << answers;
  if (!finite_zeros) a.insert(a.begin(), "");
  Args args = {"synth",         "DATA.FIL",
               "--termination", a[1] == "1" ? "single" : "double",
               "--structure",   a[2],
               "--impedance",   a[3],
               "--unit",        unit_name(a[4]),
               "--json"};
  if (finite_zeros) args.insert(args.end(), {"--removal", a[0]});
  WorkFolder work;
  work.write("DATA.FIL", data);
  const ProcessResult r = run_zladder_in(work.path(), args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const nlohmann::json j = parsed_json(r.out);
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j.at("precision"), 56);
  EXPECT_EQ(j.at("structure").get<std::vector<double>>(), numbers_of(a[2]));
  if (finite_zeros) {
    EXPECT_EQ(j.at("removal").get<std::vector<double>>(), numbers_of(a[0]));
  }

  // Every element REALIZ prints, and no other, with its digits.
  std::map<std::string, bool> seen;
  for (const auto& e : j.at("elements")) {
    const std::string name = e.at("name");
    SCOPED_TRACE(name);
    const auto it = printed.values.find(name);
    if (it == printed.values.end()) {
      ADD_FAILURE() << "REALIZ prints no " << name;
      continue;
    }
    seen[name] = true;
    EXPECT_EQ(e.at("kind").get<std::string>(), name.substr(0, 1));
    expect_printed(e.at("value").get<double>(), it->second, 6, name);
  }
  EXPECT_EQ(seen.size(), printed.values.size());

  // The load line, or the singly terminated note.
  if (a[1] == "1") {
    EXPECT_TRUE(printed.singly);
    EXPECT_TRUE(j.at("load_ohms").is_null());
  } else {
    ASSERT_FALSE(printed.load.empty()) << realiz.out;
    ASSERT_TRUE(j.at("load_ohms").is_number());
    expect_printed(j.at("load_ohms").get<double>(), printed.load, 4, "load");
    EXPECT_EQ(j.at("source_ohms").get<double>(), std::stod(a[3]));
  }

  // The natural modes of MODES's table, to its seven decimals.
  ASSERT_EQ(j.at("modes").size(), printed.modes.size()) << realiz.out;
  for (std::size_t i = 0; i < printed.modes.size(); ++i) {
    const double re = j["modes"][i].at("re"), im = j["modes"][i].at("im");
    char buf[3][32];
    std::snprintf(buf[0], sizeof buf[0], "%.7f", std::fabs(re));
    std::snprintf(buf[1], sizeof buf[1], "%.7f", im);
    std::snprintf(buf[2], sizeof buf[2], "%.7f", std::hypot(re, im));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(buf[k], printed.modes[i][k]) << "mode " << i;
  }

  // Each tank's zero frequency (in REALIZ's unit, to its three decimals)
  // is one of the JSON's zeros (in hertz).
  ASSERT_EQ(j.at("zeros").size(), printed.zero_freqs.size());
  const double per = hertz_per_unit(unit_letter(a[4]));
  for (const std::string& zf : printed.zero_freqs) {
    const double want = std::stod(zf);
    bool found = false;
    for (const auto& z : j.at("zeros")) {
      found = found || std::fabs(z.at("frequency").get<double>() / per - want) <= 0.0015;
    }
    EXPECT_TRUE(found) << "zero frequency " << zf;
  }
}

const RealizCase kCases[] = {
    {"Elliptic5AsBundled", "elliptic5", ""},
    {"Cheby5AsBundled", "cheby5", ""},
    {"Cheby4AsBundled", "cheby4", ""},
    {"Elliptic5OtherRemovalOneOhmRadians", "elliptic5", "2,1\n2\n1,1,2\n1\nR\n"},
    {"Elliptic5SinglyMegahertz", "elliptic5", "1,2\n1\n1,1,2\n50\nM\n"},
    {"Cheby5DualDoubly75Ohm", "cheby5", "2\n3,2,3,2,3\n75\nH\n"},
    {"Cheby4DualSingly600OhmRadians", "cheby4", "1\n3,2,3,2\n600\nR\n"},
    {"Cheby4DualDoublyMegahertz", "cheby4", "2\n3,2,3,2\n1\nM\n"},
};

std::string case_name(const testing::TestParamInfo<RealizCase>& i) {
  return i.param.name;
}

INSTANTIATE_TEST_SUITE_P(Answers, RealizAgreementTest, testing::ValuesIn(kCases),
                         case_name);

}  // namespace
}  // namespace zl::test
