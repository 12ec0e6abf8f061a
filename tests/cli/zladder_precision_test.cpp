// --precision auto, the default of synth and design: the 56-bit ladder (the
// values of MODES and REALIZ) whenever its check agrees, the 113-bit one
// where it does not, each said in a note and in the JSON; and the design's
// own notes and warnings (an even order's load, a loss short of AMIN) in
// the table and the JSON alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cli/zladder_app.h"
#include "tests/cli/zladder_harness.h"

namespace zl::test {
namespace {

struct RunResult {
  int status = 0;
  std::string out, err;
};

RunResult run(Args args) {
  args.insert(args.begin(), "zladder");
  std::ostringstream out, err;
  RunResult r;
  r.status = run_zladder(args, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

nlohmann::json run_json(Args args) {
  args.push_back("--json");
  const RunResult r = run(args);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.status == 0 ? parsed_json(r.out) : nlohmann::json();
}

Args with(Args a, const Args& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

bool has_note_starting(const nlohmann::json& j, const std::string& start) {
  for (const auto& n : j.at("notes")) {
    if (n.get<std::string>().rfind(start, 0) == 0) return true;
  }
  return false;
}

// Element values, bit for bit.
void expect_same_elements(const nlohmann::json& a, const nlohmann::json& b) {
  ASSERT_EQ(a.at("elements").size(), b.at("elements").size());
  for (std::size_t i = 0; i < a.at("elements").size(); ++i) {
    EXPECT_EQ(a.at("elements")[i].at("value").get<double>(),
              b.at("elements")[i].at("value").get<double>())
        << a.at("elements")[i].at("name");
  }
}

// Designs whose 56-bit check agrees: the default gives the 56-bit ladder,
// exactly the one --precision 56 gives.
TEST(PrecisionAutoTest, TakesThe56BitLadderWhenItsCheckAgrees) {
  const std::vector<Args> designs = {
      {"design", "--ripple", "0.5", "--edge", "1000", "--stopband", "2000", "--loss", "60"},
      {"design", "--ripple", "0.1", "--edge", "1000", "--stopband", "1500", "--loss", "50",
       "--termination", "single"},
      {"design", "--type", "bandpass", "--ripple", "0.5", "--edge", "1e6,1.2e6",
       "--stopband", "0.9e6,1.35e6", "--loss", "40", "--terminations", "unequal"},
      {"design", "--ripple", "0.5", "--edge", "1000", "--order", "9", "--chebyshev"},
  };
  for (const Args& d : designs) {
    SCOPED_TRACE(d[2] + " " + d[4]);
    const nlohmann::json automatic = run_json(d);
    const nlohmann::json bits56 = run_json(with(d, {"--precision", "56"}));
    ASSERT_FALSE(automatic.is_null());
    EXPECT_EQ(automatic.at("precision"), 56);
    EXPECT_EQ(automatic.at("precision_requested"), "auto");
    EXPECT_EQ(bits56.at("precision_requested"), "56");
    EXPECT_TRUE(has_note_starting(automatic, "56-bit arithmetic"));
    EXPECT_FALSE(has_note_starting(bits56, "56-bit arithmetic"));
    EXPECT_TRUE(automatic.at("analysis").at("agrees_with_design").get<bool>());
    expect_same_elements(automatic, bits56);
  }
}

// The steep designs that 56 bits cannot make: --precision 56 refuses them,
// the default makes the 113-bit ladder and says
// why: a low-pass that the prediction knows (order 19: it takes 113 bits at
// once), a check that disagrees (the high-pass of that order, which the
// prediction leaves to the attempt), an element below 0 at 56 bits for
// every removal order the search tries (a band-stop of order 20).
TEST(PrecisionAutoTest, Takes113BitsWhereThe56BitLadderFails) {
  struct Case {
    Args design;
    std::string why;      // the note's start after "113-bit arithmetic: "
    std::string refusal;  // a part of the 56-bit refusal
    // Runs the 56-bit removal search to its work bound, seconds in an
    // optimized build and minutes at the sanitizers' -O0: there it is left
    // out.
    bool optimized_only = false;
  };
  const std::vector<Case> cases = {
      {{"design", "--ripple", "0.1", "--edge", "1e6", "--stopband", "1.05e6", "--loss",
        "130"},
       "56-bit ladders of order 19 at 0.1 dB and a stop band from 1.05 times the edge fail",
       "--precision 113"},
      {{"design", "--type", "highpass", "--ripple", "0.1", "--edge", "1e6", "--stopband",
        "0.952381e6", "--loss", "130"},
       "the 56-bit check disagreed by ", "--precision 113"},
      {{"design", "--type", "bandstop", "--ripple", "0.0014", "--edge",
        "760558.488,1314823.27", "--stopband", "796858.258,1254928.33", "--order", "20",
        "--infinity", "2"},
       "at 56 bits an element came out not above 0", "not above 0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
#if !defined(__OPTIMIZE__)
    if (c.optimized_only) continue;
#endif
    const RunResult refused = run(with(c.design, {"--precision", "56"}));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(c.refusal), std::string::npos) << refused.err;
    const nlohmann::json automatic = run_json(c.design);
    const nlohmann::json bits113 = run_json(with(c.design, {"--precision", "113"}));
    ASSERT_FALSE(automatic.is_null());
    EXPECT_EQ(automatic.at("precision"), 113);
    EXPECT_EQ(automatic.at("precision_requested"), "auto");
    EXPECT_TRUE(has_note_starting(automatic, "113-bit arithmetic: " + c.why))
        << automatic.at("notes");
    EXPECT_TRUE(automatic.at("analysis").at("agrees_with_design").get<bool>());
    expect_same_elements(automatic, bits113);
  }
}

// synth of the steep design's DATA.FIL chooses the same way.
TEST(PrecisionAutoTest, SynthOfASteepFileTakes113Bits) {
  WorkFolder work;
  const ProcessResult made =
      run_zladder_in(work.path(), {"approx", "--ripple", "0.1", "--edge", "1e6",
                                   "--stopband", "1.05e6", "--loss", "130"});
  ASSERT_EQ(made.status, 0) << made.err;
  const ProcessResult table = run_zladder_in(work.path(), {"synth"});
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find(", 113-bit arithmetic\n"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("Note: 113-bit arithmetic: the 56-bit check disagreed by "),
            std::string::npos);
  const ProcessResult refused = run_zladder_in(work.path(), {"synth", "--precision", "56"});
  EXPECT_EQ(refused.status, 1);
}

// The approximation's warning reaches the JSON as the table shows it, before
// those of the responses.
TEST(DesignNotesTest, JsonKeepsTheWarningsOfTheTable) {
  const Args d = {"design", "--ripple", "0.5", "--edge", "1000", "--stopband", "1100",
                  "--loss", "90", "--order", "5", "--eseries", "E6"};
  const RunResult table = run(d);
  ASSERT_EQ(table.status, 0) << table.err;
  const nlohmann::json j = run_json(d);
  ASSERT_GE(j.at("warnings").size(), 2u);
  const std::string shortfall = j.at("warnings")[0];
  EXPECT_NE(shortfall.find("short of the least stop-band loss 90 dB"), std::string::npos) << shortfall;
  EXPECT_NE(table.out.find(shortfall), std::string::npos);
  const std::string values = j.at("warnings")[1];
  EXPECT_EQ(values.rfind("no combination of the neighbouring standard values meets the mask", 0), 0u)
      << values;
  EXPECT_NE(table.out.find(values), std::string::npos);
  // Requirements met: no warnings at all.
  EXPECT_FALSE(run_json({"design", "--ripple", "0.5", "--edge", "1000", "--stopband",
                         "2000", "--loss", "60"})
                   .contains("warnings"));
}

// A doubly terminated even order has equal terminations by default, said
// in a note; --terminations unequal keeps its function's own load, and says
// so with the load the JSON gives; a z-domain option the transformation
// cannot take keeps it too, with why; odd orders and singly terminated
// ladders have no such note.
TEST(DesignNotesTest, EvenOrderNotesItsTerminations) {
  const Args even = {"design", "--ripple", "0.1", "--edge", "1000", "--stopband",
                     "1500", "--loss", "50"};
  const nlohmann::json equal = run_json(even);
  ASSERT_EQ(equal.at("order").get<int>() % 2, 0);
  EXPECT_EQ(equal.at("load_ohms").get<double>(), 50);
  EXPECT_EQ(equal.at("terminations"), "equal");
  const std::string by_default = "equal terminations by default: the even order's function "
                                 "transformed so that its load is the source's";
  EXPECT_TRUE(has_note_starting(equal, by_default));
  EXPECT_NE(run(even).out.find("Note: " + by_default), std::string::npos);

  const nlohmann::json unequal = run_json(with(even, {"--terminations", "unequal"}));
  ASSERT_EQ(unequal.at("order").get<int>() % 2, 0);
  char load[40];
  std::snprintf(load, sizeof load, "load %.4g ohm", unequal.at("load_ohms").get<double>());
  EXPECT_EQ(std::string(load), "load 36.89 ohm");
  EXPECT_TRUE(has_note_starting(
      unequal, std::string(load) + ": unequal terminations as asked, the even order's "
                                   "function untransformed"));
  EXPECT_FALSE(has_note_starting(unequal, "equal terminations by default"));

  const nlohmann::json bits56 = run_json(with(even, {"--precision", "56"}));
  EXPECT_EQ(bits56.at("load_ohms"), unequal.at("load_ohms"));
  EXPECT_TRUE(has_note_starting(bits56, std::string(load) +
                                            ": an even order cannot have equal terminations"));
  EXPECT_TRUE(has_note_starting(bits56, "equal terminations by default could not be had: "
                                        "--precision 56"));

  for (const Args& other :
       {with(even, {"--termination", "single"}),
        Args{"design", "--ripple", "0.5", "--edge", "1000", "--stopband", "2000", "--loss",
             "60"}}) {
    const nlohmann::json j = run_json(other);
    EXPECT_FALSE(has_note_starting(j, "load ")) << other.back();
    EXPECT_FALSE(has_note_starting(j, "equal terminations")) << other.back();
    EXPECT_FALSE(has_note_starting(j, "order ")) << other.back();  // "order 5 is odd..."
  }
}

}  // namespace
}  // namespace zl::test
