#include "cli/response_options.h"

#include <cmath>
#include <cstdio>

#include "common/quantity_name.h"
#include "common/si_value.h"

namespace zl {

namespace {

std::string figure(double x, int digits = 9) {
  if (std::fabs(x) < 1e-12) x = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, x);
  return buf;
}

std::string q_words(double q) { return std::isfinite(q) ? figure(q, 6) : "inf"; }

// "0.35 dB at 200 MHz (the pass band's centre)"; every band's, for two.
std::string centres_words(const PassBandFigures& f, const EdgeUnit& unit) {
  std::string t;
  for (std::size_t k = 0; k < f.centres.size(); ++k) {
    if (k > 0) t += " and ";
    t += figure(f.centres[k].loss_db, 6) + " dB at " +
         frequency_words(unit, f.centres[k].f_hz, 6);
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


// "inductors' self-resonance 300 MHz and capacitors' ESL 1 nH and ESR 0.05
// ohm", and the parts' own.
std::string parasitics_words(const LadderParasitics& p, const EdgeUnit& unit) {
  std::vector<std::string> parts;
  if (p.uniform.srf_hz) {
    parts.push_back("inductors' self-resonance " + frequency_words(unit, *p.uniform.srf_hz, 6));
  }
  std::string c;
  if (p.uniform.esl_h) c = "ESL " + si_value(*p.uniform.esl_h, "H");
  if (p.uniform.esr_ohm) {
    c += (c.empty() ? "" : " and ") + std::string("ESR ") + figure(*p.uniform.esr_ohm, 6) + " ohm";
  }
  if (!c.empty()) parts.push_back("capacitors' " + c);
  bool own = false;
  for (const auto& e : p.per_element) own = own || e.has_value();
  if (own) parts.push_back("the parts' own");
  std::string t;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    t += (k == 0 ? "" : k + 1 == parts.size() ? " and " : ", ") + parts[k];
  }
  return t;
}

// A branch's zeros, "29.0782 MHz, 2.53 GHz", or "none".
std::string zeros_words(const std::vector<double>& hz, const EdgeUnit& unit) {
  if (hz.empty()) return "none";
  std::string t;
  for (std::size_t k = 0; k < hz.size(); ++k) t += (k ? ", " : "") + frequency_words(unit, hz[k], 7);
  return t;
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
    t += r.other_forms ? "No impedance level brings every element inside; the other forms of a "
                         "band-pass: explore --rank buildable lists them, --form best takes "
                         "the first\n"
                       : "No impedance level brings every element inside; no ladder form but "
                         "pi and tee is offered yet\n";
  }
  return t;
}


}  // namespace

namespace {

std::string seconds_words(double s) { return si_value(s, "s"); }


std::string delay_words(const DelayFigures& d, const EdgeUnit& unit) {
  return seconds_words(d.centre_s) + " at " + frequency_words(unit, d.centre_hz, 6) + "; " +
         seconds_words(d.min_s) + " to " + seconds_words(d.max_s) +
         " over the pass band, peak-to-peak " + seconds_words(d.ripple_s());
}

}  // namespace

