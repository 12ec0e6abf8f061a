#include "approx/mask_design.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "approx/figures.h"
#include "approx/loss_function.h"
#include "common/failure.h"

namespace zl {

namespace {

using LD = long double;
using Quad = Real113::Backend;

// The least of G over the images [a, b] (b = 1 for a segment open to
// infinity). G is convex between its poles (the zeros inside the segment,
// and z = 1 when M > 0), so on each piece the least value is at an end
// whose slope points inward, or where the slope vanishes: found by Newton
// steps kept inside the bracket of the slope's change of sign.
template <class F>
F least_exponent(const std::vector<F>& zeros, int M, const F& a, const F& b) {
  using std::abs;
  std::vector<F> ends{a};
  for (const F& z : zeros) {
    if (z > a && z < b) ends.push_back(z);
  }
  std::sort(ends.begin() + 1, ends.end());
  ends.push_back(b);
  auto is_pole = [&](const F& y) {
    if (M > 0 && y == F(1)) return true;
    return std::find(zeros.begin(), zeros.end(), y) != zeros.end();
  };
  const F eps = std::numeric_limits<F>::epsilon();
  F least = std::numeric_limits<F>::infinity();
  for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
    const F& p = ends[i];
    const F& q = ends[i + 1];
    const bool pole_p = is_pole(p), pole_q = is_pole(q);
    if (!pole_p && loss_exponent_slopes(zeros, M, p).slope >= 0) {
      least = std::min(least, loss_exponent(zeros, M, p));
      continue;
    }
    if (!pole_q && loss_exponent_slopes(zeros, M, q).slope <= 0) {
      least = std::min(least, loss_exponent(zeros, M, q));
      continue;
    }
    // The slope rises from below 0 at p to above 0 at q.
    F lo = p, hi = q, x = (p + q) / 2;
    for (int it = 0; it < 200; ++it) {
      const ExponentSlopes<F> s = loss_exponent_slopes(zeros, M, x);
      if (s.slope < 0) lo = x; else hi = x;
      const F step = s.slope / s.curvature;
      F next = x - step;
      if (!(next > lo && next < hi)) next = (lo + hi) / 2;
      const bool done = abs(next - x) <= 4 * eps * x || hi - lo <= 4 * eps * hi;
      x = next;
      if (done) break;
    }
    least = std::min(least, loss_exponent(zeros, M, x));
  }
  return least;
}

// The images of a segment's ends.
template <class F>
std::pair<F, F> segment_images(const StopSegment& s, const Real113& edge) {
  const F a = image_of_frequency(F((s.low / edge).backend()));
  const F b = s.high ? image_of_frequency(F((*s.high / edge).backend())) : F(1);
  return {a, b};
}

// The highest image a searched zero takes: that of 10^5 times the edge,
// a tenth of the highest zero frequency that the design accepts.
const LD kHighestImage = image_of_frequency(LD(1e5L));

struct Segments {
  std::vector<std::pair<LD, LD>> images;
  std::vector<LD> loss;
  LD eps2;
  int M;
};

// The least margin in dB of the zeros' images z.
LD least_margin(const Segments& s, const std::vector<LD>& z) {
  LD least = std::numeric_limits<LD>::infinity();
  for (std::size_t k = 0; k < s.images.size(); ++k) {
    const LD g = least_exponent(z, s.M, s.images[k].first, s.images[k].second);
    least = std::min(least, loss_db(s.eps2, g) - s.loss[k]);
  }
  return least;
}

// The search's variables: x with z = kHighestImage / (1 + e^-x), so that
// every point of the plane is a placement of the zeros within (0, 1).
LD image_of(LD x) { return kHighestImage / (1 + std::exp(-x)); }
LD variable_of(LD z) {
  const LD t = std::min(z / kHighestImage, LD(1) - LD(1e-15L));
  return std::log(t / (1 - t));
}

struct Best {
  std::vector<LD> x;
  LD margin;
};

std::vector<LD> images_of(const std::vector<LD>& x) {
  std::vector<LD> z;
  for (LD v : x) z.push_back(image_of(v));
  return z;
}

// One simplex search (Nelder and Mead's) for the largest least margin from
// x0, with an initial step of `step` in every variable. Ends when the
// simplex's values agree to 1e-13 dB and its size is below 1e-11, or after
// kMaxEvaluations values.
constexpr int kMaxEvaluations = 4000;

Best simplex_search(const Segments& s, const std::vector<LD>& x0, LD step) {
  const std::size_t n = x0.size();
  std::vector<std::vector<LD>> v(n + 1, x0);
  std::vector<LD> f(n + 1);
  for (std::size_t i = 0; i < n; ++i) v[i + 1][i] += step;
  auto value = [&](const std::vector<LD>& x) { return least_margin(s, images_of(x)); };
  for (std::size_t i = 0; i <= n; ++i) f[i] = value(v[i]);
  int evaluations = static_cast<int>(n) + 1;
  std::vector<std::size_t> order(n + 1);
  while (evaluations < kMaxEvaluations) {
    for (std::size_t i = 0; i <= n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return f[a] > f[b]; });
    const std::size_t best = order[0], worst = order[n], second = order[n - 1];
    LD size = 0;
    for (std::size_t i = 0; i <= n; ++i) {
      for (std::size_t j = 0; j < n; ++j) size = std::max(size, std::abs(v[i][j] - v[best][j]));
    }
    if (f[best] - f[worst] <= 1e-13L && size <= 1e-11L) break;
    std::vector<LD> c(n, 0);
    for (std::size_t i = 0; i <= n; ++i) {
      if (i == worst) continue;
      for (std::size_t j = 0; j < n; ++j) c[j] += v[i][j] / static_cast<LD>(n);
    }
    auto along = [&](LD t) {
      std::vector<LD> x(n);
      for (std::size_t j = 0; j < n; ++j) x[j] = c[j] + t * (v[worst][j] - c[j]);
      return x;
    };
    const std::vector<LD> r = along(-1);
    const LD fr = value(r);
    ++evaluations;
    if (fr > f[best]) {
      const std::vector<LD> e = along(-2);
      const LD fe = value(e);
      ++evaluations;
      if (fe > fr) { v[worst] = e; f[worst] = fe; } else { v[worst] = r; f[worst] = fr; }
      continue;
    }
    if (fr > f[second]) { v[worst] = r; f[worst] = fr; continue; }
    const std::vector<LD> k = along(fr > f[worst] ? -0.5L : 0.5L);
    const LD fk = value(k);
    ++evaluations;
    if (fk > std::max(fr, f[worst])) { v[worst] = k; f[worst] = fk; continue; }
    for (std::size_t i = 0; i <= n; ++i) {
      if (i == best) continue;
      for (std::size_t j = 0; j < n; ++j) v[i][j] = v[best][j] + (v[i][j] - v[best][j]) / 2;
      f[i] = value(v[i]);
      ++evaluations;
    }
  }
  const std::size_t b = static_cast<std::size_t>(std::max_element(f.begin(), f.end()) - f.begin());
  return Best{v[b], f[b]};
}

