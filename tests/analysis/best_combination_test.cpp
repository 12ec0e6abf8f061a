/*
 * Tests the search over standard part values by comparing it with brute force. Each case pairs a
 * ladder with a loss mask; neighbours_of turns the ladder's element values into one list of
 * candidate parts per element, and a choice vector holds one index into each list. The main test
 * walks all those vectors, collects their margins and sorts them, then expects the search to
 * report the same top values. Further tests cover seeding, a bounded walk, refused input and the
 * neighbour lists themselves.
 */
#include "analysis/best_combination.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/eseries.h"
#include "analysis/frequency_grid.h"
#include "analysis/response.h"
#include "analysis/tolerance_yield.h"
#include "common/failure.h"
#include "tests/support/elliptic_design.h"
#include "tests/support/unoptimized.h"

namespace zl {
namespace {

// Serves as the Q of a lossless part, as the start value of a running minimum and, negated, of a
// running maximum.
constexpr double kInf = std::numeric_limits<double>::infinity();

// A band-pass of a 0.5 dB Chebyshev of order 3 (g = 1.5963, 1.0967,
// 1.5963) about w0 = 1 with a bandwidth of 0.2: shunt tanks at the ends, a
// series L-C in the line.
Network band_pass3() {
  // Each L-C pair resonates at w0 = 1, since the factors g / bw and bw / g multiply to 1: the end
  // tanks get C = 1.5963 / 0.2 = 7.98 and L = 0.2 / 1.5963 = 0.125.
  const double g1 = 1.5963, g2 = 1.0967, bw = 0.2;
  Network net;
  auto tank = [&](double g, const char* l, const char* c) {
    // The capacitor is added before the inductor, so the elements run C1, L1, L2, C2, C3, L3; the
    // choice lists follow that order, not the order of the names in the call.
    const std::size_t a = add_element(net, c, ElementKind::kCapacitor, g / bw);
    const std::size_t b = add_element(net, l, ElementKind::kInductor, bw / g);
    net.branches.push_back({Place::kShunt, Arm::parallel({Arm::of(a), Arm::of(b)})});
  };
  tank(g1, "L1", "C1");
  const std::size_t l2 = add_element(net, "L2", ElementKind::kInductor, g2 / bw);
  const std::size_t c2 = add_element(net, "C2", ElementKind::kCapacitor, bw / g2);
  net.branches.push_back({Place::kSeries, Arm::series({Arm::of(l2), Arm::of(c2)})});
  tank(g1, "L3", "C3");
  return net;
}

// One search problem: `below` and `above` set how many standard values on either side of each
// element's value are candidates, so their sum is the base of the exponential growth in
// combinations.
struct Case {
  const char* name;
  Network net;
  LossMask mask;
  double q = kInf;
  ESeries series = ESeries::kE12;
  int below = 2, above = 2;
};

std::vector<Case> cases() {
  std::vector<Case> out;
  {
    Case c{"elliptic5 E12 Q 100", test::realize_design(test::elliptic5()), {}, 100,
           ESeries::kE12, 1, 2};
    c.mask.pass_w = linear_grid(0, 1, test::sample_size<std::size_t>(120, 40));
    c.mask.stop_w = band_grid({{1.3, 10}}, test::sample_size<std::size_t>(120, 40));
    c.mask.max_pass_loss_db = 0.1 + 0.3;
    c.mask.min_stop_loss_db = 25;
    out.push_back(c);
  }
  {
    Case c{"elliptic5 E24 lossless", test::realize_design(test::elliptic5()), {}, kInf,
           ESeries::kE24, 1, 2};
    c.mask.pass_w = linear_grid(0, 1, 60);
    c.mask.stop_w = band_grid({{1.3, 10}}, 60);
    c.mask.max_pass_loss_db = 0.2;
    c.mask.min_stop_loss_db = 28;
    out.push_back(c);
  }
  {
    // Six elements with 2 + 2 candidates each make 4^6 = 4096 combinations, few enough to walk in
    // full. The pass grid lies just inside the band edges, where w - 1/w = -0.2 and 0.2, that is w
    // = 0.905 and 1.105.
    Case c{"band-pass 6 E12 Q 200", band_pass3(), {}, 200, ESeries::kE12, 2, 2};
    c.mask.pass_w = linear_grid(0.906, 1.104, test::sample_size<std::size_t>(100, 30));
    c.mask.stop_w = band_grid({{0.05, 0.7}, {1.4, 20}}, test::sample_size<std::size_t>(60, 20));
    c.mask.max_pass_loss_db = 1.5;
    c.mask.min_stop_loss_db = 20;
    out.push_back(c);
  }
  return out;
}

// List k belongs to net.elements[k], so index k of a choice vector always means that element. Each
// candidate carries the case's Q along with its value.
std::vector<std::vector<PartChoice>> neighbours_of(const Case& c) {
  std::vector<std::vector<PartChoice>> out;
  for (const Element& e : c.net.elements) {
    std::vector<PartChoice> list;
    for (double v : standard_neighbours(e.value, c.series, c.below, c.above)) {
      list.push_back({v, c.q, 0});
    }
    out.push_back(list);
  }
  return out;
}

// Every combination, in the order of an odometer.
template <class F>
void each_combination(const std::vector<std::vector<PartChoice>>& choices, F f) {
  std::vector<std::size_t> choice(choices.size(), 0);
  while (true) {
    f(choice);
    // Position 0 turns fastest: with lists of three, (2, 0) resets to (0, 1). A carry past the
    // last position ends the walk. Every list must be non-empty, because an index raised from 0 to
    // 1 never equals a size of 0.
    std::size_t k = 0;
    while (k < choice.size() && ++choice[k] == choices[k].size()) choice[k++] = 0;
    if (k == choice.size()) return;
  }
}

// The margin as the analysis measures it, point by point.
double analysed_margin(const Network& net, const LossMask& m) {
  double out = kInf;
  for (double w : m.pass_w) out = std::min(out, m.max_pass_loss_db - insertion_loss_db(net, w));
  for (double w : m.stop_w) out = std::min(out, insertion_loss_db(net, w) - m.min_stop_loss_db);
  return out;
}

// The search's margin of a combination is the analysis's loss, and the
// search finds the largest margin of every combination (and the K largest,
// in order), against an exhaustive walk of them all.
TEST(BestCombination, FindsTheLargestMarginsOfAllCombinations) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const auto choices = neighbours_of(c);
    Network lossy = c.net;
    set_quality(lossy, c.q, c.q);
    const CombinationSpace space(lossy, choices, c.mask);
    std::vector<double> all;
    std::vector<std::size_t> arg;
    double best = -kInf;
    std::size_t checked = 0;
    each_combination(choices, [&](const std::vector<std::size_t>& choice) {
      const double m = space.margin_db(choice);
      all.push_back(m);
      if (m > best) {
        best = m;
        arg = choice;
      }
      // A sample checked against the analysis itself.
      if (checked++ % 97 == 0) {
        // Every 97th combination, starting with the first, is measured this way, which gives 43
        // samples out of 4096. The tolerance allows for two different routes to the same loss.
        EXPECT_NEAR(m, analysed_margin(space.network(choice), c.mask), 1e-9);
      }
    });
    EXPECT_EQ(static_cast<double>(all.size()), space.combinations());
    std::sort(all.begin(), all.end(), std::greater<>());
    const CombinationResult one = space.search({});
    ASSERT_EQ(one.best.size(), 1u);
    EXPECT_TRUE(one.proven);
    // Exact equality is intended: the search has to report the very double that margin_db returns,
    // not a bound or a rounded value. Only margins are compared, so either of two tied
    // combinations is accepted.
    EXPECT_EQ(one.best[0].margin_db, best);
    EXPECT_EQ(space.margin_db(one.best[0].choice), best);
    CombinationSearch five;
    five.keep = 5;
    const CombinationResult r = space.search(five);
    ASSERT_EQ(r.best.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(r.best[k].margin_db, all[k]) << k;
    // The cut does its work: far fewer evaluations than every point of
    // every combination.
    EXPECT_LT(r.work, 0.5 * space.combinations() *
                          static_cast<double>(c.mask.pass_w.size() + c.mask.stop_w.size()));
  }
}

// Seeding with any combination, or stopping the walk early, never gives a
// combination whose margin is not its own; a stopped walk says so.
TEST(BestCombination, SeedsAndTheWorkBound) {
  const Case c = cases()[0];
  const auto choices = neighbours_of(c);
  const CombinationSpace space(c.net, choices, c.mask);
  const std::vector<std::size_t> first(choices.size(), 0);
  // The seed takes the first candidate of every element, a valid combination picked without regard
  // to its margin; the best result must not depend on it.
  const CombinationResult seeded = space.search({}, {first});
  const CombinationResult plain = space.search({});
  EXPECT_EQ(seeded.best[0].margin_db, plain.best[0].margin_db);
  CombinationSearch tight;
  tight.max_work = 50;
  const CombinationResult stopped = space.search(tight, {first});
  EXPECT_FALSE(stopped.proven);
  ASSERT_FALSE(stopped.best.empty());
  EXPECT_EQ(stopped.best[0].margin_db, space.margin_db(stopped.best[0].choice));
  // A stopped walk may miss the best combination but can never exceed it, as its margin has just
  // been shown to belong to a real choice.
  EXPECT_LE(stopped.best[0].margin_db, plain.best[0].margin_db);
}

TEST(BestCombination, RefusesWhatItCannotSearch) {
  const Case c = cases()[0];
  auto choices = neighbours_of(c);
  EXPECT_THROW(CombinationSpace(c.net, {}, c.mask), Failure);
  // Each fault goes into a fresh copy of the valid lists, so a refusal can only come from that one
  // fault.
  auto empty = choices;
  empty[2].clear();
  EXPECT_THROW(CombinationSpace(c.net, empty, c.mask), Failure);
  auto bad = choices;
  bad[1][0].value = -1;
  EXPECT_THROW(CombinationSpace(c.net, bad, c.mask), Failure);
  EXPECT_THROW(CombinationSpace(c.net, choices, LossMask{}), Failure);
  const CombinationSpace space(c.net, choices, c.mask);
  EXPECT_THROW(space.margin_db({0, 0}), Failure);
  std::vector<std::size_t> outside(choices.size(), 0);
  outside[3] = 99;
  EXPECT_THROW(space.margin_db(outside), Failure);
  CombinationSearch none;
  none.keep = 0;
  EXPECT_THROW(space.search(none), Failure);
}

// The neighbours: the two below and the two at or above, across a decade,
// with the nearest among them.
TEST(StandardNeighbours, TwoEitherSideAcrossDecades) {
  struct Row {
    double value;
    ESeries series;
    std::vector<double> want;
  };
  // A value already in the series counts among those above, so 9.0 and 10.0 share one list. The
  // 1.05e-9 row needs 0.91e-9 from the decade below.
  const Row rows[] = {
      {9.0, ESeries::kE12, {6.8, 8.2, 10, 12}},
      {10.0, ESeries::kE12, {6.8, 8.2, 10, 12}},
      {1.05e-9, ESeries::kE24, {0.91e-9, 1.0e-9, 1.1e-9, 1.2e-9}},
      {4.7e-12, ESeries::kE6, {2.2e-12, 3.3e-12, 4.7e-12, 6.8e-12}},
  };
  for (const Row& r : rows) {
    const std::vector<double> got = standard_neighbours(r.value, r.series, 2, 2);
    ASSERT_EQ(got.size(), r.want.size()) << r.value;
    // The tolerance is relative because the values reach down to 1e-12, where a fixed 1e-12 would
    // accept nearly anything.
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], r.want[k], 1e-12 * r.want[k]);
    // std::find compares doubles exactly, so both functions must produce the same bits for the
    // same standard value.
    const double nearest = nearest_standard_value(r.value, r.series);
    EXPECT_NE(std::find(got.begin(), got.end(), nearest), got.end()) << r.value;
  }
  EXPECT_THROW(standard_neighbours(0, ESeries::kE12, 2, 2), Failure);
  EXPECT_THROW(standard_neighbours(1, ESeries::kE12, 25, 2), Failure);
}

}  // namespace
}  // namespace zl
