#include "cli/explore_output.h"

#include <algorithm>
#include <cstdio>

#include "api/explore_json.h"
#include "common/data_file.h"
#include "common/si_value.h"
#include "design/ladder_form.h"

namespace zl {

namespace {

// The Removal column of a general design's candidate: its side.
std::string reflection_side_words(RootChoice side) {
  return side == RootChoice::kMinimumPhase ? "reflection minimum" : "reflection maximum";
}


}  // namespace

std::string explore_table_text(const ExploreResult& r, std::size_t top) {
  std::size_t realizable = 0;
  for (const Candidate& c : r.candidates) realizable += c.realizable ? 1 : 0;
  std::string t = (r.reflection_sides ? std::string("Both sides of the reflection zeros")
                                       : std::to_string(r.orders) + " removal order" +
                                             (r.orders == 1 ? "" : "s") +
                                             (r.sampled ? " (a sample)" : "")) +
                  " of " + std::to_string(r.NZ) + " finite zero" + (r.NZ == 1 ? "" : "s") +
                  ", both forms: " + std::to_string(r.candidates.size()) + " candidates, " +
                  std::to_string(realizable) + " realizable\n";
  if (!r.terminations_note.empty()) t += "Note: " + r.terminations_note + "\n";
  if (!r.coupled_note.empty()) t += "Note: " + r.coupled_note + "\n";
  if (r.band_orders > 0 || r.band_sampled) {
    std::size_t band = 0, other_load = 0;
    for (const Candidate& c : r.candidates) {
      band += c.band_form.empty() ? 0 : 1;
      other_load += c.load_differs ? 1 : 0;
    }
    t += "Equivalent band-pass ladders: " + std::to_string(r.band_orders) + " removal orders" +
         (r.band_sampled ? " (a sample)" : "") + ", each shunt first and its dual: " +
         std::to_string(band) + " realizable, among the candidates (--form FORM --removal " +
         "REMOVAL rebuilds one)\n";
    if (other_load > 0) {
      t += "Of these " + std::to_string(other_load) +
           " end in another load than their form's own, which Norton's transformations "
           "cannot reach: ranked last\n";
    }
  }
  const bool yield = std::any_of(r.candidates.begin(), r.candidates.end(),
                                 [](const Candidate& c) { return c.figures && c.figures->yield; });
  // The Outside column only when a realizable candidate has an element
  // outside the buildable range (the tables of buildable designs unchanged).
  const bool outside = std::any_of(r.candidates.begin(), r.candidates.end(), [](const Candidate& c) {
    return c.figures && !c.figures->outside_range.empty();
  });
  // The Removal and Form columns as wide as the band-pass ladders' names
  // and orders ask (the tables without them unchanged).
  int rw = 20, fw = 4;
  for (const Candidate& c : r.candidates) {
    if (c.band_form.empty()) continue;
    rw = std::max(rw, static_cast<int>(candidate_removal_text(c).size()));
    fw = std::max(fw, static_cast<int>(c.band_form.size()));
  }
  char line[600];
  std::snprintf(line, sizeof line, "\n%4s  %-*s %-*s %9s %9s %11s %11s %-15s %-15s %9s%s%s\n",
                "Rank", rw, "Removal", fw, "Form", "L spread", "C spread", "Total L", "Total C",
                "Min", "Max", "dB/%", yield ? "  Yield (95 % interval)" : "",
                outside ? "  Outside the range" : "");
  t += line;
  const std::size_t n = shown_count(r, top);
  for (std::size_t i = 0; i < n; ++i) {
    const Candidate& c = r.candidates[i];
    const std::string removal = c.reflection_zeros ? reflection_side_words(*c.reflection_zeros)
                                                   : candidate_removal_text(c);
    const std::string form = candidate_form_name(c);
    if (!c.figures) {
      std::snprintf(line, sizeof line, "%4zu  %-*s %-*s not realizable: %.120s\n", i + 1, rw,
                    removal.c_str(), fw, form.c_str(), c.reason.c_str());
      t += line;
      continue;
    }
    const CandidateFigures& f = *c.figures;
    char min[40], max[40];
    std::snprintf(min, sizeof min, "%.4g %s", f.min_element, f.min_element_name.c_str());
    std::snprintf(max, sizeof max, "%.4g %s", f.max_element, f.max_element_name.c_str());
    std::snprintf(line, sizeof line, "%4zu  %-*s %-*s %9.4g %9.4g %11s %11s %-15s %-15s %9.3g",
                  c.rank ? c.rank : i + 1, rw, removal.c_str(), fw, form.c_str(),
                  f.inductance_spread, f.capacitance_spread,
                  si_value(f.total_inductance, "H", 4).c_str(),
                  si_value(f.total_capacitance, "F", 4).c_str(), min, max,
                  f.sensitivity_db_per_percent);
    t += line;
    if (f.yield) {
      if (f.yield_interval) {
        std::snprintf(line, sizeof line, "  %5.1f %% (%.1f to %.1f %%)", 100 * *f.yield,
                      100 * f.yield_interval->low, 100 * f.yield_interval->high);
      } else {
        std::snprintf(line, sizeof line, "  %5.1f %%", 100 * *f.yield);
      }
      t += line;
    }
    if (outside) {
      std::string names;
      for (const std::string& name : f.outside_range) names += (names.empty() ? "" : ",") + name;
      t += "  " + (names.empty() ? std::string("-") : names);
    }
    t += "\n";
  }
  if (n < r.candidates.size()) {
    t += "(" + std::to_string(r.candidates.size() - n) + " more: --top 0 shows all)\n";
  }
  t += "Min and Max: the smallest and largest element normalized (reactance or "
       "susceptance at the edge, times or over the source resistance), and which; dB/%: the "
       "worst pass-band loss change per percent of one element";
  if (yield) {
    t += "; Yield: the share of trials that pass, with its 95 % interval (a place shared "
         "where the yields lie within the interval of the first of them)";
  }
  t += "\n";
  if (outside) {
    t += "Outside the range: the elements no part is made for (the buildable range "
         "of inductors and capacitors)\n";
  }
  return t;
}


}  // namespace zl
