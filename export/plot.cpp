#include "export/plot.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/file_writer.h"
#include "export/plot_scene.h"

namespace zl {

namespace {

namespace fs = std::filesystem;

// ---- Input checks.

[[noreturn]] void refuse(const std::string& what) {
  raise_bad_input("Plot: " + what);
}

std::string figure(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", x);
  return buf;
}

void check_count(const char* what, std::size_t n, std::size_t limit) {
  if (n > limit) {
    refuse(std::to_string(n) + " " + what + " (at most " +
           std::to_string(limit) + ")");
  }
}

void check_label(const std::string& text) {
  check_count("characters in a label", text.size(), kMaxPlotLabel);
}

void check_range(const char* what, double lo, double hi, bool lo_may_be_0) {
  const bool lo_ok = std::isfinite(lo) && (lo > 0 || (lo_may_be_0 && lo == 0));
  if (!lo_ok || !std::isfinite(hi) || !(hi > lo)) {
    refuse(std::string(what) + " " + figure(lo) + ".." + figure(hi) +
           " Hz is not a frequency range");
  }
}

void check_values(const PlotCurve& c, const std::vector<double>& v,
                  const char* what, bool may_be_empty) {
  if (v.size() == c.frequencies_hz.size()) return;
  if (may_be_empty && v.empty()) return;
  refuse("curve \"" + c.label + "\" has " + std::to_string(v.size()) + " " +
         what + " values for " + std::to_string(c.frequencies_hz.size()) +
         " frequencies");
}

void check_curve(const PlotCurve& c) {
  check_label(c.label);
  check_count("points in a curve", c.frequencies_hz.size(), kMaxPlotPoints);
  double previous = 0;
  for (double f : c.frequencies_hz) {
    if (!std::isfinite(f) || !(f > previous)) {
      refuse("curve \"" + c.label + "\": frequency " + figure(f) +
             " Hz is not finite, above 0 and above the one before");
    }
    previous = f;
  }
  check_values(c, c.insertion_loss_db, "insertion loss", false);
  check_values(c, c.return_loss_db, "return loss", true);
  check_values(c, c.group_delay_s, "group delay", true);
}

void check_bands(const char* what, const std::vector<FrequencyBand>& bands) {
  check_count(what, bands.size(), kMaxPlotBands);
  for (const FrequencyBand& b : bands) {
    const bool ok = std::isfinite(b.low_hz) && b.low_hz >= 0 &&
                    b.high_hz > b.low_hz;  // high may be +infinity
    if (!ok) {
      refuse(std::string(what) + " " + figure(b.low_hz) + ".." +
             figure(b.high_hz) + " Hz is not a band");
    }
  }
}

void check_plot_data(const PlotData& d) {
  check_label(d.title);
  check_range("the frequency axis", d.min_hz, d.max_hz, false);
  check_range("the pass-band axis", d.detail_min_hz, d.detail_max_hz, true);
  for (double a : {d.amax_db, d.amin_db}) {
    if (!std::isfinite(a) || !(a > 0)) refuse("loss " + figure(a) + " dB is not above 0");
  }
  check_bands("pass bands", d.pass_bands);
  check_bands("stop bands", d.stop_bands);
  check_count("zeros", d.zeros_hz.size(), kMaxPlotZeros);
  for (double z : d.zeros_hz) {
    if (!std::isfinite(z) || !(z > 0)) refuse("zero at " + figure(z) + " Hz");
  }
  check_count("extra curves", d.extras.size(), kMaxExtraCurves);
  check_curve(d.nominal);
  for (const PlotCurve& c : d.extras) check_curve(c);
  if (!d.equalized_delay_s.empty() &&
      d.equalized_delay_s.size() != d.nominal.frequencies_hz.size()) {
    refuse("the equalized delay has " + std::to_string(d.equalized_delay_s.size()) +
           " values for " + std::to_string(d.nominal.frequencies_hz.size()) + " frequencies");
  }
  check_label(d.time_heading);
  check_count("points in time", d.time_s.size(), kMaxPlotPoints);
  if (d.time_response.size() != d.time_s.size() || d.time_s.size() == 1) {
    refuse("a time response needs two or more times, one value at each");
  }
  for (std::size_t i = 0; i < d.time_s.size(); ++i) {
    const double t = d.time_s[i];
    if (!std::isfinite(t) || !std::isfinite(d.time_response[i]) ||
        (i == 0 ? t != 0 : !(t > d.time_s[i - 1]))) {
      refuse("the time response's times must ascend from 0, each value finite");
    }
  }
}

// ---- The scene: everything PLplot draws, computed beforehand, so that the
// drawing itself creates no C++ objects (a PLplot failure leaves it by
// longjmp).

using namespace plot_scene;


// PLplot reads '#' as the start of an escape sequence; control characters
// would break the line.
std::string plplot_text(const std::string& s) {
  std::string out;
  for (char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '#') {
      out += "##";
    } else {
      out += (u < 0x20 || u == 0x7f) ? ' ' : c;
    }
  }
  return out;
}

struct Unit {
  double scale;
  const char* name;
};

Unit frequency_unit(double max_hz) {
  if (max_hz >= 1e9) return {1e9, "GHz"};
  if (max_hz >= 1e6) return {1e6, "MHz"};
  if (max_hz >= 1e3) return {1e3, "kHz"};
  return {1, "Hz"};
}

Unit delay_unit(double max_s) {
  if (max_s >= 1) return {1, "s"};
  if (max_s >= 1e-3) return {1e-3, "ms"};
  if (max_s >= 1e-6) return {1e-6, "µs"};
  if (max_s >= 1e-9) return {1e-9, "ns"};
  return {1e-12, "ps"};
}

// The smallest round figure (1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6 or 8 times a
// power of ten) at or above x > 0: an axis top close above the data.
double nice_ceiling(double x) {
  const double p = std::pow(10.0, std::floor(std::log10(x)));
  for (double m : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0}) {
    if (m * p >= x * (1 - 1e-12)) return m * p;
  }
  return 10 * p;
}

