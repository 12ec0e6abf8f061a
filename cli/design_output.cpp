#include "cli/design_output.h"

#include <cstdio>
#include <functional>

#include "common/si_value.h"
#include "common/data_file.h"
#include "design/ladder_form.h"
#include "export/netlist.h"

namespace zl {

namespace {

std::string figure(double x, int digits = 9) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, x);
  return buf;
}

const char* termination_name(Termination t) {
  return t == Termination::kSingle ? "single" : "double";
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

void walk(const Arm& arm, const std::function<void(std::size_t)>& visit) {
  if (arm.form == Arm::Form::kElement) {
    visit(arm.element);
    return;
  }
  for (const Arm& part : arm.parts) walk(part, visit);
}

}  // namespace

std::vector<ElementEntry> element_entries(const Synthesis& s) {
  std::vector<ElementEntry> entries(s.network.elements.size());
  for (const Branch& b : s.network.branches) {
    walk(b.arm, [&](std::size_t i) {
      if (i < entries.size()) entries[i].branch = b.place;
    });
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].element = &s.network.elements[i];
  }
  // A resonant slot k holds the tank "Ck" and "Lk" (in the tee form the
  // shunt branch of its number); both show its zero.
  for (const SlotValue& slot : s.slots) {
    if (slot.form != SlotForm::kResonant) continue;
    const std::string number = std::to_string(element_number_of_slot(s, slot.k));
    for (ElementEntry& e : entries) {
      const std::string& n = e.element->name;
      if (n == "C" + number || n == "L" + number) {
        e.resonance = slot.ZF;
      }
    }
  }
  return entries;
}

