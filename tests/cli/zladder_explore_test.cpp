// `zladder explore` and `design --removal best` as a user runs them: the
// candidates of a small case, each checked against `design --removal R
// --form F --json` of its own order and form (the figures recomputed here
// from the elements listed there), a specification FILE in place of the
// requirements, and the refusals (one line, status 1, nothing written).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/zladder_harness.h"

namespace zl::test {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Three finite zeros (order 7): six orders, twelve candidates, four of
// them realizable.
const Args kSmall = {"--ripple", "0.01", "--edge", "1000", "--stopband", "1100",
                     "--order", "7"};

Args with(Args a, const Args& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

std::string removal_text(const nlohmann::json& removal) {
  std::string t;
  for (const auto& z : removal) t += (t.empty() ? "" : ",") + std::to_string(z.get<int>());
  return t;
}

bool near(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::fabs(b); }

TEST(ZladderExplore, SmallCaseAgreesWithTheLadderOfEachOrderAndForm) {
  WorkFolder work;
  const ProcessResult r =
      run_zladder_in(work.path(), with(Args{"explore"}, with(kSmall, {"--json", "--top", "0"})));
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = parsed_json(r.out);
  ASSERT_EQ(j.size(), 1u);
  const nlohmann::json& list = j.at("candidates");
  ASSERT_EQ(list.size(), 12u);  // 2 * 3!
  std::set<std::string> seen;
  std::size_t realizable = 0;
  for (const nlohmann::json& c : list) {
    for (const char* key : {"removal", "form", "realizable", "inductance_spread",
                            "capacitance_spread", "total_inductance", "total_capacitance",
                            "min_element", "max_element", "sensitivity_db_per_percent"}) {
      ASSERT_TRUE(c.contains(key)) << key << " in " << c.dump();
    }
    EXPECT_FALSE(c.contains("yield"));  // no tolerance
    const std::string removal = removal_text(c.at("removal"));
    const std::string form = c.at("form");
    seen.insert(removal + " " + form);
    const ProcessResult d = run_zladder_in(
        work.path(),
        with(Args{"design"}, with(kSmall, {"--removal", removal, "--form", form, "--json"})));
    if (!c.at("realizable").get<bool>()) {
      EXPECT_EQ(d.status, 1) << removal << " " << form;
      EXPECT_TRUE(c.at("inductance_spread").is_null());
      EXPECT_TRUE(c.at("sensitivity_db_per_percent").is_null());
      continue;
    }
    ++realizable;
    ASSERT_EQ(d.status, 0) << d.err;
    const nlohmann::json ladder = parsed_json(d.out);
    // The figures from the elements of that ladder.
    std::vector<double> l, cap;
    double lo = 1e300, hi = 0;
    const double w = kTwoPi * ladder.at("edge").get<double>();
    const double r0 = ladder.at("source_ohms").get<double>() > 0
                          ? ladder.at("source_ohms").get<double>()
                          : ladder.at("load_ohms").get<double>();
    for (const nlohmann::json& e : ladder.at("elements")) {
      const double v = e.at("value");
      const bool ind = e.at("kind") == "L";
      (ind ? l : cap).push_back(v);
      const double n = ind ? v * w / r0 : v * w * r0;
      lo = std::min(lo, n);
      hi = std::max(hi, n);
    }
    double total_l = 0, total_c = 0;
    for (double v : l) total_l += v;
    for (double v : cap) total_c += v;
    const auto spread = [](const std::vector<double>& v) {
      return *std::max_element(v.begin(), v.end()) / *std::min_element(v.begin(), v.end());
    };
    const std::string at = removal + " " + form;
    EXPECT_PRED2(near, c.at("inductance_spread").get<double>(), spread(l)) << at;
    EXPECT_PRED2(near, c.at("capacitance_spread").get<double>(), spread(cap)) << at;
    EXPECT_PRED2(near, c.at("total_inductance").get<double>(), total_l) << at;
    EXPECT_PRED2(near, c.at("total_capacitance").get<double>(), total_c) << at;
    // Normalized at the edge of the ladder's own frequency scale, which at
    // 56 bits is REALIZ's: its pi, 3.141593, is 1.1e-7 above the true one.
    EXPECT_NEAR(c.at("min_element").get<double>(), lo, 2e-7 * lo) << at;
    EXPECT_NEAR(c.at("max_element").get<double>(), hi, 2e-7 * hi) << at;
    EXPECT_GT(c.at("sensitivity_db_per_percent").get<double>(), 0) << at;
  }
  EXPECT_EQ(seen.size(), 12u);
  EXPECT_EQ(realizable, 4u);
  // Realizable first, by the larger spread.
  double last = 0;
  for (std::size_t i = 0; i < realizable; ++i) {
    const double s = std::max(list[i].at("inductance_spread").get<double>(),
                              list[i].at("capacitance_spread").get<double>());
    EXPECT_GE(s, last * (1 - 1e-9));
    last = s;
  }
  EXPECT_TRUE(std::filesystem::is_empty(work.path()));
}

TEST(ZladderExplore, YieldIsThatOfTheDesignsOwnRun) {
  // Each candidate's yield against the yield run of `design --removal R
  // --form F` with the same tolerance, trials, seed and grid (--points): the
  // pi ladder is the same to the bit, so is its yield; the tee form made by
  // the design core's own path differs in the last bits of its values.
  WorkFolder work;
  // A coarse grid, so that the run's own --points matters: at 3 % one
  // trial of the 50 fails on 1001 points that passes on 11.
  const Args yield = {"--tolerance", "3", "--trials", "50", "--points", "11"};
  const ProcessResult r = run_zladder_in(
      work.path(), with(Args{"explore"}, with(kSmall, with(yield, {"--json", "--top", "0",
                                                                   "--rank", "yield"}))));
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json list = parsed_json(r.out).at("candidates");
  ASSERT_EQ(list.size(), 12u);
  double last = 1;
  for (const nlohmann::json& c : list) {
    ASSERT_TRUE(c.contains("yield")) << c.dump();
    if (!c.at("realizable").get<bool>()) {
      EXPECT_TRUE(c.at("yield").is_null());
      continue;
    }
    const double y = c.at("yield");
    EXPECT_LE(y, last);  // ranked by yield, highest first
    last = y;
    const std::string form = c.at("form");
    const ProcessResult d = run_zladder_in(
        work.path(), with(Args{"design"},
                          with(kSmall, with(yield, {"--removal", removal_text(c.at("removal")),
                                                    "--form", form, "--json"}))));
    ASSERT_EQ(d.status, 0) << d.err;
    const double want = parsed_json(d.out).at("tolerance").at("yield");
    if (form == "pi") {
      EXPECT_EQ(y, want) << c.dump();
    } else {
      EXPECT_NEAR(y, want, 1.0 / 50) << c.dump();
    }
  }
}

// Ranked by yield, the table reads as a designer reads it: totals with SI
// prefixes, the element at the minimum and maximum named, each yield with
// its 95 % interval, and candidates whose yields the trials cannot tell
// apart sharing a place: the two forms of one removal order (duals, the
// same yield) always, a yield below the first's interval never.
TEST(ZladderExplore, YieldRanksShowTheirIntervalAndTies) {
  const Args args = {"explore", "--ripple", "0.5", "--edge", "1kHz", "--stopband", "1.3kHz",
                     "--loss", "50", "--tolerance", "2", "--trials", "200", "--rank", "yield"};
  WorkFolder work;
  const ProcessResult t = run_zladder_in(work.path(), args);
  ASSERT_EQ(t.status, 0) << t.err;
  EXPECT_NE(t.out.find(" mH "), std::string::npos) << t.out;
  EXPECT_NE(t.out.find(" uF "), std::string::npos) << t.out;
  EXPECT_NE(t.out.find("Yield (95 % interval)"), std::string::npos) << t.out;
  const ProcessResult r = run_zladder_in(work.path(), with(args, {"--json"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json c = parsed_json(r.out).at("candidates");
  ASSERT_EQ(c.size(), 4u);
  for (const auto& x : c) {
    const double y = x.at("yield").get<double>();
    EXPECT_LE(x.at("yield_interval")[0].get<double>(), y);
    EXPECT_GE(x.at("yield_interval")[1].get<double>(), y);
    const std::string name = x.at("min_element_name").get<std::string>();
    EXPECT_TRUE(name[0] == 'C' || name[0] == 'L') << name;
  }
  for (std::size_t i = 0; i + 1 < c.size(); i += 2) {
    ASSERT_EQ(c[i].at("removal"), c[i + 1].at("removal"));
    EXPECT_EQ(c[i].at("rank"), c[i + 1].at("rank"));
  }
  EXPECT_EQ(c[0].at("rank"), 1);
  const double low = c[0].at("yield_interval")[0].get<double>();
  for (const auto& x : c) {
    EXPECT_EQ(x.at("rank") == 1, x.at("yield").get<double>() >= low) << x;
  }
}

TEST(ZladderExplore, RemovalBestRealizesTheTopCandidateAndSaysWhich) {
  WorkFolder work;
  for (const Args& rank : {Args{}, Args{"--rank", "inductance"}}) {
    const ProcessResult e =
        run_zladder_in(work.path(), with(Args{"explore"}, with(kSmall, with(rank, {"--json"}))));
    ASSERT_EQ(e.status, 0) << e.err;
    const nlohmann::json top = parsed_json(e.out).at("candidates").at(0);
    const std::string removal = removal_text(top.at("removal"));
    const std::string form = top.at("form");
    const ProcessResult best = run_zladder_in(
        work.path(),
        with(Args{"design"}, with(kSmall, with(rank, {"--removal", "best", "--json"}))));
    ASSERT_EQ(best.status, 0) << best.err;
    const ProcessResult given = run_zladder_in(
        work.path(),
        with(Args{"design"}, with(kSmall, {"--removal", removal, "--form", form, "--json"})));
    ASSERT_EQ(given.status, 0) << given.err;
    const nlohmann::json b = parsed_json(best.out);
    const nlohmann::json g = parsed_json(given.out);
    EXPECT_EQ(b.at("elements"), g.at("elements"));
    EXPECT_EQ(b.at("form"), form);
    const std::string note = "removal order " + removal + ", " + form + " form: the best by " +
                             (rank.empty() ? "spread" : rank[1]);
    const auto notes = b.at("notes").get<std::vector<std::string>>();
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(),
                            [&](const std::string& n) { return n.rfind(note, 0) == 0; }))
        << note << "\n" << b.at("notes").dump();
  }
}

TEST(ZladderExplore, SpecificationFileInPlaceOfTheRequirements) {
  WorkFolder work;
  work.write("DATA.FIL", read_file(source("examples/elliptic5/DATA.FIL")));
  const ProcessResult r =
      run_zladder_in(work.path(), {"explore", "DATA.FIL", "--json", "--top", "0"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json list = parsed_json(r.out).at("candidates");
  ASSERT_EQ(list.size(), 4u);  // two finite zeros
  for (const nlohmann::json& c : list) {
    ASSERT_TRUE(c.at("realizable").get<bool>()) << c.dump();
    const ProcessResult s = run_zladder_in(
        work.path(), {"synth", "DATA.FIL", "--removal", removal_text(c.at("removal")), "--form",
                      c.at("form").get<std::string>(), "--json"});
    ASSERT_EQ(s.status, 0) << s.err;
    double total_l = 0;
    const nlohmann::json ladder = parsed_json(s.out);
    for (const nlohmann::json& e : ladder.at("elements")) {
      if (e.at("kind") == "L") total_l += e.at("value").get<double>();
    }
    EXPECT_PRED2(near, c.at("total_inductance").get<double>(), total_l);
  }
  // The table: the count line and the first --top rows.
  const ProcessResult t = run_zladder_in(work.path(), {"explore", "DATA.FIL", "--top", "1"});
  ASSERT_EQ(t.status, 0) << t.err;
  EXPECT_NE(t.out.find("4 candidates, 4 realizable"), std::string::npos) << t.out;
  EXPECT_NE(t.out.find("(3 more: --top 0 shows all)"), std::string::npos) << t.out;
}

struct BadCase {
  Args args;
  std::string says;
};

TEST(ZladderExplore, BadInputIsOneLineStatusOneAndNothingWritten) {
  const std::vector<BadCase> cases = {
      {with(Args{"explore"}, with(kSmall, {"--rank", "spreads"})), "--rank \"spreads\""},
      {with(Args{"explore"}, with(kSmall, {"--rank", ""})), "--rank"},
      {with(Args{"explore"}, with(kSmall, {"--rank", "yield"})), "--tolerance"},
      {with(Args{"explore"}, with(kSmall, {"--top", "-1"})), "--top"},
      {with(Args{"explore"}, with(kSmall, {"--top", "ten"})), "--top"},
      {with(Args{"explore"}, with(kSmall, {"--top", "1e3"})), "--top"},
      {with(Args{"explore"}, with(kSmall, {"--top", "99999999999"})), "--top"},
      {with(Args{"explore"}, with(kSmall, {"--threads", "300"})), "--threads"},
      {with(Args{"explore"}, with(kSmall, {"--removal", "1,2,3"})), "--removal"},
      {with(Args{"explore"}, with(kSmall, {"--q-inductor", "50"})), "--q-inductor"},
      {with(Args{"explore"}, with(kSmall, {"--eseries", "E24"})), "--eseries"},
      {with(Args{"explore"}, with(kSmall, {"--c-esl", "1nH"})), "--c-esl"},
      {with(Args{"explore"}, with(kSmall, {"--tolerance", "1", "--trials", "100000"})),
       "lower --trials"},
      {with(Args{"explore"}, with(kSmall, {"--netlist", "x.cir"})), "--netlist"},
      {with(Args{"explore"}, with(kSmall, {"--plot", "x.svg"})), "--plot"},
      {with(Args{"explore"}, with(kSmall, {"--schematic", "x.svg"})), "--schematic"},
      {with(Args{"explore"}, with(kSmall, {"--output", "x.fil"})), "--output"},
      {with(Args{"explore"}, with(kSmall, {"--step", "step.csv"})), "time responses"},
      {with(Args{"explore"}, with(kSmall, {"--time-figures"})), "time responses"},
      {with(Args{"explore"}, with(kSmall, {"--equalize", "2"})), "the equalizer"},
      {with(Args{"explore", "DATA.FIL"}, kSmall), "not both"},
      {{"explore", "--ripple", "0.1"}, "--edge"},
      {{"explore", "--response", "butterworth", "--edge", "1000", "--order", "5",
        "--reflection-zeros", "maximum"},
       "explore lists both sides of the reflection zeros"},
      {{"design", "--response", "inverse-chebyshev", "--edge", "1000", "--stopband", "1500",
        "--loss", "40", "--order", "5", "--removal", "best", "--load", "75"},
       "--load: explore takes"},
      {with(Args{"explore"}, with(kSmall, {"--load", "75"})), "--load: explore takes"},
      {{"explore", "missing.fil"}, "missing.fil"},
      {with(Args{"design"}, with(kSmall, {"--removal", "best", "--rank", "cost", "--netlist",
                                          "x.cir"})),
       "--rank \"cost\""},
      {with(Args{"design"}, with(kSmall, {"--removal", "best", "--rank", "yield", "--netlist",
                                          "x.cir"})),
       "--tolerance"},
      {with(Args{"design"}, with(kSmall, {"--rank", "spread", "--netlist", "x.cir"})),
       "--removal best"},
      {with(Args{"design"}, with(kSmall, {"--removal", "bst"})), "--removal"},
  };
  for (const BadCase& c : cases) {
    WorkFolder work;
    work.write("DATA.FIL", read_file(source("examples/elliptic5/DATA.FIL")));
    const ProcessResult r = run_zladder_in(work.path(), c.args);
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(r.status, 1) << shown;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_EQ(r.err.rfind("zladder: ", 0), 0u) << shown << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << shown << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << shown << r.err;
    EXPECT_FALSE(names_internals(r.err)) << shown << r.err;
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(work.path())) {
      ++files;
      EXPECT_EQ(e.path().filename(), "DATA.FIL") << shown;
    }
    EXPECT_EQ(files, 1u) << shown;
  }
}

}  // namespace
}  // namespace zl::test
