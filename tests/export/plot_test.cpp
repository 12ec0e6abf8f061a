#include "export/plot.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <boost/beast/zlib/inflate_stream.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/failure.h"
#include "tests/support/process.h"
#include "tests/support/prototype.h"

namespace zl {
namespace {

namespace fs = std::filesystem;
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- A PNG reader for the 8-bit RGB and RGBA pictures of rsvg-convert:
// chunks, the zlib stream inflated by Boost.Beast, the row filters undone.

struct Picture {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows from the top
};

std::uint32_t be32(const std::string& s, std::size_t at) {
  if (at + 4 > s.size()) throw std::runtime_error("PNG cut short");
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v = v << 8 | static_cast<std::uint8_t>(s[at + k]);
  return v;
}

std::vector<std::uint8_t> inflate_zlib(const std::string& z, std::size_t size) {
  namespace zlib = boost::beast::zlib;
  if (z.size() < 2) throw std::runtime_error("no zlib stream");
  std::vector<std::uint8_t> out(size);
  zlib::inflate_stream inflater;
  zlib::z_params p;
  p.next_in = z.data() + 2;  // after the zlib header: raw deflate
  p.avail_in = z.size() - 2;
  p.next_out = out.data();
  p.avail_out = out.size();
  boost::system::error_code ec;
  inflater.write(p, zlib::Flush::finish, ec);
  if (ec && ec != zlib::error::end_of_stream) throw std::runtime_error(ec.message());
  if (p.avail_out != 0) throw std::runtime_error("image data cut short");
  return out;
}

int paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

Picture read_png(const std::string& s) {
  if (s.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) throw std::runtime_error("not a PNG");
  Picture pic;
  int channels = 0;
  std::string idat;
  for (std::size_t at = 8; at + 8 <= s.size();) {
    const std::uint32_t len = be32(s, at);
    const std::string type = s.substr(at + 4, 4);
    if (at + 12 + len > s.size()) throw std::runtime_error("chunk cut short");
    const std::string data = s.substr(at + 8, len);
    if (type == "IHDR") {
      pic.width = be32(data, 0);
      pic.height = be32(data, 4);
      const int depth = static_cast<std::uint8_t>(data.at(8));
      const int colour = static_cast<std::uint8_t>(data.at(9));
      const int interlace = static_cast<std::uint8_t>(data.at(12));
      if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0) {
        throw std::runtime_error("not 8-bit RGB(A), non-interlaced");
      }
      channels = colour == 2 ? 3 : 4;
    } else if (type == "IDAT") {
      idat += data;
    }
    at += 12 + len;
  }
  if (channels == 0 || pic.width == 0 || pic.width > 20000 || pic.height > 20000) {
    throw std::runtime_error("bad header");
  }
  const std::size_t stride = pic.width * channels;
  const std::vector<std::uint8_t> raw = inflate_zlib(idat, pic.height * (stride + 1));
  std::vector<std::uint8_t> row(stride), prev(stride, 0);
  pic.rgb.reserve(pic.width * pic.height * 3);
  for (std::uint32_t y = 0; y < pic.height; ++y) {
    const std::uint8_t* in = &raw[y * (stride + 1)];
    const int filter = in[0];
    for (std::size_t i = 0; i < stride; ++i) {
      const int a = i >= static_cast<std::size_t>(channels) ? row[i - channels] : 0;
      const int b = prev[i];
      const int c = i >= static_cast<std::size_t>(channels) ? prev[i - channels] : 0;
      const int pred = filter == 0 ? 0 : filter == 1 ? a : filter == 2 ? b
                       : filter == 3 ? (a + b) / 2 : paeth(a, b, c);
      if (filter > 4) throw std::runtime_error("bad filter");
      row[i] = static_cast<std::uint8_t>(in[i + 1] + pred);
    }
    for (std::uint32_t x = 0; x < pic.width; ++x) {
      for (int k = 0; k < 3; ++k) pic.rgb.push_back(row[x * channels + k]);
    }
    prev = row;
  }
  return pic;
}

struct Rgb {
  int r, g, b;
};

// Pixels within a few levels of the colour (anti-aliasing mixes the edges
// of a line with the background; its core keeps the colour), in the part of
// the picture between the fractions y0 and y1 of its height from the top.
std::size_t count_colour(const Picture& p, Rgb c, double y0 = 0, double y1 = 1) {
  std::size_t n = 0;
  const auto ya = static_cast<std::uint32_t>(y0 * p.height);
  const auto yb = static_cast<std::uint32_t>(y1 * p.height);
  for (std::uint32_t y = ya; y < yb; ++y) {
    for (std::uint32_t x = 0; x < p.width; ++x) {
      const std::uint8_t* px = &p.rgb[(y * p.width + x) * 3];
      if (std::abs(px[0] - c.r) <= 6 && std::abs(px[1] - c.g) <= 6 &&
          std::abs(px[2] - c.b) <= 6) {
        ++n;
      }
    }
  }
  return n;
}

// The rows of a column of the picture (x0 to x1, y0 to y1 as fractions of
// its width and height) where the colour shows.
std::size_t rows_with_colour(const Picture& p, Rgb c, double x0, double x1, double y0,
                             double y1) {
  std::size_t rows = 0;
  for (auto y = static_cast<std::uint32_t>(y0 * p.height);
       y < static_cast<std::uint32_t>(y1 * p.height); ++y) {
    for (auto x = static_cast<std::uint32_t>(x0 * p.width);
         x < static_cast<std::uint32_t>(x1 * p.width); ++x) {
      const std::uint8_t* px = &p.rgb[(y * p.width + x) * 3];
      if (std::abs(px[0] - c.r) <= 6 && std::abs(px[1] - c.g) <= 6 &&
          std::abs(px[2] - c.b) <= 6) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

// The colours of the picture: the nominal curve, the first extras, the
// shaded requirements.
constexpr Rgb kNominal{0, 114, 178};
constexpr Rgb kExtras[] = {{213, 94, 0}, {86, 180, 233}};
constexpr Rgb kMask{250, 223, 208};
constexpr Rgb kWhite{255, 255, 255};

bool have_rsvg() { return std::system("rsvg-convert --version > /dev/null 2>&1") == 0; }

Picture png_of(const fs::path& svg) {
  const fs::path png = fs::path(svg).replace_extension(".png");
  const std::string cmd = "rsvg-convert -b white -o '" + png.string() + "' '" +
                          svg.string() + "'";
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("rsvg-convert failed");
  return read_png(test::read_file(png));
}

// Text as PLplot's SVG writes it: every character as a numeric reference.
std::string svg_text(const std::string& text) {
  std::string encoded;
  for (char c : text) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "&#x%x;", static_cast<unsigned char>(c));
    encoded += buf;
  }
  return encoded;
}

// ---- Plot data from closed forms: the equal-ripple low-pass of order n and
// ripple amax with the given edge, its return loss from the lossless power
// balance, its group delay from the phase of the all-pole transfer function
// (the exact derivative of the closed-form poles' phases).

constexpr double kEdge = 1000;

PlotCurve chebyshev_curve(const std::string& label, int n, double amax,
                          double edge_hz) {
  const double pi = std::acos(-1.0);
  const double eps = std::sqrt(std::pow(10, amax / 10) - 1);
  const double u = std::asinh(1 / eps) / n;
  PlotCurve c;
  c.label = label;
  for (int i = 0; i <= 3000; ++i) {
    const double f = 10 * std::pow(10.0, 3.0 * i / 3000);
    const double w = f / edge_hz;
    const double il = static_cast<double>(test::equal_ripple_loss_db(n, amax, w));
    const double rho2 = 1 - std::pow(10, -il / 10);
    double delay = 0;
    for (int k = 1; k <= n; ++k) {
      const double th = (2 * k - 1) * pi / (2 * n);
      const double sr = -std::sinh(u) * std::sin(th), si = std::cosh(u) * std::cos(th);
      // d/dw of -arg(jw - s_k): -sr / (sr^2 + (w - si)^2)
      delay += -sr / (sr * sr + (w - si) * (w - si));
    }
    c.frequencies_hz.push_back(f);
    c.insertion_loss_db.push_back(il);
    c.return_loss_db.push_back(rho2 > 0 ? -10 * std::log10(rho2) : kInf);
    c.group_delay_s.push_back(delay / (2 * pi * edge_hz));
  }
  return c;
}

PlotData low_pass_data() {
  PlotData d;
  d.title = "Chebyshev-type low-pass, order 5, 0.5 dB, edge 1 kHz, 50/50 ohms";
  d.min_hz = 10;
  d.max_hz = 1e4;
  d.amax_db = 0.5;
  d.amin_db = 40;
  d.pass_bands = {{0, kEdge}};
  d.stop_bands = {{2500, kInf}};
  d.zeros_hz = {3000};
  d.detail_min_hz = 0;
  d.detail_max_hz = 1.2 * kEdge;
  // The extras with their edges moved, so that no curve hides another.
  d.nominal = chebyshev_curve("nominal", 5, 0.5, kEdge);
  d.extras = {chebyshev_curve("Q = 100", 5, 0.5, 0.93 * kEdge),
              chebyshev_curve("E24 values", 5, 0.5, 1.07 * kEdge)};
  return d;
}

// ---- Band responses from the same closed form: the equal-ripple loss of
// order n at the low-pass frequency that the band-pass (or band-stop)
// transformation maps f to, with pass-band edges f1 < f2; a constant loss
// added stands for the dissipation of finite Q, an edge factor for parts off
// their values.

enum class BandKind { kPass, kStop };

PlotCurve band_curve(const std::string& label, BandKind kind, double f1, double f2,
                     double lo_hz, double hi_hz, double added_db = 0,
                     double edge_factor = 1) {
  const double a = f1 * edge_factor, b = f2 * edge_factor;
  const double f0 = std::sqrt(a * b), bw = b - a;
  PlotCurve c;
  c.label = label;
  for (int i = 0; i <= 4000; ++i) {
    const double f = lo_hz * std::pow(hi_hz / lo_hz, i / 4000.0);
    const double x = std::abs(f / f0 - f0 / f) * f0 / bw;  // band-pass: 1 at the edges
    const double w = kind == BandKind::kPass ? x : 1 / x;
    c.frequencies_hz.push_back(f);
    c.insertion_loss_db.push_back(
        static_cast<double>(test::equal_ripple_loss_db(5, 0.1, w)) + added_db);
  }
  return c;
}

// A band design over [0.1 * lowest edge, 10 * highest edge], as zladder
// plots it, with a lossy curve and two detuned ones beside the nominal.
PlotData band_data(BandKind kind, double f1, double f2, double s1, double s2) {
  PlotData d;
  d.title = "band";
  d.min_hz = 0.1 * std::min(f1, s1);
  d.max_hz = 10 * std::max(f2, s2);
  d.amax_db = 0.1;
  d.amin_db = 40;
  if (kind == BandKind::kPass) {
    d.pass_bands = {{f1, f2}};
    d.stop_bands = {{0, s1}, {s2, kInf}};
  } else {
    d.pass_bands = {{0, f1}, {f2, kInf}};
    d.stop_bands = {{s1, s2}};
  }
  const double span = f2 - f1;
  d.detail_min_hz = std::max(0.0, f1 - 0.25 * span);
  d.detail_max_hz = f2 + 0.25 * span;
  d.nominal = band_curve("nominal", kind, f1, f2, d.min_hz, d.max_hz);
  d.extras = {band_curve("Q", kind, f1, f2, d.min_hz, d.max_hz, 6.5),
              band_curve("low", kind, f1, f2, d.min_hz, d.max_hz, 0, 0.99),
              band_curve("high", kind, f1, f2, d.min_hz, d.max_hz, 0, 1.01)};
  return d;
}

// The share of panel 1's width that [lo, hi] takes on its axis.
double share_of_width(const PlotAxes& a, double lo, double hi) {
  const AxisRange& r = a.response_hz;
  return a.response_logarithmic ? std::log10(hi / lo) / std::log10(r.high / r.low)
                                : (hi - lo) / (r.high - r.low);
}

// Every curve the pass-band panel draws lies within its loss axis, with a
// small margin above (at most a round step and 8 % more), the lossless
// design shows its ripple under 1.2 * AMAX; panel 1 reaches AMIN + 20 dB,
// or 60 dB without stop bands, and above the least stop-band loss of every
// curve (so that its lobes show), with at most 20 dB to spare.
TEST(PlotAxesTest, LossAxesHoldTheCurvesAndTheRequirements) {
  struct Case {
    const char* what;
    PlotData data;
    double least_top_db;  // of panel 1: AMIN + 20 dB, or 60 dB
  };
  PlotData lossless = low_pass_data();
  lossless.extras.clear();
  PlotData no_stop_band = lossless;
  no_stop_band.stop_bands.clear();
  no_stop_band.amin_db = no_stop_band.amax_db;  // as zladder passes it
  PlotData steep_stop_band = low_pass_data();
  for (PlotCurve* c : {&steep_stop_band.nominal, &steep_stop_band.extras[0]}) {
    for (std::size_t i = 0; i < c->frequencies_hz.size(); ++i) {
      if (c->frequencies_hz[i] >= 2500) c->insertion_loss_db[i] = 73;  // lobes at 73 dB
    }
  }
  Case cases[] = {
      {"low-pass, detuned extras", low_pass_data(), 60},
      {"low-pass, lossless", lossless, 60},
      {"low-pass without a stop band", no_stop_band, 60},
      {"low-pass, stop-band lobes above AMIN + 20", steep_stop_band, 60},
      {"narrow band-pass with Q", band_data(BandKind::kPass, 975, 1025, 950, 1050), 60},
      {"narrow band-stop with Q", band_data(BandKind::kStop, 900e3, 1100e3, 970e3, 1030e3), 60},
      {"wide band-pass with Q", band_data(BandKind::kPass, 1e6, 3e6, 0.5e6, 6e6), 60},
  };
  for (const Case& c : cases) {
    const PlotAxes a = plot_axes(c.data);
    const std::string what = c.what;
    // The pass-band panel: every curve inside, from 0.
    double greatest = 0;
    for (const PlotCurve* curve : [&] {
           std::vector<const PlotCurve*> all = {&c.data.nominal};
           for (const PlotCurve& e : c.data.extras) all.push_back(&e);
           return all;
         }()) {
      for (std::size_t i = 0; i < curve->frequencies_hz.size(); ++i) {
        const double f = curve->frequencies_hz[i], loss = curve->insertion_loss_db[i];
        bool in_band = false;
        for (const FrequencyBand& b : c.data.pass_bands) {
          in_band = in_band || (f >= b.low_hz && f <= b.high_hz);
        }
        if (!in_band || f < c.data.detail_min_hz || f > c.data.detail_max_hz ||
            !std::isfinite(loss)) {
          continue;
        }
        greatest = std::max(greatest, loss);
        EXPECT_GE(loss, a.pass_band_db.low) << what << " at " << f << " Hz";
        EXPECT_LE(loss, a.pass_band_db.high) << what << " at " << f << " Hz";
      }
    }
    EXPECT_EQ(a.pass_band_db.low, 0) << what;
    const double needed = std::max(1.2 * c.data.amax_db, greatest);
    EXPECT_GE(a.pass_band_db.high, needed) << what;
    EXPECT_LE(a.pass_band_db.high, 1.08 * 4 / 3 * needed * (1 + 1e-12)) << what;
    // Panel 1.
    double lobes = 0;  // the largest of the curves' least stop-band losses
    for (const PlotCurve* curve : [&] {
           std::vector<const PlotCurve*> all = {&c.data.nominal};
           for (const PlotCurve& e : c.data.extras) all.push_back(&e);
           return all;
         }()) {
      double least = kInf;
      for (std::size_t i = 0; i < curve->frequencies_hz.size(); ++i) {
        const double f = curve->frequencies_hz[i], loss = curve->insertion_loss_db[i];
        bool in_band = false;
        for (const FrequencyBand& b : c.data.stop_bands) {
          in_band = in_band || (f >= b.low_hz && f <= b.high_hz);
        }
        if (in_band && f >= a.response_hz.low && f <= a.response_hz.high) {
          least = std::min(least, loss);
        }
      }
      if (std::isfinite(least)) lobes = std::max(lobes, least);
    }
    EXPECT_EQ(a.response_db.low, 0) << what;
    EXPECT_GE(a.response_db.high, std::max(c.least_top_db, lobes)) << what;
    EXPECT_LE(a.response_db.high, std::max(c.least_top_db, lobes + 10) + 10) << what;
    EXPECT_EQ(std::fmod(a.response_db.high, 10), 0) << what;
  }
  // The steep stop band's lobes at 73 dB: above AMIN + 20 = 60.
  EXPECT_GE(plot_axes(steep_stop_band).response_db.high, 73);
  // The lossless low-pass exactly: 0 to 1.2 * AMAX (a round figure here);
  // panel 1 above its least stop-band loss, at the stop-band edge.
  const PlotAxes a = plot_axes(lossless);
  EXPECT_NEAR(a.pass_band_db.high, 0.6, 1e-12);
  const double at_edge = static_cast<double>(test::equal_ripple_loss_db(5, 0.5, 2.5L));
  EXPECT_GT(at_edge, 50);
  EXPECT_GE(a.response_db.high, at_edge);
  // The lossy band-pass: its 6.5 dB over the band, not 1.2 * 0.1 dB.
  EXPECT_GE(plot_axes(band_data(BandKind::kPass, 975, 1025, 950, 1050)).pass_band_db.high, 6.5);
  // A curve with a loss below 0 (a gain, as a mismatched load can give):
  // the axis reaches below it.
  PlotData gain = lossless;
  gain.nominal.insertion_loss_db[1000] = -0.3;  // 100 Hz, in the pass band
  EXPECT_LE(plot_axes(gain).pass_band_db.low, -0.3);
}

// Panel 1's frequency axis: the band of a band-pass or band-stop takes at
// least a quarter of its width, inside the range the curves are given over;
// low-pass, high-pass and bands wide enough already keep the whole range
// on a logarithmic axis.
TEST(PlotAxesTest, TheBandTakesAQuarterOfTheResponsePanel) {
  struct Case {
    const char* what;
    PlotData data;
    double band_lo, band_hi;  // the band between the pass-band edges
    bool whole_range;         // the axis is [min_hz, max_hz]
    bool logarithmic;
  };
  PlotData high_pass = low_pass_data();
  high_pass.pass_bands = {{1000, kInf}};
  high_pass.stop_bands = {{0, 400}};
  // Band-pass 10 to 30 kHz plotted from 5 kHz to 60 kHz: a third of the
  // logarithmic width already.
  PlotData wide = band_data(BandKind::kPass, 10e3, 30e3, 5e3, 60e3);
  wide.min_hz = 5e3;
  wide.max_hz = 60e3;
  // A narrow band close to the top of the range: the window moves down
  // inside it.
  PlotData near_top = band_data(BandKind::kPass, 975, 1025, 950, 1050);
  near_top.max_hz = 1060;
  Case cases[] = {
      {"low-pass", low_pass_data(), 0, 0, true, true},
      {"high-pass", high_pass, 0, 0, true, true},
      {"band-pass wide enough", wide, 10e3, 30e3, true, true},
      {"narrow band-pass", band_data(BandKind::kPass, 975, 1025, 950, 1050), 975, 1025,
       false, false},
      {"narrow band-stop", band_data(BandKind::kStop, 900e3, 1100e3, 970e3, 1030e3), 900e3,
       1100e3, false, false},
      {"band-pass of 1.6 decades in 3.1", band_data(BandKind::kPass, 1e6, 3e6, 0.5e6, 6e6), 1e6,
       3e6, false, true},
      {"narrow band-pass near the top", near_top, 975, 1025, false, false},
  };
  for (const Case& c : cases) {
    const PlotAxes a = plot_axes(c.data);
    const std::string what = c.what;
    EXPECT_EQ(a.response_logarithmic, c.logarithmic) << what;
    EXPECT_GE(a.response_hz.low, c.data.min_hz) << what;
    EXPECT_LE(a.response_hz.high, c.data.max_hz) << what;
    if (c.whole_range) {
      EXPECT_EQ(a.response_hz.low, c.data.min_hz) << what;
      EXPECT_EQ(a.response_hz.high, c.data.max_hz) << what;
    }
    if (c.band_hi > 0) {
      EXPECT_LE(a.response_hz.low, c.band_lo) << what;
      EXPECT_GE(a.response_hz.high, c.band_hi) << what;
      EXPECT_GE(share_of_width(a, c.band_lo, c.band_hi), 0.25 * (1 - 1e-9)) << what;
    }
    // The panels below: the pass-band range as given.
    EXPECT_EQ(a.pass_band_hz.low, c.data.detail_min_hz) << what;
    EXPECT_EQ(a.pass_band_hz.high, c.data.detail_max_hz) << what;
  }
  // The narrow band-pass: a linear window centred on the band, a quarter
  // exactly, which shows both stop-band edges.
  const PlotAxes narrow = plot_axes(band_data(BandKind::kPass, 975, 1025, 950, 1050));
  EXPECT_NEAR(narrow.response_hz.low, 900, 1e-9);
  EXPECT_NEAR(narrow.response_hz.high, 1100, 1e-9);
  // Near the top: the window of 200 Hz ends at the range's end.
  const PlotAxes moved = plot_axes(near_top);
  EXPECT_NEAR(moved.response_hz.high, 1060, 1e-9);
  EXPECT_NEAR(moved.response_hz.low, 860, 1e-9);
}

// A window around a narrow band that ends before the stop bands begin:
// their masks cannot show, so the heading names their edges; a window that
// shows them does not.
TEST(PlotAxesTest, StopBandEdgesPastTheWindowAreNamed) {
  const std::string note = svg_text("stop-band edges at or past the ends");
  PlotData far = band_data(BandKind::kPass, 975, 1025, 850, 1150);
  const PlotAxes a = plot_axes(far);
  ASSERT_GT(a.response_hz.low, 850);
  ASSERT_LT(a.response_hz.high, 1150);
  const std::string text = plot_svg(far);
  EXPECT_NE(text.find(note + svg_text(": 0.85 kHz, 1.15 kHz")), std::string::npos);
  EXPECT_EQ(plot_svg(band_data(BandKind::kPass, 975, 1025, 950, 1050)).find(note),
            std::string::npos);
  EXPECT_EQ(plot_svg(low_pass_data()).find(note), std::string::npos);
}

TEST(PlotAxesTest, RefusesWhatPlotSvgRefuses) {
  PlotData d = band_data(BandKind::kPass, 975, 1025, 950, 1050);
  d.nominal.insertion_loss_db.pop_back();
  EXPECT_THROW(plot_axes(d), Failure);
  d = band_data(BandKind::kPass, 975, 1025, 950, 1050);
  d.max_hz = d.min_hz;
  EXPECT_THROW(plot_axes(d), Failure);
}

class PlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_rsvg()) GTEST_SKIP() << "rsvg-convert is not installed";
  }
  test::WorkFolder work_;
};

