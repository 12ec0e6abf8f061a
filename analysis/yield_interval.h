// The 95 % interval of a Monte-Carlo yield: Wilson's score interval of a
// binomial proportion, which stays inside [0, 1] and keeps its coverage near
// 95 % for few trials and for yields near 0 or 1 (where the normal
// approximation's p +- 1.96 sqrt(p (1 - p) / n) collapses to a point).
#ifndef ZLADDER_ANALYSIS_YIELD_INTERVAL_H_
#define ZLADDER_ANALYSIS_YIELD_INTERVAL_H_

namespace zl {

struct YieldInterval {
  double low = 0, high = 1;  // fractions, low <= yield <= high
};

// `passed` of `trials` (0 <= passed <= trials, trials >= 1); the whole of
// [0, 1] for no trials.
YieldInterval yield_interval(long passed, long trials);

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_YIELD_INTERVAL_H_
