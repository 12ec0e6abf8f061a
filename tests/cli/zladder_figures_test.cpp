// The figures of real parts in `zladder design`: the loss at the centre of
// every pass band, the pass-band range and the least stop-band loss of the
// ladder with a finite Q (and with standard values), judged by ngspice on
// the deck of the same run, for all four types; and the yield's pass-band
// limit: the ripple plus the margin for lossless parts, the nominal lossy
// ladder's greatest pass-band loss plus the margin with a Q, --max-loss when
// given, each named in the JSON and the table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/cli/zladder_harness.h"

namespace zl::test {
namespace {

// Loss agreement with ngspice: the deck's values carry 15 digits.
constexpr double kSpiceTol = 1e-6;
// The masks of a low-pass and a high-pass lie where the realized ladder's
// edge is, which REALIZ's frequency scale puts some 1e-7 from the typed one;
// on the steep loss at a stop edge that is up to some 1e-5 dB, and the
// plot's range moves with it.
constexpr double kEdgeTol = 1e-4;
constexpr double kPlotRangeTol = 1e-6;

struct Designed {
  ProcessResult run;
  nlohmann::json json;
  std::string deck;
};

Designed design_in(const WorkFolder& work, Args args, bool json = true) {
  args.insert(args.begin(), "design");
  if (json) args.push_back("--json");
  args.insert(args.end(), {"--netlist", "deck.cir"});
  Designed r{run_zladder_in(work.path(), args), {}, {}};
  EXPECT_EQ(r.run.status, 0) << r.run.err;
  if (json) r.json = parsed_json(r.run.out);
  if (r.run.status == 0) r.deck = work.read("deck.cir");
  return r;
}

struct FigureCase {
  std::string name;
  Args args;
  // The centres, in Hz, that the figures must be taken at: the plot's
  // lowest frequency for a band from 0 Hz, its highest for a band reaching
  // up, sqrt(F1*F2) between two edges.
  std::vector<double> centres_hz;
  std::vector<double> stop_edges_hz;  // where the stop-band loss is least or above
};

void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.name; }

// The plot spans a tenth of the lowest edge to ten times the highest (the
// CSV test holds this for the low-pass).
const FigureCase kCases[] = {
    {"Lowpass",
     {"--ripple", "0.5", "--edge", "1e6", "--stopband", "2e6", "--loss", "50"},
     {1e5},
     {2e6}},
    {"Highpass",
     {"--type", "highpass", "--ripple", "0.5", "--edge", "1e6", "--stopband", "0.5e6",
      "--loss", "50"},
     {},
     {0.5e6}},
    // The narrow band-pass whose summary once named a stop-band point.
    {"Bandpass",
     {"--type", "bandpass", "--ripple", "0.1", "--edge", "200e6,220e6", "--stopband",
      "190e6,232e6", "--loss", "40", "--terminations", "unequal"},
     {std::sqrt(200e6 * 220e6)},
     {190e6, 232e6}},
    {"Bandstop",
     {"--type", "bandstop", "--ripple", "0.5", "--edge", "1e6,4e6", "--stopband",
      "1.8e6,2.2e6", "--loss", "40"},
     {},
     {1.8e6, 2.2e6}},
};

class FiguresTest : public testing::TestWithParam<FigureCase> {};

// The figures of one analysis object ("q" or "eseries") against ngspice's
// loss of the deck, which holds the same ladder.
void expect_figures_of_the_deck(const WorkFolder& work, const Designed& r,
                                const nlohmann::json& a, const FigureCase& c) {
  const nlohmann::json& centres = a.at("centres");
  const std::size_t bands = c.name == "Bandstop" ? 2 : 1;
  ASSERT_EQ(centres.size(), bands);
  double lowest_centre_loss = HUGE_VAL;
  for (const nlohmann::json& centre : centres) {
    const double f = centre.at("frequency_hz").get<double>();
    const double loss = centre.at("loss_db").get<double>();
    EXPECT_NEAR(loss, spice_loss_at(work.path(), r.deck, f),
                kSpiceTol * std::max(1.0, loss))
        << f << " Hz";
    lowest_centre_loss = std::min(lowest_centre_loss, loss);
  }
  for (std::size_t k = 0; k < c.centres_hz.size() && k < centres.size(); ++k) {
    EXPECT_NEAR(centres[k].at("frequency_hz").get<double>() / c.centres_hz[k], 1,
                kPlotRangeTol);
  }
  // A band from 0 Hz is taken at the plot's lowest frequency and one reaching
  // up at its highest: the first centre lies below every edge, the last one
  // above every edge for those.
  const std::vector<double> edges = numbers_of(*option_of(c.args, "--edge"));
  if (c.name == "Highpass" || c.name == "Bandstop") {
    EXPECT_NEAR(centres.back().at("frequency_hz").get<double>() / (10 * edges.back()), 1,
                kPlotRangeTol);
  }
  if (c.name == "Bandstop") {
    EXPECT_NEAR(centres.front().at("frequency_hz").get<double>() / (edges.front() / 10), 1,
                kPlotRangeTol);
  }
  const double pass_min = a.at("pass_band_loss_db")[0].get<double>();
  const double pass_max = a.at("pass_band_loss_db")[1].get<double>();
  EXPECT_LE(pass_min, lowest_centre_loss + 1e-9);
  for (double e : edges) {
    const double at_edge = spice_loss_at(work.path(), r.deck, e);
    EXPECT_LE(at_edge, pass_max + kEdgeTol) << e;
    EXPECT_GE(at_edge, pass_min - kEdgeTol) << e;
  }
  const double stop_min = a.at("min_stopband_loss_db").get<double>();
  for (double e : c.stop_edges_hz) {
    EXPECT_LE(stop_min, spice_loss_at(work.path(), r.deck, e) + kEdgeTol) << e;
  }
  // The centre of a pass band is a pass-band figure, far below the stop
  // band's.
  EXPECT_LT(lowest_centre_loss, stop_min - 20);
}

// Both loss models: a constant Q, and (--q-at) resistors fixed at the first
// pass-band edge.
TEST_P(FiguresTest, WithQTheCentresRangeAndStopLossAreNgspicesOnTheDeck) {
  if (!have_ngspice()) GTEST_SKIP() << "ngspice is not installed";
  const FigureCase& c = GetParam();
  Args fixed = c.args;
  fixed.insert(fixed.end(), {"--q-inductor", "80", "--q-capacitor", "400", "--q-at",
                             std::to_string(numbers_of(*option_of(c.args, "--edge")).front()) +
                                 "Hz"});
  WorkFolder fixed_work;
  const Designed f = design_in(fixed_work, fixed);
  ASSERT_TRUE(f.json.is_object()) << f.run.out;
  expect_figures_of_the_deck(fixed_work, f, f.json.at("analysis").at("q"), c);

  Args args = c.args;
  args.insert(args.end(), {"--q-inductor", "80", "--q-capacitor", "400"});
  WorkFolder work;
  const Designed r = design_in(work, args);
  ASSERT_TRUE(r.json.is_object()) << r.run.out;
  const nlohmann::json& q = r.json.at("analysis").at("q");
  expect_figures_of_the_deck(work, r, q, c);
  // Lossy parts lose more than the ripple somewhere in the pass band.
  EXPECT_GT(q.at("pass_band_loss_db")[1].get<double>(),
            std::stod(*option_of(c.args, "--ripple")));

  // The table says the same.
  WorkFolder table;
  const Designed t = design_in(table, args, false);
  const std::string line_start = "With Q_L = 80, Q_C = 400: loss ";
  const std::size_t at = t.run.out.find(line_start);
  ASSERT_NE(at, std::string::npos) << t.run.out;
  const std::string line = t.run.out.substr(at, t.run.out.find('\n', at) - at);
  EXPECT_NE(line.find(c.name == "Bandstop" ? "(the pass bands' centres)"
                                           : "(the pass band's centre)"),
            std::string::npos)
      << line;
  EXPECT_NE(line.find("pass-band loss "), std::string::npos) << line;
  EXPECT_NE(line.find("least stop-band loss "), std::string::npos) << line;
}

TEST_P(FiguresTest, WithStandardValuesTheFiguresAreNgspicesOnTheDeck) {
  if (!have_ngspice()) GTEST_SKIP() << "ngspice is not installed";
  const FigureCase& c = GetParam();
  Args args = c.args;
  args.insert(args.end(), {"--eseries", "E12", "--q-inductor", "150"});
  WorkFolder work;
  const Designed r = design_in(work, args);
  ASSERT_TRUE(r.json.is_object()) << r.run.out;
  expect_figures_of_the_deck(work, r, r.json.at("analysis").at("eseries"), c);
}

std::string case_name(const testing::TestParamInfo<FigureCase>& i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(Types, FiguresTest, testing::ValuesIn(kCases), case_name);

// ---- The yield's limits.

const Args kLowpass = {"--ripple", "0.5", "--edge", "1e6", "--stopband", "2e6",
                       "--loss", "60"};
const Args kQ = {"--q-inductor", "100", "--q-capacitor", "400"};

nlohmann::json tolerance_of(const Args& more, nlohmann::json* analysis = nullptr) {
  Args args = kLowpass;
  args.insert(args.end(), more.begin(), more.end());
  WorkFolder work;
  const Designed r = design_in(work, args);
  if (!r.json.is_object()) return nlohmann::json();
  if (analysis) *analysis = r.json.at("analysis");
  return r.json.at("tolerance");
}

TEST(YieldLimitTest, LosslessPartsAreHeldToTheRipplePlusTheMargin) {
  const nlohmann::json t =
      tolerance_of({"--tolerance", "1e-9", "--trials", "50", "--ripple-margin", "0.05"});
  ASSERT_TRUE(t.is_object());
  EXPECT_EQ(t.at("max_loss_from"), "ripple");
  EXPECT_NEAR(t.at("max_loss_db").get<double>(), 0.55, 1e-12);
  EXPECT_EQ(t.at("min_loss_db").get<double>(), 60.0);
  EXPECT_EQ(t.at("yield").get<double>(), 1.0);
}

// With a Q the ripple is no limit (the nominal lossy ladder itself exceeds
// it near the edge): the limit is that ladder's greatest pass-band loss plus
// the margin, so exact parts yield 100 % and parts of a real tolerance fall
// on both sides of it.
TEST(YieldLimitTest, WithQTheLimitIsTheNominalLossyLaddersGreatestLoss) {
  Args exact = kQ;
  exact.insert(exact.end(), {"--tolerance", "1e-9", "--trials", "50"});
  nlohmann::json analysis;
  const nlohmann::json t = tolerance_of(exact, &analysis);
  ASSERT_TRUE(t.is_object());
  const double nominal_max = analysis.at("q").at("pass_band_loss_db")[1].get<double>();
  ASSERT_GT(nominal_max, 0.5 + 0.1);  // past the ripple and its margin
  EXPECT_EQ(t.at("max_loss_from"), "lossy_nominal");
  EXPECT_NEAR(t.at("max_loss_db").get<double>(), nominal_max + 0.1, 1e-6);
  EXPECT_EQ(t.at("yield").get<double>(), 1.0);
  EXPECT_LE(t.at("worst_pass_band_loss_db").get<double>(), t.at("max_loss_db").get<double>());

  Args real = kQ;
  real.insert(real.end(), {"--tolerance", "2", "--trials", "300"});
  const nlohmann::json r = tolerance_of(real);
  ASSERT_TRUE(r.is_object());
  EXPECT_GT(r.at("yield").get<double>(), 0.0);
  EXPECT_LT(r.at("yield").get<double>(), 1.0);
}

// A given limit replaces the default, with or without a Q: above every
// trial's loss all pass, below the ripple none does.
TEST(YieldLimitTest, MaxLossIsTheLimitGiven) {
  for (const bool lossy : {false, true}) {
    Args base = lossy ? kQ : Args{};
    base.insert(base.end(), {"--tolerance", "2", "--trials", "200"});
    Args high = base, low = base;
    high.insert(high.end(), {"--max-loss", "20"});
    low.insert(low.end(), {"--max-loss", "0.3"});
    const nlohmann::json h = tolerance_of(high), l = tolerance_of(low);
    ASSERT_TRUE(h.is_object() && l.is_object());
    EXPECT_EQ(h.at("max_loss_from"), "max_loss");
    EXPECT_EQ(h.at("max_loss_db").get<double>(), 20.0);
    EXPECT_LE(h.at("worst_pass_band_loss_db").get<double>(), 20.0);
    // Every trial keeps 60 dB in the stop band at +-2 % here.
    EXPECT_GE(h.at("worst_min_stopband_loss_db").get<double>(), 60.0);
    EXPECT_EQ(h.at("yield").get<double>(), 1.0) << lossy;
    EXPECT_EQ(l.at("max_loss_db").get<double>(), 0.3);
    EXPECT_EQ(l.at("yield").get<double>(), 0.0) << lossy;
  }
}

TEST(YieldLimitTest, TheTableNamesTheLimitAndWhereItComesFrom) {
  const struct {
    Args more;
    std::string says;
  } cases[] = {
      {{"--tolerance", "1"}, "pass-band loss at most 0.6 dB (the ripple 0.5 dB + the margin 0.1 dB)"},
      {{"--tolerance", "1", "--q-inductor", "100"}, "(the nominal lossy ladder's greatest pass-band loss "},
      {{"--tolerance", "1", "--max-loss", "1.5"}, "pass-band loss at most 1.5 dB (--max-loss)"},
  };
  for (const auto& c : cases) {
    Args args = kLowpass;
    args.insert(args.end(), c.more.begin(), c.more.end());
    args.insert(args.end(), {"--trials", "20"});
    WorkFolder work;
    const Designed r = design_in(work, args, false);
    EXPECT_NE(r.run.out.find(c.says), std::string::npos) << r.run.out;
    EXPECT_NE(r.run.out.find("and a stop-band loss at least 60 dB"), std::string::npos)
        << r.run.out;
  }
}

}  // namespace
}  // namespace zl::test
