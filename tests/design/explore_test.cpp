// The candidates of explore: the orders it realizes, the figures of each
// recomputed here from the elements of an independent realization of that
// order and form, the sensitivity against closed forms and a central
// difference of the loss, the ranking and its independence of the threads.
#include "design/explore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analysis/response.h"
#include "common/quantity_name.h"
#include "design/ladder_form.h"
#include "design/sensitivity.h"

namespace zl {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kDbPerNeper = 8.6858896380650365530225783783321;

// An elliptic low-pass of three finite zeros (order 7), 0.01 dB ripple, the
// stop band from 1.1 times the 1 kHz edge: four of its twelve candidates
// are realizable (an element of the others' comes out below 0).
DesignRequest three_zero_design() {
  DesignRequest d;
  d.approx.ripple_db = Real113(1) / 100;
  d.approx.edge = Real113(1000);
  d.approx.stopband = Real113(11) * 100;
  d.approx.order = 7;
  return d;
}

ExploreRequest request_of(const DesignRequest& d, unsigned threads = 0) {
  ExploreRequest r;
  r.design = d;
  r.threads = threads;
  return r;
}

// The loss with element `e` times exp(t).
long double loss_scaled(const Network& net, std::size_t e, long double t, long double w) {
  Network n = net;
  n.elements[e].value = static_cast<double>(n.elements[e].value * std::exp(t));
  return insertion_loss_db(n, w);
}

// dIL/d(ln x) by a central difference of the loss in long double.
double central_difference(const Network& net, std::size_t e, double w) {
  const long double h = 1e-5L;
  return static_cast<double>((loss_scaled(net, e, h, w) - loss_scaled(net, e, -h, w)) /
                             (2 * h));
}

TEST(LossSensitivity, MatchesClosedFormsOfOneElement) {
  // A series inductor between 1-ohm ends: IL = 10 log10(1 + u), u = (wL/2)^2;
  // a shunt capacitor likewise with u = (wC/2)^2; a shunt capacitor at an
  // open end driven from 1 ohm: IL = 10 log10(1 + v), v = (wC)^2. Each has
  // dIL/d(ln x) = 20/ln(10) * u/(1 + u).
  struct Case {
    ElementKind kind;
    Place place;
    FarEnd end;
    double value, w, u;
  };
  const std::vector<Case> cases = {
      {ElementKind::kInductor, Place::kSeries, FarEnd::kLoad, 1.7, 0.9, 0.585225},
      {ElementKind::kCapacitor, Place::kShunt, FarEnd::kLoad, 0.4, 3.0, 0.36},
      {ElementKind::kCapacitor, Place::kShunt, FarEnd::kOpen, 2.0, 0.75, 2.25},
  };
  for (const Case& c : cases) {
    Network net;
    Branch b;
    b.place = c.place;
    b.arm = Arm::of(add_element(net, "X1", c.kind, c.value));
    net.branches.push_back(b);
    net.far_end = c.end;
    const std::vector<double> d = loss_log_derivatives(net, c.w);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_NEAR(d[0], kDbPerNeper * c.u / (1 + c.u), 1e-13);
  }
}

TEST(LossSensitivity, MatchesCentralDifferencesOnRealizedLadders) {
  // The pi and tee forms of a low-pass (singly and doubly terminated: the
  // tee of the singly terminated one has an ideal voltage source) and a
  // band-pass with four-element arms, at every fourth grid point.
  std::vector<DesignRequest> designs;
  for (Termination t : {Termination::kDouble, Termination::kSingle}) {
    for (LadderForm f : {LadderForm::kPi, LadderForm::kTee}) {
      DesignRequest d = three_zero_design();
      d.approx.ripple_db = Real113(1) / 2;
      d.approx.order = 5;
      d.ladder.termination = t;
      d.ladder.form = f;
      designs.push_back(d);
    }
  }
  DesignRequest bp;
  bp.type = FilterType::kBandPass;
  bp.approx.ripple_db = Real113(1) / 10;
  bp.approx.loss_db = Real113(40);
  bp.edges_hz = {9000, 11000};
  bp.stop_edges_hz = {8000, 12500};
  designs.push_back(bp);
  for (const DesignRequest& d : designs) {
    const DesignResult r = design_filter(d);
    const Network& net = r.output.synthesis.network;
    const std::vector<double> grid = sensitivity_grid(r.output.masks, 32);
    ASSERT_FALSE(grid.empty());
    for (std::size_t i = 0; i < grid.size(); i += 4) {
      const std::vector<double> d_analytic = loss_log_derivatives(net, grid[i]);
      ASSERT_EQ(d_analytic.size(), net.elements.size());
      for (std::size_t e = 0; e < net.elements.size(); ++e) {
        const double fd = central_difference(net, e, grid[i]);
        EXPECT_NEAR(d_analytic[e], fd, 1e-6 * std::max(1.0, std::fabs(fd)))
            << r.output.masks.title << " " << net.elements[e].name << " at w " << grid[i];
      }
    }
  }
}

TEST(RemovalOrders, AllUpToSevenZerosASeededSampleBeyond) {
  const auto three = removal_orders(3, 1);
  const std::vector<std::vector<int>> want = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3},
                                              {2, 3, 1}, {3, 1, 2}, {3, 2, 1}};
  EXPECT_EQ(three, want);
  EXPECT_EQ(removal_orders(7, 1).size(), 5040u);
  EXPECT_EQ(removal_orders(0, 1), std::vector<std::vector<int>>{{}});

  const auto nine = removal_orders(9, 5);
  ASSERT_EQ(nine.size(), kOrderSample);
  EXPECT_TRUE(std::is_sorted(nine.begin(), nine.end()));
  EXPECT_EQ(std::set<std::vector<int>>(nine.begin(), nine.end()).size(), nine.size());
  for (const auto& p : nine) {
    std::vector<int> s = p;
    std::sort(s.begin(), s.end());
    ASSERT_EQ(s, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  }
  EXPECT_EQ(removal_orders(9, 5), nine);
  EXPECT_NE(removal_orders(9, 6), nine);
}

