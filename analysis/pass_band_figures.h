// The figures a designer reads off a ladder with real parts (a finite Q,
// standard values): the loss at the centre of every pass band, the range of
// the loss over the pass bands and the least loss over the stop bands.
//
// The centre of a pass band is where its loss is least affected by the
// edges: the geometric centre sqrt(F1*F2) of a band between two edges; for
// a band from 0 Hz (a low-pass, the lower band of a band-stop) the lowest
// plotted frequency, and for a band reaching up (a high-pass, the upper
// band of a band-stop) the highest plotted one, since neither 0 Hz nor
// infinity lies on a log axis.
#ifndef ZLADDER_ANALYSIS_PASS_BAND_FIGURES_H_
#define ZLADDER_ANALYSIS_PASS_BAND_FIGURES_H_

#include <optional>
#include <vector>

#include "analysis/band_plan.h"
#include "analysis/loss_extremes.h"
#include "analysis/network.h"

namespace zl {

// The centre in Hz of the pass band [low_hz, high_hz] (see above) on a plot
// from plot_min_hz to plot_max_hz. Bad input: low_hz not finite and at least
// 0, high_hz not above low_hz (+infinity allowed), a plot range not finite
// with 0 < plot_min_hz < plot_max_hz.
double pass_band_centre_hz(const FrequencyInterval& band, double plot_min_hz,
                           double plot_max_hz);

struct CentreLoss {
  double f_hz = 0;
  double loss_db = 0;
};

struct PassBandFigures {
  std::vector<CentreLoss> centres;  // one per pass band, in band order
  double pass_min_db = 0, pass_max_db = 0;  // over every pass band
  std::optional<double> stop_min_db;        // empty without a stop band
};

// The searches of pass_band_figures: on each pass band the log grid (and
// the even one, for a finite band) and a grid crowded towards every finite
// edge, where the ripples of a steep design and the loss of lossy parts
// crowd; on each stop band the default search.
ExtremeSearch default_pass_search();

// The figures of `net` for the bands in Hz (pass_bands at least one; each
// band as pass_band_centre_hz takes it; a stop band may start at 0 and
// reach up). The crowding flags of pass_search are set per band (low edge
// above 0, high edge finite). Bad input: as pass_band_centre_hz, no pass
// band, a network or search that loss_extremes refuses.
PassBandFigures pass_band_figures(const Network& net,
                                  const std::vector<FrequencyInterval>& pass_bands,
                                  const std::vector<FrequencyInterval>& stop_bands,
                                  double plot_min_hz, double plot_max_hz,
                                  const ExtremeSearch& pass_search =
                                      default_pass_search());

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_PASS_BAND_FIGURES_H_
