#include "design/time_delay.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "analysis/pass_band_figures.h"
#include "analysis/response.h"
#include "common/failure.h"
#include "common/quantity_name.h"
#include "export/time_csv.h"
#include "transient/delay_equalizer.h"
#include "transient/ladder_transfer.h"

namespace zl {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
// Rows of a time table; the CSV of the frequency response has the same.
constexpr long kMaxTimePoints = 1000000;
// The fit's grid: points per pass band.
constexpr int kFitSamples = 240;

enum class Kind { kLowPass, kHighPass, kBandPass, kBandStop };

Kind kind_of(const FilterMasks& m) {
  if (m.pass_bands.size() != 1) return Kind::kBandStop;
  const FrequencyBand& b = m.pass_bands.front();
  if (b.low_hz == 0) return Kind::kLowPass;
  return std::isinf(b.high_hz) ? Kind::kHighPass : Kind::kBandPass;
}

double centre_w(const FilterMasks& m) {
  const FrequencyBand& b = m.pass_bands.front();
  return kTwoPi * std::sqrt(b.low_hz * b.high_hz);
}

// The view of the step (or impulse) shown, and of the figures.
TimeView view_of(const FilterMasks& m, TimeSignal signal, bool envelope) {
  TimeView v;
  v.signal = signal;
  switch (kind_of(m)) {
    case Kind::kLowPass:
    case Kind::kBandStop:
      break;
    case Kind::kHighPass:
      v.gain_w = std::numeric_limits<double>::infinity();
      break;
    case Kind::kBandPass:
      v.band = envelope ? TimeView::Band::kEnvelope : TimeView::Band::kCarrier;
      v.carrier_w = centre_w(m);
      break;
  }
  return v;
}

std::vector<FrequencyInterval> pass_intervals(const FilterMasks& m) {
  std::vector<FrequencyInterval> out;
  for (const FrequencyBand& b : m.pass_bands) out.push_back({b.low_hz, b.high_hz});
  return out;
}

bool has_constant_q(const Network& net) {
  for (const Element& e : net.elements) {
    if (!std::isinf(e.q) && e.loss_w == 0) return true;
  }
  return false;
}

TimeModes modes_of(const Network& net, const FilterMasks& m,
                   const std::vector<AllPassSection>& equalizer) {
  const double w_edge = kTwoPi * m.edge_hz;
  const double w_ref = kind_of(m) == Kind::kBandPass ? centre_w(m) : w_edge;
  return time_modes(ladder_transfer(net, {w_ref, w_edge}), equalizer);
}

// The column of a view: step, carrier, envelope; impulse, impulse_envelope.
std::string name_of(const TimeView& v) {
  const bool envelope = v.band == TimeView::Band::kEnvelope;
  if (v.signal == TimeSignal::kImpulse) return envelope ? "impulse_envelope" : "impulse";
  if (envelope) return "envelope";
  return v.band == TimeView::Band::kCarrier ? "carrier" : "step";
}

}  // namespace

void check_time_delay_request(const TimeDelayRequest& r) {
  const std::string eq = quantity("equalize"), ripple = quantity("delay_ripple");
  if (r.equalize && (*r.equalize < 1 || *r.equalize > kMaxEqualizerSections)) {
    raise_bad_input(eq + ": an equalizer has 1 to " + std::to_string(kMaxEqualizerSections) +
                    " all-pass sections, not " + std::to_string(*r.equalize));
  }
  if (r.equalize && r.equalize_auto) {
    raise_bad_input(eq + ": a number of sections or auto, not both");
  }
  if (r.equalize_auto && !r.delay_ripple_s) {
    raise_bad_input(eq + " auto needs " + ripple + ", the delay ripple to meet");
  }
  if (r.delay_ripple_s && !r.equalize_auto) {
    raise_bad_input(ripple + " is met by " + eq + " auto, the fewest sections");
  }
  if (r.delay_ripple_s && !(std::isfinite(*r.delay_ripple_s) && *r.delay_ripple_s > 0)) {
    raise_bad_input(ripple + ": the delay ripple must be finite and above 0 s");
  }
  if (r.span_s && !(std::isfinite(*r.span_s) && *r.span_s > 0)) {
    raise_bad_input(quantity("time") + ": the time span must be finite and above 0 s");
  }
  if (r.points < 2 || r.points > kMaxTimePoints) {
    raise_bad_input(quantity("points") + ": a time table has 2 to " +
                    std::to_string(kMaxTimePoints) + " points, not " + std::to_string(r.points));
  }
}

