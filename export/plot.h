// The response of a design as one SVG picture, drawn with PLplot.
#ifndef ZLADDER_EXPORT_PLOT_H_
#define ZLADDER_EXPORT_PLOT_H_

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/frequency_band.h"

namespace zl {

// One response: the values at its frequencies. The panels draw the points
// that fall within their frequency ranges, so a caller that wants the pass
// band in fine detail merges a dense grid over it into the frequencies.
struct PlotCurve {
  std::string label;                      // the legend's text
  std::vector<double> frequencies_hz;     // strictly ascending, above 0
  std::vector<double> insertion_loss_db;  // one per frequency
  std::vector<double> return_loss_db;     // one per frequency, or none
  std::vector<double> group_delay_s;      // one per frequency, or none
};
// Infinite values (a loss at a transmission zero, a return loss at a
// reflection zero) are drawn off the top of their panel; a NaN leaves a gap.

struct PlotData {
  std::string title;  // order, type, ripple, edge, terminations
  // Panel 1, the whole response, over [min_hz, max_hz], the loss from 0 up
  // to amin_db + 20 dB, or 60 dB without stop bands. A band-pass or
  // band-stop whose band (between its pass-band edges) takes less than a
  // quarter of that range's logarithmic width is shown over a window around
  // the band instead: plot_axes(data).response_hz, which depends on the
  // ranges and bands only, so that a caller may compute it before the
  // curves and spend their points on it.
  double min_hz = 0;
  double max_hz = 0;
  // The requirements, drawn as shaded forbidden regions: within each pass
  // band a loss above amax_db, within each stop band a loss below amin_db
  // (which means nothing without stop bands).
  double amax_db = 0;
  double amin_db = 0;
  std::vector<FrequencyBand> pass_bands;
  std::vector<FrequencyBand> stop_bands;
  std::vector<double> zeros_hz;  // finite transmission zeros, marked
  // Panels 2 (pass band: the insertion loss on the left axis, from 0 to
  // above every curve's loss within the pass bands; the return loss dashed
  // on the right axis) and 3 (group delay): a linear frequency axis over
  // [detail_min_hz, detail_max_hz].
  double detail_min_hz = 0;
  double detail_max_hz = 0;
  PlotCurve nominal;
  // Drawn over the nominal curve, each in its own colour, with a legend:
  // finite Q, standard values, tolerance samples.
  std::vector<PlotCurve> extras;
  // Panel 3 beside the ladder's group delay, dashed in the nominal curve's
  // colour: the delay of the ladder followed by its delay equalizer at the
  // nominal curve's frequencies (one value each); empty: none.
  std::vector<double> equalized_delay_s;
  // A fourth panel below the others, the response in time (the step, or
  // a band-pass carrier's envelope): times in s from 0, ascending, and the
  // normalized response at each (one value each, finite), with its
  // heading; empty: no such panel.
  std::vector<double> time_s, time_response;
  std::string time_heading;
};

// An interval of an axis, low < high.
struct AxisRange {
  double low = 0;
  double high = 0;
};

// The ranges of the picture's axes, as plot_svg draws them.
struct PlotAxes {
  // Panel 1. Logarithmic over [min_hz, max_hz] when the band (band-pass
  // and band-stop: the interval between the pass-band edges) takes at
  // least a quarter of that width, or for low-pass and high-pass. A narrower
  // band gets a window in which it takes a quarter of the width, centred
  // on the band and moved inside [min_hz, max_hz]: logarithmic while that
  // window spans kLeastLogDecades or more (the axis then has decade labels),
  // linear otherwise (a narrow band as a network analyser shows it, its
  // arithmetically symmetric edges symmetric on the axis).
  AxisRange response_hz;
  bool response_logarithmic = true;
  AxisRange response_db;  // from 0 to amin_db + 20 (60 without stop bands), rounded up to 10
  // Panels 2 and 3: [detail_min_hz, detail_max_hz].
  AxisRange pass_band_hz;
  // Panel 2: from 0 (or below the least loss, should one be negative) to a
  // round figure above 1.2 * amax_db and above every finite loss of every
  // curve at the frequencies within both a pass band and pass_band_hz.
  AxisRange pass_band_db;
  AxisRange return_loss_db;  // from 0 to the largest finite return loss, 10..60 dB
};
inline constexpr double kLeastBandShare = 0.25;
inline constexpr double kLeastLogDecades = 1.5;

// The axes of plot_svg(data); refused as plot_svg refuses.
PlotAxes plot_axes(const PlotData& data);

// Capacities: extra curves (one colour each), points per curve, marked
// zeros, bands of each kind, and the length of a label or the title.
inline constexpr std::size_t kMaxExtraCurves = 11;
inline constexpr std::size_t kMaxPlotPoints = 200000;
inline constexpr std::size_t kMaxPlotZeros = 64;
inline constexpr std::size_t kMaxPlotBands = 16;
inline constexpr std::size_t kMaxPlotLabel = 200;

// The picture as SVG text: white background, three panels stacked (four
// with a time response), title on top. Refused (bad input): anything outside the capacities above; a
// frequency range that is not 0 < min < max (panel 1) or 0 <= min < max
// (panels 2 and 3), finite; amax_db or amin_db not finite or not above 0;
// a band whose high edge is not above its low edge; a curve whose
// frequencies are not finite, above 0 and strictly ascending, or whose value
// lists differ in length from them; a zero that is not finite and above 0;
// an equalized delay of another length than the nominal curve's; times not
// finite, from 0 and ascending, responses of another length or not finite,
// more than kMaxPlotPoints of them, a time heading longer than a label.
// A failure that PLplot reports is raised as bad input too: PLplot neither
// prints to the terminal (standard error is silenced while it draws) nor
// ends the process. It draws into a temporary file of the system's
// temporary folder, read back and removed; so is refused, before PLplot
// starts, a picture when that file cannot be created or too few file
// descriptors are free for PLplot to start (an aborted start would leave it
// unusable: should one happen all the same, every later picture of the
// process is refused). Callers in several threads are served one at a time
// (PLplot's state is global). PLplot is reached through the module
// libzl_plplot.so in the folder of the running program, loaded at the first
// picture (export/plot_scene.h); when it cannot be loaded, or is of another
// build, the picture is refused and a later one tries again.
std::string plot_svg(const PlotData& data);

// plot_svg written to `path` by the writer of every file
// (common/file_writer.h: whole or not at all, a link's target written, a
// device written through, a folder or read-only file refused).
void write_plot_svg(const std::filesystem::path& path, const PlotData& data);

}  // namespace zl

#endif  // ZLADDER_EXPORT_PLOT_H_