// The restarts from the best point: each with a fresh simplex; the search
// has converged when a restart gains less than kMarginTolerance.
constexpr int kMaxRestarts = 40;

Best searched(const Segments& s, Best start, bool& converged) {
  if (start.x.empty()) return start;
  Best best = simplex_search(s, start.x, 0.2L);
  if (start.margin > best.margin) best = start;
  for (int r = 0; r < kMaxRestarts; ++r) {
    const Best next = simplex_search(s, best.x, 0.05L);
    const bool small = next.margin - best.margin < kMarginTolerance;
    if (next.margin > best.margin) best = next;
    if (small) return best;
  }
  converged = false;
  return best;
}

// The elliptic zeros' images of order n with M zeros at infinity for the
// stop-band edge ws.
std::vector<LD> elliptic_images(const Real113& ripple_db, const Real113& edge,
                                const Real113& ws, int n, int M) {
  ApproxRequirements req;
  req.ripple_db = ripple_db;
  req.edge = edge;
  req.stopband = ws;
  req.order = n;
  req.infinity = M;
  const ApproxDesign d = approximate(req);
  std::vector<LD> z;
  for (const Real113& zi : d.z) z.push_back(zi.to_long_double());
  return z;
}

}  // namespace

std::vector<SegmentFigure> mask_figures(const Real113& ripple_db, const Real113& edge,
                                        const std::vector<StopSegment>& mask,
                                        const std::vector<Real113>& w, int M) {
  std::vector<Quad> z;
  for (const Real113& wi : w) z.push_back(image_of_frequency(wi.backend()));
  const Quad eps2 = ripple_factor_squared(ripple_db.backend());
  std::vector<SegmentFigure> out;
  for (const StopSegment& s : mask) {
    const auto [a, b] = segment_images<Quad>(s, edge);
    const Quad g = least_exponent(z, M, a, b);
    const Real113 loss = Real113::from_backend(loss_db(eps2, g));
    out.push_back(SegmentFigure{s, loss, loss - s.loss_db});
  }
  return out;
}

