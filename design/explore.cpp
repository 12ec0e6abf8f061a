#include "design/explore.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>
#include <tuple>
#include <utility>

#include "analysis/splitmix64.h"
#include "analysis/tolerance_yield.h"
#include "approx/response_polynomials.h"
#include "common/data_file.h"
#include "common/failure.h"
#include "common/quantity_name.h"
#include "design/band_ladders.h"
#include "design/coupled_form.h"
#include "design/form_names.h"
#include "design/ladder_form.h"
#include "design/sensitivity.h"
#include "modes/intake.h"

namespace zl {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Sensitivity points per pass band and order of the prototype: a ripple of
// the loss (and of its derivatives) per order across the band, each
// sampled some 16 times.
constexpr std::size_t kSensitivityPointsPerOrder = 16;

// The work of a run, in nanoseconds of one core, summed over every thread
// (so that the bound holds on a machine of one core as on one of many).
// Realizing an order (the synthesis, its check, both forms' figures) at 56
// bits costs by the prototype's degree D = 2 NZ + M and by the type: the
// upper envelope of the costs measured on one core, with some 10 % to
// spare. Low- and high-pass ladders (ms an order): D = 13: 0.49, 17: 0.78,
// 21: 2.9, 25: 4.7. Band-pass and band-stop ladders, of twice the
// elements: D = 13: 0.83, 15: 1.09, 17: 1.33, 20: 3.69 (the order-20
// band-pass of 58 elements), 25: 6.1 (68 elements). A specification file
// is charged as a band type.
struct DegreeCost {
  int degree;
  double ns;
};
constexpr DegreeCost kLowPassCost[] = {
    {2, 0.1e6}, {13, 0.55e6}, {17, 0.86e6}, {21, 3.2e6}, {25, 5.2e6}};
constexpr DegreeCost kBandCost[] = {
    {2, 0.2e6}, {13, 0.92e6}, {15, 1.2e6}, {17, 1.5e6}, {20, 4.1e6}, {25, 6.8e6}};
// An order of a transformed function (equal terminations, even orders up
// to 14) takes the general synthesis at 113 bits, of either type: measured
// on one core (explore of a 0.01 dB low-pass, the stop band from 1.05 times
// the edge), D = 8: 6.7 ms an order, 10: 7.0, 12: 8.1, 14: 11.2 (the
// band-pass of D = 14 some 9 ms beside its equivalent ladders); with some
// 10 % to spare.
constexpr DegreeCost kGeneralCost[] = {{2, 7.4e6}, {10, 7.7e6}, {12, 8.9e6}, {14, 12.3e6}};
// An order realized at 113 bits too (auto precision whose check disagreed
// at 56) costs both: up to 2.5 times the 56-bit cost measured; at 113 bits
// only, up to 1.5 times.
constexpr double kBothPrecisions = 2.5;
constexpr double k113Only = 1.5;

// An order whose numeric steps fail (a root search at its iteration limit
// at both precisions, some 0.8 s each at degree 25): those fail alike for
// every order, and a few use up the bound.
constexpr double kFailedOrderNs = 1.6e9;
// A yield: the loss evaluated trials times (points + 4) times
// (design/response_extras.cpp: its grids) per candidate, 350 ns each on
// the dearest ladder.
constexpr double kYieldEvaluationNs = 350.0;
// A coupled-resonator candidate (its tuning, check and figures) by the
// order of the band-pass prototype, on one core: the upper envelope of
// the coupled-c and coupled-l designs of a 0.1 dB Chebyshev band-pass
// (9 to 11 MHz) measured, order 8: 0.12 s, 13: 0.39, 17: 1.03, 21: 2.53,
// 25: 5.2 (tuned or missing the requirement alike), with some 20 % to
// spare.
constexpr DegreeCost kCoupledCost[] = {
    {2, 0.05e9}, {8, 0.15e9}, {13, 0.47e9}, {17, 1.25e9}, {21, 3.05e9}, {25, 6.25e9}};
// An order of an equivalent band-pass ladder (its synthesis, Norton's
// transformations, its dual, both figures), by the order of the
// prototype, on one core: the upper envelope of those measured (explore
// of an order-6 and an order-8 elliptic band-pass: 0.40 and 0.60 ms an
// order; of 0.1 dB Chebyshev band-passes, 9 to 11 MHz, order 13: 0.55,
// 17: 0.86, 21: 1.0, 25: 1.0, the last two mostly orders not realizable;
// a realizable order 25, of 50 elements, taken as some 1.9 by the
// elements' square from order 17), with some 20 % to spare.
constexpr DegreeCost kBandLadderCost[] = {{2, 0.3e6}, {6, 0.5e6},  {8, 0.75e6}, {13, 0.8e6},
                                          {17, 1.05e6}, {21, 1.6e6}, {25, 2.4e6}};

template <std::size_t N>
double order_cost_ns(const DegreeCost (&table)[N], int degree) {
  if (degree <= table[0].degree) return table[0].ns;
  for (std::size_t k = 1; k < N; ++k) {
    if (degree <= table[k].degree) {
      const DegreeCost& a = table[k - 1];
      const DegreeCost& b = table[k];
      return a.ns + (b.ns - a.ns) * (degree - a.degree) / (b.degree - a.degree);
    }
  }
  return table[N - 1].ns;  // degree 25 is the most MODES takes
}

// What the orders of one run may spend (ExploreRequest::work_bound_ns):
// 8 s of the 10 s that bound a run on one core; the rest is for the
// threads' last orders begun before the bound was seen, the final design of
// --removal best, and the output. The yields of every order are refused
// beforehand when they alone would pass 8 s.
constexpr double kMaxYieldNs = 8e9;

// The forms every order is realized in.
const std::vector<LadderForm> kForms = {LadderForm::kPi, LadderForm::kTee};

// What one order gave: a candidate per form, or a refusal that is not the
// order's own (raised for the whole run when it is the first order's).
struct OrderOutcome {
  std::vector<Candidate> candidates;
  bool numeric_failure = false;  // not realizable: a numeric step failed
  bool refused = false;
  FailureKind kind = FailureKind::kBadInput;
  std::string line;
};

// The request of one order: the removal given, the pi form, nothing
// written, only the yield kept of the responses.
LadderRequest order_ladder(LadderRequest l, const std::vector<int>& removal) {
  l.removal = removal;
  l.form = LadderForm::kPi;
  l.form_asked = FormRequest{};
  l.coupled.reset();
  // A resonator inductance is the coupled forms' own (add_coupled_candidates);
  // the other candidates are the ladders as synthesized.
  l.resonator_henries.reset();
  l.netlist = l.touchstone = l.schematic = l.ltspice = false;
  ResponseRequest kept;
  kept.tolerance_percent = l.responses.tolerance_percent;
  kept.points = l.responses.points;  // the yield's grid
  kept.trials = l.responses.trials;
  kept.seed = l.responses.seed;
  kept.ripple_margin_db = l.responses.ripple_margin_db;
  // The buildable range that every candidate's figures are judged by.
  kept.range = l.responses.range;
  kept.max_loss_db = l.responses.max_loss_db;
  l.responses = kept;
  return l;
}

// The candidates are the removal orders of the z-domain function, whose
// even orders keep their own load: the design of each, and of the best;
// or, with equal terminations (set by candidate_function below), those of
// the transformed function.
DesignRequest z_domain_design(const DesignRequest& request) {
  DesignRequest d = request;
  if (d.equal_terminations) return d;
  if (d.equal_refusal.empty()) {
    d.equal_refusal = "the removal orders are those of the untransformed function";
  }
  return d;
}

DesignResult realize_order(const ExploreRequest& r, const std::vector<int>& removal,
                           LadderForm form) {
  if (r.design) {
    DesignRequest d = z_domain_design(*r.design);
    d.data_fil = false;
    d.ladder = order_ladder(d.ladder, removal);
    d.ladder.form = form;
    return design_filter(d);
  }
  SynthRequest s = *r.synth;
  s.ladder = order_ladder(s.ladder, removal);
  s.ladder.form = form;
  return synthesize_specification(s);
}

const LadderRequest& request_ladder(const ExploreRequest& r) {
  return r.design ? r.design->ladder : r.synth->ladder;
}

// A candidate's yield and its 95 % interval.
void set_yield(CandidateFigures& f, const YieldReport& y) {
  f.yield = y.yield;
  f.yield_interval =
      yield_interval(static_cast<long>(y.passed), static_cast<long>(y.trials));
}

// The names of the elements of `net` outside the buildable range.
std::vector<std::string> outside_names(const Network& net, const ElementRange& range) {
  std::vector<std::string> names;
  for (const RangeFault& f : outside_range(net, range)) names.push_back(f.name);
  return names;
}

OrderOutcome run_order(const ExploreRequest& r, const std::vector<int>& removal) {
  OrderOutcome out;
  Candidate pi;
  pi.removal = removal;
  pi.form = LadderForm::kPi;
  auto not_realizable = [&](const std::string& why) {
    for (LadderForm f : kForms) {
      Candidate c = pi;
      c.form = f;
      c.reason = why;
      out.candidates.push_back(std::move(c));
    }
  };
  DesignResult result;
  try {
    result = realize_order(r, removal, LadderForm::kPi);
  } catch (const NoPositiveLadder& f) {
    not_realizable(f.marked_line());
    return out;
  } catch (const Failure& f) {
    if (f.kind() == FailureKind::kBadInput) {
      out.refused = true;
      out.kind = f.kind();
      out.line = f.marked_line();
    } else {
      not_realizable(f.marked_line());
      out.numeric_failure = true;
    }
    return out;
  }
  if (!result.refusal.empty()) {
    not_realizable(result.refusal);
    return out;
  }
  const DesignOutput& d = result.output;
  const Network& net = d.synthesis.network;
  const int order = d.synthesis.order;
  pi.realizable = true;
  pi.precision = d.synthesis.precision;
  pi.figures = candidate_figures(net, d.masks, order);
  pi.figures->outside_range = outside_names(net, request_ladder(r).responses.range);
  if (result.extras.yield) set_yield(*pi.figures, *result.extras.yield);

  Candidate tee = pi;
  tee.form = LadderForm::kTee;
  try {
    const Network dual = tee_network(net);
    tee.figures = candidate_figures(dual, d.masks, order);
    tee.figures->outside_range = outside_names(dual, request_ladder(r).responses.range);
    if (result.extras.yield_spec) {
      set_yield(*tee.figures, tolerance_yield(dual, *result.extras.yield_spec));
    }
  } catch (const Failure& f) {
    tee.realizable = false;
    tee.figures.reset();
    tee.reason = f.marked_line();
  }
  out.candidates.push_back(std::move(pi));
  out.candidates.push_back(std::move(tee));
  return out;
}

// A figure rounded to 32 significant bits, so that candidates whose
// figures differ only by rounding tie (and are then ordered by removal and
// form) rather than being ordered by their last bits.
double tie_rounded(double x) {
  if (!std::isfinite(x) || x == 0) return x;
  int e = 0;
  const double m = std::frexp(x, &e);
  return std::ldexp(std::nearbyint(std::ldexp(m, 32)), e - 32);
}

// The figure a rank orders by, smaller first.
double figure_key(const CandidateFigures& f, ExploreRank rank);
double rank_key(const CandidateFigures& f, ExploreRank rank) {
  return tie_rounded(figure_key(f, rank));
}
double figure_key(const CandidateFigures& f, ExploreRank rank) {
  switch (rank) {
    case ExploreRank::kSpread:
    case ExploreRank::kBuildable:
      return std::max(f.inductance_spread, f.capacitance_spread);
    case ExploreRank::kInductance:
      return f.total_inductance;
    case ExploreRank::kSensitivity:
      return f.sensitivity_db_per_percent;
    case ExploreRank::kYield:
      return f.yield ? -*f.yield : 0.0;
  }
  return 0;
}

void rank_candidates(std::vector<Candidate>& c, ExploreRank rank) {
  std::stable_sort(c.begin(), c.end(), [rank](const Candidate& a, const Candidate& b) {
    if (a.realizable != b.realizable) return a.realizable;
    if (a.realizable) {
      if (a.load_differs != b.load_differs) return !a.load_differs;
      if (rank == ExploreRank::kBuildable) {
        const bool ia = a.figures->outside_range.empty(), ib = b.figures->outside_range.empty();
        if (ia != ib) return ia;
      }
      const double ka = rank_key(*a.figures, rank), kb = rank_key(*b.figures, rank);
      if (ka != kb) return ka < kb;
    }
    return std::tie(a.band_form, a.removal, a.reflection_zeros, a.form) <
           std::tie(b.band_form, b.removal, b.reflection_zeros, b.form);
  });
  // Places: ties within the yield's noise share the place of their group's
  // first candidate.
  const Candidate* leader = nullptr;
  for (std::size_t i = 0; i < c.size(); ++i) {
    c[i].rank = i + 1;
    if (rank != ExploreRank::kYield || !c[i].figures || !c[i].figures->yield) continue;
    const CandidateFigures& f = *c[i].figures;
    if (leader && *f.yield >= leader->figures->yield_interval->low) {
      c[i].rank = leader->rank;
    } else {
      leader = &c[i];
    }
  }
}

// The processing sequence of n orders: a fixed shuffle, so that a run cut
// by its work bound keeps orders from all over the list, not its first
// ones only.
std::vector<std::size_t> processing_sequence(std::size_t n) {
  std::vector<std::size_t> seq(n);
  std::iota(seq.begin(), seq.end(), std::size_t{0});
  SplitMix64 mix(0x5eed);
  for (std::size_t i = n; i > 1; --i) {
    const std::size_t j = static_cast<std::size_t>(mix.next() % i);
    std::swap(seq[i - 1], seq[j]);
  }
  return seq;
}

// The equivalent band-pass ladders of a doubly terminated band-pass
// design, each order shunt first and its dual, as `design --form NAME
// --removal R` realizes them: from the prototype of the design as design
// makes it (its removal and form the default ones). Only the realizable
// ones become candidates (an order with an element not above 0 is counted
// in band_orders, not listed); their function is the design's, which the
// extraction's self-check holds each to, so the check of the design is
// theirs.
//
// Each order is charged kBandLadderCost by the prototype's order against
// `budget_ns`, the work the run has left: when the orders would pass it, a
// spread of them that keeps within it is looked at (a fixed shuffle's
// first ones, in their own order), and band_sampled says so.
void add_band_candidates(const ExploreRequest& request, unsigned threads, double budget_ns,
                         ExploreResult& out) {
  if (!request.design || request.design->type != FilterType::kBandPass) return;
  DesignRequest d = *request.design;
  if (d.ladder.termination != Termination::kDouble) return;
  d.data_fil = false;
  d.ladder = order_ladder(d.ladder, {});
  d.ladder.form_asked = FormRequest{};
  DesignResult base;
  BandFunction f;
  try {
    base = design_filter(d);
    if (!base.refusal.empty() || !base.output.band_prototype) return;
    f = band_function(*base.output.band_prototype);
  } catch (const Failure& e) {
    if (e.kind() != FailureKind::kBadInput) throw;
    return;  // no zeros at 0 and infinity to order, or no design: no band ladders
  }
  BandOrders orders = band_orders(f, request.sample_seed);
  const double per_order = order_cost_ns(kBandLadderCost, base.output.synthesis.order);
  const double affordable = std::max(0.0, std::floor(budget_ns / per_order));
  if (affordable < static_cast<double>(orders.orders.size())) {
    const std::size_t n = static_cast<std::size_t>(affordable);
    std::vector<std::size_t> picked = processing_sequence(orders.orders.size());
    picked.resize(n);
    std::sort(picked.begin(), picked.end());
    std::vector<std::vector<int>> kept;
    kept.reserve(n);
    for (std::size_t i : picked) kept.push_back(std::move(orders.orders[i]));
    orders.orders = std::move(kept);
    orders.sampled = true;
  }
  out.band_orders = orders.orders.size();
  out.band_sampled = orders.sampled;
  const DesignOutput& o = base.output;
  const ElementRange& range = d.ladder.responses.range;
  std::vector<std::vector<Candidate>> got(orders.orders.size());
  run_until_refused(orders.orders.size(), threads, [&](std::size_t i) {
    std::optional<BandNetwork> shunt_first;
    try {
      shunt_first = band_network(f, orders.orders[i], false);
    } catch (const Failure& e) {
      if (e.kind() != FailureKind::kBadInput) throw;
      return false;
    }
    for (bool dual : {false, true}) {
      try {
        BandNetwork n = dual ? band_dual(*shunt_first) : *shunt_first;
        Candidate c;
        c.removal = orders.orders[i];
        c.band_form = n.form;
        c.realizable = true;
        c.precision = o.synthesis.precision;
        c.figures = candidate_figures(n.network, o.masks, o.synthesis.order);
        c.figures->outside_range = outside_names(n.network, range);
        c.load_ohms = n.network.load_ohms;
        const double own = dual ? static_cast<double>(f.ohms * f.ohms / f.load_ohms)
                                : static_cast<double>(f.load_ohms);
        c.load_differs = std::fabs(n.network.load_ohms - own) > 1e-9 * own;
        if (base.extras.yield_spec) {
          set_yield(*c.figures, tolerance_yield(n.network, *base.extras.yield_spec));
        }
        got[i].push_back(std::move(c));
      } catch (const Failure& e) {
        if (e.kind() != FailureKind::kBadInput) throw;
      }
    }
    return false;
  });
  for (std::vector<Candidate>& g : got) {
    for (Candidate& c : g) out.candidates.push_back(std::move(c));
  }
}

// A realized design as a candidate: its figures, the elements outside the
// range, its yield when one was asked.
void set_realized(Candidate& c, const DesignResult& r, const ElementRange& range) {
  const DesignOutput& o = r.output;
  c.realizable = true;
  c.precision = o.synthesis.precision;
  c.figures = candidate_figures(o.synthesis.network, o.masks, o.synthesis.order);
  c.figures->outside_range = outside_names(o.synthesis.network, range);
  if (r.extras.yield) set_yield(*c.figures, *r.extras.yield);
}

// The coupled-resonator forms of an all-pole, doubly terminated band-pass
// design (design/coupled_form.h), as `design --form coupled-c|coupled-l`
// realizes them: tuned, checked against the requirement (their function
// only approximately the design's). As with the equivalent ladders, only
// those that can be had are listed: a band too wide for the form, or a
// tuned ladder that misses the requirement, is left out. Each is charged
// kCoupledCost by the prototype's order `degree` against `budget_ns`, the
// work the run has left, which it lowers: one that would pass it is not
// designed, and coupled_note names it. For --form best (`for_best`) each is
// charged twice: the top one is designed again as the result.
void add_coupled_candidates(const ExploreRequest& request, int degree, bool for_best,
                            double& budget_ns, ExploreResult& out) {
  if (!request.design || request.design->type != FilterType::kBandPass) return;
  const DesignRequest& asked = *request.design;
  const ResponseKind r = asked.response;
  if (asked.ladder.termination != Termination::kDouble ||
      !(r == ResponseKind::kChebyshev || r == ResponseKind::kButterworth ||
        r == ResponseKind::kBessel || r == ResponseKind::kLegendre)) {
    return;
  }
  std::vector<std::string> left_out;
  for (CouplingKind kind : {CouplingKind::kCapacitive, CouplingKind::kInductive}) {
    const double cost = order_cost_ns(kCoupledCost, degree) * (for_best ? 2 : 1);
    if (cost > budget_ns) {
      left_out.push_back(coupled_form_name(kind));
      continue;
    }
    budget_ns -= cost;
    DesignRequest d = asked;
    d.data_fil = false;
    d.ladder = order_ladder(d.ladder, {});
    d.ladder.form_asked = parse_form(coupled_form_name(kind));
    CoupledFormRequest c;
    c.kind = kind;
    c.resonator_h = asked.ladder.resonator_henries;  // the one asked, else the default
    d.ladder.coupled = c;
    Candidate cand;
    cand.band_form = coupled_form_name(kind);
    try {
      set_realized(cand, design_filter(d), d.ladder.responses.range);
    } catch (const Failure& f) {
      if (f.kind() != FailureKind::kBadInput) throw;
      continue;
    }
    out.candidates.push_back(std::move(cand));
  }
  if (!left_out.empty()) {
    out.coupled_note = left_out.size() == 1
                           ? "form " + left_out[0] +
                                 " left out: its design would pass the work bound of the run"
                           : "forms " + left_out[0] + " and " + left_out[1] +
                                 " left out: their designs would pass the work bound of the run";
  }
}

// The candidates of a general design: both sides of its reflection zeros,
// each in both forms, realized as `design --reflection-zeros SIDE --form
// FORM` realizes them.
ExploreResult explore_reflection_sides(const ExploreRequest& request, bool for_best) {
  const DesignRequest& asked = *request.design;
  if (asked.reflection_zeros) {
    raise_bad_input("explore lists both sides of the reflection zeros: " +
                    quantity("reflection_zeros") + " is for design");
  }
  ExploreResult out;
  out.reflection_sides = true;
  out.forms = kForms;
  out.orders = 2;
  out.with_yield = asked.ladder.responses.tolerance_percent.has_value();
  if (out.with_yield) {
    // Four designs, each with its yield: together within the bound on one
    // core (each alone is bounded by the design's own estimate).
    const ResponseRequest& r = asked.ladder.responses;
    const double ns = 4.0 * static_cast<double>(r.trials) * static_cast<double>(r.points + 4) *
                      kYieldEvaluationNs;
    if (ns > kMaxYieldNs) {
      raise_bad_input("The yields of 4 candidates would take some " +
                      std::to_string(static_cast<long long>(std::ceil(ns * 1e-9))) +
                      " s on one core, above 8 s: lower " + quantity("trials") + " or " +
                      quantity("points"));
    }
  }
  int degree = 0;  // of the prototype, once one side is designed
  for (RootChoice side : {RootChoice::kMinimumPhase, RootChoice::kMaximumPhase}) {
    for (LadderForm form : kForms) {
      Candidate c;
      c.form = form;
      c.reflection_zeros = side;
      DesignRequest d = asked;
      d.data_fil = false;
      d.ladder = order_ladder(d.ladder, {});
      d.ladder.form = form;
      d.reflection_zeros = side;
      try {
        const DesignResult r = design_filter(d);
        if (!r.refusal.empty()) {
          c.reason = r.refusal;
        } else {
          out.NZ = r.output.synthesis.NZ;
          degree = r.output.synthesis.order;
          set_realized(c, r, d.ladder.responses.range);
        }
      } catch (const NoPositiveLadder& f) {
        c.reason = f.marked_line();
      } catch (const Failure& f) {
        if (f.kind() == FailureKind::kBadInput) throw;
        c.reason = f.marked_line();
      }
      out.candidates.push_back(std::move(c));
    }
  }
  // The four designs charged as the general synthesis of their degree
  // (the dearest, 25, when none could be had).
  if (degree == 0) degree = 25;
  double budget_ns = request.work_bound_ns - 4 * order_cost_ns(kGeneralCost, degree);
  add_coupled_candidates(request, degree, for_best, budget_ns, out);
  add_band_candidates(request,
                      std::max(1u, request.threads == 0
                                       ? std::thread::hardware_concurrency()
                                       : std::min(request.threads, kMaxExploreThreads)),
                      budget_ns, out);
  rank_candidates(out.candidates, request.rank);
  return out;
}

}  // namespace

