// The requirements of a design in hertz: the pass and stop bands that the
// check, the masks of the yield run and the plot are drawn from.
#ifndef ZLADDER_DESIGN_FILTER_MASKS_H_
#define ZLADDER_DESIGN_FILTER_MASKS_H_

#include <optional>
#include <string>
#include <vector>

#include "analysis/frequency_band.h"

namespace zl {

struct FilterMasks {
  std::vector<FrequencyBand> pass_bands, stop_bands;
  double amax_db = 0;
  std::optional<double> amin_db;  // with a stop band only
  // The loss at w = 0 that the ladder's loss is measured from (a singly
  // terminated even order); the pass band's masks are shifted down by it.
  // amin_db is the ladder's own least loss as asked, not shifted: the deck
  // must measure it.
  double offset_db = 0;
  std::vector<double> zeros_hz;
  double plot_min_hz = 0, plot_max_hz = 0;      // the whole response
  double detail_min_hz = 0, detail_max_hz = 0;  // pass band and a little more
  double edge_hz = 0;  // where the Q's loss resistors are computed
  // A low-pass's centre, a tenth of its edge, from the edge as typed in a
  // unit of hertz (1 kHz: 100 Hz exactly; plot_min_hz is formed from the
  // edge in rad/s and may lie an ulp off); none in rad/s.
  std::optional<double> lowpass_centre_hz;
  std::string title;
};

}  // namespace zl

#endif  // ZLADDER_DESIGN_FILTER_MASKS_H_
