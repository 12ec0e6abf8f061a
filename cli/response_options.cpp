#include "cli/response_options.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <tuple>

#include "cli/frequency_unit.h"
#include "common/quantity_name.h"
#include "common/si_value.h"
#include "design/option_values.h"

namespace zl {

namespace {

std::string figure(double x, int digits = 9) {
  if (std::fabs(x) < 1e-12) x = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, x);
  return buf;
}

std::string q_words(double q) { return std::isfinite(q) ? figure(q, 6) : "inf"; }

// Up to 18 digits: a whole number that a long holds.
long whole_option(const std::string& option, const std::string& text) {
  if (text.empty() || text.size() > 18 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    raise_bad_input(option + ": \"" + text + "\" is not a whole number");
  }
  return std::stol(text);
}

double double_option(const std::string& option, const std::string& text) {
  return real_option<Real113>(option, text).to_double();
}

std::optional<double> q_option(const std::string& option, const std::string& text) {
  if (text.empty()) return std::nullopt;
  return double_option(option, text);
}

std::uint64_t seed_option(const std::string& text) {
  if (text.empty() || text.size() > 19 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    raise_bad_input(quantity("seed") + ": \"" + text + "\" is not a whole number");
  }
  return std::stoull(text);
}

// "0.35 dB at 2e+08 Hz (the pass band's centre)"; every band's, for two.
std::string centres_words(const PassBandFigures& f) {
  std::string t;
  for (std::size_t k = 0; k < f.centres.size(); ++k) {
    if (k > 0) t += " and ";
    t += figure(f.centres[k].loss_db, 6) + " dB at " + figure(f.centres[k].f_hz, 6) + " Hz";
  }
  return t + (f.centres.size() == 1 ? " (the pass band's centre)"
                                    : " (the pass bands' centres)");
}

// "pass-band loss 0.3 to 1.2 dB, least stop-band loss 40.1 dB"
std::string range_words(const PassBandFigures& f) {
  std::string t = "pass-band loss " + figure(f.pass_min_db, 6) + " to " +
                  figure(f.pass_max_db, 6) + " dB";
  if (f.stop_min_db) t += ", least stop-band loss " + figure(*f.stop_min_db, 6) + " dB";
  return t;
}

nlohmann::ordered_json centres_json(const PassBandFigures& f) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const CentreLoss& c : f.centres) {
    list.push_back({{"frequency_hz", c.f_hz}, {"loss_db", c.loss_db}});
  }
  return list;
}

// Where the yield's pass-band limit comes from, for the table and the JSON.
std::string limit_words(const YieldLimit& l) {
  const std::string margin = " + the margin " + figure(l.margin_db, 6) + " dB";
  switch (l.from) {
    case YieldLimit::From::kGiven:
      return quantity("max_loss");
    case YieldLimit::From::kRipple:
      return "the ripple " + figure(l.max_pass_loss_db - l.margin_db, 6) + " dB" + margin;
    case YieldLimit::From::kLossyNominal:
      return "the nominal lossy ladder's greatest pass-band loss " +
             figure(l.max_pass_loss_db - l.margin_db, 6) + " dB" + margin;
  }
  return "";
}

const char* limit_from_name(YieldLimit::From from) {
  switch (from) {
    case YieldLimit::From::kGiven:
      return "max_loss";
    case YieldLimit::From::kRipple:
      return "ripple";
    case YieldLimit::From::kLossyNominal:
      return "lossy_nominal";
  }
  return "";
}

// The elements outside the buildable range and what would bring them in;
// "" when every element lies inside.
std::string range_text(const RangeReport& r) {
  if (r.outside.empty()) return "";
  std::string t = "Outside the buildable range (" + zl::range_words(r.range) + "):";
  for (const RangeFault& f : r.outside) t += "\n  " + fault_words(f);
  t += "\n";
  if (r.impedance_ohms) {
    t += "Try: an impedance level of " + figure(r.impedance_ohms->first, 4) + " to " +
         figure(r.impedance_ohms->second, 4) + " ohms (now " + figure(r.impedance_now_ohms, 6) +
         ") brings every element inside\n";
  } else {
    t += "No impedance level brings every element inside; no ladder form but pi and tee is "
         "offered yet\n";
  }
  return t;
}

nlohmann::ordered_json range_json(const RangeReport& r) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const RangeFault& f : r.outside) {
    out.push_back({{"name", f.name},
                   {"value", f.value},
                   {"limit", f.limit},
                   {"bound", f.below ? "min" : "max"}});
  }
  return out;
}

}  // namespace

