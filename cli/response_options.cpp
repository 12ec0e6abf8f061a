#include "cli/response_options.h"

#include <cmath>
#include <cstdio>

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

std::string extras_text(const ResponseExtras& x) {
  std::string t;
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
