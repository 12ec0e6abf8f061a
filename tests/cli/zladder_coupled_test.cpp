// `zladder design --form coupled-c|coupled-l` proved in ngspice: the tuned
// coupled resonators meet the requirement as typed (the loss at most the
// ripple over the pass band, at least the loss asked beyond the stop-band
// edges), and the deviation from the function that the JSON gives is the
// one ngspice measures between the coupled deck and the exact ladder's deck
// of the same order. Bad input is one line, status 1, nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/cli/zladder_harness.h"
#include "tests/support/work_folder.h"

namespace zl::test {
namespace {

struct CoupledCase {
  std::string name;
  std::string form;      // coupled-c or coupled-l
  std::string response;  // chebyshev or butterworth
  double fraction;       // (F2 - F1)/F0
  int order;             // 0: searched from the loss
  double loss_db;
  std::string inductance;  // --resonator-inductance in nH, "" for the default
  double load = 0;         // --load in ohms, 0 for the source's
};

std::string case_name(const testing::TestParamInfo<CoupledCase>& i) { return i.param.name; }

void PrintTo(const CoupledCase& c, std::ostream* os) { *os << c.name; }

// The band about 100 MHz: F1, F2 geometric about it, the stop edges one
// bandwidth beyond them.
struct Plan {
  double f1, f2, f3, f4;
};

Plan plan_of(double fraction) {
  const double f0 = 100e6, b = fraction * f0;
  const double f1 = 0.5 * (std::sqrt(b * b + 4 * f0 * f0) - b);
  return {f1, f1 + b, f1 - b, f1 + 2 * b};
}

std::string hz(double f) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.12g", f);
  return buf;
}

Args design_args(const CoupledCase& c, const std::string& form, int order) {
  const Plan p = plan_of(c.fraction);
  Args a = {"design", "--type", "bandpass", "--edge", hz(p.f1) + "," + hz(p.f2),
            "--stopband", hz(p.f3) + "," + hz(p.f4), "--loss", hz(c.loss_db),
            "--response", c.response, "--impedance", "50", "--form", form,
            "--json", "--netlist", "deck.cir"};
  if (c.response == "chebyshev") a.insert(a.end(), {"--ripple", "0.1"});
  if (order > 0) a.insert(a.end(), {"--order", std::to_string(order)});
  if (c.load > 0) a.insert(a.end(), {"--load", hz(c.load)});
  if (!c.inductance.empty() && form != "pi") {
    a.insert(a.end(), {"--resonator-inductance", c.inductance + "nH"});
  }
  return a;
}

struct Designed {
  nlohmann::json json;
  std::string deck;
};

Designed run_design(const WorkFolder& work, const Args& args) {
  const ProcessResult r = run_zladder_in(work.path(), args);
  EXPECT_EQ(r.status, 0) << r.err;
  return {parsed_json(r.out), work.read("deck.cir")};
}

std::string ac(const char* kind, int points, double lo, double hi) {
  char line[160];
  std::snprintf(line, sizeof line, ".ac %s %d %.17g %.17g", kind, points, lo, hi);
  return line;
}

class CoupledSpiceTest : public testing::TestWithParam<CoupledCase> {};

TEST_P(CoupledSpiceTest, MeetsTheRequirementAndItsDeviationIsNgspices) {
  if (!have_ngspice()) GTEST_SKIP() << "ngspice not installed";
  const CoupledCase& c = GetParam();
  const Plan p = plan_of(c.fraction);
  WorkFolder work;
  const Designed coupled = run_design(work, design_args(c, c.form, c.order));
  ASSERT_TRUE(coupled.json.is_object());
  EXPECT_EQ(coupled.json["form"], c.form);
  const int order = coupled.json["order"];
  if (c.order > 0) {
    EXPECT_EQ(order, c.order);
  }
  EXPECT_GE(order, 3);
  // Every resonator has the one inductor asked (or the default).
  const double l = coupled.json["coupled"]["resonator_inductance_h"];
  int resonators = 0;
  for (const nlohmann::json& e : coupled.json["elements"]) {
    const std::string name = e["name"];
    if (name.find('_') == std::string::npos && e["kind"] == "L") {
      ++resonators;
      EXPECT_EQ(e["value"].get<double>(), l) << name;
      EXPECT_EQ(e["branch"], "shunt") << name;
    }
  }
  EXPECT_EQ(resonators, order);
  if (!c.inductance.empty()) {
    EXPECT_NEAR(l, std::stod(c.inductance) * 1e-9, 1e-21);
  }

  // A load unlike the source lifts the function's whole loss by its
  // mismatch, 10 log10((R + RL)^2 / (4 R RL)).
  const double rl = c.load > 0 ? c.load : 50;
  const double mismatch = 10 * std::log10((50 + rl) * (50 + rl) / (4 * 50 * rl));
  const double amax = (c.response == "chebyshev" ? 0.1 : 10 * std::log10(2.0)) + mismatch;
  // The pass band, densely: nothing above the ripple (the deck's values
  // have 15 digits; the search's own figure is within 1e-6 dB of amax).
  double pass_max = -1;
  for (const LossRow& r : spice_loss(work.path(), coupled.deck, ac("lin", 8001, p.f1, p.f2))) {
    pass_max = std::max(pass_max, r.db);
  }
  EXPECT_LE(pass_max, amax + 1e-6);
  EXPECT_GE(pass_max, amax - 1e-6);  // the edges are held at the ripple
  // Beyond the stop-band edges, down a decade and up one.
  double stop_min = 1e300;
  for (const LossRow& r : spice_loss(work.path(), coupled.deck, ac("dec", 400, p.f3 / 10, p.f3))) {
    stop_min = std::min(stop_min, r.db);
  }
  for (const LossRow& r : spice_loss(work.path(), coupled.deck, ac("dec", 400, p.f4, 10 * p.f4))) {
    stop_min = std::min(stop_min, r.db);
  }
  EXPECT_GE(stop_min, c.loss_db - 1e-6);
  EXPECT_NEAR(stop_min, coupled.json["analysis"]["min_stopband_loss_db"].get<double>(), 1e-6);

  // The deviation: the exact ladder of the same order, both in ngspice at
  // the documented 4001 points from F3 to F4.
  WorkFolder exact_work;
  CoupledCase same = c;
  const Designed exact = run_design(exact_work, design_args(same, "pi", order));
  const std::vector<LossRow> a =
      spice_loss(work.path(), coupled.deck, ac("lin", 4001, p.f3, p.f4));
  const std::vector<LossRow> b =
      spice_loss(exact_work.path(), exact.deck, ac("lin", 4001, p.f3, p.f4));
  ASSERT_EQ(a.size(), 4001u);
  ASSERT_EQ(b.size(), 4001u);
  double deviation = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_NEAR(a[i].hz / b[i].hz, 1, 1e-14);
    deviation = std::max(deviation, std::fabs(a[i].db - b[i].db));
  }
  const double reported = coupled.json["deviation_db"];
  EXPECT_NEAR(reported, deviation, 1e-6 + 1e-9 * deviation);
  EXPECT_NEAR(coupled.json["coupled"]["deviation_band_hz"][0].get<double>() / p.f3, 1, 1e-11);
  EXPECT_NEAR(coupled.json["coupled"]["deviation_band_hz"][1].get<double>() / p.f4, 1, 1e-11);
  // An approximate form is never its function: its deviation is real.
  EXPECT_FALSE(coupled.json["coupled"]["exact"].get<bool>());
  EXPECT_GT(reported, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Designs, CoupledSpiceTest,
    testing::Values(
        CoupledCase{"C_Cheb3_1pc", "coupled-c", "chebyshev", 0.01, 3, 15, ""},
        CoupledCase{"C_Butter4_5pc", "coupled-c", "butterworth", 0.05, 4, 20, ""},
        CoupledCase{"C_Cheb5_10pc_Searched", "coupled-c", "chebyshev", 0.10, 0, 40, ""},
        CoupledCase{"C_Cheb6_20pc", "coupled-c", "chebyshev", 0.20, 6, 25, ""},
        CoupledCase{"C_Butter7_20pc", "coupled-c", "butterworth", 0.20, 7, 30, ""},
        CoupledCase{"C_Cheb7_10pc_Inductor", "coupled-c", "chebyshev", 0.10, 7, 40, "40"},
        CoupledCase{"L_Cheb7_1pc", "coupled-l", "chebyshev", 0.01, 7, 60, ""},
        CoupledCase{"L_Butter3_10pc", "coupled-l", "butterworth", 0.10, 3, 15, ""},
        CoupledCase{"L_Cheb4_5pc_Inductor", "coupled-l", "chebyshev", 0.05, 4, 25, "20"},
        CoupledCase{"L_Cheb5_20pc", "coupled-l", "chebyshev", 0.20, 5, 30, ""},
        CoupledCase{"L_Butter6_20pc_Searched", "coupled-l", "butterworth", 0.20, 0, 30, ""},
        CoupledCase{"C_Butter5_10pc_Load30", "coupled-c", "butterworth", 0.10, 5, 30, "", 30}),
    case_name);

// A searched order that the coupled form cannot meet is raised, with a
// note that says why; the exact ladder's order is lower.
TEST(CoupledOrderTest, AnOrderTheFormMissesIsRaisedWithANote) {
  WorkFolder work;
  const Args args = {"design", "--type", "bandpass", "--edge", "90MHz,110MHz", "--stopband",
                     "80MHz,120MHz", "--ripple", "0.1", "--loss", "30", "--response",
                     "chebyshev", "--json"};
  const ProcessResult exact = run_zladder_in(work.path(), args);
  ASSERT_EQ(exact.status, 0) << exact.err;
  Args coupled_args = args;
  coupled_args.insert(coupled_args.end(), {"--form", "coupled-c"});
  const ProcessResult coupled = run_zladder_in(work.path(), coupled_args);
  ASSERT_EQ(coupled.status, 0) << coupled.err;
  const nlohmann::json e = parsed_json(exact.out), j = parsed_json(coupled.out);
  EXPECT_GT(j["order"].get<int>(), e["order"].get<int>());
  bool noted = false;
  for (const nlohmann::json& n : j["notes"]) {
    noted = noted || n.get<std::string>().find(
                         "taken: the tuned coupled-c ladder of order " +
                         std::to_string(e["order"].get<int>())) != std::string::npos;
  }
  EXPECT_TRUE(noted) << j["notes"];
  EXPECT_TRUE(j["analysis"]["agrees_with_design"].get<bool>());
}

struct Refusal {
  std::string name;
  Args args;       // after "design"
  std::string says;  // a piece of the one line
};

class CoupledRefusalTest : public testing::TestWithParam<Refusal> {};

TEST_P(CoupledRefusalTest, OneLineStatusOneNothingWritten) {
  const Refusal& c = GetParam();
  WorkFolder work;
  Args args = {"design"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.insert(args.end(), {"--netlist", "deck.cir", "--schematic", "s.svg"});
  const ProcessResult r = run_zladder_in(work.path(), args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  EXPECT_TRUE(names_in(work.path()).empty());
}

const Args kBand = {"--type", "bandpass", "--edge", "95MHz,105MHz", "--stopband",
                    "85MHz,115MHz", "--loss", "30"};

Args with(Args more) {
  Args a = kBand;
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CoupledRefusalTest,
    testing::Values(
        Refusal{"Elliptic", with({"--ripple", "0.1", "--form", "coupled-c"}),
                "--form coupled-c takes the all-pole responses"},
        Refusal{"InverseChebyshev", with({"--response", "inverse-chebyshev", "--form", "coupled-l"}),
                "not inverse-chebyshev"},
        Refusal{"LowPass",
                {"--edge", "1MHz", "--stopband", "2MHz", "--ripple", "0.1", "--loss", "30",
                 "--response", "chebyshev", "--form", "coupled-c"},
                "--form coupled-c is for band-pass designs"},
        Refusal{"BandStop",
                {"--type", "bandstop", "--edge", "80MHz,120MHz", "--stopband", "95MHz,105MHz",
                 "--loss", "30", "--response", "butterworth", "--form", "coupled-l"},
                "not bandstop"},
        Refusal{"InductanceZero",
                with({"--response", "butterworth", "--form", "coupled-c",
                      "--resonator-inductance", "0nH"}),
                "is not above 0"},
        Refusal{"InductanceNegative",
                with({"--response", "butterworth", "--form", "coupled-c",
                      "--resonator-inductance", "-10nH"}),
                "negative"},
        Refusal{"InductanceWithoutUnit",
                with({"--response", "butterworth", "--form", "coupled-c",
                      "--resonator-inductance", "10"}),
                "has no unit H"},
        Refusal{"InductanceBelowTheLeast",
                with({"--response", "butterworth", "--form", "coupled-c",
                      "--resonator-inductance", "1nH"}),
                "the least at which coupled-c couples both terminations"},
        Refusal{"InductanceForALowPass",
                {"--edge", "1MHz", "--stopband", "2MHz", "--ripple", "0.1", "--loss", "30",
                 "--resonator-inductance", "10nH"},
                "--resonator-inductance sets the resonators of a band-pass design"},
        // The pi form's first resonator lies at the source: Norton's
        // transformations cannot move its inductance.
        Refusal{"InductanceForThePiForm",
                with({"--response", "butterworth", "--resonator-inductance", "10nH"}),
                "resonator 1 (to ground): the like pairs before it move its inductance only"},
        Refusal{"SinglyTerminated",
                with({"--response", "butterworth", "--form", "coupled-c", "--termination",
                      "single"}),
                "doubly terminated"},
        Refusal{"TooWide",
                {"--type", "bandpass", "--edge", "80MHz,125MHz", "--stopband", "60MHz,160MHz",
                 "--loss", "30", "--response", "butterworth", "--form", "coupled-l"},
                "wider than the 40 %"},
        Refusal{"OrderGivenTooLow",
                with({"--response", "chebyshev", "--ripple", "0.1", "--order", "3", "--form",
                      "coupled-c"}),
                "misses the requirement"}),
    [](const testing::TestParamInfo<Refusal>& i) { return i.param.name; });

TEST(CoupledRefusalTest, SynthTakesNoCoupledForm) {
  WorkFolder work;
  work.write("DATA.FIL", "");
  const ProcessResult approx = run_zladder_in(
      work.path(), {"approx", "--ripple", "0.1", "--edge", "1", "--stopband", "2", "--loss",
                    "40", "--output", "DATA.FIL"});
  ASSERT_EQ(approx.status, 0) << approx.err;
  const ProcessResult r = run_zladder_in(
      work.path(), {"synth", "DATA.FIL", "--form", "coupled-c", "--netlist", "deck.cir"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--form coupled-c is for band-pass designs"), std::string::npos) << r.err;
  EXPECT_FALSE(work.exists("deck.cir"));
}

}  // namespace
}  // namespace zl::test
