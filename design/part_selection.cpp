#include "design/part_selection.h"

#include <algorithm>
#include <boost/math/constants/constants.hpp>
#include <cmath>
#include <limits>
#include <string>

#include "analysis/element_range.h"
#include "analysis/parasitics.h"
#include "analysis/eseries.h"
#include "analysis/yield_race.h"
#include "common/failure.h"
#include "common/quantity_name.h"
#include "common/si_value.h"

namespace zl {
namespace {

constexpr double kTwoPi = 2 * boost::math::constants::pi<double>();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Standard values taken on either side of an element's value.
constexpr int kNeighbours = 2;

struct Candidates {
  std::vector<PartChoice> parts;
  std::vector<StandardValue> labels;
  std::size_t nearest = 0;
};

bool inductor(const Element& e) { return e.kind == ElementKind::kInductor; }

// The tolerance of a part of `kind` with no tolerance of its own.
double kind_tolerance(const ResponseRequest& a, ElementKind kind) {
  const std::optional<double>& t =
      kind == ElementKind::kInductor ? a.l_tolerance_percent : a.c_tolerance_percent;
  return t.value_or(a.tolerance_percent.value_or(0));
}

// A candidate of `value` for `e` with the loss q, loss_w and the parasitics
// of the request, the part's own (a parts file's) in their place.
PartChoice choice_of(const Element& e, double value, double q, double loss_w,
                     const ResponseRequest& a, const std::optional<PartParasitics>& own) {
  const ElementParasitics x = element_parasitics(e.kind, value, a.parasitics.uniform, own);
  return {value, q, loss_w, x.parallel_c, x.series_l, x.series_r};
}

StandardValue label_of(const Element& e, double value, const std::string& source,
                       std::size_t line, double tolerance) {
  StandardValue v;
  v.name = e.name;
  v.exact = e.value;
  v.standard = value;
  v.deviation_percent = (value / e.value - 1) * 100;
  v.source = source;
  v.line = line;
  v.tolerance_percent = tolerance;
  return v;
}

// One part that may go into a pair: its loss and its label.
struct Single {
  PartChoice part;
  StandardValue label;
};

// Beyond this deviation of the nearest single part (or the part's
// tolerance, when larger) pairs are offered: closer than that, a second
// part buys nothing a tolerance does not take away again.
constexpr double kCloseFraction = 0.01;

// Pairs of parts of one element: two capacitors in parallel or two
// inductors in series, whose value is the sum and whose loss is the sum of
// the parts' losses (1/Q = (a/Qa + b/Qb) / (a + b), exact for constant Q
// and for losses fixed at one frequency, alike for both parts; pairs of
// parts of other loss models are not formed). Of all the pairs of `pool`
// within the range, those of the two sums below the element's value and
// the two at or above it are added to `c`. A pair's tolerance is its
// parts' greater: the sum of two independent parts strays less than
// either, so the yield is not overstated.
void add_pairs(const Element& e, const std::vector<Single>& pool, const ResponseRequest& a,
               Candidates& c) {
  struct Pair {
    double sum;
    std::size_t i, j;
  };
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i < pool.size(); ++i) {
    for (std::size_t j = i; j < pool.size(); ++j) {
      if (pool[i].part.loss_w != pool[j].part.loss_w) continue;
      const double sum = pool[i].part.value + pool[j].part.value;
      if (inside_range(sum, e.kind, a.range)) pairs.push_back({sum, i, j});
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair& x, const Pair& y) { return x.sum < y.sum; });
  const auto split = std::lower_bound(pairs.begin(), pairs.end(), e.value,
                                      [](const Pair& p, double v) { return p.sum < v; });
  std::vector<Pair> kept;
  // The two distinct sums on either side, one pair each (the first found).
  for (auto it = split; it != pairs.begin() && kept.size() < kNeighbours;) {
    --it;
    if (kept.empty() || kept.back().sum != it->sum) kept.push_back(*it);
  }
  const std::size_t below = kept.size();
  for (auto it = split; it != pairs.end() && kept.size() < below + kNeighbours; ++it) {
    if (kept.size() == below || kept.back().sum != it->sum) kept.push_back(*it);
  }
  for (const Pair& p : kept) {
    if (c.parts.size() == kMaxPartChoices) return;
    const Single& x = pool[p.i];
    const Single& y = pool[p.j];
    auto loss = [](const PartChoice& q) { return std::isfinite(q.q) ? q.value / q.q : 0.0; };
    const double inverse_q = (loss(x.part) + loss(y.part)) / p.sum;
    PartChoice part{p.sum, inverse_q > 0 ? 1 / inverse_q : kInfinity, x.part.loss_w};
    StandardValue v = label_of(e, p.sum, x.label.source, x.label.line,
                               std::max(x.label.tolerance_percent, y.label.tolerance_percent));
    v.pair = {x.part.value, y.part.value};
    v.pair_line = y.label.line;
    c.parts.push_back(part);
    c.labels.push_back(v);
  }
}

// Whether the element's nearest single part strays too far for one part.
bool far_from_one(const Element& e, const Candidates& c, const ResponseRequest& a) {
  if (c.parts.empty()) return true;
  const double deviation = std::fabs(c.parts[c.nearest].value / e.value - 1);
  return deviation > std::max(kCloseFraction, kind_tolerance(a, e.kind) / 100);
}

// The neighbours of the element in its kind's series, within the range.
Candidates series_candidates(const Element& e, ESeries series, const ResponseRequest& a) {
  Candidates c;
  const double nearest = nearest_standard_value(e.value, series);
  for (double v : standard_neighbours(e.value, series, kNeighbours, kNeighbours)) {
    if (!inside_range(v, e.kind, a.range)) continue;
    if (v == nearest) c.nearest = c.parts.size();
    c.parts.push_back(choice_of(e, v, e.q, e.loss_w, a, std::nullopt));
    c.labels.push_back(label_of(e, v, eseries_name(series), 0, kind_tolerance(a, e.kind)));
  }
  return c;
}

// The series' values below the element's (as many as the neighbours'
// list takes: a decade of E24), within the range: the parts of pairs.
std::vector<Single> series_pool(const Element& e, ESeries series, const ResponseRequest& a) {
  std::vector<Single> pool;
  for (double v : standard_neighbours(e.value, series, 24, 0)) {
    if (!inside_range(v, e.kind, a.range)) continue;
    pool.push_back({{v, e.q, e.loss_w}, label_of(e, v, eseries_name(series), 0,
                                                 kind_tolerance(a, e.kind))});
  }
  return pool;
}

// The parts of the file of the element's kind within the range: those of
// the two values below the element's and the two at or above it, each
// value's parts in file order; the nearest is the first part of the value
// nearest on a log scale (the lower on a tie).
Candidates file_candidates(const Element& e, const ResponseRequest& a) {
  std::vector<const StockPart*> kind;
  for (const StockPart& p : a.parts) {
    if (p.kind == e.kind && inside_range(p.value, p.kind, a.range)) kind.push_back(&p);
  }
  std::vector<double> values;
  for (const StockPart* p : kind) values.push_back(p->value);
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  if (values.empty()) return {};
  const auto split = std::lower_bound(values.begin(), values.end(), e.value);
  const auto from = split - std::min<std::ptrdiff_t>(kNeighbours, split - values.begin());
  const auto to = split + std::min<std::ptrdiff_t>(kNeighbours, values.end() - split);
  std::vector<double> kept(from, to);
  double nearest = kept.front();
  for (double v : kept) {
    if (std::fabs(std::log(v / e.value)) < std::fabs(std::log(nearest / e.value))) nearest = v;
  }
  Candidates c;
  bool have_nearest = false;
  for (double v : kept) {
    for (const StockPart* p : kind) {
      if (p->value != v || c.parts.size() == kMaxPartChoices) continue;
      if (v == nearest && !have_nearest) {
        c.nearest = c.parts.size();
        have_nearest = true;
      }
      c.parts.push_back(choice_of(e, v, p->q ? *p->q : e.q,
                                  p->q ? (p->q_at_hz ? kTwoPi * *p->q_at_hz : 0) : e.loss_w, a,
                                  own_parasitics(*p)));
      c.labels.push_back(
          label_of(e, v, "file", p->line, p->tolerance_percent.value_or(kind_tolerance(a, e.kind))));
    }
  }
  return c;
}

// The file's parts of the element's kind within the range and below its
// value, the 48 nearest below it: the parts of pairs.
std::vector<Single> file_pool(const Element& e, const ResponseRequest& a) {
  std::vector<Single> pool;
  for (const StockPart& p : a.parts) {
    if (p.kind != e.kind || !(p.value < e.value) || !inside_range(p.value, p.kind, a.range)) {
      continue;
    }
    PartChoice choice{p.value, e.q, e.loss_w};
    if (p.q) {
      choice.q = *p.q;
      choice.loss_w = p.q_at_hz ? kTwoPi * *p.q_at_hz : 0;
    }
    pool.push_back({choice, label_of(e, p.value, "file", p.line,
                                     p.tolerance_percent.value_or(kind_tolerance(a, e.kind)))});
  }
  std::stable_sort(pool.begin(), pool.end(), [](const Single& x, const Single& y) {
    return x.part.value > y.part.value;
  });
  if (pool.size() > 48) pool.resize(48);
  return pool;
}

Candidates candidates_of(const Element& e, const ResponseRequest& a) {
  const std::optional<ESeries>& series = inductor(e) ? a.l_series : a.c_series;
  const bool from_file = std::any_of(a.parts.begin(), a.parts.end(),
                                     [&](const StockPart& p) { return p.kind == e.kind; });
  Candidates c;
  if (from_file) {
    c = file_candidates(e, a);
    if (a.parts_parallel && far_from_one(e, c, a)) add_pairs(e, file_pool(e, a), a, c);
    if (c.parts.empty()) {
      raise_bad_input(quantity("parts_file") + ": no " + (inductor(e) ? "inductor" : "capacitor") +
                      " within the range for " + e.name + " = " +
                      si_value(e.value, inductor(e) ? "H" : "F"));
    }
  } else if (series && a.parts.empty()) {
    c = series_candidates(e, *series, a);
    if (a.parts_parallel && far_from_one(e, c, a)) add_pairs(e, series_pool(e, *series, a), a, c);
    if (c.parts.empty()) {
      raise_bad_input(quantity("eseries") + ": no " + eseries_name(*series) + " value of " +
                      e.name + " within the range");
    }
  } else {
    c.parts.push_back(choice_of(e, e.value, e.q, e.loss_w, a, std::nullopt));
    c.labels.push_back(label_of(e, e.value, "exact", 0, kind_tolerance(a, e.kind)));
  }
  return c;
}

std::vector<StandardValue> values_of(const std::vector<Candidates>& all,
                                     const std::vector<std::size_t>& choice) {
  std::vector<StandardValue> out;
  for (std::size_t k = 0; k < all.size(); ++k) out.push_back(all[k].labels[choice[k]]);
  return out;
}

}  // namespace