ResponseRequest response_request(const ResponseArgs& a, FrequencyUnit unit) {
  ResponseRequest r;
  r.plot = !a.plot.empty();
  r.csv = !a.csv.empty();
  r.q_inductor = q_option(quantity("q_inductor"), a.q_inductor);
  r.q_capacitor = q_option(quantity("q_capacitor"), a.q_capacitor);
  if (!a.q_at.empty()) {
    // In --unit unless the value names its own ("2.4GHz"), as --frequencies.
    r.q_at_hz = frequencies_hz(quantity("q_at"), {frequency_option(quantity("q_at"), a.q_at)}, unit)
                    .front();
  }
  if (!a.l_range.empty()) {
    std::tie(r.range.l_min_h, r.range.l_max_h) = parse_value_range("l_range", a.l_range, 'H');
  }
  if (!a.c_range.empty()) {
    std::tie(r.range.c_min_f, r.range.c_max_f) = parse_value_range("c_range", a.c_range, 'F');
  }
  if (!a.eseries.empty()) r.eseries = parse_eseries(a.eseries);
  if (!a.tolerance.empty()) r.tolerance_percent = double_option(quantity("tolerance"), a.tolerance);
  r.trials = whole_option(quantity("trials"), a.trials);
  r.seed = seed_option(a.seed);
  r.points = whole_option(quantity("points"), a.points);
  if (!a.frequencies.empty()) {
    for (double hz : frequencies_hz(quantity("frequencies"),
                                    frequency_list(quantity("frequencies"), a.frequencies), unit)) {
      r.frequencies.push_back(hz);
    }
  }
  if (!a.sweep.empty()) {
    const std::vector<double> ends =
        frequencies_hz(quantity("sweep"), frequency_list(quantity("sweep"), a.sweep), unit);
    if (ends.size() != 2) {
      raise_bad_input(quantity("sweep") + ": " + quoted_text(a.sweep) +
                      " is not two frequencies START,STOP");
    }
    r.sweep_hz = {ends[0], ends[1]};
  }
  if (!a.sweep_scale.empty()) {
    if (a.sweep_scale != "log" && a.sweep_scale != "lin") {
      raise_bad_input(quantity("sweep_scale") + ": " + quoted_text(a.sweep_scale) +
                      " is neither log nor lin");
    }
    r.sweep_scale = a.sweep_scale == "lin" ? SweepScale::kLinear : SweepScale::kLog;
  }
  r.ripple_margin_db = double_option(quantity("ripple_margin"), a.ripple_margin);
  if (!a.max_loss.empty()) {
    r.max_loss_db = double_option(quantity("max_loss"), a.max_loss);
    if (!std::isfinite(*r.max_loss_db)) {
      raise_bad_input(quantity("max_loss") + ": \"" + a.max_loss +
                      "\" is beyond the range of a double");
    }
  }
  check_response_request(r);
  return r;
}

namespace {

// A duration: a number of seconds, or one with s, ms, us or ns after it.
double seconds_option(const std::string& key, const std::string& text) {
  static const std::pair<const char*, double> kUnits[] = {
      {"ns", 1e-9}, {"us", 1e-6}, {"ms", 1e-3}, {"s", 1}};
  for (const auto& [unit, scale] : kUnits) {
    const std::string u = unit;
    if (text.size() > u.size() && text.compare(text.size() - u.size(), u.size(), u) == 0) {
      return double_option(quantity(key), text.substr(0, text.size() - u.size())) * scale;
    }
  }
  return double_option(quantity(key), text);
}

std::string seconds_words(double s) { return si_value(s, "s"); }

void delay_json(const DelayFigures& d, nlohmann::ordered_json& j) {
  j["centre_hz"] = d.centre_hz;
  j["centre_s"] = d.centre_s;
  j["min_s"] = d.min_s;
  j["max_s"] = d.max_s;
  j["ripple_s"] = d.ripple_s();
}

std::string delay_words(const DelayFigures& d) {
  return seconds_words(d.centre_s) + " at " + figure(d.centre_hz, 6) + " Hz; " +
         seconds_words(d.min_s) + " to " + seconds_words(d.max_s) +
         " over the pass band, peak-to-peak " + seconds_words(d.ripple_s());
}

}  // namespace

TimeDelayRequest time_delay_request(const ResponseArgs& a) {
  TimeDelayRequest r;
  r.points = whole_option(quantity("points"), a.points);
  r.envelope = a.envelope;
  r.time_figures = a.time_figures;
  if (!a.time.empty()) r.span_s = seconds_option("time", a.time);
  if (a.equalize == "auto") {
    r.equalize_auto = true;
  } else if (!a.equalize.empty()) {
    const long n = whole_option(quantity("equalize"), a.equalize);
    r.equalize = static_cast<int>(std::min<long>(n, 1000000));
  }
  if (!a.delay_ripple.empty()) r.delay_ripple_s = seconds_option("delay_ripple", a.delay_ripple);
  check_time_delay_request(r);
  return r;
}