// The figures of a realized ladder computed here: the spreads, totals and
// normalized extremes from the element values, the worst sensitivity from
// central differences over the same grid.
CandidateFigures figures_here(const DesignOutput& d) {
  const Network& net = d.synthesis.network;
  std::vector<double> l, c;
  CandidateFigures f;
  f.min_element = 1e300;
  const double w = kTwoPi * d.masks.edge_hz;
  const double r0 = net.source_ohms > 0 ? net.source_ohms : net.load_ohms;
  for (const Element& e : net.elements) {
    const bool ind = e.kind == ElementKind::kInductor;
    (ind ? l : c).push_back(e.value);
    const double n = ind ? e.value * w / r0 : e.value * w * r0;
    f.min_element = std::min(f.min_element, n);
    f.max_element = std::max(f.max_element, n);
  }
  auto spread = [](const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end()) / *std::min_element(v.begin(), v.end());
  };
  auto total = [](const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s;
  };
  f.inductance_spread = spread(l);
  f.capacitance_spread = spread(c);
  f.total_inductance = total(l);
  f.total_capacitance = total(c);
  const std::vector<double> grid =
      sensitivity_grid(d.masks, 16 * static_cast<std::size_t>(d.synthesis.order));
  for (double x : grid) {
    for (std::size_t e = 0; e < net.elements.size(); ++e) {
      f.sensitivity_db_per_percent = std::max(
          f.sensitivity_db_per_percent, std::fabs(central_difference(net, e, x)) / 100);
    }
  }
  return f;
}

TEST(Explore, SmallCaseListsEveryOrderInBothFormsWithFiguresRecomputed) {
  const DesignRequest d = three_zero_design();
  const ExploreResult r = explore(request_of(d));
  EXPECT_EQ(r.NZ, 3);
  EXPECT_EQ(r.orders, 6u);
  ASSERT_EQ(r.candidates.size(), 12u);
  std::set<std::pair<std::vector<int>, LadderForm>> seen;
  std::size_t realizable = 0;
  for (const Candidate& c : r.candidates) {
    seen.insert({c.removal, c.form});
    // Each candidate realized on its own, the tee form by the design
    // core's own path (the prototype dualized, then denormalized).
    DesignRequest one = d;
    one.ladder.removal = c.removal;
    one.ladder.form = c.form;
    std::optional<DesignResult> made;
    try {
      made = design_filter(one);
    } catch (const NoPositiveLadder&) {
    }
    ASSERT_EQ(c.realizable, made.has_value()) << comma_list(c.removal);
    if (!made) {
      EXPECT_FALSE(c.figures);
      EXPECT_NE(c.reason.find("not above 0"), std::string::npos) << c.reason;
      continue;
    }
    ++realizable;
    ASSERT_TRUE(c.figures);
    EXPECT_EQ(c.precision, made->output.synthesis.precision);
    const CandidateFigures want = figures_here(made->output);
    const CandidateFigures& got = *c.figures;
    const auto near = [](double a, double b, double rel) {
      return std::fabs(a - b) <= rel * std::fabs(b);
    };
    const std::string at = comma_list(c.removal) + " " + ladder_form_name(c.form);
    EXPECT_PRED3(near, got.inductance_spread, want.inductance_spread, 1e-12) << at;
    EXPECT_PRED3(near, got.capacitance_spread, want.capacitance_spread, 1e-12) << at;
    EXPECT_PRED3(near, got.total_inductance, want.total_inductance, 1e-12) << at;
    EXPECT_PRED3(near, got.total_capacitance, want.total_capacitance, 1e-12) << at;
    EXPECT_PRED3(near, got.min_element, want.min_element, 1e-12) << at;
    EXPECT_PRED3(near, got.max_element, want.max_element, 1e-12) << at;
    EXPECT_PRED3(near, got.sensitivity_db_per_percent, want.sensitivity_db_per_percent, 1e-6)
        << at;
    // The pi candidate is the ladder of `design --removal` itself: the same
    // figures to the bit.
    if (c.form == LadderForm::kPi) {
      const CandidateFigures same =
          candidate_figures(made->output.synthesis.network, made->output.masks,
                            made->output.synthesis.order);
      EXPECT_EQ(got.inductance_spread, same.inductance_spread) << at;
      EXPECT_EQ(got.total_capacitance, same.total_capacitance) << at;
      EXPECT_EQ(got.sensitivity_db_per_percent, same.sensitivity_db_per_percent) << at;
    }
  }
  EXPECT_EQ(seen.size(), 12u);
  EXPECT_EQ(realizable, 4u);
}