std::vector<const PlotCurve*> all_curves(const PlotData& d) {
  std::vector<const PlotCurve*> curves = {&d.nominal};
  for (const PlotCurve& c : d.extras) curves.push_back(&c);
  return curves;
}

// The band of a band-pass or band-stop: the interval between its lowest
// and highest pass-band edge above 0 and below infinity, within
// [min_hz, max_hz]; none for a low-pass or high-pass (a single edge).
std::optional<FrequencyBand> inner_band(const PlotData& d) {
  double lo = std::numeric_limits<double>::infinity(), hi = 0;
  int edges = 0;
  for (const FrequencyBand& b : d.pass_bands) {
    for (double e : {b.low_hz, b.high_hz}) {
      if (e > 0 && std::isfinite(e)) {
        lo = std::min(lo, e);
        hi = std::max(hi, e);
        ++edges;
      }
    }
  }
  lo = std::max(lo, d.min_hz);
  hi = std::min(hi, d.max_hz);
  if (edges < 2 || !(hi > lo)) return std::nullopt;
  return FrequencyBand{lo, hi};
}

// [centre - width/2, centre + width/2] moved inside [lo, hi] (a window
// wider than that is the whole of it).
AxisRange window_inside(double centre, double width, double lo, double hi) {
  if (!(width < hi - lo)) return {lo, hi};
  AxisRange w{centre - width / 2, centre + width / 2};
  if (w.low < lo) w = {lo, lo + width};
  if (w.high > hi) w = {hi - width, hi};
  return w;
}