TEST_F(PlotTest, PictureShowsEveryCurveAndTheRequirements) {
  const fs::path svg = work_.path() / "plot.svg";
  write_plot_svg(svg, low_pass_data());
  const Picture p = png_of(svg);
  // 1000 x 1400 points at 96 dpi.
  EXPECT_EQ(p.width, 1334u);
  EXPECT_EQ(p.height, 1867u);
  const std::size_t all = std::size_t{p.width} * p.height;
  EXPECT_GT(count_colour(p, kWhite), all / 3);
  // The masks: the stop band's and the pass band's strip in the top panel,
  // the pass band's forbidden loss in the second.
  EXPECT_GT(count_colour(p, kMask, 0, 0.42), all / 50);
  EXPECT_GT(count_colour(p, kMask, 0.42, 0.7), all / 200);
  for (const Rgb& c : {kNominal, kExtras[0], kExtras[1]}) {
    // Each curve in each of the three panels (the legend sample is in the
    // top strip, above the first panel).
    EXPECT_GT(count_colour(p, c, 0.1, 0.42), 300u) << c.r << "," << c.g << "," << c.b;
    EXPECT_GT(count_colour(p, c, 0.42, 0.7), 300u) << c.r << "," << c.g << "," << c.b;
    EXPECT_GT(count_colour(p, c, 0.7, 1), 300u) << c.r << "," << c.g << "," << c.b;
    EXPECT_GT(count_colour(p, c, 0, 0.1), 20u) << c.r << "," << c.g << "," << c.b;
  }
  const std::string text = test::read_file(svg);
  // Every label is there: title, legend, the zero's frequency, axis units.
  for (const char* label : {"edge 1 kHz", "E24 values", "Q = 100", "3 kHz",
                            "frequency (kHz)", "group delay (ms)"}) {
    EXPECT_NE(text.find(svg_text(label)), std::string::npos) << label;
  }
}