std::optional<PartParasitics> own_parasitics(const StockPart& p) {
  if (!p.srf_hz && !p.esl_h && !p.esr_ohms) return std::nullopt;
  return PartParasitics{p.srf_hz, p.esl_h, p.esr_ohms};
}

std::vector<double> element_tolerances(const std::vector<StandardValue>& values) {
  std::vector<double> out;
  for (const StandardValue& v : values) out.push_back(v.tolerance_percent);
  return out;
}

PartSelection select_parts(const Network& lossy, const ResponseRequest& a,
                           const LossMask& mask, const std::optional<YieldSpec>& yield) {
  std::vector<Candidates> all;
  std::vector<std::vector<PartChoice>> choices;
  PartSelection s;
  for (const Element& e : lossy.elements) {
    all.push_back(candidates_of(e, a));
    choices.push_back(all.back().parts);
    s.nearest.push_back(all.back().nearest);
  }
  const CombinationSpace space(lossy, choices, mask);
  s.combinations = space.combinations();
  s.nearest_values = values_of(all, s.nearest);
  s.nearest_net = space.network(s.nearest);
  s.nearest_figures.margin_db = space.margin_db(s.nearest);
  s.nearest_figures.meets = s.nearest_figures.margin_db >= 0;
  auto yield_of = [&](const Network& net, const std::vector<StandardValue>& values) {
    YieldSpec y = *yield;
    y.element_tolerance_percent = element_tolerances(values);
    return tolerance_yield(net, y).yield;
  };
  if (a.snap == ResponseRequest::Snap::kNearest) {
    s.chosen = s.nearest;
    s.chosen_values = s.nearest_values;
    s.chosen_net = s.nearest_net;
    return s;
  }
  CombinationSearch options;
  options.keep = yield ? kYieldCandidates : 1;
  options.threads = a.threads;
  const CombinationResult r = space.search(options, {s.nearest});
  s.proven = r.proven;
  s.largest_margin_db = r.best.front().margin_db;
  s.chosen = r.best.front().choice;
  if (yield) {
    // The race, on the same trials: the combination of largest margin
    // first (it wins a tie), the nearest values second (always raced: the
    // first costs at most one run of the two the race may spend), then the
    // other kept combinations that meet the mask, by margin. So the yield
    // taken is never below the nearest values', and where combinations
    // meet the mask, the largest of theirs unless the nearest values yield
    // more still.
    std::vector<std::vector<std::size_t>> racing = {r.best.front().choice};
    if (s.nearest != racing.front()) racing.push_back(s.nearest);
    for (const Combination& c : r.best) {
      if (c.margin_db < 0) continue;
      ++s.yield_candidates;
      if (std::find(racing.begin(), racing.end(), c.choice) == racing.end()) {
        racing.push_back(c.choice);
      }
    }
    std::vector<Network> nets;
    std::vector<YieldSpec> specs;
    for (const auto& choice : racing) {
      nets.push_back(space.network(choice));
      specs.push_back(*yield);
      specs.back().element_tolerance_percent = element_tolerances(values_of(all, choice));
    }
    // Twice the evaluations of one whole run: the race's share of the
    // responses' time (check_response_request counts it so).
    const double budget = 2 * static_cast<double>(yield->trials) *
                          static_cast<double>(yield->pass_w.size() + yield->stop_w.size());
    const YieldRaceResult race = yield_race(nets, specs, budget, yield->threads);
    s.raced = race.raced;
    s.chosen = racing[race.winner];
  }
  s.chosen_values = values_of(all, s.chosen);
  s.chosen_net = space.network(s.chosen);
  CombinationFigures best;
  best.margin_db = space.margin_db(s.chosen);
  best.meets = best.margin_db >= 0;
  s.best_figures = best;
  if (yield) s.nearest_figures.yield = yield_of(s.nearest_net, s.nearest_values);
  return s;
}

}  // namespace zl
