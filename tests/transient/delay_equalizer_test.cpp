// The delay equalizer: the fit's reduction of the delay ripple of a steep
// low-pass and of a band-pass, its fewest sections for a ripple asked,
// and the cascade in ngspice: the magnitude of the filter kept, the delay
// of the sections added.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/band_plan.h"
#include "analysis/response.h"
#include "design/design.h"
#include "design/option_values.h"
#include "export/netlist.h"
#include "tests/support/ngspice.h"
#include "tests/support/process.h"
#include "tests/support/time_designs.h"
#include "transient/delay_equalizer.h"
#include "transient/delay_figures.h"

namespace zl {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

struct Filter {
  Network net;
  std::vector<FrequencyInterval> bands;  // Hz
};

Filter elliptic7() {
  return {design_filter(test::elliptic_lowpass_request(7, 1500)).output.synthesis.network,
          {{0, 1000}}};
}

Filter bandpass() {
  return {design_filter(test::elliptic_bandpass_request()).output.synthesis.network,
          {{9e6, 11e6}}};
}

DelayTarget target_of(const Filter& f) {
  DelayTarget t;
  for (const FrequencyInterval& b : f.bands) {
    for (double hz : crowded_samples(static_cast<double>(b.low_hz), static_cast<double>(b.high_hz), 240)) {
      t.w.push_back(kTwoPi * hz);
      t.tau.push_back(group_delay(f.net, kTwoPi * hz));
    }
  }
  return t;
}

struct FitCase {
  const char* name;
  Filter (*filter)();
  int sections;
  double least_factor;  // of the ripple's reduction, measured on the dense figures
};

const FitCase kFits[] = {
    {"elliptic7_4_sections", elliptic7, 4, 5},
    {"elliptic7_2_sections", elliptic7, 2, 2},
    {"bandpass_3_sections", bandpass, 3, 3},
};

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, ReducesThePeakToPeakDelay) {
  const FitCase& c = GetParam();
  const Filter f = c.filter();
  const EqualizerFit fit = fit_equalizer(target_of(f), c.sections, 2);
  ASSERT_EQ(fit.sections.size(), static_cast<std::size_t>(c.sections));
  const double top = static_cast<double>(f.bands.back().high_hz);
  const double centre = static_cast<double>(f.bands.front().low_hz);
  const DelayFigures before = delay_figures(f.net, {}, f.bands, centre, top);
  const DelayFigures after = delay_figures(f.net, fit.sections, f.bands, centre, top);
  const double factor = before.ripple_s() / after.ripple_s();
  std::printf("%s: delay ripple %.6g s -> %.6g s, factor %.3g (%d rounds)\n", c.name,
              before.ripple_s(), after.ripple_s(), factor, fit.rounds);
  EXPECT_GE(factor, c.least_factor);
  // The dense figures agree with the fit's grid to a few per cent of the
  // ripple: the grid does not hide a peak.
  EXPECT_NEAR(after.ripple_s(), fit.ripple_after_s, 0.05 * after.ripple_s());
  // The same fit on one thread.
  const EqualizerFit one = fit_equalizer(target_of(f), c.sections, 1);
  ASSERT_EQ(one.sections.size(), fit.sections.size());
  for (std::size_t k = 0; k < one.sections.size(); ++k) {
    EXPECT_EQ(one.sections[k].w0, fit.sections[k].w0);
    EXPECT_EQ(one.sections[k].q, fit.sections[k].q);
  }
}