// Panel 1's frequency axis.
void choose_response_axis(const PlotData& d, PlotAxes& axes) {
  axes.response_hz = {d.min_hz, d.max_hz};
  axes.response_logarithmic = true;
  const std::optional<FrequencyBand> band = inner_band(d);
  if (!band) return;
  const double band_decades = std::log10(band->high_hz / band->low_hz);
  const double decades = std::log10(d.max_hz / d.min_hz);
  if (band_decades >= kLeastBandShare * decades) return;
  const double width = band_decades / kLeastBandShare;
  if (width >= kLeastLogDecades) {
    const AxisRange w = window_inside(
        0.5 * (std::log10(band->low_hz) + std::log10(band->high_hz)), width,
        std::log10(d.min_hz), std::log10(d.max_hz));
    axes.response_hz = {std::pow(10.0, w.low), std::pow(10.0, w.high)};
    // Rounding of the powers must not move the window outside the curves.
    axes.response_hz.low = std::max(axes.response_hz.low, d.min_hz);
    axes.response_hz.high = std::min(axes.response_hz.high, d.max_hz);
    return;
  }
  axes.response_logarithmic = false;
  axes.response_hz =
      window_inside(0.5 * (band->low_hz + band->high_hz),
                    (band->high_hz - band->low_hz) / kLeastBandShare, d.min_hz, d.max_hz);
}

bool in_pass_band(const PlotData& d, double f) {
  return std::any_of(d.pass_bands.begin(), d.pass_bands.end(),
                     [f](const FrequencyBand& b) { return f >= b.low_hz && f <= b.high_hz; });
}

// Panel 2's loss axis: every curve's finite loss at the frequencies within
// a pass band and the panel, with 8 % of the spread above it, and never
// below 1.2 * amax_db, so that a lossless design shows its ripple under the
// mask with a little room above.
AxisRange pass_band_loss_range(const PlotData& d) {
  double lo = 0, hi = d.amax_db;
  for (const PlotCurve* c : all_curves(d)) {
    for (std::size_t i = 0; i < c->frequencies_hz.size(); ++i) {
      const double f = c->frequencies_hz[i], a = c->insertion_loss_db[i];
      if (f < d.detail_min_hz || f > d.detail_max_hz || !std::isfinite(a) ||
          !in_pass_band(d, f)) {
        continue;
      }
      lo = std::min(lo, a);
      hi = std::max(hi, a);
    }
  }
  const double margin = 0.08 * (hi - lo);
  AxisRange r;
  r.high = nice_ceiling(std::max(1.2 * d.amax_db, hi + margin));
  r.low = lo < 0 ? -nice_ceiling(margin - lo) : 0;
  return r;
}

// The top of the return-loss axis: the largest finite return loss within
// the pass-band panel, between 10 and 60 dB.
double return_loss_top(const PlotData& d) {
  double top = 10;
  for (const PlotCurve* c : all_curves(d)) {
    for (std::size_t i = 0; i < c->return_loss_db.size(); ++i) {
      const double f = c->frequencies_hz[i], r = c->return_loss_db[i];
      if (f >= d.detail_min_hz && f <= d.detail_max_hz && std::isfinite(r)) {
        top = std::max(top, std::min(r, 60.0));
      }
    }
  }
  return 10 * std::ceil(top / 10);
}

// The largest of the curves' least finite losses within a stop band and the
// window (0 if none has one): panel 1 reaches above it, so that the lobes
// of every curve's stop band show, not only the requirement.
double least_stop_band_loss(const PlotData& d, const AxisRange& window) {
  double top = 0;
  for (const PlotCurve* c : all_curves(d)) {
    double least = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < c->frequencies_hz.size(); ++i) {
      const double f = c->frequencies_hz[i], a = c->insertion_loss_db[i];
      if (f < window.low || f > window.high || !std::isfinite(a)) continue;
      for (const FrequencyBand& b : d.stop_bands) {
        if (f >= b.low_hz && f <= b.high_hz) least = std::min(least, a);
      }
    }
    if (std::isfinite(least)) top = std::max(top, least);
  }
  return top;
}

// The loss that panel 1 reaches at least without stop bands.
constexpr double kResponseTopWithoutStopBandDb = 60;

