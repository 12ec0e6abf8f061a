// The pass-band edge of a design is where it was typed: the loss there is
// the ripple (or the flat responses' edge loss, by default the half-power
// point) to 1e-9 dB at both precisions, in the CSV table of the project's
// analysis and in ngspice on the deck; and a flat response's normalized
// elements are the textbook values.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/zladder_harness.h"

namespace zl::test {
namespace {

// What "at the edge" means here: far below the 1e-7 relative error of a
// single-precision pi (about 6e-7 dB at a 0.1 dB ripple's edge), far above
// the rounding of a double's loss.
constexpr double kEdgeTolDb = 1e-9;

struct EdgeCase {
  const char* name;
  Args args;                 // after "design", without the precision
  std::vector<double> edges; // Hz: the typed pass-band edges
  double edge_loss_db;       // the ripple, or the loss asked at the edge
  bool general;              // only at 113 bits (the general synthesis)
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

// 10 log10(2), the half-power point.
const double kHalfPowerDb = 10 * std::log10(2.0);

const EdgeCase kEdges[] = {
    {"EllipticLowpass",
     {"--ripple", "0.1", "--edge", "14.35MHz", "--stopband", "28MHz", "--loss", "50"},
     {14.35e6}, 0.1, false},
    {"ChebyshevLowpassOdd",
     {"--response", "chebyshev", "--ripple", "0.5", "--edge", "1kHz", "--stopband", "2kHz",
      "--loss", "40"},
     {1e3}, 0.5, false},
    {"EllipticHighpass",
     {"--type", "highpass", "--ripple", "0.2", "--edge", "14.35MHz", "--stopband", "7MHz",
      "--loss", "40"},
     {14.35e6}, 0.2, false},
    {"EllipticBandpass",
     {"--type", "bandpass", "--ripple", "0.1", "--edge", "2.4GHz,2.5GHz", "--stopband",
      "2.2GHz,2.7GHz", "--loss", "40"},
     {2.4e9, 2.5e9}, 0.1, false},
    {"EllipticBandstop",
     {"--type", "bandstop", "--ripple", "0.1", "--edge", "2.2GHz,2.7GHz", "--stopband",
      "2.4GHz,2.5GHz", "--loss", "30"},
     {2.2e9, 2.7e9}, 0.1, false},
    {"ButterworthHalfPower",
     {"--response", "butterworth", "--edge", "10MHz", "--stopband", "20MHz", "--loss", "40"},
     {10e6}, kHalfPowerDb, true},
    {"BesselHalfPower", {"--response", "bessel", "--edge", "1MHz", "--order", "5"},
     {1e6}, kHalfPowerDb, true},
    {"LegendreHalfPower", {"--response", "legendre", "--edge", "3MHz", "--order", "4"},
     {3e6}, kHalfPowerDb, true},
    {"InverseChebyshevEdgeLoss",
     {"--response", "inverse-chebyshev", "--edge-loss", "1", "--edge", "1MHz", "--stopband",
      "2MHz", "--loss", "40"},
     {1e6}, 1.0, true},
    {"ButterworthBandpassHalfPower",
     {"--type", "bandpass", "--response", "butterworth", "--edge", "2.4GHz,2.5GHz",
      "--stopband", "2.2GHz,2.7GHz", "--loss", "30"},
     {2.4e9, 2.5e9}, kHalfPowerDb, true},
};

std::string edge_list(const std::vector<double>& hz) {
  std::ostringstream s;
  s.precision(17);
  for (std::size_t i = 0; i < hz.size(); ++i) s << (i ? "," : "") << hz[i];
  return s.str();
}

class ExactEdgeTest : public testing::TestWithParam<EdgeCase> {};

TEST_P(ExactEdgeTest, LossAtTheTypedEdgeIsTheRippleAtBothPrecisions) {
  const EdgeCase& c = GetParam();
  for (const char* precision : {"56", "113"}) {
    if (c.general && std::string(precision) == "56") continue;
    SCOPED_TRACE(std::string("--precision ") + precision);
    WorkFolder work;
    Args args = {"design"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--precision", precision, "--unit", "Hz", "--frequencies",
                             edge_list(c.edges), "--csv", "loss.csv", "--netlist", "deck.cir",
                             "--touchstone", "s.s2p"});
    const ProcessResult r = run_zladder_in(work.path(), args);
    ASSERT_EQ(r.status, 0) << r.err;

    // The CSV: the analysis of the elements at the typed frequencies.
    std::istringstream csv(work.read("loss.csv"));
    std::string line;
    std::getline(csv, line);
    for (double f : c.edges) {
      ASSERT_TRUE(std::getline(csv, line));
      const std::vector<double> row = numbers_of(line);
      ASSERT_GE(row.size(), 2u) << line;
      EXPECT_EQ(row[0], f) << line;
      EXPECT_NEAR(row[1], c.edge_loss_db, kEdgeTolDb) << "at " << f << " Hz";
    }

    // The Touchstone file's rows are at the typed frequencies too.
    const std::string s2p = work.read("s.s2p");
    for (double f : c.edges) {
      std::ostringstream want;
      want.precision(15);
      want << "\n" << f << " ";
      EXPECT_NE(s2p.find(want.str()), std::string::npos) << f << " Hz in\n" << s2p;
    }

    if (!have_ngspice()) continue;
    const std::string deck = work.read("deck.cir");
    for (double f : c.edges) {
      EXPECT_NEAR(spice_loss_at(work.path(), deck, f), c.edge_loss_db, kEdgeTolDb)
          << "ngspice at " << f << " Hz";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, ExactEdgeTest, testing::ValuesIn(kEdges),
                         [](const testing::TestParamInfo<EdgeCase>& i) {
                           return std::string(i.param.name);
                         });

// A flat response at its default edge loss: eps^2 = 1, so that the
// normalized elements are the closed forms to the last digit of a double
// (the five-digit 3.0103 dB put a Butterworth's first capacitor at
// 1.0000000033 of its value). Butterworth: g_k = 2 sin((2k - 1) pi / 2n).
TEST(FlatDefaultEdgeLoss, ButterworthElementsAreTheTextbookValues) {
  for (int n : {3, 4, 5, 7}) {
    SCOPED_TRACE("order " + std::to_string(n));
    WorkFolder work;
    const ProcessResult r = run_zladder_in(
        work.path(), {"design", "--response", "butterworth", "--order", std::to_string(n),
                      "--edge", "1", "--unit", "rad/s", "--impedance", "1", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = parsed_json(r.out);
    EXPECT_DOUBLE_EQ(j.at("edge_loss_db").get<double>(), 10 * std::log10(2.0));
    const nlohmann::json& e = j.at("elements");
    ASSERT_EQ(static_cast<int>(e.size()), n);
    for (int k = 1; k <= n; ++k) {
      // In long double, so that the closed form's own rounding stays below
      // the one unit in the last place allowed.
      const long double pi = 3.14159265358979323846264338327950288L;
      const double g = static_cast<double>(2 * std::sin((2 * k - 1) * pi / (2 * n)));
      EXPECT_NEAR(e[k - 1].at("value").get<double>(), g, 2.3e-16 * g) << "element " << k;
    }
  }
}

}  // namespace
}  // namespace zl::test
