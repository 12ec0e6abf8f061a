// The check's least stop-band loss is the least loss of the realized ladder
// over the whole stop band: from each stop-band edge to the next band edge
// or to infinity, wherever the minimum lies (beyond the last finite zero the
// loss falls from the edge to a minimum before it rises). Judged by a dense
// search of the ladder's loss computed from its chain matrices
// (tests/support/chain_loss.h), for designs whose stop band begins above
// their last zero and for a seeded sweep of every response and type with
// the stop-band edges below, between and above the zeros.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/failure.h"
#include "design/design.h"
#include "design/option_values.h"
#include "tests/support/chain_loss.h"

namespace zl {
namespace {

constexpr long double kTwoPi = 6.283185307179586476925286766559L;

long double dense_stop_min_db(const DesignOutput& d) {
  return test::dense_stop_min_db(d.synthesis.network, d.masks.stop_bands, d.masks.zeros_hz);
}

Real113 real(const char* text) { return real_option<Real113>("test", text); }

// Designs whose stop band begins above the last finite zero, with the
// minimum of the loss past the edge. The check took the loss at the edge as
// the least (40.46, 26.22, 46.24 and 35.33 dB) and refused them.
TEST(StopBandCheck, AStopBandAboveTheLastZeroHasItsMinimumFound) {
  struct Case {
    const char* words;
    ResponseKind response;
    FilterType type;
    const char* edge;
    const char* stop;
    const char* loss;
    std::optional<int> order;
    std::vector<const char*> zeros;
    const char* ripple;  // nullptr: the flat response's edge loss
  };
  const Case cases[] = {
      {"inverse Chebyshev 1 MHz, 3 MHz, 40 dB", ResponseKind::kInverseChebyshev,
       FilterType::kLowPass, "1e6", "3e6", "40", std::nullopt, {}, nullptr},
      {"inverse Chebyshev order 3, 2 rad/s, 20 dB", ResponseKind::kInverseChebyshev,
       FilterType::kLowPass, "1", "2", "20", 3, {}, nullptr},
      {"inverse Chebyshev 1 MHz, 2 MHz, 30 dB", ResponseKind::kInverseChebyshev,
       FilterType::kLowPass, "1e6", "2e6", "30", std::nullopt, {}, nullptr},
      {"elliptic, zeros 1.5 and 2, stop band from 3", ResponseKind::kElliptic,
       FilterType::kLowPass, "1", "3", "10", std::nullopt, {"1.5", "2"}, "0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    DesignRequest r;
    r.type = c.type;
    r.response = c.response;
    r.approx.edge = real(c.edge);
    r.approx.stopband = real(c.stop);
    r.approx.loss_db = real(c.loss);
    r.approx.order = c.order;
    for (const char* z : c.zeros) r.approx.zeros.push_back(real(z));
    if (!c.zeros.empty()) r.approx.infinity = 1;
    r.ripple_given = c.ripple != nullptr;
    if (c.ripple) r.approx.ripple_db = real(c.ripple);
    r.ladder.unit = std::string(c.edge) == "1" ? EdgeUnit{"R", "rad/s", 1} : EdgeUnit{};
    const DesignResult got = design_filter(r);
    EXPECT_EQ(got.refusal, "");
    const DesignOutput& d = got.output;
    ASSERT_TRUE(d.check.stop_min_db && d.requirements && d.requirements->min_stopband_loss_db);
    EXPECT_TRUE(d.check.agrees);
    const long double dense = dense_stop_min_db(d);
    EXPECT_NEAR(*d.check.stop_min_db, dense, 1e-6);
    EXPECT_NEAR(*d.check.stop_min_db, *d.requirements->min_stopband_loss_db, 1e-6);
    // The minimum lies well past the edge: the loss at the edge is higher.
    const long double at_edge =
        test::chain_loss_db(d.synthesis.network, kTwoPi * d.masks.stop_bands[0].low_hz);
    EXPECT_GT(at_edge, dense + 0.1);
  }
}

// Seeded requirement sets: every response, every type, the stop-band edge
// drawn below, between or above typed zeros. The check's least loss must
// be the dense search's to 1e-6 dB, and a design whose ladder the dense
// search finds on its promise is never refused. About 1.5 ms a design in an
// optimized build; the unoptimized (sanitizer) build runs a thirtieth.
#if defined(__OPTIMIZE__)
constexpr int kSweep = 1000;
#else
constexpr int kSweep = 30;
#endif

std::string text(double x) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.3g", x);
  return buf;
}

TEST(StopBandCheck, SweepAgreesWithADenseSearchAndRefusesNoCorrectDesign) {
  std::mt19937_64 rng(27);
  std::uniform_real_distribution<double> u(0, 1);
  const ResponseKind responses[] = {
      ResponseKind::kElliptic,    ResponseKind::kChebyshev, ResponseKind::kInverseChebyshev,
      ResponseKind::kButterworth, ResponseKind::kLegendre,  ResponseKind::kBessel};
  const FilterType types[] = {FilterType::kLowPass, FilterType::kHighPass,
                              FilterType::kBandPass, FilterType::kBandStop};
  int designed = 0, typed_above = 0;
  for (int i = 0; i < kSweep; ++i) {
    DesignRequest r;
    // Every fourth set is an elliptic low-pass of typed zeros, its stop
    // band in turn below, between and above them; the others are drawn.
    const bool typed = i % 4 == 0;
    const ResponseKind kind = typed ? ResponseKind::kElliptic : responses[rng() % 6];
    r.response = kind;
    r.type = typed ? FilterType::kLowPass : types[rng() % 4];
    const double ratio = std::exp(std::log(1.1) + u(rng) * std::log(4 / 1.1));
    const double loss = 15 + 45 * u(rng);
    const double ripple = std::exp(std::log(0.01) + u(rng) * std::log(100.0));
    std::string words = std::string(response_name(kind)) + " " + filter_type_name(r.type);
    r.ripple_given = is_equal_ripple(kind);
    if (r.ripple_given) r.approx.ripple_db = real_option<Real113>("r", text(ripple));
    r.approx.loss_db = real_option<Real113>("l", text(loss));
    if (kind == ResponseKind::kBessel) r.approx.order = 2 + static_cast<int>(rng() % 7);
    words += " ripple " + text(ripple) + " ratio " + text(ratio) + " loss " + text(loss);
    if (r.type == FilterType::kLowPass) {
      r.approx.edge = Real113(1000);
      if (typed) {
        // Two or three zeros from 1.2 to 3 times the edge, the stop band
        // from below the first, between two, or above the last.
        const int nz = 2 + static_cast<int>(rng() % 2);
        std::vector<double> z;
        double f = 1000 * (1.2 + u(rng));
        for (int k = 0; k < nz; ++k, f *= 1.1 + 0.5 * u(rng)) z.push_back(std::stod(text(f)));
        for (double x : z) r.approx.zeros.push_back(real_option<Real113>("z", text(x)));
        r.approx.infinity = 1;
        const int where = (i / 4) % 3;
        const double ws = where == 0   ? 0.5 * (1000 + z.front())
                          : where == 1 ? 0.5 * (z[0] + z[1])
                                       : z.back() * (1.05 + u(rng));
        typed_above += where == 2;
        r.approx.stopband = real_option<Real113>("s", text(ws));
        r.approx.loss_db.reset();
        words += " zeros " + text(z[0]) + ".. stop " + text(ws);
      } else {
        r.approx.stopband = real_option<Real113>("s", text(1000 * ratio));
      }
    } else {
      const double c = 1e6, w = 0.1 * c;
      auto pair = [c](double width) {
        const double f2 = 0.5 * (width + std::sqrt(width * width + 4 * c * c));
        return std::vector<double>{c * c / f2, f2};
      };
      if (r.type == FilterType::kHighPass) {
        r.edges_hz = {c};
        r.stop_edges_hz = {c / ratio};
      } else if (r.type == FilterType::kBandPass) {
        r.edges_hz = pair(w);
        r.stop_edges_hz = pair(ratio * w);
      } else {
        r.edges_hz = pair(w);
        r.stop_edges_hz = pair(w / ratio);
      }
      r.approx.edge = Real113(1);
    }
    DesignResult got;
    try {
      got = design_filter(r);
    } catch (const Failure&) {
      continue;  // requirements refused (an order beyond the bounds, say)
    }
    SCOPED_TRACE(words);
    const DesignOutput& d = got.output;
    if (!d.check.stop_min_db) continue;
    ++designed;
    const long double dense = dense_stop_min_db(d);
    EXPECT_NEAR(*d.check.stop_min_db, dense, 1e-6);
    if (d.check.expected_stop_min_db &&
        std::fabs(dense - *d.check.expected_stop_min_db) <= 1e-7) {
      EXPECT_EQ(got.refusal, "");
    }
  }
  // The sweep designs most of its sets, and some of them with the stop band
  // above the last zero.
  EXPECT_GT(designed, kSweep / 2);
  EXPECT_GT(typed_above, 0);
}

}  // namespace
}  // namespace zl
