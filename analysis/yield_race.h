// The candidate ladder of largest yield, on the same trials for all.
//
// Every candidate is judged on the trials of its own spec (the same seed
// and trial count for all, so that element k of trial t takes the same
// draw, scaled by each candidate's tolerance): the count of passing trials
// decides, the earlier candidate on a tie. A candidate's trials stop as soon
// as it cannot pass the leader's count even if every trial left passed, and
// a failing trial at its first failing point, so the counts that decide are
// exact while most of the work is skipped.
#ifndef ZLADDER_ANALYSIS_YIELD_RACE_H_
#define ZLADDER_ANALYSIS_YIELD_RACE_H_

#include <cstddef>
#include <optional>
#include <vector>

#include "analysis/network.h"
#include "analysis/tolerance_yield.h"

namespace zl {

struct YieldRaceResult {
  std::size_t winner = 0;  // index of the candidate of most passing trials
  std::size_t winner_passed = 0;
  // Per candidate: its passing trials when counted to the end, none when it
  // was stopped (it could not reach the leader) or not raced.
  std::vector<std::optional<std::size_t>> passed;
  std::size_t raced = 0;  // the candidates raced, from the first
  double evaluations = 0;
};

// Candidates are raced in their order while the loss evaluations spent stay
// within max_evaluations (the first is always raced to the end). Bad input:
// no candidate, specs not one per candidate, specs of other seeds or trial
// counts, a candidate or spec that tolerance_yield refuses. `threads` as
// YieldSpec::threads.
YieldRaceResult yield_race(const std::vector<Network>& candidates,
                           const std::vector<YieldSpec>& specs, double max_evaluations,
                           unsigned threads = 0);

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_YIELD_RACE_H_