// The delay equalizer's dashed delay in panel 3 and the step below it in a
// fourth panel: each drawn in the nominal colour where its panel lies, and
// named in the headings.
TEST_F(PlotTest, EqualizedDelayAndTheStepHaveTheirPanels) {
  PlotData d = low_pass_data();
  d.extras.clear();
  for (std::size_t i = 0; i < d.nominal.frequencies_hz.size(); ++i) {
    d.equalized_delay_s.push_back(d.nominal.group_delay_s[i] + 2e-3);
  }
  for (int i = 0; i <= 400; ++i) {
    const double t = 1e-5 * i;
    d.time_s.push_back(t);
    d.time_response.push_back(1 - std::exp(-t / 5e-4) * std::cos(t / 2e-4));
  }
  d.time_heading = "Step response with the delay equalizer";
  const fs::path svg = work_.path() / "timed.svg";
  write_plot_svg(svg, d);
  const Picture p = png_of(svg);
  // Four panels: the step's in the bottom fifth; in the delay's above it a
  // dashed curve, which PLplot draws as a polyline a dash: many more of
  // them than in the picture without the equalizer's delay.
  EXPECT_GT(count_colour(p, kNominal, 0.8, 1), 300u);
  PlotData solid = d;
  solid.equalized_delay_s.clear();
  auto polylines = [](const std::string& svg_text) {
    std::size_t n = 0;
    for (std::size_t at = svg_text.find("<polyline"); at != std::string::npos;
         at = svg_text.find("<polyline", at + 1)) {
      ++n;
    }
    return n;
  };
  EXPECT_GT(polylines(test::read_file(svg)), polylines(plot_svg(solid)) + 50);
  const std::string text = test::read_file(svg);
  for (const char* label : {"dashed: with the delay equalizer",
                            "Step response with the delay equalizer", "time (ms)"}) {
    EXPECT_NE(text.find(svg_text(label)), std::string::npos) << label;
  }
  // Without them, three panels as before: nothing of a fourth.
  PlotData plain = low_pass_data();
  EXPECT_EQ(plot_svg(plain).find(svg_text("time (ms)")), std::string::npos);
}