std::vector<std::vector<int>> removal_orders(int NZ, std::uint64_t seed) {
  if (NZ < 0 || NZ > kModesSize) raise_bad_input("No removal orders of " + std::to_string(NZ) + " zeros");
  std::vector<int> p(static_cast<std::size_t>(NZ));
  std::iota(p.begin(), p.end(), 1);
  std::vector<std::vector<int>> out;
  if (NZ <= kMaxAllOrders) {
    do {
      out.push_back(p);
    } while (std::next_permutation(p.begin(), p.end()));
    return out;
  }
  // More than seven zeros have at least 8! = 40320 orders: distinct draws
  // end after a few repeats.
  std::set<std::vector<int>> drawn;
  SplitMix64 mix(seed);
  while (drawn.size() < kOrderSample) {
    std::vector<int> q = p;
    for (std::size_t i = q.size() - 1; i > 0; --i) {
      const std::size_t j = static_cast<std::size_t>(mix.next() % (i + 1));
      std::swap(q[i], q[j]);
    }
    drawn.insert(std::move(q));
  }
  return {drawn.begin(), drawn.end()};
}

ExploreRank parse_explore_rank(const std::string& text) {
  for (ExploreRank r : {ExploreRank::kSpread, ExploreRank::kInductance,
                        ExploreRank::kSensitivity, ExploreRank::kYield,
                        ExploreRank::kBuildable}) {
    if (text == explore_rank_name(r)) return r;
  }
  raise_bad_input(quantity("rank") + " " + quoted_text(text) +
                  " is none of spread, inductance, sensitivity, yield, buildable");
}

