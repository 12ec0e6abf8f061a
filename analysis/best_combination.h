// The best combination of parts for a ladder: for every element a short list
// of candidate parts (its neighbouring standard values, or parts of a
// stock list), and the combination whose ladder meets a loss mask with the
// largest margin.
//
// The margin of a ladder is the least, over the mask's grid, of the
// pass-band limit minus the loss at every pass-band point and the loss
// minus the stop-band limit at every stop-band point: at least 0 when the
// ladder meets the mask there, and how far it could move before it fails.
//
// The search is a branch and bound over the branches of the ladder from the
// source end, and it is exact: it returns the combinations of largest
// margin of all those the lists allow, unless it reaches its work bound
// (CombinationSearch::max_work), when it returns the best it found and says
// that they are not proven. The loss is 20 log10 |Vs| plus a
// constant, Vs = [1 Rs] M_0 ... M_{n-1} o the source voltage that drives
// the output o through the branches' chain matrices. With the branches
// before k chosen, the row [1 Rs] M_0 ... M_{k-1} is known, and the columns
// M_k ... M_{n-1} o of every choice of the rest lie within discs (one per
// component, computed once per frequency from the far end); so |Vs|, and
// with it the margin at that frequency, is bounded for every completion,
// and a branch whose bound is below the K-th best margin found is cut. A
// bound at any one grid point is a bound on the margin, so the inner nodes
// test only the points that cut most often; a complete combination is
// measured at every point, stopping at the first that puts it below the
// K-th best. The immittance of every branch, for every choice of its
// elements, comes from the ladder's own evaluation (analysis/ladder_chain)
// of that branch alone, so the search and the analysis share one model of
// the parts.
#ifndef ZLADDER_ANALYSIS_BEST_COMBINATION_H_
#define ZLADDER_ANALYSIS_BEST_COMBINATION_H_

#include <complex>
#include <cstddef>
#include <limits>
#include <vector>

#include "analysis/network.h"

namespace zl {

// One candidate part for an element: its value, its loss (Element::q,
// Element::loss_w) and its parasitics.
struct PartChoice {
  double value = 0;
  double q = std::numeric_limits<double>::infinity();
  double loss_w = 0;
  // Its parasitics (Element::parallel_c, series_l, series_r), 0 none.
  double parallel_c = 0, series_l = 0, series_r = 0;
};

// The mask in rad/s: the loss at most max_pass_loss_db at every pass_w,
// at least min_stop_loss_db at every stop_w. At least one point.
struct LossMask {
  std::vector<double> pass_w, stop_w;
  double max_pass_loss_db = 0, min_stop_loss_db = 0;
};

struct Combination {
  std::vector<std::size_t> choice;  // per element, an index into its candidates
  double margin_db = 0;
};

struct CombinationSearch {
  std::size_t keep = 1;  // the `keep` combinations of largest margin; 1 to 1000
  // The bound of the search's work, in evaluations of one point of one
  // node (a few complex products each, some 3.5 ns): past it the search
  // stops and returns the best it found, marked not proven. The default,
  // some 3.5 s of one core, is some three times what the order-10 elliptic
  // band-pass of 14 elements with four candidates each (2.7e8 combinations)
  // takes, 2.9e8; the order-7 low-pass of 10 elements takes 2e6. Ladders of
  // some 20 elements (an order-14 band-pass, 10^12 combinations) can reach
  // it.
  double max_work = 1e9;
  // 0: std::thread::hardware_concurrency(); at most kMaxSearchThreads. The
  // result does not depend on them (but for a search stopped at max_work).
  unsigned threads = 0;
};

inline constexpr unsigned kMaxSearchThreads = 256;

struct CombinationResult {
  // The combinations of largest margin, largest first (ties: the choice
  // earlier in the order of the search), at most `keep`.
  std::vector<Combination> best;
  bool proven = true;  // false: stopped at max_work
  double work = 0;     // evaluations spent
  double combinations = 0;
};

// Capacities: candidates of one element, and choices of one branch (the
// product of its elements' candidate counts; a four-element arm of a
// band-pass with five candidates each has 625).
inline constexpr std::size_t kMaxPartChoices = 64;
inline constexpr std::size_t kMaxBranchChoices = 4096;

class CombinationSpace {
 public:
  // choices[k]: the candidates of element k of `nominal` (one at least;
  // values finite and above 0, Q above 0, loss_w finite and at least 0).
  // Bad input: a network that fails check_network, choices not one list
  // per element, a list empty or longer than kMaxPartChoices, a branch of
  // more than kMaxBranchChoices choices, a mask without a point or with a
  // point or limit not finite.
  CombinationSpace(const Network& nominal, std::vector<std::vector<PartChoice>> choices,
                   LossMask mask);

  // The margin of one combination (choice: one index per element, each
  // within its list; else bad input), as the search measures it.
  double margin_db(const std::vector<std::size_t>& choice) const;

  // `nominal` with the parts of the combination (values, Q).
  Network network(const std::vector<std::size_t>& choice) const;

  // The search, seeded with the combinations `seeds` (measured first, so
  // that the bound cuts from the start; each as for margin_db).
  CombinationResult search(const CombinationSearch& options,
                           const std::vector<std::vector<std::size_t>>& seeds = {}) const;

  // The number of combinations (a double: it may pass any integer type).
  double combinations() const;

  const std::vector<std::vector<PartChoice>>& choices() const { return choices_; }

  // A branch and the immittance of each of its choices at every point:
  // the impedance of a series arm, the admittance of a shunt arm.
  struct BranchTable {
    bool series = false;
    std::vector<std::size_t> elements;  // the arm's elements, in arm order
    std::size_t count = 1;              // choices: the product of their lists' sizes
    std::vector<std::complex<double>> immittance;  // [choice * points + point]
  };
  // The discs that hold the columns M_k ... M_{n-1} o of every choice of
  // branches k to n-1, per point: centres c1, c2 and radii r1, r2.
  struct Discs {
    std::vector<std::complex<double>> c1, c2;
    std::vector<double> r1, r2;
  };

 private:
  double loss_constant_db() const;

  Network nominal_;
  std::vector<std::vector<PartChoice>> choices_;
  LossMask mask_;
  std::vector<double> w_;     // the mask's points: pass then stop
  std::size_t pass_count_ = 0;
  std::vector<BranchTable> branches_;
  std::vector<Discs> discs_;  // per depth k = 0 .. branches
  std::complex<double> out1_, out2_;  // the far end's (V, I)
};

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_BEST_COMBINATION_H_
