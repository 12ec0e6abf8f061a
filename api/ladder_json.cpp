/*
 * Builds the JSON object that --json prints for a ladder, in passes over one ordered object.
 * json_value writes the design, add_extras_json adds the figures of losses, parasitics, part
 * ranges, standard values and yield, and add_time_delay_json those of delay, equalizer and time;
 * result_json runs them in that order and adds the warnings. A missing figure is either left out
 * with its key or written as null, depending on the block. References such as that to j["zeros"]
 * point into the ordered object's storage, which can move when it grows, so they must be finished
 * with before a new key is added to it.
 */
#include "api/ladder_json.h"

#include <cmath>
#include <functional>

#include "api/frequency_unit.h"
#include "design/coupled_form.h"
#include "design/ladder_form.h"
#include "synthesis/bandpass_extraction.h"
#include "export/netlist.h"

namespace zl {

namespace {

const char* termination_name(Termination t) {
  return t == Termination::kSingle ? "single" : "double";
}

// Goes depth first, in the order of the parts: an arm of A and B, where B holds C and D, visits A,
// C, D. The visitor gets the element's index in the network's list. A compound arm without parts
// visits nothing.
void walk(const Arm& arm, const std::function<void(std::size_t)>& visit) {
  if (arm.form == Arm::Form::kElement) {
    visit(arm.element);
    return;
  }
  for (const Arm& part : arm.parts) walk(part, visit);
}

nlohmann::ordered_json centres_json(const PassBandFigures& f) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const CentreLoss& c : f.centres) {
    list.push_back({{"frequency_hz", c.f_hz}, {"loss_db", c.loss_db}});
  }
  return list;
}

nlohmann::ordered_json hz_list(const std::vector<double>& hz) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (double f : hz) list.push_back(f);
  return list;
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

// A combination's margin at nominal, whether it meets the mask, its yield.
nlohmann::ordered_json combination_json(const CombinationFigures& c) {
  // The yield is null when the combination has none, which a reader can tell from a yield of 0.
  return {{"margin_db", c.margin_db},
          {"meets", c.meets},
          {"yield", c.yield ? nlohmann::ordered_json(*c.yield) : nlohmann::ordered_json(nullptr)}};
}

// Gives an empty array when nothing is outside. `bound` tells which end of the range was passed:
// "min" for a value below it, "max" for one above.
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

// `j` may be a fresh null value, as the j["delay"] of a caller is: the first assignment by key
// makes it an object.
void delay_json(const DelayFigures& d, nlohmann::ordered_json& j) {
  j["centre_hz"] = d.centre_hz;
  j["centre_s"] = d.centre_s;
  j["min_s"] = d.min_s;
  j["max_s"] = d.max_s;
  j["ripple_s"] = d.ripple_s();
}

}  // namespace

// Works in three passes: the branches give the elements' places, the next loop ties the entries to
// the elements, and the slots then mark the resonances. Entry i belongs to element i. The entries
// point into `s`, so they must not outlive it or a change of its element list.
std::vector<ElementEntry> element_entries(const Synthesis& s) {
  std::vector<ElementEntry> entries(s.network.elements.size());
  for (const Branch& b : s.network.branches) {
    walk(b.arm, [&](std::size_t i) {
      // An index past the element list is dropped here; without the test it would write outside
      // `entries`.
      if (i < entries.size()) entries[i].branch = b.place;
    });
  }
  // Has to come before the slot loop, which reads the names through these pointers.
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
      // Whole names are compared, so number 1 marks C1 and L1 but not C11.
      if (n == "C" + number || n == "L" + number) {
        e.resonance = slot.ZF;
      }
    }
  }
  return entries;
}

