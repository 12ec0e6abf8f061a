#include "design/precision_prediction.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>

namespace zl {

namespace {

// The grid of the measurement (see the header): 0 where no order of the
// grid, up to the highest, falls back at that point and every one above.
// Elliptic: odd orders 3 to 19.
constexpr std::array<double, 13> kEllipticRipples = {
    1e-5, 1e-4, 3e-4, 1e-3, 3e-3, 0.01, 0.03, 0.1, 0.2, 0.5, 1, 2, 3};
constexpr std::array<double, 10> kEdgeRatios = {1.0001, 1.001, 1.003, 1.01, 1.02,
                                                1.05,   1.1,   1.2,   1.3,  1.5};
constexpr int kElliptic[13][10] = {
    {3, 3, 3, 3, 3, 3, 3, 3, 3, 3},            // 1e-5 dB
    {3, 3, 3, 3, 3, 3, 3, 3, 3, 3},            // 1e-4
    {3, 3, 3, 3, 3, 3, 3, 3, 7, 3},            // 3e-4
    {3, 3, 3, 3, 3, 3, 3, 3, 7, 5},            // 0.001
    {3, 3, 3, 3, 3, 3, 3, 7, 5, 7},            // 0.003
    {3, 15, 13, 11, 9, 9, 7, 5, 9, 9},         // 0.01
    {19, 13, 13, 9, 9, 7, 7, 11, 11, 13},      // 0.03
    {17, 17, 13, 7, 9, 7, 11, 13, 13, 17},     // 0.1
    {15, 13, 11, 9, 7, 11, 15, 17, 0, 19},     // 0.2
    {17, 13, 11, 11, 15, 19, 0, 0, 0, 0},      // 0.5
    {17, 11, 13, 0, 0, 0, 0, 0, 0, 0},         // 1
    {15, 0, 0, 0, 0, 0, 0, 0, 0, 0},           // 2
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},            // 3
};
// Chebyshev: odd orders 3 to 25.
constexpr std::array<double, 15> kChebyshevRipples = {
    1e-6, 1e-5, 3e-5, 1e-4, 3e-4, 1e-3, 3e-3, 0.01, 0.03, 0.1, 0.2, 0.5, 1, 2, 3};
constexpr int kChebyshev[15] = {3, 3, 7, 5, 9, 9, 9, 11, 15, 19, 25, 0, 0, 0, 0};

// The indices of the grid values at or below and at or above x (the same
// one for a value of the grid); none outside the grid.
struct Bracket {
  std::size_t lo = 0, hi = 0;
};
template <std::size_t N>
std::optional<Bracket> bracket(const std::array<double, N>& grid, double x) {
  if (!(x >= grid.front() && x <= grid.back())) return std::nullopt;  // NaN too
  const std::size_t hi = static_cast<std::size_t>(
      std::lower_bound(grid.begin(), grid.end(), x) - grid.begin());
  return Bracket{grid[hi] == x ? hi : hi - 1, hi};
}

// The largest of the corners' thresholds; 0 when any corner has none.
int corner_threshold(std::initializer_list<int> corners) {
  int most = 0;
  for (int t : corners) {
    if (t == 0) return 0;
    most = std::max(most, t);
  }
  return most;
}

}  // namespace

bool predicts_113_bits(const PrecisionQuery& q) {
  if (q.order % 2 == 0) return false;  // measured on odd orders only
  const auto r = q.edge_ratio ? bracket(kEllipticRipples, q.ripple_db)
                              : bracket(kChebyshevRipples, q.ripple_db);
  if (!r) return false;
  int threshold = 0;
  if (q.edge_ratio) {
    const auto w = bracket(kEdgeRatios, *q.edge_ratio);
    if (!w) return false;
    threshold = corner_threshold({kElliptic[r->lo][w->lo], kElliptic[r->lo][w->hi],
                                  kElliptic[r->hi][w->lo], kElliptic[r->hi][w->hi]});
  } else {
    threshold = corner_threshold({kChebyshev[r->lo], kChebyshev[r->hi]});
  }
  return threshold > 0 && q.order >= threshold;
}

}  // namespace zl