INSTANTIATE_TEST_SUITE_P(Filters, Fit, ::testing::ValuesIn(kFits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FewestSections, MeetsTheRippleAskedWithTheLeastCount) {
  const Filter f = elliptic7();
  const DelayTarget t = target_of(f);
  const EqualizerFit two = fit_equalizer(t, 2, 2);
  // Asking for a ripple a little above what two sections reach gives two
  // (or one, if one does it), never more.
  const EqualizerFit fewest = fewest_sections(t, two.ripple_after_s * 1.01, 2);
  EXPECT_LE(fewest.sections.size(), 2u);
  EXPECT_LE(fewest.ripple_after_s, two.ripple_after_s * 1.01);
  if (fewest.sections.size() == 2) {
    EXPECT_GT(fit_equalizer(t, 1, 2).ripple_after_s, two.ripple_after_s * 1.01);
  }
  EXPECT_THROW(fewest_sections(t, 0, 2), Failure);
  EXPECT_THROW(fewest_sections(t, -1e-3, 2), Failure);
  EXPECT_THROW(fit_equalizer(t, 0, 2), Failure);
  EXPECT_THROW(fit_equalizer(t, kMaxEqualizerSections + 1, 2), Failure);
}

// The lattice between equal resistances as ngspice sees it.
std::string lattice_lines(int k, const LatticeArms& a, const std::string& ip, const std::string& in,
                          const std::string& op, const std::string& on) {
  const std::string s = std::to_string(k);
  std::ostringstream o;
  o.precision(17);
  o << "LA" << s << "P " << ip << " " << op << " " << a.la << "\n"
    << "CA" << s << "P " << ip << " " << op << " " << a.ca << "\n"
    << "LA" << s << "N " << in << " " << on << " " << a.la << "\n"
    << "CA" << s << "N " << in << " " << on << " " << a.ca << "\n"
    << "LB" << s << "P " << ip << " xb" << s << "p " << a.lb << "\n"
    << "CB" << s << "P xb" << s << "p " << on << " " << a.cb << "\n"
    << "LB" << s << "N " << in << " xb" << s << "n " << a.lb << "\n"
    << "CB" << s << "N xb" << s << "n " << op << " " << a.cb << "\n";
  return o.str();
}

// The filter's deck, its bench's load replaced by the sections and the
// load after them; the analysis replaced by a linear sweep writing the
// magnitude and phase of the output.
std::string cascade_deck(const Network& net, const std::vector<AllPassSection>& sections,
                         double lo_hz, double hi_hz, const std::string& data) {
  NetlistOptions o;
  o.title = "cascade";
  o.start_hz = lo_hz;
  o.stop_hz = hi_hz;
  o.data_file = "unused.txt";
  const std::string deck = netlist_text(net, o);
  std::string text = deck.substr(0, deck.find("RL out 0"));
  std::string p = "out", n = "0";  // n = "0": the output is v(p) alone
  for (std::size_t k = 0; k < sections.size(); ++k) {
    const std::string np = "e" + std::to_string(k) + "p", nn = "e" + std::to_string(k) + "n";
    text += lattice_lines(static_cast<int>(k + 1), lattice_arms(sections[k], net.load_ohms), p, n, np, nn);
    p = np;
    n = nn;
  }
  std::ostringstream o2;
  o2.precision(17);
  o2 << "RL " << p << " " << n << " " << net.load_ohms << "\n"
     << ".control\nset wr_singlescale\nset wr_vecnames\noption numdgt=15\n"
     << "ac lin 2001 " << lo_hz << " " << hi_hz << "\n"
     << "let vo = " << (n == "0" ? "v(" + p + ")" : "v(" + p + ") - v(" + n + ")") << "\n"
     << "let mag = abs(vo)\nlet ph = cph(vo)\n"
     << "wrdata " << data << " mag ph\nquit 0\n.endc\n.end\n";
  return text + o2.str();
}

TEST(EqualizerNgspice, KeepsTheMagnitudeAndAddsTheDelay) {
  if (!test::have_ngspice()) GTEST_SKIP() << "ngspice not installed";
  const Filter f = elliptic7();
  const EqualizerFit fit = fit_equalizer(target_of(f), 4, 2);
  const test::WorkFolder work;
  const auto& dir = work.path();
  const double lo = 1, hi = 1000;
  std::vector<std::vector<double>> runs[2];
  for (int with = 0; with < 2; ++with) {
    const std::vector<AllPassSection> eq = with ? fit.sections : std::vector<AllPassSection>{};
    const std::string data = "cascade" + std::to_string(with) + ".txt";
    const auto deck = dir / ("cascade" + std::to_string(with) + ".cir");
    work.write(deck.filename().string(), cascade_deck(f.net, eq, lo, hi, data));
    runs[with] = test::run_ngspice_table(dir, deck, dir / data, {"frequency", "mag", "ph"}).rows;
    ASSERT_EQ(runs[with].size(), 2001u);
  }
  double worst_db = 0, worst_delay = 0;
  std::vector<double> tau_spice;
  for (std::size_t i = 0; i < 2001; ++i) {
    worst_db = std::max(worst_db, std::abs(20 * std::log10(runs[1][i][1] / runs[0][i][1])));
    if (i > 0 && i < 2000) {
      // The delay from the phase, by the central difference over a step of
      // 0.5 Hz: exact to (w h)^2 of the delay's curvature, about 1e-7 here.
      const double dph = runs[1][i + 1][2] - runs[1][i - 1][2];
      const double dw = kTwoPi * (runs[1][i + 1][0] - runs[1][i - 1][0]);
      double wrapped = dph;
      while (wrapped > 3.14159) wrapped -= kTwoPi;
      while (wrapped < -3.14159) wrapped += kTwoPi;
      const double tau = -wrapped / dw;
      const double ours = cascade_delay(f.net, fit.sections, kTwoPi * runs[1][i][0]);
      worst_delay = std::max(worst_delay, std::abs(tau - ours) / ours);
      tau_spice.push_back(tau);
    }
  }
  std::printf("magnitude change %.3g dB, delay against ours %.3g relative\n", worst_db, worst_delay);
  EXPECT_LT(worst_db, 1e-9);
  EXPECT_LT(worst_delay, 1e-4);
  const auto [mn, mx] = std::minmax_element(tau_spice.begin(), tau_spice.end());
  const DelayFigures after = delay_figures(f.net, fit.sections, {{lo, hi}}, lo, hi);
  EXPECT_NEAR(*mx - *mn, after.ripple_s(), 1e-3 * after.ripple_s() + 1e-4 * after.max_s);
}

}  // namespace
}  // namespace zl