const char* explore_rank_name(ExploreRank rank) {
  switch (rank) {
    case ExploreRank::kSpread: return "spread";
    case ExploreRank::kInductance: return "inductance";
    case ExploreRank::kSensitivity: return "sensitivity";
    case ExploreRank::kYield: return "yield";
    case ExploreRank::kBuildable: return "buildable";
  }
  return "spread";
}

std::string candidate_form_name(const Candidate& c) {
  return c.band_form.empty() ? std::string(ladder_form_name(c.form)) : c.band_form;
}

std::string candidate_removal_text(const Candidate& c) {
  if (!c.band_form.empty()) return c.removal.empty() ? "-" : band_tokens_text(c.removal);
  return c.removal.empty() ? "-" : comma_list(c.removal);
}

CandidateFigures candidate_figures(const Network& net, const FilterMasks& m,
                                   int order) {
  CandidateFigures f;
  const double w = kTwoPi * m.edge_hz;
  const double r0 = net.source_ohms > 0 ? net.source_ohms : net.load_ohms;
  double l_min = 0, l_max = 0, c_min = 0, c_max = 0;
  bool first = true;
  for (const Element& e : net.elements) {
    const bool inductor = e.kind == ElementKind::kInductor;
    double& lo = inductor ? l_min : c_min;
    double& hi = inductor ? l_max : c_max;
    if (lo == 0 || e.value < lo) lo = e.value;
    if (e.value > hi) hi = e.value;
    (inductor ? f.total_inductance : f.total_capacitance) += e.value;
    const double normalized = inductor ? e.value * w / r0 : e.value * w * r0;
    if (first || normalized < f.min_element) {
      f.min_element = normalized;
      f.min_element_name = e.name;
    }
    if (first || normalized > f.max_element) {
      f.max_element = normalized;
      f.max_element_name = e.name;
    }
    first = false;
  }
  if (l_min > 0) f.inductance_spread = l_max / l_min;
  if (c_min > 0) f.capacitance_spread = c_max / c_min;
  const std::size_t points =
      kSensitivityPointsPerOrder * static_cast<std::size_t>(std::max(order, 1));
  if (const auto s = worst_sensitivity(net, sensitivity_grid(m, points))) {
    f.sensitivity_db_per_percent = s->db_per_percent;
  }
  return f;
}