nlohmann::ordered_json json_value(const DesignOutput& d) {
  const Synthesis& s = d.synthesis;
  nlohmann::ordered_json j;
  j["type"] = d.band ? d.band->type : "lowpass";
  j["response"] = response_name(d.response);
  if (d.equal_terminations) j["terminations"] = "equal";
  // The width is read on the strength of the centre alone, so whoever fills in the band must set
  // the two together. Without a centre both keys are absent.
  if (d.band && d.band->center_hz) {
    j["center_hz"] = *d.band->center_hz;
    j["bandwidth_hz"] = *d.band->bandwidth_hz;
  }
  j["order"] = s.order;
  j["finite_zeros"] = s.NZ;
  j["zeros_at_infinity"] = s.M;
  // Written first for its place in the order; the null below then replaces the value without
  // moving the key. For a flat response with 3.0103 stored, the object ends with ripple_db null
  // and edge_loss_db 3.0103.
  j["ripple_db"] = s.ripple_db;
  if (!is_equal_ripple(d.response)) {
    j["ripple_db"] = nullptr;  // a flat pass band
    j["edge_loss_db"] = s.ripple_db;
  }
  // Every frequency of the object in hertz, whatever the unit of the edge
  // and of the table (the synthesis holds them in that unit).
  const FrequencyUnit unit = unit_of_letter(unit_letter(d.unit_name));
  // With the table in MHz, 14.35 becomes 14350000. Values taken from d.band do not pass through
  // this and are written as they stand.
  const auto hz = [unit](double f) { return hertz_of(f, unit); };
  j["edge"] = hz(s.edge);
  j["unit"] = "Hz";
  j["termination"] = termination_name(s.termination);
  // A coupled form comes before a band form, and the plain ladder form is named when there is
  // neither.
  j["form"] = d.coupled              ? std::string(coupled_form_name(d.coupled->kind))
              : s.band_form.empty() ? std::string(ladder_form_name(s.form))
                                    : s.band_form;
  if (d.coupled) {
    const CoupledFigures& c = *d.coupled;
    j["deviation_db"] = c.deviation_db;
    // `o` points into j, so no key may be added to j until the last line of this block has run.
    nlohmann::ordered_json& o = j["coupled"] = nlohmann::ordered_json::object();
    o["exact"] = c.exact;
    o["resonator_inductance_h"] = c.resonator_h;
    o["deviation_band_hz"] = {c.deviation_low_hz, c.deviation_high_hz};
    o["fit_steps"] = c.fit_steps;
    o["hold_steps"] = c.hold_steps;
  }
  if (s.band_form.empty()) {
    j["removal"] = s.removal;
  } else {
    // A band-pass order: "inf", "0" and the zero numbers, as removal takes it.
    j["removal"] = band_tokens_text(s.removal);
  }
  j["structure"] = s.structure;
  j["precision"] = static_cast<int>(s.precision);
  j["precision_requested"] = precision_choice_name(d.precision_requested);
  j["source_ohms"] = s.source_ohms;
  j["load_ohms"] = s.load_ohms ? nlohmann::ordered_json(*s.load_ohms)
                               : nlohmann::ordered_json(nullptr);
  // For a band design the single number written above gives way to the band's edges; the key keeps
  // its place in the object.
  if (d.band) j["edge"] = d.band->edges_hz;
  // The lists are filled in place: an initializer list would copy every
  // member, and each j[...] of an ordered object is a search of its keys.
  nlohmann::ordered_json& zeros = j["zeros"] = nlohmann::ordered_json::array();
  // With a band its own zeros are walked and written unconverted; otherwise the synthesis's zeros,
  // which are in the table's unit and need hz().
  for (const ZeroValue& z : d.band ? d.band->zeros : s.zeros) {
    nlohmann::ordered_json& o = zeros.emplace_back(nlohmann::ordered_json::object());
    o["frequency"] = d.band ? z.frequency : hz(z.frequency);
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
  // element_entries keeps the order of the network's list, so the array follows it too. The
  // entries point into `s`, which lives through the loop.
  for (const ElementEntry& e : element_entries(s)) {
    nlohmann::ordered_json& o = elements.emplace_back(nlohmann::ordered_json::object());
    o["name"] = e.element->name;
    o["kind"] = e.element->kind == ElementKind::kCapacitor ? "C" : "L";
    o["branch"] = e.branch == Place::kShunt ? "shunt" : "series";
    o["value"] = e.element->value;
    o["from"] = e.element->from;
    o["to"] = e.element->to;
  }
  // Without requirements these keys are absent; with them, a stop-band edge or least loss that is
  // not set is written as null.
  if (d.requirements) {
    // The band's stop edges are taken first, as a list, when there are any; then the one edge of
    // the requirements, converted to hertz; then null.
    j["stopband_edge"] =
        d.band && !d.band->stop_edges_hz.empty()
            ? nlohmann::ordered_json(d.band->stop_edges_hz)
        : d.requirements->stopband_edge
            ? nlohmann::ordered_json(hz(*d.requirements->stopband_edge))
            : nlohmann::ordered_json(nullptr);
    j["min_stopband_loss_db"] =
        d.requirements->min_stopband_loss_db
            ? nlohmann::ordered_json(*d.requirements->min_stopband_loss_db)
            : nlohmann::ordered_json(nullptr);
    if (!d.requirements->segments.empty()) {
      nlohmann::ordered_json& segments = j["stop_segments"] = nlohmann::ordered_json::array();
      for (const DesignRequirements::Segment& g : d.requirements->segments) {
        // A null `high` marks a segment with no upper end, one that runs to infinity.
        segments.push_back({{"low", hz(g.low)},
                            {"high", g.high ? nlohmann::ordered_json(hz(*g.high))
                                            : nlohmann::ordered_json(nullptr)},
                            {"loss_db", g.loss_db},
                            {"least_loss_db", g.least_loss_db},
                            {"margin_db", g.margin_db}});
      }
    }
  }
  j["notes"] = s.notes;
  const std::string range_note = ngspice_range_note(s.network);
  // Appended behind the design's notes, so the assignment above must come first, or it would
  // overwrite this one.
  if (!range_note.empty()) j["notes"].push_back(range_note);
  nlohmann::ordered_json a;
  // Two numbers in braces become the array [min, max]. The library makes an object of a braced
  // list when its items are pairs that begin with a string, as in the blocks further down.
  a["pass_band_loss_db"] = {d.check.pass_min_db, d.check.pass_max_db};
  a["min_stopband_loss_db"] =
      d.check.stop_min_db ? nlohmann::ordered_json(*d.check.stop_min_db)
                          : nlohmann::ordered_json(nullptr);
  a["agrees_with_design"] = d.check.agrees;
  j["analysis"] = a;
  return j;
}

// Adds to the object that json_value made: the q, parasitics and eseries blocks go inside its
// "analysis", the rest to the top level. An extra that is not set leaves out its block, whereas
// the four range keys are written on every call.
void add_extras_json(const ResponseExtras& x, nlohmann::ordered_json& j) {
  auto opt = [](const std::optional<double>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
  };
  // JSON has no number for infinity, so a Q that is not finite is written as null.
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
  if (x.parasitics) {
    const ParasiticFigures& p = *x.parasitics;
    nlohmann::ordered_json zeros = nlohmann::ordered_json::array();
    for (const BranchZeros& z : p.zeros) {
      zeros.push_back({{"branch", z.branch},
                       {"elements", z.elements},
                       {"ideal_hz", hz_list(z.ideal_hz)},
                       {"with_parasitics_hz", hz_list(z.with_hz)}});
    }
    // Assigned whole, so it has to stand before the per-element list is put into it below.
    j["analysis"]["parasitics"] = {{"l_srf_hz", opt(p.parasitics.uniform.srf_hz)},
                                   {"c_esl_h", opt(p.parasitics.uniform.esl_h)},
                                   {"c_esr_ohm", opt(p.parasitics.uniform.esr_ohm)},
                                   {"centres", centres_json(p.figures)},
                                   {"edge_loss_db", p.edge_loss_db},
                                   {"pass_band_loss_db",
                                    {p.figures.pass_min_db, p.figures.pass_max_db}},
                                   {"min_stopband_loss_db", opt(p.figures.stop_min_db)},
                                   {"stopband_top_hz", p.stop_top_hz},
                                   {"zeros", zeros}};
    // A part's own, per element (a parts list's), that the ladder rebuilt
    // from this object takes in place of the uniform ones.
    if (!p.parasitics.per_element.empty()) {
      nlohmann::ordered_json own = nlohmann::ordered_json::array();
      // An entry without figures of its own becomes null and is not skipped, which keeps the later
      // entries at their index.
      for (const std::optional<PartParasitics>& e : p.parasitics.per_element) {
        own.push_back(e ? nlohmann::ordered_json{{"srf_hz", opt(e->srf_hz)},
                                                 {"esl_h", opt(e->esl_h)},
                                                 {"esr_ohm", opt(e->esr_ohm)}}
                        : nlohmann::ordered_json(nullptr));
      }
      j["analysis"]["parasitics"]["parts"] = own;
    }
  }
  // True exactly when the outside_range array written next is empty.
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
  // Plain values get four fields each. Otherwise the source, line, tolerance and pair are added to
  // each value, and a standard_values block tells how the choice was made.
  if (x.eseries) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const StandardValue& v : x.eseries->values) {
      list.push_back({{"exact", v.exact},
                      {"standard", v.standard},
                      {"deviation", v.deviation_percent},
                      {"name", v.name}});
      if (!x.eseries->plain) {
        // Refers to the value just pushed and holds until the next push_back, which may move the
        // list.
        nlohmann::ordered_json& item = list.back();
        item["series"] = v.source;
        // A line of 0 or less means that there is none to name, and is written as null.
        item["line"] = v.line > 0 ? nlohmann::ordered_json(v.line) : nlohmann::ordered_json(nullptr);
        // Given when there is a yield report, else null, even though the value carries a tolerance
        // field.
        item["tolerance_percent"] =
            x.yield ? nlohmann::ordered_json(v.tolerance_percent) : nlohmann::ordered_json(nullptr);
        item["pair"] = v.pair ? nlohmann::ordered_json{v.pair->first, v.pair->second}
                              : nlohmann::ordered_json(nullptr);
        // Needs both a second part and a line for it: a pair with pair_line 0 gives null here
        // while "pair" still shows its two values.
        item["pair_line"] =
            v.pair && v.pair_line > 0 ? nlohmann::ordered_json(v.pair_line) : nlohmann::ordered_json(nullptr);
      }
    }
    j["eseries"] = list;
    if (!x.eseries->plain) {
      const EseriesFigures& e = *x.eseries;
      // `e.best` decides "snap", "best" and "largest_margin_db" together: without it they read
      // "nearest", null and null.
      j["standard_values"] = {
          {"snap", e.best ? "best" : "nearest"},
          {"sources", e.words},
          {"max_pass_loss_db", e.max_pass_loss_db},
          {"min_stop_loss_db", opt(e.min_stop_loss_db)},
          {"nearest", combination_json(e.nearest)},
          {"best", e.best ? combination_json(*e.best) : nlohmann::ordered_json(nullptr)},
          {"combinations", e.combinations},
          {"largest_margin_db", e.best ? nlohmann::ordered_json(e.largest_margin_db)
                                       : nlohmann::ordered_json(nullptr)},
          {"proven", e.proven},
          {"yield_candidates", e.yield_candidates},
          {"raced", e.raced}};
    }
    // Written for plain and other values alike; "series" holds the series' name for the first and
    // the words of the sources for the second.
    j["analysis"]["eseries"] = {
        {"series", x.eseries->plain ? eseries_name(x.eseries->series) : x.eseries->words},
        {"centres", centres_json(x.eseries->figures)},
        {"pass_band_loss_db",
         {x.eseries->figures.pass_min_db, x.eseries->figures.pass_max_db}},
        {"min_stopband_loss_db", opt(x.eseries->figures.stop_min_db)},
        {"meets_requirements", x.eseries->meets}};
  }
  if (x.yield) {
    // yield_spec and yield_limit are read below without a test, so whoever fills in x.yield must
    // fill in those two as well.
    const YieldReport& y = *x.yield;
    // When the elements have tolerances of their own, no single percentage describes the run, and
    // "percent" is written as null.
    const bool uniform = x.yield_spec->element_tolerance_percent.empty();
    j["tolerance"] = {{"percent", uniform ? nlohmann::ordered_json(x.yield_spec->tolerance_percent)
                                          : nlohmann::ordered_json(nullptr)},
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
    // Must follow the assignment above, which replaces whatever "tolerance" held. Without a delay
    // limit the three keys are absent; with one, the median and the worst may still be null.
    if (x.yield_spec->max_delay_ripple_s) {
      j["tolerance"]["max_delay_ripple_s"] = *x.yield_spec->max_delay_ripple_s;
      j["tolerance"]["median_delay_ripple_s"] = opt(y.median_delay_ripple_s);
      j["tolerance"]["worst_delay_ripple_s"] = opt(y.worst_delay_ripple_s);
    }
  }
}