// A band-pass mask (stop bands on both sides), infinite losses at the
// zeros, NaN gaps, no return loss or delay at all, one extra curve: the
// picture is drawn, the stop-band mask shows, and a '#' stays a '#'.
TEST_F(PlotTest, BandPassMasksInfiniteAndMissingValues) {
  PlotData d;
  d.title = "band-pass #2";
  d.min_hz = 1e6;
  d.max_hz = 1e8;
  d.amax_db = 1;
  d.amin_db = 30;
  d.pass_bands = {{9e6, 11e6}};
  d.stop_bands = {{0, 5e6}, {2e7, kInf}};
  d.zeros_hz = {4e6, 2.5e7, 5e8};  // the last one beyond the axis
  d.detail_min_hz = 8e6;
  d.detail_max_hz = 12e6;
  for (int i = 0; i <= 2000; ++i) {
    const double f = 1e6 * std::pow(100.0, i / 2000.0);
    const double x = (f / 1e7 - 1e7 / f) * 5;
    d.nominal.frequencies_hz.push_back(f);
    d.nominal.insertion_loss_db.push_back(i == 500 ? kInf : i == 700 ? std::nan("") : 3 * x * x);
  }
  d.nominal.label = "nominal";
  d.extras = {d.nominal};
  d.extras[0].label = "shifted";
  for (double& v : d.extras[0].insertion_loss_db) v += 2;
  const fs::path svg = work_.path() / "band.svg";
  write_plot_svg(svg, d);
  const Picture p = png_of(svg);
  // The stop bands' masks below 5 MHz and above 20 MHz (the left and the
  // right of the panel, whose log axis runs from 1 to 100 MHz).
  EXPECT_GT(rows_with_colour(p, kMask, 0.12, 0.3, 0.1, 0.42), 20u);
  EXPECT_GT(rows_with_colour(p, kMask, 0.6, 0.88, 0.1, 0.42), 20u);
  EXPECT_GT(count_colour(p, kNominal, 0.1, 0.7), 300u);
  EXPECT_GT(count_colour(p, kExtras[0], 0.1, 0.7), 300u);
  EXPECT_NE(test::read_file(svg).find("&#x23;&#x32;"), std::string::npos);  // "#2"
}