std::size_t run_until_refused(std::size_t n, unsigned threads,
                              const std::function<bool(std::size_t)>& run) {
  // Indices are handed out in ascending order; one is skipped only when it
  // lies above an index already refused, so every index below the lowest
  // refused one is run, and that lowest one is the same for any threads.
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> lowest{n};
  auto work = [&] {
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= n || i > lowest.load()) return;
      if (!run(i)) continue;
      std::size_t seen = lowest.load();
      while (i < seen && !lowest.compare_exchange_weak(seen, i)) {
      }
    }
  };
  if (threads <= 1 || n <= 1) {
    work();
  } else {
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
  }
  return lowest.load();
}

// The work charged for one order (see kOrderCost): by the degree, the
// precisions it took and its yields.
struct OrderCharge {
  double realize_ns = 0;  // at one precision
  double yield_ns = 0;    // both forms
  bool auto_precision = true;
  bool only_113 = false;
  bool general = false;  // the transformed function's orders: realize_ns is all

  double of(const OrderOutcome& o) const {
    if (o.numeric_failure) return kFailedOrderNs;
    bool both = false;
    if (auto_precision) {
      both = o.candidates.empty() || !o.candidates.front().realizable ||
             o.candidates.front().precision == Precision::k113;
    }
    if (general) return realize_ns + yield_ns;
    return realize_ns * (both ? kBothPrecisions : only_113 ? k113Only : 1) + yield_ns;
  }
};

