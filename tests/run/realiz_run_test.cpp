// Whole runs, MODES into REALIZ through the real hand-over and console,
// piped. The element values are checked against independent sources: the
// closed-form low-pass prototypes of the equal-ripple filter, and for the
// filter with finite zeros the loss of the printed ladder itself.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "analysis/network.h"
#include "analysis/response.h"
#include "tests/support/process.h"
#include "tests/support/prototype.h"
#include "tests/support/realized_ladder.h"

namespace zl::test {
namespace {

// One printed row of the element table, in farads, henries and the unit of
// WP.
struct Row {
  int k = 0;
  long double C = 0, L = 0, ZF = 0;  // 0 where the row has no such field
};

struct Table {
  std::vector<Row> rows;
  std::optional<long double> load;  // ohms; empty: singly terminated
  bool singly = false;
};

long double number(std::string s) {
  for (char& c : s) {
    if (c == 'D') c = 'E';
  }
  return std::stold(s);
}

// The table as the report's templates lay it out; every row must match one
// of them.
Table parse_table(const std::string& out) {
  const std::string head =
      "   CAP(FARADS)          IND(HENRIES)            ZERO FREQ.\n";
  Table t;
  std::size_t pos = out.find(head);
  EXPECT_NE(pos, std::string::npos) << out;
  if (pos == std::string::npos) return t;
  pos += head.size();
  const std::string f = R"((\.\d{6}D[+-]\d\d))";
  const std::regex cap("^C\\(([ \\d]\\d)\\)=" + f + " {11}- - - -$");
  const std::regex ind("^ {5}- - - - {11}L\\(([ \\d]\\d)\\)=" + f + "$");
  const std::regex tank("^C\\(([ \\d]\\d)\\)=" + f + " {6}L\\(([ \\d]\\d)\\)=" +
                        f + R"( {5}([ \d]{6}\.\d{3}) {4}$)");
  const std::regex load(R"(^LOAD IMPEDANCE = (\.\d{4}D[+-]\d\d) OHMS$)");
  bool table_done = false;
  while (pos < out.size()) {
    const std::size_t end = out.find('\n', pos);
    const std::string line = out.substr(pos, end - pos);
    pos = end == std::string::npos ? out.size() : end + 1;
    std::smatch m;
    if (!table_done && std::regex_match(line, m, cap)) {
      t.rows.push_back({std::stoi(m[1]), number(m[2]), 0, 0});
    } else if (!table_done && std::regex_match(line, m, ind)) {
      t.rows.push_back({std::stoi(m[1]), 0, number(m[2]), 0});
    } else if (!table_done && std::regex_match(line, m, tank)) {
      EXPECT_EQ(m[1], m[3]);
      t.rows.push_back(
          {std::stoi(m[1]), number(m[2]), number(m[4]), number(m[5])});
    } else if (!table_done && line.empty()) {
      table_done = true;
    } else if (table_done && std::regex_match(line, m, load)) {
      t.load = number(m[1]);
    } else if (table_done && line == "NETWORK IS SINGLY TERMINATED") {
      t.singly = true;
    } else {
      ADD_FAILURE() << "unexpected line [" << line << "]";
    }
  }
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    EXPECT_EQ(t.rows[i].k, static_cast<int>(i) + 1);
  }
  return t;
}

struct SuiteRun {
  ProcessResult result;
  Table table;
};

SuiteRun run_example(const std::string& example, const std::string& answers) {
  WorkFolder work;
  work.write("DATA.FIL", read_file(source("examples/" + example + "/DATA.FIL")));
  SuiteRun r{run_program(bin("MODES"), work.path(), answers), {}};
  EXPECT_EQ(r.result.err, "");
  EXPECT_EQ(r.result.status, 0);
  r.table = parse_table(r.result.out);
  return r;
}

// The pass-band edge in rad/s as REALIZ forms it: WP * 2 * pi * unit, with
// its single-precision pi (3294199 / 2^20).
long double edge(long double wp, long double unit) {
  return wp * 2 * (3294199.0L / 1048576.0L) * unit;
}

// The printed values carry six digits.
constexpr long double kPrinted = 6e-6L;

void expect_rel(long double got, long double want, long double rel,
                const std::string& what) {
  EXPECT_LE(std::fabs(got - want), rel * std::fabs(want))
      << what << ": " << got << " vs " << want;
}

TEST(RealizRunTest, SinglyTerminatedChebyshevMatchesTheClosedForm) {
  // examples/cheby5: order 5, 0.5 dB, WP = 1000 typed as kHz; 50 ohms.
  const SuiteRun r = run_example("cheby5", "1\n2,3,2,3,2\n50\nK\n");
  ASSERT_EQ(r.table.rows.size(), 5u);
  EXPECT_TRUE(r.table.singly);
  EXPECT_FALSE(r.table.load);
  const auto p = singly_terminated_prototype<long double>(5, 0.5L);
  const long double w0 = edge(1000, 1000), rin = 50;
  for (int k = 1; k <= 5; ++k) {
    const Row& row = r.table.rows[k - 1];
    if (k % 2 == 1) {
      expect_rel(row.C, p.g[k] / (rin * w0), kPrinted, "C" + std::to_string(k));
      EXPECT_EQ(row.L, 0);
    } else {
      expect_rel(row.L, p.g[k] * rin / w0, kPrinted, "L" + std::to_string(k));
      EXPECT_EQ(row.C, 0);
    }
  }
}

TEST(RealizRunTest, SinglyTerminatedDualLadderBeginsWithAnInductor) {
  const SuiteRun r = run_example("cheby5", "1\n3 2 3 2 3\n50\nK\n");
  ASSERT_EQ(r.table.rows.size(), 5u);
  const auto p = singly_terminated_prototype<long double>(5, 0.5L);
  const long double w0 = edge(1000, 1000), rin = 50;
  // The dual ladder: inductors where the other has capacitors, same g.
  expect_rel(r.table.rows[0].L, p.g[1] * rin / w0, kPrinted, "L1");
  expect_rel(r.table.rows[1].C, p.g[2] / (rin * w0), kPrinted, "C2");
  expect_rel(r.table.rows[4].L, p.g[5] * rin / w0, kPrinted, "L5");
}

TEST(RealizRunTest, DoublyTerminatedEvenOrderHasItsOwnLoad) {
  // examples/cheby4: order 4, 0.5 dB, WP = 1 typed as kHz; 50 ohms.
  const SuiteRun r = run_example("cheby4", "2\n2,3,2,3\n50\nK\n");
  ASSERT_EQ(r.table.rows.size(), 4u);
  const auto p = doubly_terminated_prototype<long double>(4, 0.5L);
  const long double w0 = edge(1, 1000), rin = 50;
  expect_rel(r.table.rows[0].C, p.g[1] / (rin * w0), kPrinted, "C1");
  expect_rel(r.table.rows[1].L, p.g[2] * rin / w0, kPrinted, "L2");
  expect_rel(r.table.rows[2].C, p.g[3] / (rin * w0), kPrinted, "C3");
  expect_rel(r.table.rows[3].L, p.g[4] * rin / w0, kPrinted, "L4");
  ASSERT_TRUE(r.table.load);
  // Four digits printed; the even order's load differs from the input.
  expect_rel(*r.table.load, rin * p.load_r, 6e-5L, "load");
  EXPECT_LT(*r.table.load, 40);
}

TEST(RealizRunTest, DoublyTerminatedEllipticLadderHasItsLossAndNotches) {
  // examples/elliptic5: zeros z = 0.9 and 0.7, one zero at infinity, 0.1 dB,
  // WP = 1000 Hz; structure first typed wrongly (a 2 must be followed by a
  // 3), then with blanks after the commas.
  const SuiteRun r =
      run_example("elliptic5", "1,2\n2\n1,2,1\n1, 1, 2\n50\nH\n");
  const std::string& out = r.result.out;
  EXPECT_NE(out.find("ENTER THE CODES FOR THE FILTER STRUCTURE\n1,2,1\n"
                     "?Redo from start\n"
                     "ENTER THE CODES FOR THE FILTER STRUCTURE\n1, 1, 2\n"),
            std::string::npos);
  ASSERT_EQ(r.table.rows.size(), 5u);
  ASSERT_TRUE(r.table.load);
  const long double rin = 50, wp = 1000, w0 = edge(wp, 1), amax = 0.1L;

  // The printed ladder, normalized back to 1 ohm and the edge at 1 rad/s.
  std::array<long double, kSlotSize + 1> CN{}, LN{};
  for (const Row& row : r.table.rows) {
    CN[row.k] = row.C * rin * w0;
    LN[row.k] = row.L * w0 / rin;
  }
  const Network net =
      network_from_slots(CN, LN, static_cast<int>(r.table.rows.size()),
                         std::optional<long double>(*r.table.load / rin));
  // Shunt C, tank, shunt C, tank, shunt C.
  auto is_tank = [&](std::size_t b) {
    return net.branches[b].place == Place::kSeries &&
           net.branches[b].arm.form == Arm::Form::kParallel;
  };
  ASSERT_EQ(net.branches.size(), 5u);
  ASSERT_TRUE(is_tank(1));
  ASSERT_TRUE(is_tank(3));
  EXPECT_EQ(net.branches[4].place, Place::kShunt);

  // In the pass band the loss stays between 0 and AMAX (the printed values
  // have six digits, which moves the loss by a few 1e-5 dB), with AMAX at
  // the edge; beyond it the loss rises.
  const long double slack = 2e-4L;
  for (int i = 0; i <= 2000; ++i) {
    const long double w = i / 2000.0L;
    const long double loss = insertion_loss_db(net, w);
    EXPECT_GE(loss, -slack) << w;
    EXPECT_LE(loss, amax + slack) << w;
  }
  EXPECT_NEAR(static_cast<double>(insertion_loss_db(net, 1.0L)),
              static_cast<double>(amax), 1e-3);
  EXPECT_GT(insertion_loss_db(net, 1.2L), amax);

  // The notches: each branch resonates at its zero, w = 1/sqrt(1 - z^2), in
  // the order of removal, and the printed zero frequency is WP times it.
  const long double zeros[] = {0.9L, 0.7L};
  for (int m = 0; m < 2; ++m) {
    const Arm& tank = net.branches[1 + 2 * m].arm;
    const long double tank_c = net.elements[tank.parts[0].element].value;
    const long double tank_l = net.elements[tank.parts[1].element].value;
    const long double wz = 1 / std::sqrt(1 - zeros[m] * zeros[m]);
    expect_rel(1 / std::sqrt(tank_l * tank_c), wz, 2 * kPrinted, "resonance");
    EXPECT_NEAR(static_cast<double>(r.table.rows[1 + 2 * m].ZF),
                static_cast<double>(wp * wz), 6e-4);
    EXPECT_GT(insertion_loss_db(net, wz), 40) << "notch " << m;
  }
}

}  // namespace
}  // namespace zl::test