std::string table_text(const DesignOutput& d) {
  const Synthesis& s = d.synthesis;
  const std::string unit = d.unit_name;
  std::string t;
  if (d.band) {
    t += "Type " + d.band->type;
    if (d.band->center_hz) {
      t += ", centre " + figure(*d.band->center_hz) + " Hz, bandwidth " +
           figure(*d.band->bandwidth_hz) + " Hz";
    }
    t += "; prototype:\n";
  }
  t += "Order " + std::to_string(s.order) +
       (is_equal_ripple(d.response) && !d.equal_terminations ? std::string()
                                                             : " " + response_words(d)) +
       " (" + std::to_string(s.NZ) +
       " finite zeros, " + std::to_string(s.M) + " at infinity), " +
       (is_equal_ripple(d.response) ? "ripple " : "loss at the edge ") +
       figure(s.ripple_db) + " dB, edge " + figure(s.edge) + " " + unit +
       ", " + termination_words(s) + "\n";
  t += "Transmission zeros: " + zeros_words(d) + "\n";
  if (d.requirements && d.requirements->min_stopband_loss_db) {
    t += std::string(d.command == "synth" ? "Least stop-band loss of the zeros: "
                                          : "Least stop-band loss of the design: ") +
         figure(*d.requirements->min_stopband_loss_db) + " dB " +
         (d.band ? std::string("over the stop bands")
                 : "from " + figure(*d.requirements->stopband_edge) + " " + unit) +
         "\n";
  }
  t += "Removal " + (s.removal.empty() ? std::string("-") : comma_list(s.removal)) +
       ", structure " + comma_list(s.structure) + ", " +
       std::to_string(static_cast<int>(s.precision)) + "-bit arithmetic\n";
  for (const std::string& note : s.notes) t += "Note: " + note + "\n";
  const std::string range_note = ngspice_range_note(s.network);
  if (!range_note.empty()) t += "Note: " + range_note + "\n";
  // The pi form's table is as it always was; the tee form says so.
  if (s.form == LadderForm::kTee) {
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
        e.resonance ? figure(*e.resonance, 7) + " " + unit : "";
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

nlohmann::ordered_json json_value(const DesignOutput& d) {
  const Synthesis& s = d.synthesis;
  nlohmann::ordered_json j;
  j["type"] = d.band ? d.band->type : "lowpass";
  j["response"] = response_name(d.response);
  if (d.equal_terminations) j["terminations"] = "equal";
  if (d.band && d.band->center_hz) {
    j["center_hz"] = *d.band->center_hz;
    j["bandwidth_hz"] = *d.band->bandwidth_hz;
  }
  j["order"] = s.order;
  j["finite_zeros"] = s.NZ;
  j["zeros_at_infinity"] = s.M;
  j["ripple_db"] = s.ripple_db;
  if (!is_equal_ripple(d.response)) {
    j["ripple_db"] = nullptr;  // a flat pass band
    j["edge_loss_db"] = s.ripple_db;
  }
  j["edge"] = s.edge;
  j["unit"] = d.unit_name;
  j["termination"] = termination_name(s.termination);
  j["form"] = ladder_form_name(s.form);
  j["removal"] = s.removal;
  j["structure"] = s.structure;
  j["precision"] = static_cast<int>(s.precision);
  j["precision_requested"] = precision_choice_name(d.precision_requested);
  j["source_ohms"] = s.source_ohms;
  j["load_ohms"] = s.load_ohms ? nlohmann::ordered_json(*s.load_ohms)
                               : nlohmann::ordered_json(nullptr);
  if (d.band) {
    j["edge"] = d.band->edges_hz;
    j["unit"] = "Hz";
  }
  // The lists are filled in place: an initializer list would copy every
  // member, and each j[...] of an ordered object is a search of its keys.
  nlohmann::ordered_json& zeros = j["zeros"] = nlohmann::ordered_json::array();
  for (const ZeroValue& z : d.band ? d.band->zeros : s.zeros) {
    nlohmann::ordered_json& o = zeros.emplace_back(nlohmann::ordered_json::object());
    o["frequency"] = z.frequency;
    o["z"] = z.z;
  }
  nlohmann::ordered_json& modes = j["modes"] = nlohmann::ordered_json::array();
  for (const ModeValue& m : s.modes) {
    nlohmann::ordered_json& o = modes.emplace_back(nlohmann::ordered_json::object());
    o["re"] = m.re;
    o["im"] = m.im;
    o["q"] = m.q;
  }
  nlohmann::ordered_json& elements = j["elements"] = nlohmann::ordered_json::array();
  for (const ElementEntry& e : element_entries(s)) {
    nlohmann::ordered_json& o = elements.emplace_back(nlohmann::ordered_json::object());
    o["name"] = e.element->name;
    o["kind"] = e.element->kind == ElementKind::kCapacitor ? "C" : "L";
    o["branch"] = e.branch == Place::kShunt ? "shunt" : "series";
    o["value"] = e.element->value;
    o["from"] = e.element->from;
    o["to"] = e.element->to;
  }
  if (d.requirements) {
    j["stopband_edge"] =
        d.band && !d.band->stop_edges_hz.empty()
            ? nlohmann::ordered_json(d.band->stop_edges_hz)
        : d.requirements->stopband_edge
            ? nlohmann::ordered_json(*d.requirements->stopband_edge)
            : nlohmann::ordered_json(nullptr);
    j["min_stopband_loss_db"] =
        d.requirements->min_stopband_loss_db
            ? nlohmann::ordered_json(*d.requirements->min_stopband_loss_db)
            : nlohmann::ordered_json(nullptr);
  }
  j["notes"] = s.notes;
  const std::string range_note = ngspice_range_note(s.network);
  if (!range_note.empty()) j["notes"].push_back(range_note);
  nlohmann::ordered_json a;
  a["pass_band_loss_db"] = {d.check.pass_min_db, d.check.pass_max_db};
  a["min_stopband_loss_db"] =
      d.check.stop_min_db ? nlohmann::ordered_json(*d.check.stop_min_db)
                          : nlohmann::ordered_json(nullptr);
  a["agrees_with_design"] = d.check.agrees;
  j["analysis"] = a;
  return j;
}

}  // namespace zl