PlotAxes axes_of(const PlotData& d) {
  PlotAxes axes;
  choose_response_axis(d, axes);
  double top = d.stop_bands.empty() ? kResponseTopWithoutStopBandDb : d.amin_db + 20;
  top = std::max(top, least_stop_band_loss(d, axes.response_hz) + 10);
  axes.response_db = {0, 10 * std::ceil(top / 10)};
  axes.pass_band_hz = {d.detail_min_hz, d.detail_max_hz};
  axes.pass_band_db = pass_band_loss_range(d);
  axes.return_loss_db = {0, return_loss_top(d)};
  return axes;
}

// The polylines of values v over the x positions, in the window's y range
// [y0, y1]: infinities go far beyond its edge (PLplot clips them), a NaN
// breaks the line.
void add_curve(Axes& axes, const std::vector<double>& x,
               const std::vector<double>& v, double to_unit, int colour,
               int style) {
  const double far = 10 * (axes.y1 - axes.y0);
  Polyline line;
  line.colour = colour;
  line.style = style;
  auto flush = [&] {
    if (line.x.size() >= 2) axes.lines.push_back(line);
    line.x.clear();
    line.y.clear();
  };
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double y = v[i];
    if (std::isnan(y)) {
      flush();
      continue;
    }
    line.x.push_back(x[i]);
    line.y.push_back(std::isinf(y) ? (y > 0 ? axes.y1 + far : axes.y0 - far)
                                   : std::clamp(y / to_unit, axes.y0 - far, axes.y1 + far));
  }
  flush();
}

Area rectangle(double xa, double xb, double ya, double yb, int colour) {
  Area a;
  a.x = {xa, xb, xb, xa};
  a.y = {ya, ya, yb, yb};
  a.colour = colour;
  return a;
}

// The masks of bands within [lo_hz, hi_hz] from ya to yb, x = map(f),
// each with its limit, the line at `limit` (ya or yb) across the band.
template <class Map>
void add_masks(Axes& axes, const std::vector<FrequencyBand>& bands,
               double lo_hz, double hi_hz, double ya, double yb, double limit, Map map) {
  for (const FrequencyBand& b : bands) {
    const double lo = std::max(b.low_hz, lo_hz);
    const double hi = std::min(b.high_hz, hi_hz);
    if (!(hi > lo) || !(yb > ya)) continue;
    axes.areas.push_back(rectangle(map(lo), map(hi), ya, yb, kMask));
    Polyline edge;
    edge.x = {map(lo), map(hi)};
    edge.y = {limit, limit};
    edge.colour = kMaskEdge;
    edge.width = 1;
    axes.lines.push_back(edge);
  }
}

// On the whole response the pass band's forbidden loss, everything above
// the ripple, is shaded as a strip of this share of the axis above its
// limit: shaded whole it would fill the column where the loss must stay
// low, and the pass band would read as forbidden. The pass-band panel,
// a few dB high, shades it whole.
constexpr double kPassMaskStrip = 0.04;

std::vector<double> mapped(const std::vector<double>& f, double (*map)(double, double),
                           double scale) {
  std::vector<double> x(f.size());
  for (std::size_t i = 0; i < f.size(); ++i) x[i] = map(f[i], scale);
  return x;
}
double log_position(double f, double scale) { return std::log10(f / scale); }
double linear_position(double f, double scale) { return f / scale; }

std::string zero_label(double z, const Unit& u) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.4g %s", z / u.scale, u.name);
  return buf;
}