TimeDelayReport analyze_time_delay(const Network& net, const FilterMasks& m,
                                   const TimeDelayRequest& r) {
  check_time_delay_request(r);
  check_network(net);
  TimeDelayReport report;
  report.request = r;
  const std::vector<FrequencyInterval> bands = pass_intervals(m);
  const FrequencyInterval& first = bands.front();
  const double centre = first.low_hz == 0 && m.lowpass_centre_hz
                            ? *m.lowpass_centre_hz
                            : pass_band_centre_hz(first, m.plot_min_hz, m.plot_max_hz);
  report.delay = delay_figures(net, {}, bands, centre, m.plot_max_hz);
  std::vector<AllPassSection> sections;
  if (r.equalize || r.equalize_auto) {
    if (net.far_end != FarEnd::kLoad) {
      raise_bad_input(quantity("equalize") + ": an equalizer needs the load resistance of a "
                      "doubly terminated ladder; this one is singly terminated");
    }
    DelayTarget target;
    for (const FrequencyInterval& b : bands) {
      const double lo = static_cast<double>(b.low_hz);
      const double hi = std::min(static_cast<double>(b.high_hz), m.plot_max_hz);
      for (const double hz : crowded_samples(lo, hi, kFitSamples)) {
        // Two bands meet nowhere, but keep the grid ascending strictly.
        if (!target.w.empty() && !(kTwoPi * hz > target.w.back())) continue;
        target.w.push_back(kTwoPi * hz);
        target.tau.push_back(group_delay(net, kTwoPi * hz));
      }
    }
    const int threads = std::max(1u, std::min(2u, std::thread::hardware_concurrency()));
    EqualizerFit fit = r.equalize_auto ? fewest_sections(target, *r.delay_ripple_s, threads)
                                       : fit_equalizer(target, *r.equalize, threads);
    DelayFigures after = delay_figures(net, fit.sections, bands, centre, m.plot_max_hz);
    // The fit meets the ripple on its grid; the figures, refined between its
    // points, may find a peak a little above it: then one section more,
    // until the figures meet it too.
    while (r.equalize_auto && after.ripple_s() > *r.delay_ripple_s) {
      const int next = static_cast<int>(fit.sections.size()) + 1;
      if (next > kMaxEqualizerSections) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "a delay ripple of %.4g s is not reached with %d all-pass sections "
                      "(least: %.4g s)",
                      *r.delay_ripple_s, kMaxEqualizerSections, after.ripple_s());
        raise_bad_input(quantity("delay_ripple") + ": " + text);
      }
      fit = fit_equalizer(target, next, threads);
      after = delay_figures(net, fit.sections, bands, centre, m.plot_max_hz);
    }
    sections = fit.sections;
    EqualizerReport e;
    e.ohms = net.load_ohms;
    e.ripple_asked_s = r.delay_ripple_s;
    e.rounds = fit.rounds;
    for (std::size_t k = 0; k < sections.size(); ++k) {
      const LatticeArms arms = lattice_arms(sections[k], net.load_ohms);
      e.sections.push_back({"E" + std::to_string(k + 1), sections[k], sections[k].w0 / kTwoPi,
                            arms, bridged_t(arms)});
    }
    e.delay = after;
    report.equalizer = std::move(e);
  }
  if (!r.time_asked() && !report.equalizer) return report;
  TimeReport t;
  if (has_constant_q(net)) {
    t.constant_q_hz = m.edge_hz;
    report.warnings.push_back("the time responses hold a constant Q's loss fixed at the edge, " +
                              std::to_string(m.edge_hz) + " Hz");
  }
  const TimeModes modes = modes_of(net, m, sections);
  const TimeView shown = view_of(m, TimeSignal::kStep, r.envelope);
  const TimeView figures = view_of(m, TimeSignal::kStep, true);
  t.shown = name_of(shown);
  t.figures_of = name_of(figures);
  t.figures = time_figures(time_series(modes, figures));
  t.span_s = r.span_s ? *r.span_s : settled_span(modes, shown);
  t.impulse_weight = static_cast<double>(
      time_series(modes, view_of(m, TimeSignal::kImpulse, r.envelope)).impulse_weight);
  report.time = std::move(t);
  return report;
}