MaskDesign design_for_mask(const Real113& ripple_db, const Real113& edge,
                           const std::vector<StopSegment>& unchecked) {
  check_ripple(ripple_db);
  check_edge(edge);
  const std::vector<StopSegment> mask = checked_lowpass_mask(edge, unchecked);
  const StopSegment& strictest = *std::max_element(
      mask.begin(), mask.end(),
      [](const StopSegment& a, const StopSegment& b) { return a.loss_db < b.loss_db; });
  const Real113& lowest = mask.front().low;

  // The single-segment design: the strictest loss from the lowest end.
  ApproxRequirements single;
  single.ripple_db = ripple_db;
  single.edge = edge;
  single.stopband = lowest;
  single.loss_db = strictest.loss_db;
  const int top = approximate(single).order;

  Segments s;
  s.eps2 = ripple_factor_squared(ripple_db.to_long_double());
  for (const StopSegment& seg : mask) {
    s.images.push_back(segment_images<LD>(seg, edge));
    s.loss.push_back(seg.loss_db.to_long_double());
  }

  MaskDesign out;
  out.single_segment_order = top;
  for (int n = 2; n <= top; ++n) {
    const int M = n % 2 == 1 ? 1 : 2;
    s.M = M;
    Best best{{}, -std::numeric_limits<LD>::infinity()};
    for (const Real113* ws : {&strictest.low, &lowest}) {
      std::vector<LD> x;
      for (LD z : elliptic_images(ripple_db, edge, *ws, n, M)) x.push_back(variable_of(z));
      const Best b = searched(s, Best{x, least_margin(s, images_of(x))}, out.converged);
      if (b.margin > best.margin) best = b;
    }
    if (best.margin < 0 && n < top) continue;
    // The zeros in ascending frequency, at 113 bits from the images found.
    std::vector<LD> z = images_of(best.x);
    std::sort(z.begin(), z.end());
    ApproxDesign& d = out.design;
    d.order = n;
    d.zeros_at_infinity = M;
    d.finite_zeros = static_cast<int>(z.size());
    for (LD zi : z) {
      const Quad zq(zi);
      const Real113 w = Real113::from_backend(frequency_of_image(zq));
      d.omega.push_back(w);
      d.z.push_back(Real113::from_backend(image_of_frequency(w.backend())));
      d.frequency.push_back(w * edge);
    }
    out.segments = mask_figures(ripple_db, edge, mask, d.omega, M);
    out.least_margin_db = out.segments.front().margin_db;
    for (const SegmentFigure& f : out.segments) {
      out.least_margin_db = std::min(out.least_margin_db, f.margin_db);
    }
    const StopSegment from_lowest{lowest, std::nullopt, strictest.loss_db};
    d.min_stopband_loss_db = mask_figures(ripple_db, edge, {from_lowest}, d.omega, M)
                                 .front().least_loss_db;
    d.meets_loss = !(out.least_margin_db < Real113(0));
    if (!d.meets_loss) {
      d.warnings.push_back("The mask's least margin is " + figure_text(out.least_margin_db) + " dB");
    }
    break;
  }
  return out;
}

}  // namespace zl