Panel loss_panel(const PlotData& d, const PlotAxes& axes) {
  const double lo_hz = axes.response_hz.low, hi_hz = axes.response_hz.high;
  const Unit u = frequency_unit(hi_hz);
  const bool log = axes.response_logarithmic;
  double (*position)(double, double) = log ? log_position : linear_position;
  auto map = [&](double f) { return position(f, u.scale); };
  Panel p;
  Axes& a = p.main;
  a.x0 = map(lo_hz);
  a.x1 = map(hi_hz);
  a.y0 = axes.response_db.low;
  a.y1 = axes.response_db.high;
  a.xopt = log ? "bcflnst" : "bcnst";
  a.yopt = "bcnstv";
  a.grid_xopt = log ? "gl" : "g";
  a.grid_yopt = "g";
  add_masks(a, d.pass_bands, lo_hz, hi_hz, d.amax_db,
            std::min(a.y1, d.amax_db + kPassMaskStrip * (a.y1 - a.y0)), d.amax_db, map);
  const double amin = std::min(d.amin_db, a.y1);
  add_masks(a, d.stop_bands, lo_hz, hi_hz, a.y0, amin, amin, map);
  for (std::size_t k = 0; k < d.zeros_hz.size(); ++k) {
    const double z = d.zeros_hz[k];
    if (z < lo_hz || z > hi_hz) continue;
    Polyline mark;
    mark.x = {map(z), map(z)};
    mark.y = {a.y0, a.y1};
    mark.colour = kZeroMark;
    mark.style = kDashed;
    mark.width = 1;
    a.lines.push_back(mark);
    Text t;
    t.x = map(z) + 0.008 * (a.x1 - a.x0);
    t.y = a.y1 - 0.03 * (a.y1 - a.y0);
    t.dx = 0;
    t.dy = 1;
    t.just = 1;  // ends below the top edge, reading upwards
    t.scale = 0.9;
    t.colour = kZeroMark;
    t.text = zero_label(z, u);
    t.boxed = true;  // the loss rises steeply through it, next to the zero
    a.texts.push_back(t);
  }
  const auto curves = all_curves(d);
  for (std::size_t k = 0; k < curves.size(); ++k) {
    const PlotCurve& c = *curves[k];
    add_curve(a, mapped(c.frequencies_hz, position, u.scale),
              c.insertion_loss_db, 1, kFirstCurve + static_cast<int>(k), kSolid);
  }
  p.xlabel = std::string("frequency (") + u.name + ")";
  p.ylabel = "insertion loss (dB)";
  p.heading = "Insertion loss; shaded: forbidden, above the ripple in the pass band (its limit), "
              "below the least loss in the stop band";
  // A window around a narrow band may end before a stop band begins (its
  // mask would not show): the heading names those edges.
  std::string beyond;
  const double inner = 0.005 * (a.x1 - a.x0);
  for (const FrequencyBand& b : d.stop_bands) {
    for (double e : {b.low_hz, b.high_hz}) {
      if (!(e > 0) || !std::isfinite(e)) continue;
      if (map(e) > a.x0 + inner && map(e) < a.x1 - inner) continue;
      beyond += (beyond.empty() ? "" : ", ") + zero_label(e, u);
    }
  }
  if (!beyond.empty()) p.heading += "; stop-band edges at or past the ends: " + beyond;
  return p;
}

Panel pass_band_panel(const PlotData& d, const PlotAxes& axes) {
  const Unit u = frequency_unit(d.detail_max_hz);
  Panel p;
  Axes& a = p.main;
  a.x0 = d.detail_min_hz / u.scale;
  a.x1 = d.detail_max_hz / u.scale;
  a.y0 = axes.pass_band_db.low;
  a.y1 = axes.pass_band_db.high;
  a.xopt = "bcnst";
  a.yopt = "bnstv";
  a.grid_xopt = "g";
  a.grid_yopt = "g";
  auto map = [&](double f) { return linear_position(f, u.scale); };
  add_masks(a, d.pass_bands, d.detail_min_hz, d.detail_max_hz, d.amax_db,
            a.y1, d.amax_db, map);
  const double amin = std::min(d.amin_db, a.y1);
  add_masks(a, d.stop_bands, d.detail_min_hz, d.detail_max_hz, a.y0, amin, amin, map);
  Axes& r = p.right;
  r.x0 = a.x0;
  r.x1 = a.x1;
  r.y0 = axes.return_loss_db.low;
  r.y1 = axes.return_loss_db.high;
  r.yopt = "cmstv";
  const auto curves = all_curves(d);
  for (std::size_t k = 0; k < curves.size(); ++k) {
    const PlotCurve& c = *curves[k];
    const std::vector<double> x = mapped(c.frequencies_hz, linear_position, u.scale);
    const int colour = kFirstCurve + static_cast<int>(k);
    add_curve(a, x, c.insertion_loss_db, 1, colour, kSolid);
    if (!c.return_loss_db.empty()) {
      add_curve(r, x, c.return_loss_db, 1, colour, kDashed);
      p.has_right = true;
    }
  }
  p.xlabel = std::string("frequency (") + u.name + ")";
  p.ylabel = "insertion loss (dB), solid";
  p.rlabel = "return loss (dB), dashed";
  p.heading = "Pass band";
  if (!p.has_right) a.yopt = "bcnstv";
  return p;
}