std::string time_delay_text(const TimeDelayReport& r) {
  std::string t = "\nGroup delay: " + delay_words(r.delay) + "\n";
  if (r.equalizer) {
    const EqualizerReport& e = *r.equalizer;
    t += "Equalizer: " + std::to_string(e.sections.size()) +
         " all-pass lattice sections after the filter, between " + figure(e.ohms, 6) +
         " ohm: " + delay_words(e.delay) + "\n";
    char row[240];
    std::snprintf(row, sizeof row, "%-8s %-14s %-8s %-14s %-14s %-14s %s\n", "Section", "f0",
                  "Q", "LA (line)", "CA (line)", "LB (cross)", "CB (cross)");
    t += row;
    for (const EqualizerSectionReport& s : e.sections) {
      std::snprintf(row, sizeof row, "%-8s %-14s %-8s %-14s %-14s %-14s %s\n", s.name.c_str(),
                    (figure(s.f0_hz, 6) + " Hz").c_str(), figure(s.section.q, 4).c_str(),
                    si_value(s.arms.la, "H").c_str(), si_value(s.arms.ca, "F").c_str(),
                    si_value(s.arms.lb, "H").c_str(), si_value(s.arms.cb, "F").c_str());
      t += row;
    }
  }
  if (r.time) {
    const TimeReport& x = *r.time;
    t += std::string(x.figures_of == "envelope" ? "Envelope of the carrier" : "Step") +
         (r.equalizer ? " (with the equalizer)" : "") + ":";
    if (x.figures.overshoot_percent) {
      t += " overshoot " + figure(*x.figures.overshoot_percent, 4) + " %,";
    }
    if (x.figures.rise_s) t += " rise 10-90 % " + seconds_words(*x.figures.rise_s) + ",";
    if (x.figures.delay_s) t += " delay at 50 % " + seconds_words(*x.figures.delay_s) + ",";
    t += " settling to 1 % " + seconds_words(x.figures.settling_1_s) + ", to 0.1 % " +
         seconds_words(x.figures.settling_01_s) + "\n";
  }
  for (const std::string& w : r.warnings) t += "Warning: " + w + "\n";
  return t;
}

void add_time_delay_json(const TimeDelayReport& r, nlohmann::ordered_json& j) {
  delay_json(r.delay, j["delay"]);
  if (r.equalizer) {
    nlohmann::ordered_json& e = j["equalizer"];
    e["ohms"] = r.equalizer->ohms;
    e["sections"] = nlohmann::ordered_json::array();
    for (const EqualizerSectionReport& s : r.equalizer->sections) {
      e["sections"].push_back({{"name", s.name},
                               {"f0_hz", s.f0_hz},
                               {"q", s.section.q},
                               {"la_h", s.arms.la},
                               {"ca_f", s.arms.ca},
                               {"lb_h", s.arms.lb},
                               {"cb_f", s.arms.cb}});
    }
    delay_json(r.equalizer->delay, e["delay"]);
  }
  if (r.time) {
    auto opt = [](const std::optional<double>& v) {
      return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
    };
    const TimeReport& x = *r.time;
    nlohmann::ordered_json& t = j["time"];
    t["figures_of"] = x.figures_of;
    t["overshoot_percent"] = opt(x.figures.overshoot_percent);
    t["rise_s"] = opt(x.figures.rise_s);
    t["delay_s"] = opt(x.figures.delay_s);
    t["settling_1_s"] = x.figures.settling_1_s;
    t["settling_01_s"] = x.figures.settling_01_s;
    t["span_s"] = x.span_s;
    if (x.impulse_weight != 0) t["impulse_weight"] = x.impulse_weight;
  }
}

