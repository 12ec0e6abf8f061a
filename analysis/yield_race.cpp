#include "analysis/yield_race.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "analysis/thread_run.h"
#include "common/failure.h"

namespace zl {
namespace {

// Trials judged between two looks at the stopping rule: enough that the
// threads' start-up is small beside a block, few enough that a hopeless
// candidate stops soon.
constexpr std::size_t kBlock = 128;

}  // namespace

YieldRaceResult yield_race(const std::vector<Network>& candidates,
                           const std::vector<YieldSpec>& specs, double max_evaluations,
                           unsigned threads) {
  if (candidates.empty()) raise_bad_input("A yield race without a candidate");
  if (specs.size() != candidates.size()) raise_bad_input("A yield race's specs not one per candidate");
  for (const YieldSpec& s : specs) {
    if (s.seed != specs[0].seed || s.trials != specs[0].trials) {
      raise_bad_input("A yield race's specs of other trials");
    }
  }
  const std::size_t trials = specs[0].trials;
  const std::size_t wanted =
      threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
  const std::size_t pool_size =
      std::min({wanted, std::max<std::size_t>(1, trials), static_cast<std::size_t>(kMaxYieldThreads),
                kBlock});
  YieldRaceResult r;
  r.passed.assign(candidates.size(), std::nullopt);
  bool have_leader = false;
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    if (c > 0 && r.evaluations > max_evaluations) break;
    const YieldSpec& spec = specs[c];
    std::vector<TrialJudge> judges;
    for (std::size_t t = 0; t < pool_size; ++t) judges.emplace_back(candidates[c], spec);
    const double per_trial = static_cast<double>(spec.pass_w.size() + spec.stop_w.size());
    std::size_t passed = 0, done = 0;
    bool stopped = false;
    while (done < trials) {
      // A candidate that cannot pass the leader even with every trial left
      // passing is out (a tie keeps the earlier one).
      if (have_leader && passed + (trials - done) <= r.winner_passed) {
        stopped = true;
        break;
      }
      const std::size_t end = std::min(trials, done + kBlock);
      std::vector<std::atomic<std::size_t>> counts(pool_size);
      // Shares beyond the block's last trial have nothing to do.
      const std::size_t shares = std::min(pool_size, end - done);
      run_on_threads(shares, "the yield race", [&](std::size_t k) {
        std::size_t n = 0;
        for (std::size_t t = done + k; t < end; t += pool_size) n += judges[k].passes(t);
        counts[k] = n;
      });
      for (const std::atomic<std::size_t>& n : counts) passed += n;
      // Counted as if every point were judged: the bound of the work.
      r.evaluations += static_cast<double>(end - done) * per_trial;
      done = end;
    }
    r.raced = c + 1;
    if (stopped) continue;
    r.passed[c] = passed;
    if (!have_leader || passed > r.winner_passed) {
      r.winner = c;
      r.winner_passed = passed;
      have_leader = true;
    }
  }
  return r;
}

}  // namespace zl