Panel delay_panel(const PlotData& d) {
  const Unit u = frequency_unit(d.detail_max_hz);
  const auto curves = all_curves(d);
  double lo = 0, hi = 0;
  for (const PlotCurve* c : curves) {
    for (std::size_t i = 0; i < c->group_delay_s.size(); ++i) {
      const double f = c->frequencies_hz[i], t = c->group_delay_s[i];
      if (f >= d.detail_min_hz && f <= d.detail_max_hz && std::isfinite(t)) {
        lo = std::min(lo, t);
        hi = std::max(hi, t);
      }
    }
  }
  for (std::size_t i = 0; i < d.equalized_delay_s.size(); ++i) {
    const double f = d.nominal.frequencies_hz[i], t = d.equalized_delay_s[i];
    if (f >= d.detail_min_hz && f <= d.detail_max_hz && std::isfinite(t)) {
      lo = std::min(lo, t);
      hi = std::max(hi, t);
    }
  }
  const Unit t = delay_unit(std::max(hi, -lo));
  Panel p;
  Axes& a = p.main;
  a.x0 = d.detail_min_hz / u.scale;
  a.x1 = d.detail_max_hz / u.scale;
  const double span = hi - lo;
  a.y0 = lo < 0 ? (lo - 0.05 * span) / t.scale : 0;
  a.y1 = span > 0 ? nice_ceiling(1.1 * hi / t.scale) : 1;
  if (hi <= 0 && span > 0) a.y1 = 0.05 * span / t.scale;
  a.xopt = "bcnst";
  a.yopt = "bcnstv";
  a.grid_xopt = "g";
  a.grid_yopt = "g";
  for (std::size_t k = 0; k < curves.size(); ++k) {
    const PlotCurve& c = *curves[k];
    if (c.group_delay_s.empty()) continue;
    add_curve(a, mapped(c.frequencies_hz, linear_position, u.scale),
              c.group_delay_s, t.scale, kFirstCurve + static_cast<int>(k), kSolid);
  }
  p.xlabel = std::string("frequency (") + u.name + ")";
  p.ylabel = std::string("group delay (") + t.name + ")";
  p.heading = "Group delay";
  if (!d.equalized_delay_s.empty()) {
    add_curve(a, mapped(d.nominal.frequencies_hz, linear_position, u.scale),
              d.equalized_delay_s, t.scale, kFirstCurve, kDashed);
    p.heading += "; dashed: with the delay equalizer";
  }
  return p;
}

// Panel 4: the response in time over [0, the last time], from below its
// least value (0 at most) to above its greatest, with the final value of a
// step (1) as a grid line.
Panel time_panel(const PlotData& d) {
  const Unit u = delay_unit(d.time_s.back());
  const auto [lo, hi] = std::minmax_element(d.time_response.begin(), d.time_response.end());
  Panel p;
  Axes& a = p.main;
  a.x0 = 0;
  a.x1 = d.time_s.back() / u.scale;
  const double top = std::max(*hi, 1.0), bottom = std::min(*lo, 0.0);
  const double span = top - bottom;
  a.y0 = bottom - 0.05 * span;
  a.y1 = top + 0.08 * span;
  a.xopt = "bcnst";
  a.yopt = "bcnstv";
  a.grid_xopt = "g";
  a.grid_yopt = "g";
  Polyline one;
  one.x = {a.x0, a.x1};
  one.y = {1, 1};
  one.colour = kZeroMark;
  one.style = kDashed;
  one.width = 1;
  a.lines.push_back(one);
  add_curve(a, mapped(d.time_s, linear_position, u.scale), d.time_response, 1, kFirstCurve,
            kSolid);
  p.xlabel = std::string("time (") + u.name + ")";
  p.ylabel = "response, normalized";
  p.heading = plplot_text(d.time_heading);
  return p;
}

