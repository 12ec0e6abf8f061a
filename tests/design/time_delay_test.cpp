// The design core's time and delay report: the views by type, the CSVs,
// the equalizer of a design, and the refusals of a request.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "design/design.h"
#include "common/quantity_name.h"
#include "design/design_files.h"
#include "design/option_values.h"
#include "tests/support/time_designs.h"
#include "transient/delay_equalizer.h"

namespace zl {
namespace {

DesignRequest lowpass() { return test::elliptic_lowpass_request(7, 1500); }
DesignRequest bandpass() { return test::elliptic_bandpass_request(); }

// The rows of a time CSV after its header.
std::vector<std::pair<double, double>> rows_of(const std::string& text, std::string& header) {
  std::istringstream in(text);
  std::getline(in, header);
  std::vector<std::pair<double, double>> rows;
  for (std::string line; std::getline(in, line);) {
    const auto comma = line.find(',');
    rows.push_back({std::stod(line.substr(0, comma)), std::stod(line.substr(comma + 1))});
  }
  return rows;
}

// The tables through the files of a design, as a front end names them.
std::string table_named(const DesignResult& d, const std::string& which) {
  DesignFileNames names;
  (which == "step" ? names.step_csv : names.impulse_csv) = which + ".csv";
  const std::vector<FileText> files = design_files(d, names, "test", key_spelling);
  EXPECT_EQ(files.size(), 1u);
  return files.empty() ? std::string() : files.front().text;
}

TEST(TimeDelay, DelayFiguresAlwaysTimeFiguresWhenAsked) {
  // Every design has its delay figures; the time responses only when asked.
  const DesignResult plain = design_filter(lowpass());
  ASSERT_TRUE(plain.time);
  EXPECT_FALSE(plain.time->time);
  EXPECT_GT(plain.time->delay.ripple_s(), 0);

  DesignRequest f = lowpass();
  f.ladder.time.time_figures = true;
  const DesignResult figures = design_filter(f);
  ASSERT_TRUE(figures.time);
  EXPECT_GT(figures.time->delay.ripple_s(), 0);
  EXPECT_NEAR(figures.time->delay.max_hz, 1000, 50);  // the delay peaks at the edge

  DesignRequest r = lowpass();
  r.ladder.time.step_csv = true;
  r.ladder.time.points = 501;
  const DesignResult d = design_filter(r);
  ASSERT_TRUE(d.time && d.time->time);
  const TimeReport& t = *d.time->time;
  EXPECT_EQ(t.shown, "step");
  ASSERT_TRUE(t.figures.delay_s && t.figures.rise_s && t.figures.overshoot_percent);
  std::string header;
  const auto rows = rows_of(table_named(d, "step"), header);
  EXPECT_EQ(header, "time_s,step");
  ASSERT_EQ(rows.size(), 501u);
  EXPECT_EQ(rows.front().first, 0);
  EXPECT_NEAR(rows.back().first, t.span_s, 1e-11 * t.span_s);  // 12 digits
  EXPECT_NEAR(rows.front().second, 0, 1e-12);
  EXPECT_NEAR(rows.back().second, 1, 1e-3);
  // The 50 % delay of the step lies near the group delay at low frequencies.
  EXPECT_NEAR(*t.figures.delay_s, d.time->delay.centre_s, 0.3 * d.time->delay.centre_s);
}

// A low-pass's delay is given at a tenth of its edge: from the edge as
// typed, the correctly rounded decimal (1 kHz gave 100.00000000000001 Hz by
// way of the edge in rad/s).
TEST(TimeDelay, LowPassCentreIsATenthOfTheTypedEdge) {
  const struct {
    const char* edge;
    const char* letter;
    const char* name;
    double hertz_per_unit;
    double centre_hz;
  } cases[] = {
      {"1", "K", "kHz", 1e3, 100},          {"3", "K", "kHz", 1e3, 300},
      {"14.35", "M", "MHz", 1e6, 1435000},  {"2.2", "G", "GHz", 1e9, 220000000},
      {"7", "H", "Hz", 1, 0.7},             {"123.456", "M", "MHz", 1e6, 12345600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edge + std::string(c.name));
    DesignRequest r;
    r.response = ResponseKind::kChebyshev;
    r.approx.ripple_db = real_option<Real113>("ripple", "0.1");
    r.approx.edge = real_option<Real113>("edge", c.edge);
    r.approx.order = 5;
    r.ladder.unit = {c.letter, c.name, c.hertz_per_unit};
    const DesignResult d = design_filter(r);
    ASSERT_TRUE(d.time) << d.refusal;
    EXPECT_EQ(d.time->delay.centre_hz, c.centre_hz);
  }
}

TEST(TimeDelay, BandPassShowsTheCarrierOrItsEnvelope) {
  for (const bool envelope : {false, true}) {
    DesignRequest r = bandpass();
    r.ladder.time.step_csv = true;
    r.ladder.time.impulse_csv = true;
    r.ladder.time.envelope = envelope;
    const DesignResult d = design_filter(r);
    ASSERT_TRUE(d.time && d.time->time);
    EXPECT_EQ(d.time->time->figures_of, "envelope");
    std::string header;
    const auto step = rows_of(table_named(d, "step"), header);
    EXPECT_EQ(header, envelope ? "time_s,envelope" : "time_s,carrier");
    rows_of(table_named(d, "impulse"), header);
    EXPECT_EQ(header, envelope ? "time_s,impulse_envelope" : "time_s,impulse");
    // The envelope settles to 1; the carrier keeps swinging through +-1.
    if (envelope) {
      EXPECT_NEAR(step.back().second, 1, 1e-3);
    } else {
      double top = 0;
      for (std::size_t i = step.size() / 2; i < step.size(); ++i) top = std::max(top, std::abs(step[i].second));
      EXPECT_NEAR(top, 1, 0.05);
    }
  }
}

TEST(TimeDelay, EqualizerOfADesign) {
  DesignRequest r = lowpass();
  r.ladder.time.equalize = 4;
  const DesignResult d = design_filter(r);
  ASSERT_TRUE(d.time && d.time->equalizer);
  const EqualizerReport& e = *d.time->equalizer;
  ASSERT_EQ(e.sections.size(), 4u);
  EXPECT_EQ(e.sections[0].name, "E1");
  EXPECT_NEAR(e.ohms, 50, 1e-9);
  EXPECT_GT(d.time->delay.ripple_s() / e.delay.ripple_s(), 5);
  // An equalizer brings the time figures: those of the cascade, later.
  ASSERT_TRUE(d.time->time);
  DesignRequest alone = lowpass();
  alone.ladder.time.time_figures = true;
  const DesignResult a = design_filter(alone);
  EXPECT_GT(*d.time->time->figures.delay_s, *a.time->time->figures.delay_s);

  DesignRequest fewest = lowpass();
  fewest.ladder.time.equalize_auto = true;
  fewest.ladder.time.delay_ripple_s = 0.5 * d.time->delay.ripple_s();
  const DesignResult f = design_filter(fewest);
  ASSERT_TRUE(f.time->equalizer);
  EXPECT_LE(f.time->equalizer->delay.ripple_s(), 0.5 * d.time->delay.ripple_s() * 1.05);
}

TEST(TimeDelay, RefusesWhatCannotBeDone) {
  auto refused = [](auto change) {
    DesignRequest r = lowpass();
    change(r.ladder.time);
    EXPECT_THROW(design_filter(r), Failure);
  };
  refused([](TimeDelayRequest& t) { t.equalize = 0; });
  refused([](TimeDelayRequest& t) { t.equalize = kMaxEqualizerSections + 1; });
  refused([](TimeDelayRequest& t) { t.equalize_auto = true; });
  refused([](TimeDelayRequest& t) { t.equalize_auto = true; t.delay_ripple_s = 0; });
  refused([](TimeDelayRequest& t) { t.equalize_auto = true; t.delay_ripple_s = -1e-6; });
  refused([](TimeDelayRequest& t) { t.delay_ripple_s = 1e-6; });
  refused([](TimeDelayRequest& t) { t.equalize = 2; t.equalize_auto = true; t.delay_ripple_s = 1e-6; });
  refused([](TimeDelayRequest& t) { t.span_s = 0; });
  refused([](TimeDelayRequest& t) { t.span_s = -1; });
  refused([](TimeDelayRequest& t) { t.step_csv = true; t.points = 1; });
  // A singly terminated ladder has no load for the sections.
  DesignRequest single;
  single.response = ResponseKind::kButterworth;
  single.ripple_given = false;
  single.approx.edge = Real113(1000);
  single.approx.order = 4;
  single.ladder.termination = Termination::kSingle;
  single.ladder.time.equalize = 2;
  EXPECT_THROW(design_filter(single), Failure);
  // A constant Q is held at the edge in time, and said so.
  DesignRequest lossy = lowpass();
  lossy.ladder.responses.q_inductor = 100;
  lossy.ladder.time.time_figures = true;
  const DesignResult d = design_filter(lossy);
  ASSERT_TRUE(d.time && d.time->time);
  EXPECT_NEAR(d.time->time->constant_q_hz, 1000, 1e-6);
  EXPECT_FALSE(d.time->warnings.empty());
}

}  // namespace
}  // namespace zl
