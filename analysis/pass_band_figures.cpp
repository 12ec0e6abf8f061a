#include "analysis/pass_band_figures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "analysis/response.h"
#include "common/failure.h"

namespace zl {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

void check_band(const FrequencyInterval& band, const char* which) {
  const double lo = static_cast<double>(band.low_hz);
  const double hi = static_cast<double>(band.high_hz);
  if (!(std::isfinite(lo) && lo >= 0 && hi > lo)) {
    raise_bad_input(std::string(which) +
                    " band not from a finite frequency of at least 0 up");
  }
}

}  // namespace

double pass_band_centre_hz(const FrequencyInterval& band, double plot_min_hz,
                           double plot_max_hz) {
  check_band(band, "A pass");
  if (!(std::isfinite(plot_min_hz) && std::isfinite(plot_max_hz) &&
        plot_min_hz > 0 && plot_max_hz > plot_min_hz)) {
    raise_bad_input("A plot range not finite from above 0 up");
  }
  const double lo = static_cast<double>(band.low_hz);
  const double hi = static_cast<double>(band.high_hz);
  if (lo == 0) return plot_min_hz;
  if (!std::isfinite(hi)) return plot_max_hz;
  // sqrt(lo) * sqrt(hi): no overflow of the product for any finite edges.
  return std::sqrt(lo) * std::sqrt(hi);
}

ExtremeSearch default_pass_search() {
  ExtremeSearch s;
  s.edge_samples = 2000;
  return s;
}

PassBandFigures pass_band_figures(const Network& net,
                                  const std::vector<FrequencyInterval>& pass_bands,
                                  const std::vector<FrequencyInterval>& stop_bands,
                                  double plot_min_hz, double plot_max_hz,
                                  const ExtremeSearch& pass_search) {
  if (pass_bands.empty()) raise_bad_input("No pass band to take figures of");
  for (const FrequencyInterval& b : stop_bands) check_band(b, "A stop");
  PassBandFigures f;
  f.pass_min_db = std::numeric_limits<double>::infinity();
  f.pass_max_db = -std::numeric_limits<double>::infinity();
  for (const FrequencyInterval& b : pass_bands) {
    const double centre = pass_band_centre_hz(b, plot_min_hz, plot_max_hz);
    f.centres.push_back({centre, insertion_loss_db(net, kTwoPi * centre)});
    const double lo = kTwoPi * static_cast<double>(b.low_hz);
    const double hi = kTwoPi * static_cast<double>(b.high_hz);
    ExtremeSearch s = pass_search;
    s.crowd_low = s.edge_samples > 0 && lo > 0;
    s.crowd_high = s.edge_samples > 0 && std::isfinite(hi);
    const LossRange r = loss_range(net, lo, hi, s);
    // The centre's own figure belongs to the range too (the search's grids
    // need not hold the plotted frequencies).
    f.pass_min_db = std::min({f.pass_min_db, r.least.loss_db, f.centres.back().loss_db});
    f.pass_max_db = std::max({f.pass_max_db, r.greatest.loss_db, f.centres.back().loss_db});
  }
  for (const FrequencyInterval& b : stop_bands) {
    const double x = least_loss(net, kTwoPi * static_cast<double>(b.low_hz),
                                kTwoPi * static_cast<double>(b.high_hz))
                         .loss_db;
    f.stop_min_db = f.stop_min_db ? std::min(*f.stop_min_db, x) : x;
  }
  return f;
}

}  // namespace zl
