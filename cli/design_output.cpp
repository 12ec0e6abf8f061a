#include "cli/design_output.h"

#include <cstdio>

#include "api/ladder_json.h"
#include "common/si_value.h"
#include "common/data_file.h"
#include "design/coupled_form.h"
#include "design/ladder_form.h"
#include "synthesis/bandpass_extraction.h"
#include "export/netlist.h"

namespace zl {

namespace {

std::string figure(double x, int digits = 9) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, x);
  return buf;
}

std::string far_end_words(const Synthesis& s) {
  switch (s.network.far_end) {
    case FarEnd::kLoad:
      return "load " + si_value(*s.load_ohms, "ohm");
    case FarEnd::kOpen:
      return "far end open";
    case FarEnd::kShort:
      return "far end shorted";
  }
  return "";
}


}  // namespace


std::string table_text(const DesignOutput& d) {
  const Synthesis& s = d.synthesis;
  std::string t;
  if (d.band) {
    t += "Type " + d.band->type;
    if (d.band->center_hz) {
      t += ", centre " + band_frequency_words(d, *d.band->center_hz) + ", bandwidth " +
           band_frequency_words(d, *d.band->bandwidth_hz);
    }
    t += "; prototype:\n";
  }
  t += "Order " + std::to_string(s.order) +
       (is_equal_ripple(d.response) && !d.equal_terminations ? std::string()
                                                             : " " + response_words(d)) +
       " (" + std::to_string(s.NZ) +
       " finite zeros, " + std::to_string(s.M) + " at infinity), " +
       (is_equal_ripple(d.response) ? "ripple " : "loss at the edge ") +
       figure(s.ripple_db) + " dB, edge " + edge_frequency_words(d, s.edge) +
       ", " + termination_words(s) + "\n";
  t += "Transmission zeros: " + zeros_words(d) + "\n";
  if (d.requirements && d.requirements->min_stopband_loss_db) {
    t += std::string(d.command == "synth" ? "Least stop-band loss of the zeros: "
                                          : "Least stop-band loss of the design: ") +
         figure(*d.requirements->min_stopband_loss_db) + " dB " +
         (d.band ? std::string("over the stop bands")
                 : "from " + edge_frequency_words(d, *d.requirements->stopband_edge)) +
         "\n";
  }
  if (d.requirements) {
    for (const DesignRequirements::Segment& g : d.requirements->segments) {
      t += "Stop-band segment " + edge_frequency_words(d, g.low) + " to " +
           (g.high ? edge_frequency_words(d, *g.high) : std::string("infinity")) + ", " +
           figure(g.loss_db) + " dB asked: least loss " + figure(g.least_loss_db) +
           " dB, margin " + figure(g.margin_db) + " dB\n";
    }
  }
  t += "Removal " + (s.removal.empty()       ? std::string("-")
                     : s.band_form.empty() ? comma_list(s.removal)
                                           : band_tokens_text(s.removal)) +
       ", structure " + comma_list(s.structure) + ", " +
       std::to_string(static_cast<int>(s.precision)) + "-bit arithmetic\n";
  for (const std::string& note : s.notes) t += "Note: " + note + "\n";
  const std::string range_note = ngspice_range_note(s.network);
  if (!range_note.empty()) t += "Note: " + range_note + "\n";
  // The pi form's table is as it always was; the tee form says so, and a
  // coupled form says how far off the function it is.
  if (d.coupled) {
    const CoupledFigures& c = *d.coupled;
    t += std::string("Form ") + coupled_form_name(c.kind) +
         (c.exact ? ": exact" : ": approximate, tuned") + "; deviation from the function " +
         figure(c.deviation_db) + " dB (the largest |loss - ideal loss| from " +
         band_frequency_words(d, c.deviation_low_hz) + " to " +
         band_frequency_words(d, c.deviation_high_hz) + ")\n";
  } else if (s.form == LadderForm::kTee) {
    t += "Form tee: the dual of the pi form, a series arm first and the "
         "zeros in shunt branches\n";
  }
  t += (s.source_ohms == 0 ? std::string("Ideal voltage source (0 ohm)")
                           : "Source " + si_value(s.source_ohms, "ohm")) +
       ", " + far_end_words(s) +
       "\n\n";
  char row[160];
  std::snprintf(row, sizeof row, "%-8s %-7s %-16s %s\n", "Element", "Branch",
                "Value", "Resonance");
  t += row;
  for (const ElementEntry& e : element_entries(s)) {
    const bool cap = e.element->kind == ElementKind::kCapacitor;
    const std::string res =
        e.resonance ? edge_frequency_words(d, *e.resonance, 7) : "";
    std::snprintf(row, sizeof row, "%-8s %-7s %-16s %s", e.element->name.c_str(),
                  e.branch == Place::kShunt ? "shunt" : "series",
                  si_value(e.element->value, cap ? "F" : "H").c_str(),
                  res.c_str());
    std::string line = row;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    t += line + "\n";
  }
  t += "\n" + check_line(d.check) + "\n";
  return t;
}


}  // namespace zl