TEST(Explore, RankingAndTiesAreDeterministic) {
  DesignRequest d = three_zero_design();
  d.ladder.responses.tolerance_percent = 1;
  d.ladder.responses.trials = 50;
  for (ExploreRank rank : {ExploreRank::kSpread, ExploreRank::kInductance,
                           ExploreRank::kSensitivity, ExploreRank::kYield}) {
    ExploreRequest q = request_of(d);
    q.rank = rank;
    const ExploreResult r = explore(q);
    ASSERT_EQ(r.candidates.size(), 12u);
    bool past_realizable = false;
    for (std::size_t i = 0; i + 1 < r.candidates.size(); ++i) {
      const Candidate& a = r.candidates[i];
      const Candidate& b = r.candidates[i + 1];
      if (!a.realizable) past_realizable = true;
      EXPECT_FALSE(past_realizable && b.realizable) << "a realizable one after one that is not";
      if (!a.realizable || !b.realizable) {
        if (a.realizable == b.realizable) {
          EXPECT_LT(std::tie(a.removal, a.form), std::tie(b.removal, b.form));
        }
        continue;
      }
      ASSERT_TRUE(a.figures->yield && b.figures->yield);
      const double ka = rank == ExploreRank::kSpread
                            ? std::max(a.figures->inductance_spread, a.figures->capacitance_spread)
                        : rank == ExploreRank::kInductance ? a.figures->total_inductance
                        : rank == ExploreRank::kSensitivity
                            ? a.figures->sensitivity_db_per_percent
                            : -*a.figures->yield;
      const double kb = rank == ExploreRank::kSpread
                            ? std::max(b.figures->inductance_spread, b.figures->capacitance_spread)
                        : rank == ExploreRank::kInductance ? b.figures->total_inductance
                        : rank == ExploreRank::kSensitivity
                            ? b.figures->sensitivity_db_per_percent
                            : -*b.figures->yield;
      // Ties (to 32 bits) by removal, then form.
      EXPECT_LE(ka, kb + 1e-9 * std::fabs(kb)) << explore_rank_name(rank) << " at " << i;
      if (std::fabs(ka - kb) <= 1e-12 * std::fabs(kb)) {
        EXPECT_LT(std::tie(a.removal, a.form), std::tie(b.removal, b.form));
      }
    }
  }
  // The two forms of one order have the same spreads but for rounding: they
  // tie, and the pi form comes first.
  const ExploreResult s = explore(request_of(three_zero_design()));
  ASSERT_TRUE(s.candidates[0].realizable && s.candidates[1].realizable);
  EXPECT_EQ(s.candidates[0].removal, s.candidates[1].removal);
  EXPECT_EQ(s.candidates[0].form, LadderForm::kPi);
  EXPECT_EQ(s.candidates[1].form, LadderForm::kTee);
}

