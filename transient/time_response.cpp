#include "transient/time_response.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "synthesis/polynomial_roots.h"

namespace zl {

namespace {

using R = Real113;
using CR = Complex<R>;
using CL = std::complex<long double>;
using P = Polynomial<R>;

long double to_ld(const R& x) { return x.backend().convert_to<long double>(); }
CL to_ld(const CR& z) { return {to_ld(z.re), to_ld(z.im)}; }
R real_of(double x) { return RealTraits<R>::from_double(x); }

// p(z) with the bound sum |c_k| |z|^k of its terms.
std::pair<CR, R> value_and_size(const P& p, const CR& z) {
  using std::abs;
  CR v;
  R size(0);
  const R az = magnitude(z);
  for (std::size_t k = p.c.size(); k > 0; --k) {
    v = v * z + CR(p.c[k - 1]);
    size = size * az + abs(p.c[k - 1]);
  }
  return {v, size};
}

// The poles of a section in the normalized variable: the roots of
// p^2 + b p + c, b = w0/(Q w_ref), c = (w0/w_ref)^2.
void section_poles(const AllPassSection& s, double w_ref, std::vector<CR>& out) {
  const R b = real_of(s.w0) / (real_of(s.q) * real_of(w_ref));
  const R c = (real_of(s.w0) / real_of(w_ref)) * (real_of(s.w0) / real_of(w_ref));
  const R disc = b * b - R(4) * c;
  if (disc < R(0)) {
    const R im = sqrt(-disc) / R(2);
    out.push_back(CR(-b / R(2), im));
    out.push_back(CR(-b / R(2), -im));
  } else {
    // The root of the larger magnitude first, the other from c / it: no
    // cancellation.
    const R big = -(b + sqrt(disc)) / R(2);
    out.push_back(CR(big));
    out.push_back(CR(c / big));
  }
}

}  // namespace

TimeModes time_modes(const LadderTransfer& h, const std::vector<AllPassSection>& equalizer) {
  P num = h.numerator, den = h.denominator;
  num.trim();
  den.trim();
  if (den.degree() < 1 || num.is_zero() || num.degree() > den.degree()) {
    raise_bad_input("a time response needs a proper transfer function with a natural frequency");
  }
  std::vector<CR> poles = roots(den);
  for (const AllPassSection& s : equalizer) {
    if (!(std::isfinite(s.w0) && s.w0 > 0 && std::isfinite(s.q) && s.q > 0)) {
      raise_bad_input("an all-pass section needs a finite centre frequency and Q above 0");
    }
    section_poles(s, h.w_ref, poles);
    const R b = real_of(s.w0) / (real_of(s.q) * real_of(h.w_ref));
    const R c = (real_of(s.w0) / real_of(h.w_ref)) * (real_of(s.w0) / real_of(h.w_ref));
    num = num * P(std::vector<R>{c, -b, R(1)});
  }
  const R lead = den.lead();
  const std::size_t n = poles.size();
  // The residue at a pole is num(p_k) / (lead prod_{j != k} (p_k - p_j)):
  // from the poles themselves, exact for the cascade with the sections.
  // A numerator that vanishes there, to within a few hundred roundoffs of
  // its terms, cancels the pole.
  const R cancel = ldexp(R(1), -100);
  TimeModes m;
  const R w_ref = real_of(h.w_ref);
  for (std::size_t k = 0; k < n; ++k) {
    const auto [nv, nsize] = value_and_size(num, poles[k]);
    if (magnitude(nv) <= cancel * nsize) continue;
    CR d(lead);
    for (std::size_t j = 0; j < n; ++j) {
      if (j != k) d = d * (poles[k] - poles[j]);
    }
    if (d.re == R(0) && d.im == R(0)) raise(FailureKind::kNoConvergence);
    const CR r = nv / d;
    if (!(poles[k].re < R(0))) {
      const long double hz = std::abs(to_ld(poles[k])) * to_ld(w_ref) / (2 * 3.14159265358979323846L);
      raise_bad_input("the ladder has an undamped natural frequency at " +
                      std::to_string(static_cast<double>(hz)) +
                      " Hz: its response never settles");
    }
    m.poles.push_back(to_ld(poles[k]) * to_ld(w_ref));
    m.residues.push_back(to_ld(r) * to_ld(w_ref));
  }
  m.direct = num.degree() == den.degree() ? to_ld(num.lead() / lead) : 0;
  if (den.c[0] == R(0)) {
    raise_bad_input("the ladder has a natural frequency at 0 Hz: its response never settles");
  }
  m.dc = to_ld(num.at(0) / den.c[0]);
  // The residues must give back the transfer function: at 0, at the
  // middle and at the top of the poles' range, to 1e-9 of the size of the
  // terms of the sum.
  long double lo = std::numeric_limits<long double>::infinity(), hi = 0;
  for (const CL& p : m.poles) {
    lo = std::min(lo, std::abs(p));
    hi = std::max(hi, std::abs(p));
  }
  for (const long double w : {0.0L, std::sqrt(lo * hi), hi}) {
    const CR jw(R(0), real_of(static_cast<double>(w)) / w_ref);
    CR poly_den = value_and_size(den, jw).first;
    for (const AllPassSection& s : equalizer) {
      const R b = real_of(s.w0) / (real_of(s.q) * w_ref);
      const R c = (real_of(s.w0) / w_ref) * (real_of(s.w0) / w_ref);
      poly_den = poly_den * value_and_size(P(std::vector<R>{c, b, R(1)}), jw).first;
    }
    const CL from_poly = to_ld(value_and_size(num, jw).first / poly_den);
    long double size = std::abs(m.direct);
    for (std::size_t k = 0; k < m.poles.size(); ++k) {
      size += std::abs(m.residues[k] / (CL(0, static_cast<long double>(static_cast<double>(w))) - m.poles[k]));
    }
    if (!(std::abs(modes_transfer(m, static_cast<double>(w)) - from_poly) <= 1e-9L * size)) {
      throw Failure(FailureKind::kNoConvergence,
                    "the ladder's natural frequencies lie too close to be told apart");
    }
  }
  return m;
}

std::complex<long double> modes_transfer(const TimeModes& m, long double w) {
  CL h = m.direct;
  for (std::size_t k = 0; k < m.poles.size(); ++k) {
    h += m.residues[k] / (CL(0, w) - m.poles[k]);
  }
  return h;
}

long double TimeSeries::value(long double t) const {
  CL z = a0_w == 0 ? a0 : a0 * std::exp(CL(0, a0_w * t));
  for (std::size_t k = 0; k < c.size(); ++k) z += c[k] * std::exp(q[k] * t);
  switch (post) {
    case Post::kReal: return scale * z.real();
    case Post::kImag: return scale * z.imag();
    case Post::kMagnitude: break;
  }
  return scale * std::abs(z);
}

long double TimeSeries::tail_bound(long double t) const {
  long double b = 0;
  for (std::size_t k = 0; k < c.size(); ++k) b += std::abs(c[k]) * std::exp(q[k].real() * t);
  return scale * b;
}

TimeSeries time_series(const TimeModes& m, const TimeView& v) {
  TimeSeries s;
  s.signal = v.signal;
  const bool step = v.signal == TimeSignal::kStep;
  if (v.band == TimeView::Band::kBaseband) {
    long double g = 0;
    if (v.gain_w == 0) {
      g = std::abs(m.dc);
    } else if (std::isinf(v.gain_w) && v.gain_w > 0) {
      g = std::abs(m.direct);
    } else {
      raise_bad_input("a response is normalized to its gain at 0 Hz or at infinity");
    }
    if (!(g > 0)) {
      raise_bad_input(v.gain_w == 0 ? "the ladder has no gain at 0 Hz to normalize its response by"
                                    : "the ladder has no gain at infinity to normalize its response by");
    }
    s.scale = 1 / g;
    for (std::size_t k = 0; k < m.poles.size(); ++k) {
      s.c.push_back(step ? m.residues[k] / m.poles[k] : m.residues[k]);
      s.q.push_back(m.poles[k]);
    }
    if (step) {
      s.a0 = m.dc;
      s.final_value = m.dc / g;
    } else {
      s.final_value = 0;
      s.impulse_weight = m.direct / g;
    }
    return s;
  }
  if (!(std::isfinite(v.carrier_w) && v.carrier_w > 0)) {
    raise_bad_input("the carrier of a band-pass response needs a finite frequency above 0");
  }
  const long double wc = v.carrier_w;
  const CL hc = modes_transfer(m, wc);
  if (!(std::abs(hc) > 0)) raise_bad_input("the ladder passes nothing at the carrier frequency");
  s.scale = 1 / std::abs(hc);
  const bool envelope = v.band == TimeView::Band::kEnvelope;
  const CL jwc(0, wc);
  for (std::size_t k = 0; k < m.poles.size(); ++k) {
    const CL p = m.poles[k], r = m.residues[k];
    if (step) {
      s.c.push_back(r / (p - jwc));
      s.q.push_back(envelope ? p - jwc : p);
    } else if (!envelope) {
      s.c.push_back(r);
      s.q.push_back(p);
    } else if (p.imag() >= 0) {
      s.c.push_back(p.imag() > 0 ? 2.0L * r : r);
      s.q.push_back(p - jwc);
    }
  }
  if (step) {
    s.a0 = hc;
    if (envelope) {
      s.post = TimeSeries::Post::kMagnitude;
      s.final_value = 1;
    } else {
      s.a0_w = wc;
      s.post = TimeSeries::Post::kImag;
    }
  } else {
    s.post = envelope ? TimeSeries::Post::kMagnitude : TimeSeries::Post::kReal;
    s.final_value = 0;
    s.impulse_weight = m.direct / std::abs(hc);
  }
  return s;
}

std::vector<double> time_values(const TimeSeries& s, const std::vector<double>& t) {
  std::vector<double> out;
  out.reserve(t.size());
  for (const double x : t) {
    if (!(std::isfinite(x) && x >= 0)) raise_bad_input("a time of a response must be finite and at least 0 s");
    out.push_back(static_cast<double>(s.value(x)));
  }
  return out;
}

namespace {

// The least t with tail_bound(t) <= level (the bound falls with t).
long double bound_time(const TimeSeries& s, long double level) {
  if (s.tail_bound(0) <= level) return 0;
  long double slowest = 0;
  for (const CL& q : s.q) slowest = std::max(slowest, -1 / q.real());
  long double lo = 0, hi = slowest;
  for (int i = 0; i < 4000 && s.tail_bound(hi) > level; ++i) {
    lo = hi;
    hi *= 2;
  }
  for (int i = 0; i < 200 && hi - lo > hi * 1e-15L; ++i) {
    const long double mid = (lo + hi) / 2;
    (s.tail_bound(mid) > level ? lo : hi) = mid;
  }
  return hi;
}

TimeSeries step_form(const TimeModes& m, const TimeView& v) {
  TimeView step = v;
  step.signal = TimeSignal::kStep;
  if (step.band == TimeView::Band::kCarrier) step.band = TimeView::Band::kEnvelope;
  return time_series(m, step);
}

// The last level the span shows settled: 1e-4 of the step's scale.
constexpr long double kSpanLevel = 1e-4L;

// The most samples of the figures' grid: a 1 % band-pass settles in about
// 2000 periods of its envelope's fastest term.
constexpr std::size_t kMaxFigureSamples = 400000;

}  // namespace

double settled_span(const TimeModes& m, const TimeView& v) {
  const TimeSeries s = step_form(m, v);
  long double slowest = 0;
  for (const CL& q : s.q) slowest = std::max(slowest, -1 / q.real());
  return static_cast<double>(std::max(bound_time(s, kSpanLevel), slowest * 1e-6L));
}

TimeFigures time_figures(const TimeSeries& s) {
  if (!s.final_value || s.signal != TimeSignal::kStep) {
    raise_bad_input("the figures of a response are those of a step that settles");
  }
  const long double fin = *s.final_value;
  const long double end = std::max(bound_time(s, 1e-3L), bound_time(s, kSpanLevel));
  // The grid: a thirty-second of the period of the fastest term that
  // matters, at least 4000 steps over the span.
  long double total = 0;
  for (const CL& c : s.c) total += std::abs(c);
  long double fastest = 0;
  for (std::size_t k = 0; k < s.c.size(); ++k) {
    if (std::abs(s.c[k]) > 1e-9L * total) fastest = std::max(fastest, std::abs(s.q[k].imag()));
  }
  long double dt = end / 4000;
  if (fastest > 0) dt = std::min(dt, 2 * 3.14159265358979323846L / fastest / 32);
  std::size_t n = static_cast<std::size_t>(std::ceil(end / dt));
  n = std::min(std::max<std::size_t>(n, 1), kMaxFigureSamples);
  dt = end / static_cast<long double>(n);
  std::vector<long double> f(n + 1);
  for (std::size_t i = 0; i <= n; ++i) f[i] = s.value(dt * static_cast<long double>(i));
  // A root of g on [a, b] with g(a) and g(b) of opposite signs, by bisection
  // to the resolution of the time.
  auto bisect = [&](auto g, long double a, long double b) {
    for (int i = 0; i < 80 && b - a > b * 1e-17L; ++i) {
      const long double mid = (a + b) / 2;
      (g(mid) > 0) == (g(a) > 0) ? a = mid : b = mid;
    }
    return (a + b) / 2;
  };
  TimeFigures out;
  out.final_value = static_cast<double>(fin);
  const bool crosses = std::abs(fin) > 0.5L;
  if (crosses) {
    auto first_crossing = [&](long double level) -> std::optional<double> {
      const long double target = level * fin;
      for (std::size_t i = 1; i <= n; ++i) {
        if ((f[i] - target) * (f[0] - target) <= 0) {
          return static_cast<double>(bisect([&](long double t) { return s.value(t) - target; },
                                            dt * static_cast<long double>(i - 1),
                                            dt * static_cast<long double>(i)));
        }
      }
      return std::nullopt;
    };
    const auto t10 = first_crossing(0.1L), t50 = first_crossing(0.5L), t90 = first_crossing(0.9L);
    if (t10 && t90) out.rise_s = *t90 - *t10;
    out.delay_s = t50;
    // The peak: the largest sample, refined by golden sections between its
    // neighbours.
    std::size_t top = 0;
    for (std::size_t i = 1; i <= n; ++i) {
      if (f[i] * fin > f[top] * fin) top = i;
    }
    long double a = dt * static_cast<long double>(top == 0 ? 0 : top - 1);
    long double b = dt * static_cast<long double>(std::min(top + 1, n));
    const long double g = (std::sqrt(5.0L) - 1) / 2;
    for (int i = 0; i < 100 && b - a > b * 1e-17L; ++i) {
      const long double x1 = b - g * (b - a), x2 = a + g * (b - a);
      (s.value(x1) * fin > s.value(x2) * fin) ? b = x2 : a = x1;
    }
    const long double peak = std::max(f[top] * fin, s.value((a + b) / 2) * fin) / (fin * fin);
    out.overshoot_percent = static_cast<double>(std::max(0.0L, (peak - fin) / std::abs(fin) * 100));
  }
  auto settling = [&](long double eps) {
    const long double safe = bound_time(s, eps);
    std::size_t last = n + 1;
    for (std::size_t i = 0; i <= n && dt * static_cast<long double>(i) <= safe; ++i) {
      if (std::abs(f[i] - fin) > eps) last = i;
    }
    if (last > n) return 0.0;
    if (last == n) return static_cast<double>(end);
    return static_cast<double>(bisect([&](long double t) { return std::abs(s.value(t) - fin) - eps; },
                                      dt * static_cast<long double>(last),
                                      dt * static_cast<long double>(last + 1)));
  };
  out.settling_1_s = settling(1e-2L);
  out.settling_01_s = settling(1e-3L);
  return out;
}

}  // namespace zl