namespace {

// The function whose removal orders are the candidates. A doubly
// terminated even-order elliptic or Chebyshev design has equal terminations
// by default, as design gives them (or when asked): its candidates are the
// removal orders of the transformed function, each realized as `design
// --removal` realizes it, with design's note; the design itself, in its
// default removal order, says whether they can be had and the numbers of
// zeros. Where they cannot (an odd order, an option of the untransformed
// synthesis only, ...), the z-domain function's orders, whose even orders
// keep their own load, as before.
struct CandidateFunction {
  ExploreRequest request;  // its design's equal_terminations set for the transformed one
  std::optional<int> NZ, M;
  std::string note;  // design's note of the terminations by default
};

CandidateFunction candidate_function(const ExploreRequest& request) {
  CandidateFunction c{request, std::nullopt, std::nullopt, std::string()};
  if (!request.design) return c;
  const DesignRequest& d = *request.design;
  const bool asked = d.equal_terminations;
  const bool by_default = !d.unequal_terminations && d.load.empty() && d.approx.zeros.empty() &&
                          d.ladder.termination == Termination::kDouble;
  if (!is_equal_ripple(d.response) || !(asked || by_default) || !d.ladder.removal.empty()) {
    return c;
  }
  DesignRequest probe = d;
  probe.data_fil = false;
  probe.ladder = order_ladder(probe.ladder, {});
  probe.ladder.responses = ResponseRequest{};
  probe.ladder.time = TimeDelayRequest{};
  const DesignResult r = design_filter(probe);
  for (const std::string& n : r.output.synthesis.notes) {
    if (plain_text(n).rfind("equal terminations by default", 0) == 0) c.note = n;
  }
  if (!r.output.equal_terminations) return c;
  c.request.design->equal_terminations = true;
  c.request.design->equal_by_default = !asked;
  c.NZ = r.output.synthesis.NZ;
  c.M = r.output.synthesis.M;
  return c;
}

ExploreResult explore_candidates(const CandidateFunction& function, bool for_best);

}  // namespace

