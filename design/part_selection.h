// The choice of the standard values of a ladder: per element its candidate
// parts (the neighbouring values of its kind's series, or of the parts
// file), each element's nearest, and the best combination of them
// (analysis/best_combination) against the yield's mask, then the largest
// yield of those that meet it (analysis/yield_race).
#ifndef ZLADDER_DESIGN_PART_SELECTION_H_
#define ZLADDER_DESIGN_PART_SELECTION_H_

#include <cstddef>
#include <optional>
#include <vector>

#include "analysis/best_combination.h"
#include "analysis/tolerance_yield.h"
#include "design/response_extras.h"

namespace zl {

// Of the combinations of largest margin, this many are kept and those that
// meet the mask raced for their yield (with the nearest values and the
// combination of largest margin, whether or not it meets): the yield's trials
// cannot tell apart combinations whose margins are close, and the race's
// work grows with them.
inline constexpr std::size_t kYieldCandidates = 8;

struct PartSelection {
  std::vector<std::size_t> nearest, chosen;  // per element, into its candidates
  std::vector<StandardValue> nearest_values, chosen_values;
  Network nearest_net, chosen_net;  // the nominal ladder with those parts
  CombinationFigures nearest_figures;
  std::optional<CombinationFigures> best_figures;  // with Snap::kBest
  double combinations = 1;
  double largest_margin_db = 0;  // of all the combinations (with Snap::kBest)
  bool proven = true;
  std::size_t yield_candidates = 0, raced = 0;
};

// The standard values of `lossy` (the nominal ladder with its parts' Q and
// parasitics) as `a` asks, each candidate with its own (the uniform ones,
// or a file part's), judged
// against `mask`. `yield` (the run's grid, limits and trials; its
// tolerances are set here per element) races the candidates when given.
// Bad input: an element whose candidates all lie outside a.range, a
// parts file without a part of a kind within the range.
PartSelection select_parts(const Network& lossy, const ResponseRequest& a,
                           const LossMask& mask, const std::optional<YieldSpec>& yield);

// The parasitics of the file's part, none when it gives none.
std::optional<PartParasitics> own_parasitics(const StockPart& p);

// The tolerance of each of the values, in their order.
std::vector<double> element_tolerances(const std::vector<StandardValue>& values);

}  // namespace zl

#endif  // ZLADDER_DESIGN_PART_SELECTION_H_
