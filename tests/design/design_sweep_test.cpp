// Every feasible requirement set designs at the defaults: a seeded sweep over
// the four types, orders 2 to 20, ripples 0.001 to 3 dB, stop ratios 1.01
// to 10, elliptic, Chebyshev, typed zeros and fixed M, through the design
// core in process. "Feasible" is what the approximation accepts (the order
// within 2 to 20) and the ladder form can realize doubly terminated (a zero
// at infinity); every such set must give a ladder whose check agrees, with
// no refusal, at the default precision (auto). The one refusal allowed is
// that of a function whose ladder has an element below 0 whatever the
// removal order (steep, low-ripple functions with one zero at infinity: the
// last shunt capacitor falls through 0 as the ripple falls), and only when
// the 113-bit synthesis refuses it too: a precision that falls short is
// never a reason to refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "approx/approximation.h"
#include "common/failure.h"
#include "design/design.h"
#include "design/option_values.h"
#include "realiz/realizability.h"

namespace zl {
namespace {

// Designs in the sweep: some 30 s on one core of an optimized build (2.8 ms
// a design; a steep one that takes 113 bits some 10 ms, one whose 56-bit
// removal search runs to its bound 1.4 s). The unoptimized (sanitizer)
// build, a hundred times slower in the multiprecision arithmetic, runs a
// hundredth of them.
#if defined(__OPTIMIZE__)
constexpr int kSamples = 10000;
#else
constexpr int kSamples = 100;
#endif

enum class Kind { kElliptic, kChebyshev, kTypedZeros, kFixedOrder };

struct Sample {
  DesignRequest request;
  std::string words;  // the requirements as zladder options, for a failure
};

// A decimal of 3 significant digits, read as the command reads it.
Real113 decimal(double x, std::string& text) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.3g", x);
  text = buf;
  return real_option<Real113>("sweep", text);
}

std::string hz_text(double x) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", x);
  return buf;
}

std::string list_text(const std::vector<double>& v) {
  std::string s;
  for (double x : v) s += (s.empty() ? "" : ",") + hz_text(x);
  return s;
}

// The edges of a band type with the stop ratio `ratio` (the prototype's
// WS/WP) around a centre of 1 MHz: band-pass and band-stop geometrically
// symmetric, the pass band's relative width `width`.
void band_edges(FilterType type, double ratio, double width,
                std::vector<double>& edges, std::vector<double>& stops) {
  const double c = 1e6;
  // The edges f1 < f2 with f1 f2 = c^2 and f2 - f1 = w.
  auto pair = [c](double w) {
    const double f2 = 0.5 * (w + std::sqrt(w * w + 4 * c * c));
    return std::vector<double>{c * c / f2, f2};
  };
  switch (type) {
    case FilterType::kHighPass:
      edges = {c};
      stops = {c / ratio};
      break;
    case FilterType::kBandPass:
      edges = pair(width * c);
      stops = pair(ratio * width * c);
      break;
    case FilterType::kBandStop:
      edges = pair(width * c);
      stops = pair(width * c / ratio);
      break;
    case FilterType::kLowPass:
      break;
  }
}

Sample draw(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  auto log_uniform = [&](double lo, double hi) {
    return lo * std::pow(hi / lo, u(rng));
  };
  Sample s;
  DesignRequest& r = s.request;
  const FilterType types[] = {FilterType::kLowPass, FilterType::kHighPass,
                              FilterType::kBandPass, FilterType::kBandStop};
  r.type = types[rng() % 4];
  // Typed zeros are the low-pass's alone.
  Kind kind = static_cast<Kind>(rng() % 4);
  if (kind == Kind::kTypedZeros && r.type != FilterType::kLowPass) {
    kind = Kind::kElliptic;
  }
  std::string ripple_text, ratio_text;
  r.approx.ripple_db = decimal(log_uniform(0.001, 3), ripple_text);
  const double ratio = decimal(log_uniform(1.01, 10), ratio_text).to_double();
  s.words = std::string("design --type ") + filter_type_name(r.type) +
            " --ripple " + ripple_text;
  if (r.type == FilterType::kLowPass) {
    std::string edge_text;
    r.approx.edge = decimal(1000, edge_text);
    if (kind != Kind::kTypedZeros) {
      std::string ws_text;
      r.approx.stopband = decimal(1000 * ratio, ws_text);
      s.words += " --edge 1000 --stopband " + ws_text;
    } else {
      s.words += " --edge 1000";
    }
  } else {
    band_edges(r.type, ratio, log_uniform(0.02, 1), r.edges_hz, r.stop_edges_hz);
    s.words += " --edge " + list_text(r.edges_hz) + " --stopband " +
               list_text(r.stop_edges_hz);
  }
  const int order = 2 + static_cast<int>(rng() % 19);
  switch (kind) {
    case Kind::kElliptic: {
      std::string loss_text;
      r.approx.loss_db = decimal(log_uniform(10, 160), loss_text);
      s.words += " --loss " + loss_text;
      break;
    }
    case Kind::kChebyshev: {
      std::string loss_text;
      r.approx.loss_db = decimal(log_uniform(10, 100), loss_text);
      r.approx.chebyshev = true;
      r.response = ResponseKind::kChebyshev;
      s.words += " --loss " + loss_text + " --chebyshev";
      break;
    }
    case Kind::kTypedZeros: {
      // 1 to 9 zeros from just past the stop-band edge up, M 1 to 2.
      const int nz = 1 + static_cast<int>(rng() % 9);
      const int m = 1 + static_cast<int>(rng() % 2);
      std::vector<double> z;
      double f = 1000 * ratio;
      std::string list;
      for (int i = 0; i < nz; ++i) {
        std::string t;
        r.approx.zeros.push_back(decimal(f, t));
        list += (list.empty() ? "" : ",") + t;
        f *= log_uniform(1.01, 2);
      }
      r.approx.infinity = m;
      s.words += " --zeros " + list + " --infinity " + std::to_string(m);
      break;
    }
    case Kind::kFixedOrder: {
      // A fixed order and M of its parity: 1 or 3 for an odd order, 2 for
      // an even one.
      const int m = order % 2 == 1 ? (rng() % 2 == 0 ? 1 : 3) : 2;
      r.approx.order = order;
      r.approx.infinity = std::min(m, order);
      s.words += " --order " + std::to_string(order) + " --infinity " +
                 std::to_string(*r.approx.infinity);
      break;
    }
  }
  return s;
}

