// The delay equalizer in the SPICE deck: its bridged T sections after the
// ladder, judged by ngspice. The deck as written keeps the ladder's loss to
// 1e-9 dB; its circuit, swept finely, has the delay of the sections added
// and a ripple below the one asked for; and the bridged T of every kind of
// section (coupled coils below Q = 1, none at 1, a shunt coil above) is the
// lattice's all-pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <complex>
#include <sstream>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/response.h"
#include "analysis/tolerance_yield.h"
#include "design/design.h"
#include "design/design_files.h"
#include "export/netlist.h"
#include "export/spice_text.h"
#include "tests/support/ngspice.h"
#include "tests/support/time_designs.h"
#include "tests/support/work_folder.h"
#include "transient/allpass_section.h"

namespace zl {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// The deck a front end writes as `name` (its data file named after it).
std::string deck_of(const DesignResult& d, const std::string& name = "deck.cir") {
  DesignFileNames names;
  names.netlist = name;
  return design_files(d, names, "test", Spelling{}).front().text;
}

// The deck's circuit (everything before its analysis) with a linear sweep
// from lo to hi writing the output's magnitude and phase.
std::string phase_deck(const std::string& deck, double lo_hz, double hi_hz, int points) {
  std::string text = deck.substr(0, deck.find(".control"));
  text += ".control\nset wr_singlescale\nset wr_vecnames\noption numdgt=15\n";
  text += "ac lin " + std::to_string(points) + " " + spice_number(lo_hz) + " " +
          spice_number(hi_hz) + "\n";
  text += "let mag = abs(v(out))\nlet ph = cph(v(out))\nwrdata phase.txt mag ph\nquit 0\n.endc\n.end\n";
  return text;
}

// The group delay at the inner rows from the phase by central differences.
std::vector<std::pair<double, double>> delays_of(const std::vector<std::vector<double>>& rows) {
  std::vector<std::pair<double, double>> out;
  for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
    double dph = rows[i + 1][2] - rows[i - 1][2];
    while (dph > 3.14159) dph -= kTwoPi;
    while (dph < -3.14159) dph += kTwoPi;
    out.push_back({rows[i][0], -dph / (kTwoPi * (rows[i + 1][0] - rows[i - 1][0]))});
  }
  return out;
}

TEST(EqualizerDeck, KeepsTheLossAndMeetsTheDelayRippleAsked) {
  if (!test::have_ngspice()) GTEST_SKIP() << "ngspice not installed";
  const DesignRequest plain = test::elliptic_lowpass_request(7, 1500);
  const DesignResult alone = design_filter(plain);
  ASSERT_TRUE(alone.time);
  DesignRequest r = plain;
  r.ladder.time.equalize_auto = true;
  r.ladder.time.delay_ripple_s = alone.time->delay.ripple_s() / 8;
  const DesignResult eq = design_filter(r);
  ASSERT_TRUE(eq.time && eq.time->equalizer);
  const test::WorkFolder work;
  work.write("alone.cir", deck_of(alone, "alone.cir"));
  work.write("eq.cir", deck_of(eq, "eq.cir"));
  const auto a = test::run_ngspice(work.path(), work.path() / "alone.cir",
                                   work.path() / "alone.loss.txt").rows;
  const auto b = test::run_ngspice(work.path(), work.path() / "eq.cir",
                                   work.path() / "eq.loss.txt").rows;
  ASSERT_EQ(a.size(), b.size());
  double worst_db = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].hz, b[i].hz);
    worst_db = std::max(worst_db, std::abs(a[i].db - b[i].db));
  }
  std::printf("cascade against the ladder alone: %.3g dB at most over %zu points\n", worst_db,
              a.size());
  EXPECT_LT(worst_db, 1e-9);

  // The delay over the pass band, 0 to 1 kHz, every 0.5 Hz.
  work.write("phase.cir", phase_deck(deck_of(eq), 0.5, 1000, 2000));
  const auto rows = test::run_ngspice_table(work.path(), work.path() / "phase.cir",
                                            work.path() / "phase.txt", {"frequency", "mag", "ph"})
                        .rows;
  ASSERT_EQ(rows.size(), 2000u);
  double lo = INFINITY, hi = -INFINITY, worst = 0;
  std::vector<AllPassSection> sections;
  for (const EqualizerSectionReport& s : eq.time->equalizer->sections) sections.push_back(s.section);
  for (const auto& [hz, tau] : delays_of(rows)) {
    lo = std::min(lo, tau);
    hi = std::max(hi, tau);
    double ours = group_delay(eq.extras.modified, kTwoPi * hz);
    for (const AllPassSection& s : sections) ours += allpass_delay(s, kTwoPi * hz);
    worst = std::max(worst, std::abs(tau - ours) / ours);
  }
  std::printf("%zu sections: ngspice's delay ripple %.4g s (asked %.4g s, before %.4g s), "
              "against ours %.3g relative\n",
              sections.size(), hi - lo, *r.ladder.time.delay_ripple_s, alone.time->delay.ripple_s(),
              worst);
  EXPECT_LT(hi - lo, *r.ladder.time.delay_ripple_s);
  EXPECT_LT(worst, 1e-5);
}

