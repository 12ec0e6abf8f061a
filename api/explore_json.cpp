/*
 * Writes the leading candidates of an exploration as a JSON list, in the order they already have
 * in the result. Figures are read through one pointer that is null when a candidate has none, and
 * their keys then hold null, so the entries keep nearly the same shape. Some keys appear only when
 * they apply, among them load_ohms, reflection_zeros and reason.
 */
#include "api/explore_json.h"

#include <algorithm>

#include "design/ladder_form.h"

namespace zl {

// Of 3 candidates, a top of 5 or of 0 shows 3 and a top of 2 shows 2; the loop below relies on
// this bound for its indexing.
std::size_t shown_count(const ExploreResult& r, std::size_t top) {
  return top == 0 ? r.candidates.size() : std::min(top, r.candidates.size());
}

nlohmann::ordered_json explore_json(const ExploreResult& r, std::size_t top) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  const std::size_t n = shown_count(r, top);
  const nlohmann::ordered_json null(nullptr);
  for (std::size_t i = 0; i < n; ++i) {
    const Candidate& c = r.candidates[i];
    nlohmann::ordered_json j;
    if (c.band_form.empty()) {
      j["removal"] = c.removal;
    } else {
      j["removal"] = candidate_removal_text(c);  // a band-pass order, as removal takes it
    }
    if (c.reflection_zeros) {
      j["reflection_zeros"] =
          *c.reflection_zeros == RootChoice::kMinimumPhase ? "minimum" : "maximum";
    }
    j["form"] = candidate_form_name(c);
    if (c.load_ohms) j["load_ohms"] = *c.load_ohms;  // an equivalent band-pass ladder's
    j["realizable"] = c.realizable;
    // Points into the candidate held by r, so nothing is copied and it stays valid for the whole
    // pass.
    const CandidateFigures* f = c.figures ? &*c.figures : nullptr;
    j["inductance_spread"] = f ? nlohmann::ordered_json(f->inductance_spread) : null;
    j["capacitance_spread"] = f ? nlohmann::ordered_json(f->capacitance_spread) : null;
    j["total_inductance"] = f ? nlohmann::ordered_json(f->total_inductance) : null;
    j["total_capacitance"] = f ? nlohmann::ordered_json(f->total_capacitance) : null;
    j["min_element"] = f ? nlohmann::ordered_json(f->min_element) : null;
    j["max_element"] = f ? nlohmann::ordered_json(f->max_element) : null;
    j["sensitivity_db_per_percent"] =
        f ? nlohmann::ordered_json(f->sensitivity_db_per_percent) : null;
    // There are three outcomes: the yield when it was figured, null when a yield was asked for but
    // the candidate has no figures, and no key at all otherwise.
    if (f && f->yield) {
      j["yield"] = *f->yield;
      if (f->yield_interval) {
        // Two numbers in braces make an array, [low, high], as neither is a string that could be a
        // key.
        j["yield_interval"] = {f->yield_interval->low, f->yield_interval->high};
      }
    } else if (!f && r.with_yield) {
      j["yield"] = null;
    }
    j["min_element_name"] = f ? nlohmann::ordered_json(f->min_element_name) : null;
    j["max_element_name"] = f ? nlohmann::ordered_json(f->max_element_name) : null;
    j["precision"] = f ? nlohmann::ordered_json(static_cast<int>(c.precision)) : null;
    // A rank of 0 falls back on the place in the list counted from 1, so the third entry gets 3.
    j["rank"] = c.rank ? c.rank : i + 1;
    // Derived from the list of parts outside the range: buildable is true exactly when
    // outside_range is empty.
    j["buildable"] = f ? nlohmann::ordered_json(f->outside_range.empty()) : null;
    j["outside_range"] = f ? nlohmann::ordered_json(f->outside_range) : null;
    if (!c.realizable) j["reason"] = c.reason;
    list.push_back(std::move(j));
  }
  nlohmann::ordered_json out;
  // The candidates' terminations, as design notes them.
  if (!r.terminations_note.empty()) {
    out["notes"] = nlohmann::ordered_json::array({r.terminations_note});
  }
  out["candidates"] = std::move(list);
  return out;
}

}  // namespace zl