// Shading only where the loss is forbidden, and never over the column where
// it must stay low: in the low-pass's pass band (10 Hz to 1 kHz, the left
// two thirds of the panels) the whole response shades a strip above the
// ripple, a few hundredths of the panel's height; the pass-band panel,
// 0 to 2 dB, shades everything above the 0.5 dB ripple. The colours are
// those of the palette: no curve drawn in a red or a green that a
// red-green colour blindness confuses.
TEST_F(PlotTest, PassBandShadesItsLimitAsAStripOnTheWholeResponse) {
  const fs::path svg = work_.path() / "strip.svg";
  write_plot_svg(svg, low_pass_data());
  const Picture p = png_of(svg);
  const double top0 = 0.1, top1 = 0.42, pass0 = 0.45, pass1 = 0.7;
  const auto panel_rows = static_cast<double>(p.height) * (top1 - top0);
  const std::size_t strip = rows_with_colour(p, kMask, 0.15, 0.5, top0, top1);
  EXPECT_GT(strip, 0u);
  EXPECT_LT(static_cast<double>(strip), 0.06 * panel_rows);
  const std::size_t pass = rows_with_colour(p, kMask, 0.15, 0.5, pass0, pass1);
  EXPECT_GT(static_cast<double>(pass), 0.5 * static_cast<double>(p.height) * (pass1 - pass0));
  // The stop band (from 2.5 kHz, the right of the panel) is shaded from 0
  // up to the least loss.
  EXPECT_GT(static_cast<double>(rows_with_colour(p, kMask, 0.86, 0.89, top0, top1)),
            0.4 * panel_rows);
  for (const Rgb& red_or_green : {Rgb{220, 30, 30}, Rgb{20, 150, 60}, Rgb{255, 0, 0}}) {
    EXPECT_EQ(count_colour(p, red_or_green), 0u);
  }
}

