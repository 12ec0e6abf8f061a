// The greatest and the least insertion loss of a ladder over an interval of
// angular frequency: the pass-band maximum and the stop-band minimum.
//
// The loss is sampled at `samples` log-spaced points over the interval (but
// for log_samples false) and as many evenly spaced ones (but for
// even_samples false), plus both ends, and on a grid crowded towards each
// end where the ripples of a pass band crowd (see edge_samples). Every
// sample that is a local extreme of its neighbours is refined by Brent's
// method on the bracket of those neighbours, to a relative tolerance in w
// of 2^-bits and at most max_iterations evaluations each; near a smooth
// extreme the loss is quadratic in w, so the default leaves its figure
// within about 1e-12 dB. The result is the best of the refined extremes and
// the ends.
//
// The interval is [a, b] with 0 <= a < b; b may be +infinity (a stop band
// reaching up), in which case the samples reach to a * 10^tail_decades (or
// 10^tail_decades when a = 0) and that point counts as the end. A log grid
// needs a > 0: with a = 0 it starts at b * 10^-tail_decades (for b = +inf,
// at the tail's top times 10^-tail_decades, that is 1) and w = 0 is
// evaluated as an end.
#ifndef ZLADDER_ANALYSIS_LOSS_EXTREMES_H_
#define ZLADDER_ANALYSIS_LOSS_EXTREMES_H_

#include <cstddef>

#include "analysis/network.h"

namespace zl {

struct ExtremeSearch {
  std::size_t samples = 2000;  // per grid; 2 to 10^6
  int bits = 26;               // 1 to 26: half the digits of a double
  int max_iterations = 100;    // per refinement; 1 to 1000
  int tail_decades = 6;        // 1 to 12
  // The log grid, and the even one; a band searched on the grid crowded
  // towards its edges (below) needs neither for its finite part.
  bool log_samples = true;
  bool even_samples = true;
  // A grid crowded towards the ends marked, where the ripples of a pass band
  // crowd: their distances from its edge grow as the squares of their ranks
  // there, and the points e -+ s * (j / edge_samples)^2, j = 1 ..
  // edge_samples, even in the square root of the distance too, put as many
  // points between the first two of them as between any two further on. s
  // is the interval's width (its low end a when it reaches up), half of it
  // when both ends crowd. 0: no such grid.
  std::size_t edge_samples = 0;  // per end; at most 10^6
  bool crowd_low = false;        // a > 0 only
  bool crowd_high = false;       // b finite only
  // The ends refined too: a sample at an end that lies below (above, for
  // the greatest) its neighbour is refined by Brent's method on the bracket
  // of the end and that neighbour, and a local extreme next to a loss that
  // is not finite (a transmission zero at the end of a stop-band piece) is
  // refined as any other. A loss with one minimum between the zeros then
  // has it found wherever it lies in the piece, even between the end and
  // the first sample: the stop band's search.
  bool refine_ends = false;
};

struct LossExtreme {
  double w = 0;
  double loss_db = 0;
};

// Bad input: a network that fails check_network, an interval outside the
// above, search parameters outside their ranges. When rounding noise on a
// flat loss makes more than 4096 samples local extremes, only the 4096 most
// extreme of them are refined, so that a search's work stays bounded.
LossExtreme greatest_loss(const Network& net, double a, double b,
                          const ExtremeSearch& search = {});
LossExtreme least_loss(const Network& net, double a, double b,
                       const ExtremeSearch& search = {});

// Both from one sampling: what least_loss and greatest_loss give, for half
// the evaluations.
struct LossRange {
  LossExtreme least, greatest;
};
LossRange loss_range(const Network& net, double a, double b,
                     const ExtremeSearch& search = {});

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_LOSS_EXTREMES_H_
