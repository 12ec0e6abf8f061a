// The group delay over the pass bands of a ladder, alone or followed by
// all-pass sections: its value at the pass band's centre and its range.
#ifndef ZLADDER_TRANSIENT_DELAY_FIGURES_H_
#define ZLADDER_TRANSIENT_DELAY_FIGURES_H_

#include <vector>

#include "analysis/band_plan.h"
#include "analysis/network.h"
#include "transient/allpass_section.h"

namespace zl {

// The ladder's group delay (analysis/response.h) plus the sections' (in
// rad/s, each presenting the load resistance to the one before) at w rad/s.
double cascade_delay(const Network& net, const std::vector<AllPassSection>& sections, double w);

struct DelayFigures {
  double centre_hz = 0, centre_s = 0;  // the delay at the centre
  double min_s = 0, max_s = 0;         // over every pass band
  double min_hz = 0, max_hz = 0;       // where
  double ripple_s() const { return max_s - min_s; }
};

// The samples of a band: kSamplesPerElement per capacitor and inductor
// (of the ladder and of the all-pass sections, four each), between
// kLeastDelaySamples and kGreatestDelaySamples. The delay of a ladder of n
// reactances is a sum of at most n bumps, one per natural frequency, each
// at least as wide as its distance from the axis, which the cosine spacing
// puts several samples on; the greatest and least then lie beside the best
// sample, where Brent's search finds them.
inline constexpr long kSamplesPerElement = 6;
inline constexpr long kLeastDelaySamples = 25;
inline constexpr long kGreatestDelaySamples = 401;
int delay_samples(const Network& net, std::size_t sections);

// Bands with an end at infinity are taken up to top_hz. Each band is
// sampled at delay_samples points crowded towards its ends (where the
// delay of a steep filter peaks), and the extreme samples refined by
// Brent's search between their neighbours. The delay is the rational H's
// (transient/rational_delay.h) wherever its rounding bound allows, else
// the chain's. Bad input: no band, a band not within [0, top_hz] with its
// low end below its high end, a centre not finite and at least 0, a
// network that the analysis refuses.
DelayFigures delay_figures(const Network& net, const std::vector<AllPassSection>& sections,
                           const std::vector<FrequencyInterval>& pass_bands_hz,
                           double centre_hz, double top_hz);

// The sample frequencies of one band [low, high]: count points (at least 2)
// of the cosine spacing, the ends included.
std::vector<double> crowded_samples(double low, double high, int count);

}  // namespace zl

#endif  // ZLADDER_TRANSIENT_DELAY_FIGURES_H_