std::string extras_text(const ResponseExtras& x) {
  std::string t = range_text(x.range);
  if (x.q) {
    const QFigures& q = *x.q;
    t += "With Q_L = " + q_words(q.q_inductor) + ", Q_C = " +
         q_words(q.q_capacitor) +
         (q.q_at_hz > 0 ? " (loss fixed at " + figure(q.q_at_hz, 6) + " Hz)" : "") +
         ": loss " + centres_words(q.figures) + ", " + figure(q.edge_loss_db, 6) +
         " dB at the edge; " + range_words(q.figures) + "\n";
  }
  if (x.eseries) {
    const EseriesFigures& e = *x.eseries;
    t += std::string("\nStandard values (") + eseries_name(e.series) + "):\n";
    char row[160];
    std::snprintf(row, sizeof row, "%-8s %-16s %-16s %s\n", "Element", "Exact",
                  "Standard", "Deviation");
    t += row;
    for (const StandardValue& v : e.values) {
      const std::string u = v.name.empty() || v.name[0] == 'C' ? "F" : "H";
      std::snprintf(row, sizeof row, "%-8s %-16s %-16s %+.3f %%\n",
                    v.name.c_str(), si_value(v.exact, u).c_str(),
                    si_value(v.standard, u).c_str(), v.deviation_percent);
      t += row;
    }
    t += "With " + std::string(eseries_name(e.series)) + " values" +
         (x.q ? " and the Q above" : "") + ": loss " + centres_words(e.figures) +
         "; " + range_words(e.figures) + "\n";
  }
  if (x.yield) {
    const YieldReport& y = *x.yield;
    t += "Tolerance +-" + figure(x.yield_spec->tolerance_percent, 6) + " % (" +
         std::to_string(y.trials) + " trials, seed " + std::to_string(y.seed) +
         "): yield " + figure(100 * y.yield, 6) + " %";
    if (x.yield_limit) {
      const YieldLimit& l = *x.yield_limit;
      t += " of trials with a pass-band loss at most " + figure(l.max_pass_loss_db, 6) +
           " dB (" + limit_words(l) + ")";
      if (l.min_stop_loss_db) {
        t += " and a stop-band loss at least " + figure(*l.min_stop_loss_db, 6) + " dB";
      }
    }
    if (y.median_pass_loss_db) {
      t += "; greatest pass-band loss median " + figure(*y.median_pass_loss_db, 6) +
           " dB, worst " + figure(*y.worst_pass_loss_db, 6) + " dB";
    }
    if (y.median_stop_loss_db) {
      t += "; least stop-band loss median " + figure(*y.median_stop_loss_db, 6) +
           " dB, worst " + figure(*y.worst_stop_loss_db, 6) + " dB";
    }
    t += "\n";
  }
  for (const std::string& w : x.warnings) t += "Warning: " + w + "\n";
  return t;
}

void add_extras_json(const ResponseExtras& x, nlohmann::ordered_json& j) {
  auto opt = [](const std::optional<double>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
  };
  auto q_json = [](double q) {
    return std::isfinite(q) ? nlohmann::ordered_json(q) : nlohmann::ordered_json(nullptr);
  };
  if (x.q) {
    j["analysis"]["q"] = {{"q_inductor", q_json(x.q->q_inductor)},
                          {"q_capacitor", q_json(x.q->q_capacitor)},
                          {"q_at_hz", x.q->q_at_hz > 0
                                          ? nlohmann::ordered_json(x.q->q_at_hz)
                                          : nlohmann::ordered_json(nullptr)},
                          {"centres", centres_json(x.q->figures)},
                          {"edge_loss_db", x.q->edge_loss_db},
                          {"pass_band_loss_db",
                           {x.q->figures.pass_min_db, x.q->figures.pass_max_db}},
                          {"min_stopband_loss_db", opt(x.q->figures.stop_min_db)}};
  }
  j["buildable"] = x.range.outside.empty();
  j["outside_range"] = range_json(x.range);
  j["range"] = {{"l_min_h", x.range.range.l_min_h},
                {"l_max_h", x.range.range.l_max_h},
                {"c_min_f", x.range.range.c_min_f},
                {"c_max_f", x.range.range.c_max_f}};
  j["range_impedance_ohms"] =
      x.range.impedance_ohms
          ? nlohmann::ordered_json{x.range.impedance_ohms->first, x.range.impedance_ohms->second}
          : nlohmann::ordered_json(nullptr);
  if (x.eseries) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const StandardValue& v : x.eseries->values) {
      list.push_back({{"exact", v.exact},
                      {"standard", v.standard},
                      {"deviation", v.deviation_percent}});
    }
    j["eseries"] = list;
    j["analysis"]["eseries"] = {
        {"series", eseries_name(x.eseries->series)},
        {"centres", centres_json(x.eseries->figures)},
        {"pass_band_loss_db",
         {x.eseries->figures.pass_min_db, x.eseries->figures.pass_max_db}},
        {"min_stopband_loss_db", opt(x.eseries->figures.stop_min_db)},
        {"meets_requirements", x.eseries->meets}};
  }
  if (x.yield) {
    const YieldReport& y = *x.yield;
    j["tolerance"] = {{"percent", x.yield_spec->tolerance_percent},
                      {"trials", y.trials},
                      {"seed", y.seed},
                      {"ripple_margin_db", x.yield_limit->margin_db},
                      {"max_loss_db", x.yield_limit->max_pass_loss_db},
                      {"max_loss_from", limit_from_name(x.yield_limit->from)},
                      {"min_loss_db", opt(x.yield_limit->min_stop_loss_db)},
                      {"yield", y.yield},
                      {"median_pass_band_loss_db", opt(y.median_pass_loss_db)},
                      {"worst_pass_band_loss_db", opt(y.worst_pass_loss_db)},
                      {"median_min_stopband_loss_db", opt(y.median_stop_loss_db)},
                      {"worst_min_stopband_loss_db", opt(y.worst_stop_loss_db)}};
  }
}

}  // namespace zl