// A narrow band-pass (a twentieth of its centre wide) drawn: the pass
// band's strip above its ripple, at the foot of the response panel, is a
// quarter of the panel wide (on the whole logarithmic range it would take a
// hundredth). Its rows hold the stop bands' masks too: the band's share is
// what they hold beyond the rows of the stop bands alone.
TEST_F(PlotTest, NarrowBandTakesAQuarterOfTheResponsePanel) {
  const fs::path svg = work_.path() / "narrow.svg";
  write_plot_svg(svg, band_data(BandKind::kPass, 975, 1025, 950, 1050));
  const Picture p = png_of(svg);
  const double panel_width = 0.8 * p.width;  // the panels span 0.1 to 0.9
  std::vector<double> rows;
  for (std::uint32_t y = p.height / 10; y < p.height * 42 / 100; ++y) {
    const double row = static_cast<double>(y) / p.height;
    rows.push_back(static_cast<double>(count_colour(p, kMask, row, row + 1.0 / p.height)));
  }
  std::vector<double> shaded;
  for (double n : rows) {
    if (n > 20) shaded.push_back(n);
  }
  ASSERT_FALSE(shaded.empty());
  std::sort(shaded.begin(), shaded.end());
  const double stop_only = shaded[shaded.size() / 2];
  // The lowest rows that hold more than the stop bands: the strip.
  double sum = 0;
  int strip = 0;
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
    if (*r > stop_only + 20) {
      sum += *r;
      ++strip;
    } else if (strip > 0) {
      break;
    }
  }
  ASSERT_GT(strip, 3);
  const double band = sum / strip - stop_only;
  // The curves cross the mask here and there: a few pixels fewer.
  EXPECT_GT(band, 0.22 * panel_width);
  EXPECT_LT(band, 0.26 * panel_width);
}