bool same_candidates(const ExploreResult& a, const ExploreResult& b) {
  if (a.candidates.size() != b.candidates.size()) return false;
  for (std::size_t i = 0; i < a.candidates.size(); ++i) {
    const Candidate& x = a.candidates[i];
    const Candidate& y = b.candidates[i];
    if (x.removal != y.removal || x.form != y.form || x.realizable != y.realizable ||
        x.reason != y.reason || x.figures.has_value() != y.figures.has_value()) {
      return false;
    }
    if (!x.figures) continue;
    const CandidateFigures& f = *x.figures;
    const CandidateFigures& g = *y.figures;
    if (f.inductance_spread != g.inductance_spread ||
        f.capacitance_spread != g.capacitance_spread ||
        f.total_inductance != g.total_inductance ||
        f.total_capacitance != g.total_capacitance || f.min_element != g.min_element ||
        f.max_element != g.max_element ||
        f.sensitivity_db_per_percent != g.sensitivity_db_per_percent || f.yield != g.yield) {
      return false;
    }
  }
  return true;
}

TEST(Explore, SameCandidatesForAnyNumberOfThreads) {
  DesignRequest d = three_zero_design();
  d.approx.order = 9;  // four zeros: 24 orders, more than the threads
  d.approx.stopband = Real113(13) / 10 * 1000;
  d.ladder.responses.tolerance_percent = 2;
  d.ladder.responses.trials = 40;
  d.ladder.responses.points = 21;  // the yield's grid: a quick run
  const ExploreResult one = explore(request_of(d, 1));
  EXPECT_EQ(one.candidates.size(), 48u);
  for (unsigned threads : {2u, 5u, 0u}) {
    EXPECT_TRUE(same_candidates(one, explore(request_of(d, threads)))) << threads;
  }
}

// A run that passes its work bound keeps the orders realized before it:
// the same candidates for any threads, each as the whole run has it, from
// all over the list of orders (not its first ones), and marked a sample.
TEST(Explore, AWorkBoundKeepsTheSameOrdersForAnyThreads) {
  DesignRequest d = three_zero_design();
  d.approx.order = 11;  // five zeros: 120 orders
  d.approx.stopband = Real113(13) / 10 * 1000;
  const ExploreResult all = explore(request_of(d, 0));
  ASSERT_EQ(all.orders, 120u);
  EXPECT_FALSE(all.sampled);
  std::map<std::pair<std::vector<int>, LadderForm>, const Candidate*> whole;
  for (const Candidate& c : all.candidates) whole[{c.removal, c.form}] = &c;

  ExploreRequest q = request_of(d, 1);
  q.work_bound_ns = 20e6;  // some 25 orders' charge
  const ExploreResult one = explore(q);
  EXPECT_TRUE(one.sampled);
  EXPECT_GT(one.orders, 5u);
  EXPECT_LT(one.orders, 60u);
  EXPECT_EQ(one.candidates.size(), 2 * one.orders);
  std::set<int> first_zeros;
  for (const Candidate& c : one.candidates) {
    const auto it = whole.find({c.removal, c.form});
    ASSERT_NE(it, whole.end());
    ExploreResult pair;
    pair.candidates = {*it->second};
    ExploreResult mine;
    mine.candidates = {c};
    EXPECT_TRUE(same_candidates(pair, mine));
    first_zeros.insert(c.removal.front());
  }
  EXPECT_GE(first_zeros.size(), 4u);  // the lexicographic first ones all begin with 1
  for (unsigned threads : {3u, 8u}) {
    q.threads = threads;
    EXPECT_TRUE(same_candidates(one, explore(q))) << threads;
  }
}

// Orders that refuse the whole run with different lines: the refusal taken
// is the lowest index's, whatever the threads and their timing. Every
// index from 11 up refuses at once while the lower ones take a little
// work, so that with many threads the higher refusals come first in time;
// every index below 11 must still have been run.
TEST(Explore, LowestRefusalWhateverTheThreads) {
  constexpr std::size_t kOrders = 400, kLowest = 11;
  for (int round = 0; round < 10; ++round) {
    for (unsigned threads : {1u, 2u, 7u, 32u}) {
      std::vector<std::atomic<int>> ran(kOrders);
      const std::size_t got = run_until_refused(kOrders, threads, [&](std::size_t i) {
        ran[i].fetch_add(1);
        if (i >= kLowest) return true;
        volatile double x = 0;
        for (int k = 0; k < 20000; ++k) x = x + std::sqrt(static_cast<double>(k + i));
        return false;
      });
      ASSERT_EQ(got, kLowest) << threads << " threads, round " << round;
      for (std::size_t i = 0; i <= kLowest; ++i) {
        ASSERT_EQ(ran[i].load(), 1) << "index " << i << ", " << threads << " threads";
      }
    }
  }
  EXPECT_EQ(run_until_refused(5, 3, [](std::size_t) { return false; }), 5u);
  EXPECT_EQ(run_until_refused(0, 3, [](std::size_t) { return true; }), 0u);
}

