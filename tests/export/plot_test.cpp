#include "export/plot.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <boost/beast/zlib/inflate_stream.hpp>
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

// The colours of the picture: the nominal curve, the first extras, the
// shaded requirements.
constexpr Rgb kNominal{0, 80, 200};
constexpr Rgb kExtras[] = {{220, 30, 30}, {20, 150, 60}};
constexpr Rgb kMask{255, 200, 200};
constexpr Rgb kWhite{255, 255, 255};

bool have_rsvg() { return std::system("rsvg-convert --version > /dev/null 2>&1") == 0; }

Picture png_of(const fs::path& svg) {
  const fs::path png = fs::path(svg).replace_extension(".png");
  const std::string cmd = "rsvg-convert -b white -o '" + png.string() + "' '" +
                          svg.string() + "'";
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("rsvg-convert failed");
  return read_png(test::read_file(png));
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
  // The masks fill a large part of the top panel and a strip of the second.
  EXPECT_GT(count_colour(p, kMask, 0, 0.42), all / 20);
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
    std::string encoded;
    for (const char* c = label; *c; ++c) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "&#x%x;", static_cast<unsigned char>(*c));
      encoded += buf;
    }
    EXPECT_NE(text.find(encoded), std::string::npos) << label;
  }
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
  EXPECT_GT(count_colour(p, kMask, 0, 0.42), std::size_t{p.width} * p.height / 50);
  EXPECT_GT(count_colour(p, kNominal, 0.1, 0.7), 300u);
  EXPECT_GT(count_colour(p, kExtras[0], 0.1, 0.7), 300u);
  EXPECT_NE(test::read_file(svg).find("&#x23;&#x32;"), std::string::npos);  // "#2"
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