TEST(PlotDataTest, RefusesWhatCannotBeDrawn) {
  struct Case {
    const char* what;
    std::function<void(PlotData&)> spoil;
  } cases[] = {
      {"axis from 0", [](PlotData& d) { d.min_hz = 0; }},
      {"axis reversed", [](PlotData& d) { d.max_hz = 5; }},
      {"infinite axis", [](PlotData& d) { d.max_hz = kInf; }},
      {"pass-band axis reversed", [](PlotData& d) { d.detail_max_hz = -1; }},
      {"NaN ripple", [](PlotData& d) { d.amax_db = std::nan(""); }},
      {"zero stop-band loss", [](PlotData& d) { d.amin_db = 0; }},
      {"empty band", [](PlotData& d) { d.pass_bands = {{5, 5}}; }},
      {"negative band", [](PlotData& d) { d.stop_bands = {{-1, 5}}; }},
      {"too many bands",
       [](PlotData& d) { d.stop_bands.assign(kMaxPlotBands + 1, {1, 2}); }},
      {"zero at 0 Hz", [](PlotData& d) { d.zeros_hz = {0}; }},
      {"too many zeros", [](PlotData& d) { d.zeros_hz.assign(kMaxPlotZeros + 1, 1e3); }},
      {"too many extras",
       [](PlotData& d) { d.extras.assign(kMaxExtraCurves + 1, d.nominal); }},
      {"long title", [](PlotData& d) { d.title.assign(kMaxPlotLabel + 1, 'x'); }},
      {"long label", [](PlotData& d) { d.extras[0].label.assign(kMaxPlotLabel + 1, 'x'); }},
      {"frequencies not ascending",
       [](PlotData& d) { std::swap(d.nominal.frequencies_hz[3], d.nominal.frequencies_hz[4]); }},
      {"NaN frequency", [](PlotData& d) { d.extras[1].frequencies_hz[0] = std::nan(""); }},
      {"loss list short", [](PlotData& d) { d.nominal.insertion_loss_db.pop_back(); }},
      {"return loss list short", [](PlotData& d) { d.extras[0].return_loss_db.pop_back(); }},
      {"delay list long", [](PlotData& d) { d.nominal.group_delay_s.push_back(1); }},
      {"too many points",
       [](PlotData& d) {
         // Every list of the curve as long, so that only the count refuses.
         PlotCurve& c = d.nominal;
         c.frequencies_hz.resize(kMaxPlotPoints + 1);
         for (std::size_t i = 0; i < c.frequencies_hz.size(); ++i) {
           c.frequencies_hz[i] = 1.0 + static_cast<double>(i);
         }
         c.insertion_loss_db.resize(kMaxPlotPoints + 1, 1.0);
         c.return_loss_db.resize(kMaxPlotPoints + 1, 20.0);
         c.group_delay_s.resize(kMaxPlotPoints + 1, 1e-3);
       }},
      {"equalized delay short",
       [](PlotData& d) { d.equalized_delay_s.assign(d.nominal.frequencies_hz.size() - 1, 1e-3); }},
      {"one time", [](PlotData& d) { d.time_s = {0}; d.time_response = {0}; }},
      {"times not from 0", [](PlotData& d) { d.time_s = {1e-3, 2e-3}; d.time_response = {0, 1}; }},
      {"times not ascending",
       [](PlotData& d) { d.time_s = {0, 2e-3, 1e-3}; d.time_response = {0, 1, 1}; }},
      {"response list short", [](PlotData& d) { d.time_s = {0, 1e-3}; d.time_response = {0}; }},
      {"NaN response",
       [](PlotData& d) { d.time_s = {0, 1e-3}; d.time_response = {0, std::nan("")}; }},
      {"long time heading",
       [](PlotData& d) {
         d.time_s = {0, 1e-3};
         d.time_response = {0, 1};
         d.time_heading.assign(kMaxPlotLabel + 1, 'x');
       }},
  };
  const PlotData good = low_pass_data();
  for (const Case& c : cases) {
    PlotData d = good;
    c.spoil(d);
    try {
      plot_svg(d);
      ADD_FAILURE() << c.what << ": drawn";
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), FailureKind::kBadInput) << c.what;
      EXPECT_EQ(f.message().rfind("Plot: ", 0), 0u) << c.what << ": " << f.message();
    }
  }
  // Curves without return loss and delay, and a zero beyond the axis, are
  // fine.
  PlotData d = good;
  d.nominal.return_loss_db.clear();
  d.nominal.group_delay_s.clear();
  d.zeros_hz = {1e9};
  EXPECT_NE(plot_svg(d).find("</svg>"), std::string::npos);
}