ExploreResult explore(const ExploreRequest& request) {
  return explore_candidates(candidate_function(request), false);
}

namespace {

ExploreResult explore_candidates(const CandidateFunction& function, bool for_best) {
  const ExploreRequest& request = function.request;
  if (request.design.has_value() == request.synth.has_value()) {
    raise_bad_input("explore needs requirements or a specification file, not both");
  }
  const LadderRequest& ladder = request_ladder(request);
  if (request.rank == ExploreRank::kYield && !ladder.responses.tolerance_percent) {
    raise_bad_input(quantity("rank") + " yield needs " + quantity("tolerance") +
                    ": the yield of each candidate");
  }
  if (!ladder.removal.empty()) {
    raise_bad_input("explore realizes every removal order: " + quantity("removal") +
                    " is not taken");
  }
  if (request.design) {
    // The removal orders are those of the z-domain synthesis of MODES and
    // REALIZ; a design that takes the general synthesis has none here.
    const DesignRequest& d = *request.design;
    const std::string takes =
        ": explore takes the removal orders of elliptic and Chebyshev ladders, not this ";
    if (!d.load.empty()) {
      raise_bad_input(quantity("load") + takes + "design of the general synthesis");
    }
  }
  check_response_request(ladder.responses);
  // The candidates are compared as ideal ladders; a yield is that of their
  // exact values.
  const ResponseRequest& asked = ladder.responses;
  if (asked.c_tolerance_percent || asked.l_tolerance_percent) {
    raise_bad_input(quantity("tolerance") +
                    " per kind is for design: explore's yield takes one tolerance for every part");
  }
  if (asked.q_inductor || asked.q_capacitor || asked.series_asked() || asked.parasitics.any()) {
    raise_bad_input((asked.series_asked() ? quantity("eseries")
                     : asked.q_inductor || asked.q_capacitor
                         ? quantity("q_inductor") + " and " + quantity("q_capacitor")
                         : quantity("l_srf") + ", " + quantity("c_esl") + " and " +
                               quantity("c_esr")) +
                    " are for design: explore compares the ladders of exact lossless parts");
  }
  if (request.design && !is_equal_ripple(request.design->response)) {
    return explore_reflection_sides(request, for_best);
  }

  // The number of zeros, from the specification every order is made of.
  ExploreResult out;
  int infinite_zeros = 0;
  out.forms = kForms;
  out.terminations_note = function.note;
  if (function.NZ) {
    out.NZ = *function.NZ;
    infinite_zeros = *function.M;
  } else {
    const std::string data_fil =
        request.design ? design_data_fil(*request.design) : request.synth->data_fil;
    out.NZ = in_step("DATA.FIL", [&] {
      DataReader in("DATA.FIL", data_fil);
      const Specification spec = read_specification(in);
      infinite_zeros = static_cast<int>(spec.M);
      return static_cast<int>(spec.NZ);
    });
  }
  const std::vector<std::vector<int>> orders = removal_orders(out.NZ, request.sample_seed);
  out.orders = orders.size();
  out.sampled = out.NZ > kMaxAllOrders;
  out.with_yield = ladder.responses.tolerance_percent.has_value();
  OrderCharge charge;
  {
    const int degree = 2 * out.NZ + infinite_zeros;
    const bool band = !request.design || request.design->type == FilterType::kBandPass ||
                      request.design->type == FilterType::kBandStop;
    charge.realize_ns =
        band ? order_cost_ns(kBandCost, degree) : order_cost_ns(kLowPassCost, degree);
    charge.auto_precision = ladder.precision == PrecisionChoice::kAuto;
    charge.only_113 = ladder.precision == PrecisionChoice::k113;
    charge.general = function.NZ.has_value();
    if (charge.general) charge.realize_ns = order_cost_ns(kGeneralCost, degree);
  }
  if (out.with_yield) {
    charge.yield_ns = static_cast<double>(kForms.size()) * static_cast<double>(asked.trials) *
                      static_cast<double>(asked.points + 4) * kYieldEvaluationNs;
    const double ns = static_cast<double>(orders.size()) * charge.yield_ns;
    if (ns > kMaxYieldNs) {
      raise_bad_input("The yields of " + std::to_string(orders.size() * kForms.size()) +
                      " candidates would take some " +
                      std::to_string(static_cast<long long>(std::ceil(ns * 1e-9))) +
                      " s on one core, above 8 s: lower " + quantity("trials") + " or " +
                      quantity("points"));
    }
  }

  unsigned threads = request.threads;
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = std::min<unsigned>(threads, kMaxExploreThreads);
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, orders.size()));

  // The orders are run in the processing sequence, k-th the order seq[k].
  // The orders kept are those of the longest start of the sequence whose
  // charges stay within the bound: the same for any number of threads. An
  // order k is left out unrun only when the orders before it that are done
  // already passed the bound, so that k cannot be kept, whatever the
  // timing: the orders after k a thread may have finished first (k handed
  // out, its thread preempted) never count. The charges are nonnegative and
  // summed in index order here and below, so the rounded sum of a part of
  // them is never above that of the whole start.
  const std::vector<std::size_t> seq = processing_sequence(orders.size());
  std::vector<OrderOutcome> outcomes(orders.size());  // by k
  std::vector<double> charged(orders.size(), 0);  // under spent_mutex; 0 until done
  std::mutex spent_mutex;
  const std::size_t refused = run_until_refused(orders.size(), threads, [&](std::size_t k) {
    {
      std::lock_guard<std::mutex> lock(spent_mutex);
      double before = 0;
      for (std::size_t j = 0; j < k; ++j) before += charged[j];
      if (before > request.work_bound_ns) return false;
    }
    OrderOutcome& o = outcomes[k];
    try {
      o = run_order(request, orders[seq[k]]);
    } catch (const std::exception& e) {
      o.refused = true;
      o.kind = FailureKind::kBadInput;
      o.line = e.what();
    }
    const double mine = charge.of(o);
    std::lock_guard<std::mutex> lock(spent_mutex);
    charged[k] = mine;
    return o.refused;
  });
  std::size_t kept = 0;
  double spent = 0;  // by the orders kept
  for (; kept < orders.size(); ++kept) {
    if (spent + charged[kept] > request.work_bound_ns) break;
    spent += charged[kept];
  }
  if (kept == 0) {
    kept = 1;  // the first order, whatever its work
    spent = charged[0];
  }
  // A refusal of the run's own: that of the first order that meets one,
  // whatever the threads (the orders after it may not have been made).
  if (refused < kept) throw Failure(outcomes[refused].kind, outcomes[refused].line);
  if (kept < orders.size()) {
    out.orders = kept;
    out.sampled = true;
  }
  for (std::size_t k = 0; k < kept; ++k) {
    for (Candidate& c : outcomes[k].candidates) out.candidates.push_back(std::move(c));
  }
  // The coupled forms and the equivalent band-pass ladders get what the
  // orders kept left of the bound.
  double budget_ns = request.work_bound_ns - spent;
  add_coupled_candidates(request, 2 * out.NZ + infinite_zeros, for_best, budget_ns, out);
  add_band_candidates(request,
                      std::max(1u, std::min<unsigned>(request.threads == 0
                                                          ? std::thread::hardware_concurrency()
                                                          : request.threads,
                                                      kMaxExploreThreads)),
                      budget_ns, out);
  rank_candidates(out.candidates, request.rank);
  return out;
}

}  // namespace