// The magnitude and phase at the output over a linear sweep of the deck of
// `net` with the equalizer of `o`, and of the deck without it.
using Rows = std::vector<std::vector<double>>;
std::pair<Rows, Rows> with_and_without(const Network& net, const NetlistOptions& o,
                                       double lo_hz, double hi_hz, int points) {
  NetlistOptions bare = o;
  bare.equalizer = {};
  const test::WorkFolder work;
  work.write("eq.cir", phase_deck(netlist_text(net, o), lo_hz, hi_hz, points));
  work.write("bare.cir", phase_deck(netlist_text(net, bare), lo_hz, hi_hz, points));
  const std::vector<std::string> columns = {"frequency", "mag", "ph"};
  Rows eq = test::run_ngspice_table(work.path(), work.path() / "eq.cir",
                                    work.path() / "phase.txt", columns)
                .rows;
  Rows alone = test::run_ngspice_table(work.path(), work.path() / "bare.cir",
                                       work.path() / "phase.txt", columns)
                   .rows;
  return {std::move(eq), std::move(alone)};
}

TEST(EqualizerDeck, BridgedTOfEveryKindIsTheLatticesAllPass) {
  if (!test::have_ngspice()) GTEST_SKIP() << "ngspice not installed";
  const Network net = design_filter(test::elliptic_lowpass_request(5, 1500)).extras.modified;
  // Q 0.3 (real poles) and 0.8: coupled coils; 1: no shunt coil; 2.5: a
  // shunt coil.
  const std::vector<AllPassSection> sections = {
      {kTwoPi * 300, 0.3}, {kTwoPi * 600, 0.8}, {kTwoPi * 800, 1}, {kTwoPi * 950, 2.5}};
  NetlistOptions o;
  o.start_hz = 1;
  o.stop_hz = 2000;
  o.data_file = "unused.txt";
  o.equalizer.ohms = net.load_ohms;
  for (const AllPassSection& s : sections) {
    const BridgedT t = bridged_t(lattice_arms(s, net.load_ohms));
    o.equalizer.sections.push_back({t.coil_h, t.coupling, t.bridge_f, t.shunt_h, t.shunt_f});
  }
  const std::string deck = netlist_text(net, o);
  EXPECT_NE(deck.find("KE1 LE1A LE1B"), std::string::npos);
  EXPECT_NE(deck.find("KE2 LE2A LE2B"), std::string::npos);
  EXPECT_EQ(deck.find("LE3C"), std::string::npos);
  EXPECT_NE(deck.find("LE4C e4m e4s"), std::string::npos);
  const auto [eq, alone] = with_and_without(net, o, 10, 2000, 1991);
  ASSERT_EQ(eq.size(), alone.size());
  double worst_db = 0, worst_delay = 0;
  for (std::size_t i = 0; i < eq.size(); ++i) {
    worst_db = std::max(worst_db, std::abs(20 * std::log10(eq[i][1] / alone[i][1])));
  }
  const auto d_eq = delays_of(eq), d_alone = delays_of(alone);
  for (std::size_t i = 0; i < d_eq.size(); ++i) {
    double added = 0;
    for (const AllPassSection& s : sections) added += allpass_delay(s, kTwoPi * d_eq[i].first);
    worst_delay = std::max(worst_delay, std::abs(d_eq[i].second - d_alone[i].second - added) / added);
  }
  EXPECT_LT(worst_db, 1e-9);
  EXPECT_LT(worst_delay, 1e-4);
}