// PLplot's state is global: pictures drawn at the same time in several
// threads come out as when drawn one after the other.
TEST(PlotDataTest, PicturesFromSeveralThreadsAreTheSameAsOneByOne) {
  const PlotData d = low_pass_data();
  const std::string alone = plot_svg(d);
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < results.size(); ++k) {
    threads.emplace_back([&, k] { results[k] = plot_svg(d); });
  }
  for (auto& t : threads) t.join();
  for (const std::string& r : results) EXPECT_TRUE(r == alone);
}

// Without free file descriptors PLplot could not start (and would crash
// after its aborted start): the picture is refused before PLplot is touched,
// and the next one is drawn as before.
TEST(PlotDataTest, WithoutFreeFileDescriptorsThePictureIsRefused) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer runtimes need descriptors of their own to report and to
  // unwind; with none left they fail before the code under test does.
  GTEST_SKIP() << "not meaningful under AddressSanitizer";
#endif
  const PlotData d = low_pass_data();
  const std::string before = plot_svg(d);
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // Room for the temporary picture file (it takes the lowest free
  // descriptor) and one more, far fewer than PLplot opens while it starts.
  const int lowest = ::dup(0);
  ASSERT_GE(lowest, 0);
  ::close(lowest);
  struct rlimit few = saved;
  few.rlim_cur = static_cast<rlim_t>(lowest) + 2;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  bool raised = false;
  std::string message;
  try {
    plot_svg(d);
  } catch (const Failure& f) {
    raised = true;
    message = f.message();
  }
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_TRUE(raised);
  EXPECT_EQ(message.rfind("Plot: ", 0), 0u) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  EXPECT_TRUE(plot_svg(d) == before);
}

}  // namespace
}  // namespace zl