// A general design's candidates: both sides of its reflection zeros in
// both forms, each the ladder of `design --reflection-zeros SIDE --form
// FORM`; a Bessel ladder's sides are mirror images, so their spreads tie.
TEST(Explore, AGeneralDesignListsBothSidesOfItsReflectionZeros) {
  DesignRequest d;
  d.response = ResponseKind::kBessel;
  d.ripple_given = false;
  d.approx.edge = Real113(1000);
  d.approx.order = 5;
  const ExploreResult r = explore(request_of(d));
  EXPECT_TRUE(r.reflection_sides);
  ASSERT_EQ(r.candidates.size(), 4u);
  std::set<std::pair<RootChoice, LadderForm>> seen;
  for (const Candidate& c : r.candidates) {
    ASSERT_TRUE(c.reflection_zeros && c.realizable && c.figures);
    seen.insert({*c.reflection_zeros, c.form});
    DesignRequest one = d;
    one.reflection_zeros = c.reflection_zeros;
    one.ladder.form = c.form;
    const DesignResult made = design_filter(one);
    const CandidateFigures want = candidate_figures(
        made.output.synthesis.network, made.output.masks, made.output.synthesis.order);
    EXPECT_EQ(c.figures->inductance_spread, want.inductance_spread);
    EXPECT_EQ(c.figures->total_capacitance, want.total_capacitance);
  }
  EXPECT_EQ(seen.size(), 4u);
  // Ranked by spread, ties by side then form: the minimum-phase pi first.
  EXPECT_EQ(*r.candidates.front().reflection_zeros, RootChoice::kMinimumPhase);
  EXPECT_EQ(r.candidates.front().form, LadderForm::kPi);
  // A side given, or a load (which decides the side), is refused.
  ExploreRequest sided = request_of(d);
  sided.design->reflection_zeros = RootChoice::kMaximumPhase;
  EXPECT_THROW(explore(sided), Failure);
  ExploreRequest loaded = request_of(d);
  loaded.design->load = "75";
  EXPECT_THROW(explore(loaded), Failure);
}

TEST(Explore, RefusesWhatNoOrderMends) {
  ExploreRequest none;
  EXPECT_THROW(explore(none), Failure);
  ExploreRequest yield = request_of(three_zero_design());
  yield.rank = ExploreRank::kYield;
  EXPECT_THROW(explore(yield), Failure);  // without a tolerance
  ExploreRequest given = request_of(three_zero_design());
  given.design->ladder.removal = {1, 2, 3};
  EXPECT_THROW(explore(given), Failure);
  ExploreRequest bad = request_of(three_zero_design());
  bad.design->ladder.impedance = "-5";  // refused for every order alike
  try {
    explore(bad);
    ADD_FAILURE() << "no refusal";
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind(), FailureKind::kBadInput);
    EXPECT_NE(f.marked_line().find(quantity("impedance")), std::string::npos) << f.line();
  }
  EXPECT_THROW(parse_explore_rank("spreads"), Failure);
  // The yields of a general design's four candidates, each within the
  // design's own bound, together above the run's: refused before any work.
  DesignRequest general;
  general.response = ResponseKind::kBessel;
  general.ripple_given = false;
  general.approx.edge = Real113(1000);
  general.approx.order = 5;
  general.ladder.responses.tolerance_percent = 5;
  general.ladder.responses.trials = 10000;
  try {
    explore(request_of(general));
    ADD_FAILURE() << "no refusal";
  } catch (const Failure& f) {
    EXPECT_NE(f.marked_line().find("lower " + quantity("trials") + " or " + quantity("points")),
              std::string::npos) << f.line();
  }
}

TEST(Explore, RealizeBestTakesTheTopCandidateAndSaysWhich) {
  ExploreRequest q = request_of(three_zero_design());
  q.rank = ExploreRank::kSensitivity;
  const ExploreResult r = explore(q);
  const Candidate& top = r.candidates.front();
  const DesignResult best = realize_best(q);
  EXPECT_EQ(best.output.synthesis.removal, top.removal);
  EXPECT_EQ(best.output.synthesis.form, top.form);
  const std::vector<std::string>& notes = best.output.synthesis.notes;
  const std::string want = "removal order " + comma_list(top.removal) + ", " +
                           ladder_form_name(top.form) + " form: the best by sensitivity";
  EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [&](const std::string& n) {
    return n.rfind(want, 0) == 0;
  })) << want;
}

}  // namespace
}  // namespace zl