namespace {

std::string table_text(const Network& net, const FilterMasks& m, const TimeDelayReport& report,
                       TimeSignal signal) {
  if (!report.time) return "";
  const TimeDelayRequest& r = report.request;
  std::vector<AllPassSection> sections;
  if (report.equalizer) {
    for (const EqualizerSectionReport& s : report.equalizer->sections) sections.push_back(s.section);
  }
  const TimeModes modes = modes_of(net, m, sections);
  std::vector<double> t(static_cast<std::size_t>(r.points));
  for (std::size_t i = 0; i < t.size(); ++i) {
    t[i] = report.time->span_s * static_cast<double>(i) / static_cast<double>(t.size() - 1);
  }
  const TimeView v = view_of(m, signal, r.envelope);
  return time_csv_text(t, name_of(v), time_values(time_series(modes, v), t));
}

}  // namespace

std::vector<double> figures_response_at(const Network& net, const FilterMasks& m,
                                        const std::vector<AllPassSection>& sections,
                                        const std::vector<double>& t, std::string& shown) {
  if (t.size() > static_cast<std::size_t>(kMaxTimePoints)) {
    raise_bad_input("a time response of more than " + std::to_string(kMaxTimePoints) +
                    " times is not computed");
  }
  if (m.pass_bands.empty() || !(std::isfinite(m.edge_hz) && m.edge_hz > 0)) {
    raise_bad_input("a time response needs the pass band and the edge of its design");
  }
  const TimeView v = view_of(m, TimeSignal::kStep, true);
  shown = name_of(v);
  return time_values(time_series(modes_of(net, m, sections), v), t);
}

TimeSamples figures_response(const Network& net, const FilterMasks& m,
                             const TimeDelayReport& report, long points) {
  TimeSamples out;
  if (!report.time || points < 2) return out;
  std::vector<AllPassSection> sections;
  if (report.equalizer) {
    for (const EqualizerSectionReport& s : report.equalizer->sections) sections.push_back(s.section);
  }
  out.t_s.resize(static_cast<std::size_t>(points));
  for (std::size_t i = 0; i < out.t_s.size(); ++i) {
    out.t_s[i] = report.time->span_s * static_cast<double>(i) / static_cast<double>(points - 1);
  }
  std::string shown;
  out.value = figures_response_at(net, m, sections, out.t_s, shown);
  const std::string with = report.equalizer ? " with the delay equalizer" : "";
  out.heading = shown == "envelope"
                    ? "Envelope of the carrier at the band's centre switched on at t = 0" + with
                    : "Step response" + with;
  return out;
}

std::string step_csv_text(const Network& net, const FilterMasks& m, const TimeDelayReport& report) {
  return table_text(net, m, report, TimeSignal::kStep);
}

std::string impulse_csv_text(const Network& net, const FilterMasks& m, const TimeDelayReport& report) {
  return table_text(net, m, report, TimeSignal::kImpulse);
}

}  // namespace zl
