#include "design/ladder_check.h"

#include <algorithm>
#include <boost/math/special_functions/ellint_1.hpp>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "analysis/loss_extremes.h"

namespace zl {

namespace {

// Rounded to 1e-12 dB first, so that a loss of rounding size reads as 0.
std::string figure(double x, int digits) {
  if (std::fabs(x) < 1e-12) x = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, x);
  return buf;
}

bool within(double measured, double expected) {
  return std::fabs(measured - expected) <= kCheckToleranceDb;
}

// The pieces of a stop band between the transmission zeros inside it: the
// loss has one minimum on each, so a coarse sampling of each piece finds it.
std::vector<std::pair<double, double>> stop_pieces(const FrequencyBand& b,
                                                   const std::vector<double>& zeros) {
  std::vector<double> cuts{b.low_hz};
  for (double z : zeros) {
    if (z > b.low_hz && z < b.high_hz) cuts.push_back(z);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.push_back(b.high_hz);
  std::vector<std::pair<double, double>> pieces;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    if (cuts[i + 1] > cuts[i]) pieces.push_back({cuts[i], cuts[i + 1]});
  }
  return pieces;
}

// The points of the grid crowded towards each pass-band edge. Near the edge
// an elliptic pass band of order n has its extremes where w = cd(iK/n, k),
// at distances 1 - w ~ (k' iK/n)^2 / 2 of the band from it (k' the
// complementary modulus, K the complete integral; k = 0 is the Chebyshev
// case): their square roots step by k'K/(n sqrt 2), those of the grid's M
// points by 1/M. M = 8 sqrt(2) n/(k'K) puts eight points in each step: four
// would do for a low-pass, but the lower edge of a band-pass up to a decade
// wide holds its ripples up to about twice as close in these units.
// A selectivity within about 10^-10 of 1 would ask for more: the grid is
// held to this many points (half a second of search at most).
constexpr double kMaxEdgeSamples = 200000;

std::size_t edge_samples(const RippleLayout& r) {
  // Outside [0, 1) (or NaN) the nearest sound value: 0, or just below 1.
  const double k =
      r.selectivity > 0 ? std::min(r.selectivity, 1 - 1e-15) : 0.0;
  const double kc = std::sqrt((1 - k) * (1 + k));
  const double big_k = boost::math::ellint_1(k);
  const double m = 8 * std::sqrt(2.0) * std::max(r.order, 1) / (kc * big_k);
  return static_cast<std::size_t>(std::ceil(std::min(m, kMaxEdgeSamples)));
}

}  // namespace

double reference_offset_db(const Synthesis& s) {
  return s.termination == Termination::kSingle && s.order % 2 == 0
             ? s.ripple_db
             : 0.0;
}

LossCheck check_ladder(const Network& net, const FilterMasks& m,
                       std::optional<double> design_stop_min_db,
                       const RippleLayout& ripples) {
  constexpr double kTwoPi = 6.283185307179586476925286766559;
  // A pass band of order n has about n/2 extremes of each kind, crowded
  // towards its edges. The crowded grid at each edge reaches to the middle
  // of the band (or to twice a band's edge that reaches up), where its
  // points lie 2/M of that apart, against the extremes' K/n: it needs no
  // even grid beside it. Above twice the edge of a band that reaches up the
  // extremes lie evenly in log w: 12 samples per order on the log grid
  // (twice that when the band holds the prototype's twice). Brent's method
  // refines each extreme found.
  ExtremeSearch pass_search;
  const int per_band = ripples.order * (ripples.doubled ? 2 : 1);
  pass_search.samples = static_cast<std::size_t>(std::max(64, 12 * per_band));
  pass_search.even_samples = false;
  pass_search.edge_samples = edge_samples(ripples);
  // Each stop-band piece between two zeros holds one minimum of a loss that
  // rises to the notches at its ends (or, beyond the last zero, to the zeros
  // at infinity). It may lie anywhere from the piece's lower end on: past
  // the last finite zero the loss falls from the band edge to a minimum
  // before it rises, and a stop band that begins above that zero can hold
  // it just past its edge. The ends are refined like the inner samples, so
  // that the minimum is found even between an end and its first sample; 32
  // samples of each grid leave room for a second minimum of a piece (a
  // typed zero pulled far from the equal-ripple place).
  ExtremeSearch stop_search;
  stop_search.samples = 32;
  stop_search.refine_ends = true;
  LossCheck c;
  c.pass_min_db = std::numeric_limits<double>::infinity();
  c.pass_max_db = -std::numeric_limits<double>::infinity();
  for (const FrequencyBand& b : m.pass_bands) {
    const double lo = kTwoPi * b.low_hz, hi = kTwoPi * b.high_hz;
    // A pass band that reaches up needs the log grid beyond its crowded one.
    pass_search.log_samples = !std::isfinite(hi);
    pass_search.crowd_low = lo > 0;
    pass_search.crowd_high = std::isfinite(hi);
    const LossRange r = loss_range(net, lo, hi, pass_search);
    c.pass_min_db = std::min(c.pass_min_db, r.least.loss_db);
    c.pass_max_db = std::max(c.pass_max_db, r.greatest.loss_db);
  }
  c.expected_pass_min_db = 0 - m.offset_db;
  c.expected_pass_max_db = m.amax_db - m.offset_db;
  c.agrees = within(c.pass_min_db, c.expected_pass_min_db) &&
             within(c.pass_max_db, c.expected_pass_max_db);
  if (design_stop_min_db && !m.stop_bands.empty()) {
    for (const FrequencyBand& b : m.stop_bands) {
      for (const auto& [lo, hi] : stop_pieces(b, m.zeros_hz)) {
        const double x =
            least_loss(net, kTwoPi * lo, kTwoPi * hi, stop_search).loss_db;
        c.stop_min_db = c.stop_min_db ? std::min(*c.stop_min_db, x) : x;
      }
    }
    c.expected_stop_min_db = *design_stop_min_db - m.offset_db;
    c.agrees = c.agrees && within(*c.stop_min_db, *c.expected_stop_min_db);
  }
  return c;
}

std::string check_line(const LossCheck& c) {
  std::string line = "Check of the elements: pass-band loss " +
                     figure(c.pass_min_db, 6) + " to " +
                     figure(c.pass_max_db, 9) + " dB";
  if (c.stop_min_db) {
    line += "; least stop-band loss " + figure(*c.stop_min_db, 9) + " dB";
  }
  if (!c.agrees) {
    line += ". DISAGREES with the design (pass band " +
            figure(c.expected_pass_min_db, 6) + " to " +
            figure(c.expected_pass_max_db, 9) + " dB";
    if (c.expected_stop_min_db) {
      line += ", least stop-band loss " + figure(*c.expected_stop_min_db, 9) +
              " dB";
    }
    line += ") by more than " + figure(kCheckToleranceDb, 3) + " dB";
  }
  return line;
}

}  // namespace zl