// Each section presents the load resistance to what drives it: after a
// ladder driven from an ideal voltage source (no source resistance) the
// cascade keeps the ladder's magnitude too.
TEST(EqualizerDeck, KeepsTheMagnitudeAfterAnIdealSource) {
  if (!test::have_ngspice()) GTEST_SKIP() << "ngspice not installed";
  Network net = design_filter(test::elliptic_lowpass_request(5, 1500)).extras.modified;
  net.source_ohms = 0;
  NetlistOptions o;
  o.start_hz = 1;
  o.stop_hz = 2000;
  o.data_file = "unused.txt";
  o.equalizer.ohms = net.load_ohms;
  const BridgedT t = bridged_t(lattice_arms({kTwoPi * 700, 1.5}, net.load_ohms));
  o.equalizer.sections.push_back({t.coil_h, t.coupling, t.bridge_f, t.shunt_h, t.shunt_f});
  const auto [eq, alone] = with_and_without(net, o, 10, 2000, 400);
  ASSERT_EQ(eq.size(), alone.size());
  for (std::size_t i = 0; i < eq.size(); ++i) {
    EXPECT_NEAR(20 * std::log10(eq[i][1] / alone[i][1]), 0, 1e-9) << eq[i][0] << " Hz";
  }
  Network open = net;
  open.source_ohms = 50;
  open.far_end = FarEnd::kOpen;
  EXPECT_THROW(netlist_text(open, o), Failure);
}

}  // namespace
}  // namespace zl

namespace zl {
namespace {

// The rows of numbers of a Touchstone or CSV text (comment, option and
// header lines left out).
std::vector<std::vector<double>> number_rows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || !(std::isdigit(static_cast<unsigned char>(line[0])))) continue;
    for (char& c : line) c = c == ',' ? ' ' : c;
    std::istringstream words(line);
    std::vector<double> row;
    for (double v; words >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// The closed form of the sections' all-pass at w.
std::complex<double> allpass_of(const std::vector<AllPassSection>& sections, double w) {
  std::complex<double> a(1);
  const std::complex<double> s(0, w);
  for (const AllPassSection& p : sections) {
    const double b = p.w0 / p.q, c = p.w0 * p.w0;
    a *= (s * s - b * s + c) / (s * s + b * s + c);
  }
  return a;
}

// The Touchstone file of the cascade is the ladder's followed by the
// closed-form all-pass: S11 and |S21| as the ladder's alone, S21 turned by
// the all-pass's phase, S22 by twice it; the CSV's equalized delay is minus
// the slope of that S21's phase.
TEST(EqualizerFiles, TouchstoneAndCsvHoldTheCascade) {
  std::vector<double> f;
  for (const double hz : {50.0, 300.0, 620.0, 980.0, 1400.0}) {
    for (const double d : {-0.01, 0.0, 0.01}) f.push_back(hz + d);
  }
  DesignRequest r = test::elliptic_lowpass_request(7, 1500);
  r.ladder.responses.frequencies = f;
  const DesignResult alone = design_filter(r);
  r.ladder.time.equalize = 3;
  const DesignResult eq = design_filter(r);
  ASSERT_TRUE(eq.time && eq.time->equalizer);
  std::vector<AllPassSection> sections;
  for (const EqualizerSectionReport& s : eq.time->equalizer->sections) sections.push_back(s.section);
  DesignFileNames names;
  names.touchstone = "t.s2p";
  names.csv = "t.csv";
  auto texts = [&](const DesignResult& d) {
    const std::vector<FileText> files = design_files(d, names, "test", Spelling{});
    return std::make_pair(number_rows(files[0].text), number_rows(files[1].text));
  };
  const auto [csv_alone, ts_alone] = texts(alone);
  const auto [csv_eq, ts_eq] = texts(eq);
  ASSERT_EQ(ts_eq.size(), f.size());
  ASSERT_EQ(csv_eq.front().size(), 5u);
  ASSERT_EQ(csv_alone.front().size(), 4u);
  using C = std::complex<double>;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const std::vector<double>& a = ts_alone[i];
    const std::vector<double>& e = ts_eq[i];
    const C a11(a[1], a[2]), a21(a[3], a[4]), a22(a[7], a[8]);
    const C e11(e[1], e[2]), e21(e[3], e[4]), e12(e[5], e[6]), e22(e[7], e[8]);
    const C ap = allpass_of(sections, kTwoPi * f[i]);
    EXPECT_NEAR(std::abs(e11 - a11), 0, 1e-12);
    EXPECT_NEAR(std::abs(e21 - a21 * ap), 0, 1e-12 * std::abs(a21) + 1e-15);
    EXPECT_NEAR(std::abs(e12 - e21), 0, 1e-13);
    EXPECT_NEAR(std::abs(e22 - a22 * ap * ap), 0, 1e-12);
    // The CSV's columns: the ladder's as before, the cascade's delay last.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(csv_eq[i][c], csv_alone[i][c]);
  }
  for (std::size_t i = 1; i < f.size(); i += 3) {
    const C lo(ts_eq[i - 1][3], ts_eq[i - 1][4]), hi(ts_eq[i + 1][3], ts_eq[i + 1][4]);
    const double slope = -std::arg(hi / lo) / (kTwoPi * (f[i + 1] - f[i - 1]));
    EXPECT_NEAR(csv_eq[i][4], slope, 1e-6 * slope) << f[i] << " Hz";
  }
}

}  // namespace
}  // namespace zl