// Legend entries in rows of three below the title.
constexpr int kLegendColumns = 3;
constexpr double kLegendRow = 0.018;

void add_title_and_legend(Scene& s, const PlotData& d) {
  Text title;
  title.x = 0.5;
  title.y = 0.975;
  title.just = 0.5;
  title.scale = 1.3;
  title.text = plplot_text(d.title);
  s.page_texts.push_back(title);
  const auto curves = all_curves(d);
  for (std::size_t k = 0; k < curves.size(); ++k) {
    const double x = 0.08 + 0.3 * static_cast<double>(k % kLegendColumns);
    const double y = 0.948 - kLegendRow * static_cast<double>(k / kLegendColumns);
    Polyline sample;
    sample.x = {x, x + 0.04};
    sample.y = {y + 0.003, y + 0.003};
    sample.colour = kFirstCurve + static_cast<int>(k);
    s.page_lines.push_back(sample);
    Text label;
    label.x = x + 0.05;
    label.y = y;
    label.text = plplot_text(curves[k]->label);
    s.page_texts.push_back(label);
  }
}

// A character of the standard height, in the page's units (one of
// kPageWidth across), as PLplot's SVG writes it: its font size, and the
// advance of a digit (wide in a sans-serif font) with room to spare.
constexpr double kFontUnits = 12;
constexpr double kCharAdvanceUnits = 0.6 * kFontUnits;

// The boxes of the panel's boxed texts, placed now that its viewport is
// known: a text's extent follows from its length and size in page units.
// A boxed text reads either upwards (dx = 0) or to the right (dy = 0).
void add_label_boxes(Panel& p) {
  Axes& a = p.main;
  const double x_per_unit = (a.x1 - a.x0) / ((p.vx1 - p.vx0) * kPageWidth);
  const double y_per_unit = (a.y1 - a.y0) / ((p.vy1 - p.vy0) * kPageHeight);
  for (const Text& t : a.texts) {
    if (!t.boxed) continue;
    const double length = static_cast<double>(t.text.size()) * kCharAdvanceUnits * t.scale;
    const double height = 1.2 * kFontUnits * t.scale;
    const double pad = 2 * t.scale;
    const bool upwards = t.dx == 0;
    const double along_per_unit = upwards ? y_per_unit : x_per_unit;
    const double across_per_unit = upwards ? x_per_unit : y_per_unit;
    // The text runs from `just` of its length before the reference point to
    // the rest after it, and is centred on it across.
    const double from = -(t.just * length + pad) * along_per_unit;
    const double to = ((1 - t.just) * length + pad) * along_per_unit;
    const double half = height / 2 * across_per_unit;
    a.boxes.push_back(
        upwards ? rectangle(t.x - half, t.x + half, t.y + from, t.y + to, kLabelBox)
                : rectangle(t.x + from, t.x + to, t.y - half, t.y + half, kLabelBox));
  }
}