void add_time_delay_json(const TimeDelayReport& r, nlohmann::ordered_json& j) {
  // Written for every report, while the equalizer and time blocks depend on their being present.
  // The reference to j["delay"] is used up within the call, before j grows again.
  delay_json(r.delay, j["delay"]);
  if (r.equalizer) {
    // `e` stays valid through this block because j gets no new key until the time block.
    nlohmann::ordered_json& e = j["equalizer"];
    e["ohms"] = r.equalizer->ohms;
    // Set before the loop, so that an equalizer without sections gives an empty array and not a
    // missing key.
    e["sections"] = nlohmann::ordered_json::array();
    for (const EqualizerSectionReport& s : r.equalizer->sections) {
      // One section carries two sets of part values: those of its arms at this level, and those of
      // the bridged-T under a key of its own.
      e["sections"].push_back({{"name", s.name},
                               {"f0_hz", s.f0_hz},
                               {"q", s.section.q},
                               {"la_h", s.arms.la},
                               {"ca_f", s.arms.ca},
                               {"lb_h", s.arms.lb},
                               {"cb_f", s.arms.cb},
                               {"bridged_t",
                                {{"coil_h", s.bridged.coil_h},
                                 {"coupling", s.bridged.coupling},
                                 {"bridge_f", s.bridged.bridge_f},
                                 {"shunt_h", s.bridged.shunt_h},
                                 {"shunt_f", s.bridged.shunt_f}}}});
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
    // Null where the report has no such figure. The two settling times below are plain numbers and
    // need no test.
    t["overshoot_percent"] = opt(x.figures.overshoot_percent);
    t["rise_s"] = opt(x.figures.rise_s);
    t["delay_s"] = opt(x.figures.delay_s);
    t["settling_1_s"] = x.figures.settling_1_s;
    t["settling_01_s"] = x.figures.settling_01_s;
    t["span_s"] = x.span_s;
    // A weight of exactly 0 leaves the key out, so a reader must not count on finding it.
    if (x.impulse_weight != 0) t["impulse_weight"] = x.impulse_weight;
  }
}

// Writes the files of the result, all of them or none ("-" is `out`), then
// the table or the JSON, unless a file went to `out`. A ladder that the
// check finds off the design is shown (when no file option is "-") but
// written to no file, and the run then fails.
// The object that --json prints for a ladder.
nlohmann::ordered_json result_json(const DesignResult& result) {
  // Has to come first: it makes the object and the "analysis" key that the extras add to. The time
  // and delay figures follow when the result has them.
  nlohmann::ordered_json j = json_value(result.output);
  add_extras_json(result.extras, j);
  if (result.time) add_time_delay_json(*result.time, j);
  // The design's warnings, then those of the responses.
  std::vector<std::string> warnings = result.output.warnings;
  // Joined onto a copy, since `result` is const. When neither list holds a warning the key is left
  // out and not written as an empty array.
  warnings.insert(warnings.end(), result.extras.warnings.begin(),
                  result.extras.warnings.end());
  if (!warnings.empty()) j["warnings"] = warnings;
  return j;
}

}  // namespace zl