std::string time_delay_text(const TimeDelayReport& r, const EdgeUnit& unit) {
  std::string t = "\nGroup delay: " + delay_words(r.delay, unit) + "\n";
  if (r.equalizer) {
    const EqualizerReport& e = *r.equalizer;
    t += "Equalizer: " + std::to_string(e.sections.size()) +
         " all-pass sections after the filter, between " + figure(e.ohms, 6) +
         " ohm: " + delay_words(e.delay, unit) + "\n";
    char row[240];
    std::snprintf(row, sizeof row, "%-8s %-14s %-8s %-14s %-14s %-14s %s\n", "Section", "f0",
                  "Q", "LA (line)", "CA (line)", "LB (cross)", "CB (cross)");
    t += row;
    for (const EqualizerSectionReport& s : e.sections) {
      std::snprintf(row, sizeof row, "%-8s %-14s %-8s %-14s %-14s %-14s %s\n", s.name.c_str(),
                    frequency_words(unit, s.f0_hz, 6).c_str(), figure(s.section.q, 4).c_str(),
                    si_value(s.arms.la, "H").c_str(), si_value(s.arms.ca, "F").c_str(),
                    si_value(s.arms.lb, "H").c_str(), si_value(s.arms.cb, "F").c_str());
      t += row;
    }
    t += "Bridged T of each section, the form of the circuit files (LE<k>A, LE<k>B line coils, "
         "KE<k> their coupling, CE<k>A bridge, LE<k>C + CE<k>B shunt arm to ground):\n";
    std::snprintf(row, sizeof row, "%-8s %-14s %-10s %-14s %-14s %s\n", "Section", "LE A, B",
                  "KE", "CE A", "LE C", "CE B");
    t += row;
    for (const EqualizerSectionReport& s : e.sections) {
      const BridgedT& b = s.bridged;
      std::snprintf(row, sizeof row, "%-8s %-14s %-10s %-14s %-14s %s\n", s.name.c_str(),
                    si_value(b.coil_h, "H").c_str(),
                    b.coupling > 0 ? figure(b.coupling, 6).c_str() : "-",
                    si_value(b.bridge_f, "F").c_str(),
                    b.shunt_h > 0 ? si_value(b.shunt_h, "H").c_str() : "-",
                    si_value(b.shunt_f, "F").c_str());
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


namespace {

// "E12", "file line 4", "exact"; a pair "E12 180p+27p" or
// "file lines 4+9".
std::string source_of(const StandardValue& v) {
  if (v.pair) {
    if (v.source == "file") {
      return "file lines " + std::to_string(v.line) + "+" + std::to_string(v.pair_line);
    }
    const std::string u = v.name.empty() || v.name[0] == 'C' ? "F" : "H";
    auto part = [&](double x) {
      std::string t = si_value(x, u, 3);
      t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
      return t;
    };
    return v.source + " " + part(v.pair->first) + "+" + part(v.pair->second);
  }
  return v.source == "file" ? "file line " + std::to_string(v.line) : v.source;
}

// "+0.0452"
std::string combination_margin(double db) {
  char m[64];
  std::snprintf(m, sizeof m, "%+.4g", db);
  return m;
}

// "margin +0.0452 dB at nominal (meets the mask), yield 45.2 %"
std::string combination_words(const CombinationFigures& c) {
  std::string t = "margin " + combination_margin(c.margin_db) + " dB at nominal (" +
                  (c.meets ? "meets the mask" : "fails the mask") + ")";
  if (c.yield) t += ", yield " + figure(100 * *c.yield, 6) + " %";
  return t;
}

// The standard values chosen per kind (series or parts file), with each
// element's source and tolerance, and the nearest values against the best
// combination.
std::string standard_values_text(const EseriesFigures& e, bool q, bool yield,
                                 const EdgeUnit& unit) {
  std::string t = "\nStandard values (" + e.words + "), " +
                  (e.best ? "the best combination of the neighbouring values" : "the nearest") +
                  ":\n";
  char row[200];
  std::snprintf(row, sizeof row, "%-8s %-16s %-16s %-11s %-20s %s", "Element", "Exact",
                "Standard", "Deviation", "From", yield ? "Tolerance" : "");
  std::string header = row;
  header.erase(header.find_last_not_of(' ') + 1);
  t += header + "\n";
  for (const StandardValue& v : e.values) {
    const std::string u = v.name.empty() || v.name[0] == 'C' ? "F" : "H";
    char dev[32];
    std::snprintf(dev, sizeof dev, "%+.3f %%", v.deviation_percent);
    const std::string tolerance = yield ? "+-" + figure(v.tolerance_percent, 6) + " %" : "";
    std::snprintf(row, sizeof row, "%-8s %-16s %-16s %-11s %-20s %s", v.name.c_str(),
                  si_value(v.exact, u).c_str(), si_value(v.standard, u).c_str(), dev,
                  source_of(v).c_str(), tolerance.c_str());
    std::string line = row;
    line.erase(line.find_last_not_of(' ') + 1);
    t += line + "\n";
  }
  t += std::string("With these values") + (q ? " and the Q above" : "") + ": loss " +
       centres_words(e.figures, unit) + "; " + range_words(e.figures) + "\n";
  t += "Mask of the margin: pass-band loss at most " + figure(e.max_pass_loss_db, 6) + " dB";
  if (e.min_stop_loss_db) t += ", stop-band loss at least " + figure(*e.min_stop_loss_db, 6) + " dB";
  t += "\nNearest values: " + combination_words(e.nearest) + "\n";
  if (e.best) {
    t += "Best combination: " + combination_words(*e.best) + "; of " + figure(e.combinations, 6) +
         " combinations, " +
         (e.proven ? "the largest margin " : "the largest margin found before the search's work "
                                             "bound (not proven) ") +
         combination_margin(e.largest_margin_db) +
         (e.proven ? " dB proven by the search's bounds" : " dB");
    if (yield) {
      t += "; the yield of " + std::to_string(e.raced) + " raced (" +
           std::to_string(e.yield_candidates) + " of the largest margins meet the mask)";
    }
    t += "\n";
  }
  return t;
}

}  // namespace

std::string extras_text(const ResponseExtras& x, const EdgeUnit& unit) {
  std::string t = range_text(x.range);
  if (x.q) {
    const QFigures& q = *x.q;
    t += "With Q_L = " + q_words(q.q_inductor) + ", Q_C = " +
         q_words(q.q_capacitor) +
         (q.q_at_hz > 0 ? " (loss fixed at " + frequency_words(unit, q.q_at_hz, 6) + ")" : "") +
         ": loss " + centres_words(q.figures, unit) + ", " + figure(q.edge_loss_db, 6) +
         " dB at the edge; " + range_words(q.figures) + "\n";
  }
  if (x.parasitics) {
    const ParasiticFigures& p = *x.parasitics;
    t += "With the parasitics (" + parasitics_words(p.parasitics, unit) + ")" +
         (x.q ? " and the Q above" : "") + ": loss " + centres_words(p.figures, unit) + ", " +
         figure(p.edge_loss_db, 6) + " dB at the edge; " + range_words(p.figures) +
         " (the stop band up to " + frequency_words(unit, p.stop_top_hz, 6) +
         ", the plot's top, with the parasitics)\n";
    if (!p.zeros.empty()) {
      t += "Zeros of the branches, without -> with the parasitics:\n";
      for (const BranchZeros& z : p.zeros) {
        t += "  " + z.elements + ": " + zeros_words(z.ideal_hz, unit) + " -> " +
             zeros_words(z.with_hz, unit) + "\n";
      }
    }
  }
  if (x.eseries && x.eseries->plain) {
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
         (x.q ? " and the Q above" : "") + ": loss " + centres_words(e.figures, unit) +
         "; " + range_words(e.figures) + "\n";
  } else if (x.eseries) {
    t += standard_values_text(*x.eseries, x.q.has_value(), x.yield.has_value(), unit);
  }
  if (x.yield) {
    const YieldReport& y = *x.yield;
    t += (x.yield_spec->element_tolerance_percent.empty()
              ? "Tolerance +-" + figure(x.yield_spec->tolerance_percent, 6) + " %"
              : std::string("Tolerance of each part as above")) +
         " (" +
         std::to_string(y.trials) + " trials, seed " + std::to_string(y.seed) +
         "): yield " + figure(100 * y.yield, 6) + " %";
    if (x.yield_limit) {
      const YieldLimit& l = *x.yield_limit;
      t += " of trials with a pass-band loss at most " + figure(l.max_pass_loss_db, 6) +
           " dB (" + limit_words(l) + ")";
      if (l.min_stop_loss_db) {
        t += " and a stop-band loss at least " + figure(*l.min_stop_loss_db, 6) + " dB";
      }
      if (x.yield_spec->max_delay_ripple_s) {
        t += " and a group delay ripple over the pass band at most " +
             si_value(*x.yield_spec->max_delay_ripple_s, "s") +
             (x.yield_spec->added_delay_s.empty() || x.yield_spec->added_delay_s.front() == 0
                  ? std::string()
                  : std::string(" with the equalizer"));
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
    if (y.median_delay_ripple_s) {
      t += "; delay ripple median " + si_value(*y.median_delay_ripple_s, "s") + ", worst " +
           si_value(*y.worst_delay_ripple_s, "s");
    }
    t += "\n";
  }
  for (const std::string& w : x.warnings) t += "Warning: " + w + "\n";
  return t;
}


}  // namespace zl