Scene scene_of(const PlotData& d) {
  Scene s;
  add_title_and_legend(s, d);
  const std::size_t rows =
      (d.extras.size() + 1 + kLegendColumns - 1) / kLegendColumns;
  const double top = 0.93 - kLegendRow * static_cast<double>(rows);
  const PlotAxes axes = axes_of(d);
  s.panels = {loss_panel(d, axes), pass_band_panel(d, axes), delay_panel(d)};
  const bool timed = !d.time_s.empty();
  if (timed) s.panels.push_back(time_panel(d));
  // Heights: the whole response gets the most room.
  const double bottom = 0.05, gap = timed ? 0.055 : 0.065;
  const double room = top - bottom - static_cast<double>(s.panels.size() - 1) * gap;
  const double three[] = {0.42, 0.31, 0.27}, four[] = {0.34, 0.24, 0.21, 0.21};
  const double* share = timed ? four : three;
  double y = top;
  for (std::size_t k = 0; k < s.panels.size(); ++k) {
    Panel& p = s.panels[k];
    p.vx0 = 0.1;
    p.vx1 = 0.9;
    p.vy1 = y;
    p.vy0 = y - share[k] * room;
    y = p.vy0 - gap;
    add_label_boxes(p);
  }
  return s;
}

// PLplot opens several files at once while it starts (its driver table, the
// driver, colour maps, fonts); one that fails to open aborts
// plinit beyond repair. Refused before PLplot is touched when fewer than
// this many file descriptors are free.
constexpr int kFilesPlplotNeeds = 16;

void check_free_descriptors() {
  int fds[kFilesPlplotNeeds];
  int opened = 0;
  while (opened < kFilesPlplotNeeds) {
    fds[opened] = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fds[opened] < 0) break;
    ++opened;
  }
  const int saved = errno;
  for (int k = 0; k < opened; ++k) ::close(fds[k]);
  if (opened < kFilesPlplotNeeds) {
    refuse("too few free file descriptors for PLplot: " +
           std::string(std::strerror(saved)));
  }
}

// The renderer module, loaded from the folder of the running program (never
// from the search path or the working folder) the first time a picture is
// drawn, and kept for the rest of the process. A module that cannot be
// loaded is refused each time, with the loader's reason; a later picture
// tries again.
struct PlplotModule {
  BrokenFunction broken = nullptr;
  RenderFunction render = nullptr;
};

std::mutex g_plplot_mutex;
std::optional<PlplotModule> g_plplot_module;  // under g_plplot_mutex

fs::path module_path() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) refuse("cannot find the running program's folder: " + ec.message());
  return program.parent_path() / kModuleFile;
}

// Called with g_plplot_mutex held.
const PlplotModule& plplot_module() {
  if (g_plplot_module) return *g_plplot_module;
  const fs::path path = module_path();
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    // The loader's reason names the file.
    refuse("cannot load the drawing module: " + std::string(why ? why : path.c_str()));
  }
  const auto interface = reinterpret_cast<InterfaceFunction>(
      ::dlsym(handle, kInterfaceSymbol));
  PlplotModule m;
  m.broken = reinterpret_cast<BrokenFunction>(::dlsym(handle, kBrokenSymbol));
  m.render = reinterpret_cast<RenderFunction>(::dlsym(handle, kRenderSymbol));
  if (!interface || !m.broken || !m.render || interface() != kInterface) {
    ::dlclose(handle);
    refuse("the drawing module " + path.string() +
           " is not the one built with this program");
  }
  g_plplot_module = m;
  return *g_plplot_module;
}

}  // namespace

PlotAxes plot_axes(const PlotData& data) {
  check_plot_data(data);
  return axes_of(data);
}

std::string plot_svg(const PlotData& data) {
  check_plot_data(data);
  const Scene scene = scene_of(data);
  std::string failure, svg;
  {
    std::lock_guard<std::mutex> lock(g_plplot_mutex);
    const PlplotModule& module = plplot_module();
    if (module.broken()) refuse("PLplot failed to start earlier in this process");
    check_free_descriptors();
    char message[1024] = "";
    if (module.render(&scene, &svg, message, sizeof message) != 0) {
      failure = message[0] ? message : "PLplot failed";
    }
  }
  if (!failure.empty()) refuse("PLplot: " + plplot_text(failure));
  if (svg.find("</svg>") == std::string::npos) refuse("PLplot wrote no picture");
  return svg;
}

void write_plot_svg(const std::filesystem::path& path, const PlotData& data) {
  write_whole_file(path, plot_svg(data));
}

}  // namespace zl
