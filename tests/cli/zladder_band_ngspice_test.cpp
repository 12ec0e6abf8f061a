// The equivalent band-pass ladders and Norton's transformations proved in
// ngspice: a ladder that explore lists, rebuilt by design from its name and
// order, meets the requirement as typed in ngspice's analysis of its deck
// (the loss at most the ripple over the pass band, at least the loss asked
// beyond the stop-band edges) and has the loss of the pi form's deck; the
// resonators to ground of --resonator-inductance have that inductance, and
// the ladder likewise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/cli/zladder_harness.h"
#include "tests/support/work_folder.h"

namespace zl::test {
namespace {

struct BandSpiceCase {
  std::string name;
  std::vector<std::string> requirements;  // type, edges, stop band, ripple, loss, response
  double f1, f2, f3, f4, ripple_db, loss_db;
  std::string ohms;
};

void PrintTo(const BandSpiceCase& c, std::ostream* os) { *os << c.name; }

std::string ac(const char* kind, int points, double lo, double hi) {
  char line[160];
  std::snprintf(line, sizeof line, ".ac %s %d %.17g %.17g", kind, points, lo, hi);
  return line;
}

Args with(const BandSpiceCase& c, Args more) {
  Args a = {"design", "--type", "bandpass", "--impedance", c.ohms};
  a.insert(a.end(), c.requirements.begin(), c.requirements.end());
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// The deck of the file meets the requirement in ngspice, and (when given)
// has the loss of the reference file's deck to 1e-6 dB over the band and
// the transitions.
void meets_in_ngspice(const WorkFolder& work, const std::string& deck_file,
                      const BandSpiceCase& c, const std::string& reference_file = "") {
  const std::string deck = work.read(deck_file);
  double pass_max = -1;
  for (const LossRow& r : spice_loss(work.path(), deck, ac("lin", 2001, c.f1, c.f2))) {
    pass_max = std::max(pass_max, r.db);
  }
  EXPECT_LE(pass_max, c.ripple_db + 1e-6);
  double stop_min = 1e300;
  for (const LossRow& r : spice_loss(work.path(), deck, ac("dec", 200, c.f3 / 10, c.f3))) {
    stop_min = std::min(stop_min, r.db);
  }
  for (const LossRow& r : spice_loss(work.path(), deck, ac("dec", 200, c.f4, 10 * c.f4))) {
    stop_min = std::min(stop_min, r.db);
  }
  EXPECT_GE(stop_min, c.loss_db - 1e-6);
  if (reference_file.empty()) return;
  const std::string reference_deck = work.read(reference_file);
  const std::string sweep = ac("lin", 1001, c.f3, c.f4);
  const std::vector<LossRow> a = spice_loss(work.path(), deck, sweep);
  const std::vector<LossRow> b = spice_loss(work.path(), reference_deck, sweep);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    // ngspice's own rounding of a deep stop band allows a little more.
    EXPECT_NEAR(a[i].db, b[i].db, 1e-6 + 1e-8 * b[i].db) << a[i].hz << " Hz";
  }
}

class BandLadderSpiceTest : public testing::TestWithParam<BandSpiceCase> {};

TEST_P(BandLadderSpiceTest, ExploresTopEquivalentLadderMeetsTheRequirement) {
  if (!have_ngspice()) GTEST_SKIP() << "ngspice not installed";
  const BandSpiceCase& c = GetParam();
  WorkFolder work;
  // The pi form's deck, the reference.
  const ProcessResult pi = run_zladder_in(work.path(), with(c, {"--netlist", "pi.cir"}));
  ASSERT_EQ(pi.status, 0) << pi.err;
  // explore's equivalent ladders: the first of the source's load, and the
  // last listed of it (another first and last branch, as a rule).
  Args e = with(c, {"--json", "--top", "0"});
  e[0] = "explore";
  const ProcessResult ex = run_zladder_in(work.path(), e);
  ASSERT_EQ(ex.status, 0) << ex.err;
  const nlohmann::json list = parsed_json(ex.out)["candidates"];
  std::vector<nlohmann::json> picked;
  for (const nlohmann::json& cand : list) {
    const double ohms = std::stod(c.ohms);
    if (!cand.contains("load_ohms") ||
        std::fabs(cand["load_ohms"].get<double>() - ohms) > 1e-9 * ohms) {
      continue;
    }
    if (picked.size() < 2) {
      picked.push_back(cand);
    } else {
      picked[1] = cand;
    }
  }
  ASSERT_EQ(picked.size(), 2u);
  for (const nlohmann::json& cand : picked) {
    const std::string form = cand["form"], removal = cand["removal"];
    const ProcessResult d = run_zladder_in(
        work.path(), with(c, {"--form", form, "--removal", removal, "--json", "--netlist",
                              "eq.cir"}));
    ASSERT_EQ(d.status, 0) << d.err;
    const nlohmann::json j = parsed_json(d.out);
    EXPECT_EQ(j["form"], form);
    EXPECT_EQ(j["removal"], removal);
    EXPECT_TRUE(j["analysis"]["agrees_with_design"].get<bool>());
    SCOPED_TRACE(form + " " + removal);
    meets_in_ngspice(work, "eq.cir", c, "pi.cir");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Designs, BandLadderSpiceTest,
    testing::Values(
        // 10 %, elliptic of odd order, 50 ohm.
        BandSpiceCase{"Elliptic10pc",
                      {"--edge", "950,1050", "--stopband", "900,1100", "--ripple", "0.1",
                       "--loss", "40"},
                      950, 1050, 900, 1100, 0.1, 40, "50"},
        // 1 %, Chebyshev of even order (equal terminations), 75 ohm.
        BandSpiceCase{"Chebyshev1pc75",
                      {"--edge", "995,1005", "--stopband", "985,1015", "--ripple", "0.5",
                       "--loss", "30", "--response", "chebyshev"},
                      995, 1005, 985, 1015, 0.5, 30, "75"},
        // An octave (100 %), Chebyshev of odd order.
        BandSpiceCase{"ChebyshevOctave",
                      {"--edge", "707.1,1414.2", "--stopband", "400,2500", "--ripple", "0.1",
                       "--loss", "40", "--response", "chebyshev"},
                      707.1, 1414.2, 400, 2500, 0.1, 40, "50"}),
    [](const testing::TestParamInfo<BandSpiceCase>& i) { return i.param.name; });

// --resonator-inductance on the tee form: every resonator to ground has the
// inductance asked to 1e-12, and the ladder meets the requirement in
// ngspice with the tee form's loss.
TEST(BandLadderSpice, ResonatorsOfOneInductanceMeetTheRequirement) {
  if (!have_ngspice()) GTEST_SKIP() << "ngspice not installed";
  const BandSpiceCase c{"Chebyshev10pc",
                        {"--edge", "950,1050", "--stopband", "900,1100", "--ripple", "0.1",
                         "--loss", "40", "--response", "chebyshev", "--form", "tee"},
                        950, 1050, 900, 1100, 0.1, 40, "50"};
  WorkFolder work;
  const ProcessResult tee = run_zladder_in(work.path(), with(c, {"--netlist", "tee.cir"}));
  ASSERT_EQ(tee.status, 0) << tee.err;
  const ProcessResult r = run_zladder_in(
      work.path(),
      with(c, {"--resonator-inductance", "20mH", "--json", "--netlist", "norton.cir"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = parsed_json(r.out);
  int resonators = 0;
  // A resonator to ground: a shunt inductor beside a shunt capacitor at one
  // node.
  for (const nlohmann::json& l : j["elements"]) {
    if (l["kind"] != "L" || l["branch"] != "shunt") continue;
    for (const nlohmann::json& cap : j["elements"]) {
      if (cap["kind"] == "C" && cap["branch"] == "shunt" && cap["from"] == l["from"] &&
          cap["to"] == l["to"]) {
        ++resonators;
        EXPECT_NEAR(l["value"].get<double>(), 20e-3, 20e-3 * 1e-12) << l["name"];
        break;
      }
    }
  }
  EXPECT_GE(resonators, 2);
  meets_in_ngspice(work, "norton.cir", c, "tee.cir");
}

}  // namespace
}  // namespace zl::test

namespace zl::test {
namespace {

// The 2.45 GHz band-pass, 100 MHz wide, as a Chebyshev: --form best with
// the buildable range and a resonator inductance in it takes a form whose
// every element lies inside, and that form meets the requirement in
// ngspice.
TEST(BandLadderSpice, TheBestFormOfA245GHzBandPassIsBuildable) {
  if (!have_ngspice()) GTEST_SKIP() << "ngspice not installed";
  const BandSpiceCase c{"Chebyshev245",
                        {"--edge", "2.4GHz,2.5GHz", "--stopband", "2.3GHz,2.6GHz", "--ripple",
                         "0.1", "--loss", "40", "--response", "chebyshev", "--l-range",
                         "0.5nH,1uH", "--c-range", "0.1pF,1uF"},
                        2.4e9, 2.5e9, 2.3e9, 2.6e9, 0.1, 40, "50"};
  WorkFolder work;
  const ProcessResult r = run_zladder_in(
      work.path(), with(c, {"--form", "best", "--resonator-inductance", "1nH", "--json",
                            "--netlist", "best.cir"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = parsed_json(r.out);
  EXPECT_TRUE(j["buildable"].get<bool>()) << j["outside_range"];
  for (const nlohmann::json& e : j["elements"]) {
    const double v = e["value"];
    if (e["kind"] == "L") {
      EXPECT_TRUE(v >= 0.5e-9 && v <= 1e-6) << e["name"];
    } else {
      EXPECT_TRUE(v >= 0.1e-12 && v <= 1e-6) << e["name"];
    }
  }
  meets_in_ngspice(work, "best.cir", c);
}

}  // namespace
}  // namespace zl::test