// The approximation of a sample as the design core runs it; nullopt when it
// is refused or its order lies outside 2 to 20.
std::optional<ApproxDesign> feasible(const Sample& s) {
  ApproxRequirements q = s.request.approx;
  if (s.request.type != FilterType::kLowPass) {
    try {
      const BandPlan plan =
          plan_band(s.request.type, s.request.edges_hz, s.request.stop_edges_hz);
      q.edge = Real113(1);
      q.stopband = Real113::from_backend(Real113::Backend(*plan.stop_ratio));
    } catch (const Failure&) {
      return std::nullopt;
    }
  }
  try {
    ApproxDesign d = approximate(q);
    if (d.order < 2 || d.order > 20) return std::nullopt;
    if (function_refusal(d.finite_zeros, d.zeros_at_infinity, true)) {
      return std::nullopt;
    }
    return d;
  } catch (const Failure&) {
    return std::nullopt;
  }
}

bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// Whether the 113-bit design of the sample gives a ladder that agrees.
bool designs_at_113(const Sample& s) {
  DesignRequest r = s.request;
  r.ladder.precision = PrecisionChoice::k113;
  try {
    return design_filter(r).output.check.agrees;
  } catch (const Failure&) {
    return false;
  }
}

TEST(DesignSweepTest, EveryFeasibleRequirementSetDesignsAtTheDefaults) {
  std::mt19937_64 rng(20261224);
  int designed = 0, at113 = 0, infeasible = 0, no_ladder = 0, steep = 0;
  int by_type[4] = {0, 0, 0, 0};
  int max_order = 0;
  const auto start = std::chrono::steady_clock::now();
  while (designed < kSamples) {
    const Sample s = draw(rng);
    const std::optional<ApproxDesign> a = feasible(s);
    if (!a) {
      ++infeasible;
      continue;
    }
    ++designed;
    ++by_type[static_cast<int>(s.request.type)];
    max_order = std::max(max_order, a->order);
    if (a->order >= 16) ++steep;
    try {
      const DesignResult r = design_filter(s.request);
      EXPECT_TRUE(r.refusal.empty() && r.output.check.agrees)
          << s.words << " (order " << a->order << "): " << r.refusal;
      if (r.output.synthesis.precision == Precision::k113) ++at113;
    } catch (const Failure& f) {
      if ((starts_with(f.line(), "No removal order of the ") ||
           starts_with(f.line(), "Every removal order (")) &&
          !designs_at_113(s)) {
        ++no_ladder;
        continue;
      }
      ADD_FAILURE() << s.words << " (order " << a->order << ") refused: " << f.line();
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d designs (low-pass %d, high-pass %d, band-pass %d, band-stop %d; "
              "%d of order 16 to %d), %d at 113 bits, %d without a ladder of "
              "elements above 0 at either precision; %d draws infeasible: %.1f s\n",
              designed, by_type[0], by_type[1], by_type[2], by_type[3], steep,
              max_order, at113, no_ladder, infeasible, seconds);
  // The sweep reaches the steep designs that need the 113-bit arithmetic,
  // and every type.
  EXPECT_GT(at113, 0);
  for (int n : by_type) EXPECT_GT(n, 0);
}

}  // namespace
}  // namespace zl
