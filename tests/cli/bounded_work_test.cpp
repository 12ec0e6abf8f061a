// Runs whose work is bounded: the removal search that ends at a failure of
// the root search or at its work bound, and the responses (yield, plot,
// table) refused before anything is computed when they would take too long.
// Each case prints its wall time; what it asserts is the outcome: the
// refusal's text, or the design.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "approx/approximation.h"
#include "approx/data_fil.h"
#include "approx/requirements.h"
#include "design/ladder_synthesis.h"
#include "common/failure.h"
#include "tests/cli/zladder_harness.h"

namespace zl::test {
namespace {

// The DATA.FIL of the largest order accepted: 0.1 dB, nine zeros from 1.2
// times the edge, seven at infinity (order 25).
const char kOrder25[] =
    " 9 \r\n .5541904300939645 \r\n .5655236495661973 \r\n"
    " .5880497481261546 \r\n .6214245227882698 \r\n .6649740451349993 \r\n"
    " .7175156337123721 \r\n .7771607259485995 \r\n .8412123327604394 \r\n"
    " .9066536809091355 \r\n 7 \r\n .1 \r\n 1 \r\n";

struct BoundedCase {
  std::string name;
  Args args;
  int status = 1;
  // Parts of the standard error (a refusal) or output (a design), each of
  // which must be there, and one that must not (empty: none).
  std::vector<std::string> says;
  std::string never = {};
  // Runs to a bound of seconds in an optimized build: minutes unoptimized
  // (the sanitizer build is -O0, and the multiprecision arithmetic slows
  // some hundredfold), so it runs only where the code is optimized.
  bool optimized_only = false;
};

void PrintTo(const BoundedCase& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << a << " ";
}

class BoundedWorkTest : public testing::TestWithParam<BoundedCase> {};

TEST_P(BoundedWorkTest, EndsWithItsOutcome) {
  const BoundedCase& c = GetParam();
#if !defined(__OPTIMIZE__)
  if (c.optimized_only) GTEST_SKIP() << "minutes in an unoptimized build";
#endif
  WorkFolder work;
  work.write("DATA.FIL", kOrder25);
  const auto start = std::chrono::steady_clock::now();
  const ProcessResult r = run_zladder_in(work.path(), c.args);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "[ wall time ] " << c.name << ": " << seconds << " s\n";
  RecordProperty("wall_seconds", std::to_string(seconds));
  EXPECT_EQ(r.status, c.status) << r.err;
  const std::string& text = c.status == 0 ? r.out : r.err;
  for (const std::string& part : c.says) {
    EXPECT_NE(text.find(part), std::string::npos) << part << " not in:\n" << text;
  }
  if (!c.never.empty()) {
    EXPECT_EQ(text.find(c.never), std::string::npos) << text;
  }
  if (c.status != 0) {
    EXPECT_EQ(r.out, "");
    // A refused run writes none of the files it was asked for.
    EXPECT_FALSE(work.exists("p.svg"));
    EXPECT_FALSE(work.exists("t.csv"));
  }
}

Args design(const std::string& ripple, const std::string& stopband,
            const std::string& loss, const std::string& bits) {
  return {"design", "--ripple", ripple, "--edge", "1e6", "--stopband", stopband,
          "--loss", loss, "--precision", bits};
}

// The order-25 ladder of kOrder25, its removal given, with `more`.
Args order25(const Args& more) {
  Args a = {"synth", "DATA.FIL", "--removal", "1,2,3,4,5,6,7,8,9", "--precision",
            "113"};
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

const BoundedCase kCases[] = {
    // Once 5040 removal orders for 305 s: the root search fails for the
    // classical order, and that ends the run with the failure as it is.
    {"RootSearchFailureEndsTheSearch",
     design("1e-12", "2e6", "200", "56"),
     1,
     {"No convergence in BAIRSTOW"},
     "No removal order"},
    // Once 5040 orders for 52 s, each with an element not above 0: the
    // search ends at its work bound and asks for a removal order.
    {"SearchEndsAtItsWorkBound",
     design("1e-6", "1.5e6", "200", "56"),
     1,
     {"(the work bound of the search)", "give one with --removal"},
     "",
     true},
    // The same requirements at 113 bits: the classical order works.
    {"SameDesignAt113Bits",
     design("1e-6", "1.5e6", "200", "113"),
     0,
     {"Order 20 ", "Removal 9,7,5,3,1,2,4,6,8,"}},
    // A design the search finds at its 601st order stays as it was.
    {"LateRemovalOrderStillFound",
     design("1e-12", "2e6", "100", "113"),
     0,
     {"removal order 6,1,2,3,4,5 chosen"},
     "",
     true},
    // The yield run: trials times points.
    {"YieldTrialsAboveTheBound",
     order25({"--tolerance", "1", "--trials", "100000"}),
     1,
     {"The responses asked for would take some", "lower --trials or --points"}},
    {"YieldPointsAboveTheBound",
     order25({"--tolerance", "1", "--trials", "1000", "--points", "200000"}),
     1,
     {"(yield 35", "lower --trials or --points"}},
    {"YieldWithinTheBound",
     order25({"--tolerance", "1", "--trials", "15000", "--json"}),
     0,
     {"\"trials\": 15000"},
     {},
     true},
    // The plot: its point limit before anything is computed, and its curves
    // times its points with the table's rows.
    {"PlotPointsAboveItsLimit",
     order25({"--plot", "p.svg", "--points", "1000000"}),
     1,
     {"--points 1000000 is more than the plot holds (199199): lower --points"}},
    {"PlotAndTableAboveTheBound",
     order25({"--plot", "p.svg", "--csv", "t.csv", "--points", "199199",
              "--q-inductor", "100", "--eseries", "E24", "--tolerance", "1",
              "--trials", "5"}),
     1,
     {"plot 4.", "table 0.637 s", "lower --points"}},
    {"TableAndYieldAboveTheBound",
     order25({"--csv", "t.csv", "--points", "1000000", "--tolerance", "1",
              "--trials", "15"}),
     1,
     {"(yield 2.63 s, plot 0 s, table 3.2 s), above 5 s: lower --points"}},
};

std::string case_name(const testing::TestParamInfo<BoundedCase>& i) {
  return i.param.name;
}

INSTANTIATE_TEST_SUITE_P(Runs, BoundedWorkTest, testing::ValuesIn(kCases), case_name);

// The failure of the root search reaches the caller as it was raised, its
// kind and step kept, so that it can try again at 113 bits, where the same
// design (once 305 s of removal search) has its ladder.
TEST(RemovalSearchTest, RootSearchFailureReachesTheCallerAsRaised) {
  ApproxRequirements q;
  q.ripple_db = requirement_number("1e-12", "ripple");
  q.edge = requirement_number("1e6", "edge");
  q.stopband = requirement_number("2e6", "stop-band edge");
  q.loss_db = requirement_number("200", "loss");
  const ApproxDesign design = approximate(q);
  SynthesisRequest r;
  r.data_fil = data_fil_text(design, q);
  r.precision = Precision::k56;
  const auto start = std::chrono::steady_clock::now();
  try {
    synthesize(r);
    ADD_FAILURE() << "the 56-bit synthesis found a ladder";
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind(), FailureKind::kNoConvergence) << f.line();
    EXPECT_EQ(f.step(), "BAIRSTOW") << f.line();
  }
  std::cout << "[ wall time ] 56 bits: "
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
            << " s\n";
  r.precision = Precision::k113;
  const Synthesis s = synthesize(r);
  EXPECT_EQ(s.order, 20);
  // The classical order: the lowest zero in the middle.
  EXPECT_EQ(s.removal, (std::vector<int>{9, 7, 5, 3, 1, 2, 4, 6, 8}));
  EXPECT_TRUE(s.notes.empty());
}

}  // namespace
}  // namespace zl::test