namespace zl {
namespace {

// The yield's delay limit: a trial passes when its loss meets the masks and
// its delay, with the equalizer's added, ripples at most the limit asked;
// each trial judged again here from its drawn ladder.
TEST(EqualizerYield, TrialsPassTheDelayRippleLimitBesideTheLoss) {
  DesignRequest r = test::elliptic_lowpass_request(7, 1500);
  const DesignResult alone = design_filter(r);
  const double limit = alone.time->delay.ripple_s() / 6;
  r.ladder.time.equalize_auto = true;
  r.ladder.time.delay_ripple_s = limit;
  r.ladder.responses.tolerance_percent = 3;
  r.ladder.responses.trials = 60;
  r.ladder.responses.max_loss_db = 1;
  const DesignResult d = design_filter(r);
  ASSERT_TRUE(d.extras.yield && d.time && d.time->equalizer);
  const YieldSpec& y = *d.extras.yield_spec;
  ASSERT_TRUE(y.max_delay_ripple_s);
  EXPECT_EQ(*y.max_delay_ripple_s, limit);
  std::vector<AllPassSection> sections;
  for (const EqualizerSectionReport& s : d.time->equalizer->sections) sections.push_back(s.section);
  std::size_t passed = 0, delay_failed = 0;
  double worst = 0;
  for (std::size_t t = 0; t < y.trials; ++t) {
    const Network n = drawn_network(d.extras.modified, y.tolerance_percent, y.seed, t);
    bool pass = true;
    for (const double w : y.pass_w) pass = pass && insertion_loss_db(n, w) <= y.max_pass_loss_db;
    for (const double w : y.stop_w) pass = pass && insertion_loss_db(n, w) >= y.min_stop_loss_db;
    double lo = INFINITY, hi = -INFINITY;
    for (const double w : y.delay_w) {
      double tau = group_delay(n, w);
      for (const AllPassSection& s : sections) tau += allpass_delay(s, w);
      lo = std::min(lo, tau);
      hi = std::max(hi, tau);
    }
    worst = std::max(worst, hi - lo);
    delay_failed += hi - lo > limit;
    passed += pass && hi - lo <= limit;
  }
  EXPECT_EQ(d.extras.yield->passed, passed);
  EXPECT_NEAR(*d.extras.yield->worst_delay_ripple_s, worst, 1e-12 * worst);
  std::printf("limit %.4g s, worst trial %.4g s, %zu of %zu over it, %zu passed\n", limit, worst,
              delay_failed, y.trials, passed);
  // The limit decides some trials either way at this tolerance.
  EXPECT_GT(delay_failed, 0u);
  EXPECT_LT(delay_failed, y.trials);
  // The grid spans the pass band, and the nominal cascade meets the limit.
  EXPECT_EQ(y.delay_w.front(), 0);
  EXPECT_NEAR(y.delay_w.back(), kTwoPi * 1000, 1e-9);
  EXPECT_LE(d.time->equalizer->delay.ripple_s(), limit);
}

}  // namespace
}  // namespace zl