DesignResult realize_best(const ExploreRequest& asked) {
  const CandidateFunction function = candidate_function(asked);
  const ExploreRequest& request = function.request;
  const ExploreResult r = explore_candidates(function, true);
  if (r.candidates.empty() || !r.candidates.front().realizable) {
    raise_bad_input(quantity("removal") + " best: no removal order gives every element above 0 (" +
                    std::to_string(r.orders) + " tried)");
  }
  const Candidate& best = r.candidates.front();
  DesignResult result;
  if (request.design && best.reflection_zeros) {
    DesignRequest d = *request.design;
    d.ladder.form = best.form;
    d.reflection_zeros = best.reflection_zeros;
    result = design_filter(d);
    result.output.synthesis.notes.push_back(
        std::string("reflection zeros of ") +
        (*best.reflection_zeros == RootChoice::kMinimumPhase ? "minimum" : "maximum") +
        " phase, " + ladder_form_name(best.form) + " form: the best by " +
        explore_rank_name(request.rank) + " of both sides in both forms");
    if (!r.coupled_note.empty()) result.output.synthesis.notes.push_back(r.coupled_note);
    return result;
  }
  std::size_t realizable = 0;
  for (const Candidate& c : r.candidates) realizable += c.realizable ? 1 : 0;
  if (request.design && !best.band_form.empty()) {
    DesignRequest d = *request.design;
    d.ladder.form_asked = parse_form(best.band_form);
    d.ladder.form = LadderForm::kPi;
    d.ladder.removal = best.removal;
    if (d.ladder.form_asked.kind == FormKind::kCoupled) {
      // A coupled form takes the resonator inductance asked as its own.
      CoupledFormRequest c;
      c.kind = *coupled_form_kind(best.band_form);
      c.resonator_h = d.ladder.resonator_henries;
      d.ladder.coupled = c;
      d.ladder.resonator_henries.reset();
    }
    result = design_filter(d);
    result.output.synthesis.notes.push_back(
        "form " + best.band_form + ", removal " + candidate_removal_text(best) +
        ": the best by " + explore_rank_name(request.rank) + " of " +
        std::to_string(realizable) + " realizable candidates (" + std::to_string(r.orders) +
        (r.reflection_sides ? " sides" : " removal orders") + " in both forms, " +
        std::to_string(r.band_orders) + " orders of the equivalent band-pass ladders" +
        (r.band_sampled ? ", sampled" : "") + ")");
    if (!r.coupled_note.empty()) result.output.synthesis.notes.push_back(r.coupled_note);
    return result;
  }
  if (request.design) {
    DesignRequest d = z_domain_design(*request.design);
    d.ladder.removal = best.removal;
    d.ladder.form = best.form;
    result = design_filter(d);
  } else {
    SynthRequest s = *request.synth;
    s.ladder.removal = best.removal;
    s.ladder.form = best.form;
    result = synthesize_specification(s);
  }
  result.output.synthesis.notes.push_back(
      "removal order " + comma_list(best.removal) + ", " +
      ladder_form_name(best.form) + " form: the best by " +
      explore_rank_name(request.rank) + " of " + std::to_string(realizable) +
      " realizable candidates (" + std::to_string(r.orders) + " removal orders" +
      (r.sampled ? ", sampled" : "") + ", both forms" +
      (r.band_sampled ? ", " + std::to_string(r.band_orders) +
                            " orders of the equivalent band-pass ladders, sampled"
                      : std::string()) +
      ")");
  if (!r.coupled_note.empty()) result.output.synthesis.notes.push_back(r.coupled_note);
  return result;
}

}  // namespace zl
