#include "transient/time_response.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "synthesis/polynomial_roots.h"
#include "transient/polynomial_value.h"

namespace zl {

namespace {

using CL = std::complex<long double>;
using P = Polynomial<Real113>;

long double to_ld(const Real113& x) { return x.backend().convert_to<long double>(); }
long double to_ld(long double x) { return x; }
template <class T>
CL to_ld(const Complex<T>& z) { return {to_ld(z.re), to_ld(z.im)}; }

template <class T>
T narrowed(const Real113& x) {
  if constexpr (std::is_same_v<T, Real113>) {
    return x;
  } else {
    return static_cast<T>(to_ld(x));
  }
}
template <class T>
Polynomial<T> narrowed(const P& p) {
  std::vector<T> c;
  for (const Real113& x : p.c) c.push_back(narrowed<T>(x));
  return Polynomial<T>(std::move(c));
}
template <class T>
T real_of(double x) { return RealTraits<T>::from_double(x); }

// A section's p^2 - b p + c (sign -1) or p^2 + b p + c (sign +1) in the
// normalized variable: b = w0/(Q w_ref), c = (w0/w_ref)^2.
template <class T>
Polynomial<T> section_factor(const AllPassSection& s, double w_ref, int sign) {
  const T b = real_of<T>(s.w0) / (real_of<T>(s.q) * real_of<T>(w_ref));
  const T r = real_of<T>(s.w0) / real_of<T>(w_ref);
  return Polynomial<T>(std::vector<T>{r * r, sign > 0 ? b : -b, T(1)});
}

// The roots of p^2 + b p + c.
template <class T>
void section_poles(const AllPassSection& s, double w_ref, std::vector<Complex<T>>& out) {
  using std::sqrt;
  const Polynomial<T> f = section_factor<T>(s, w_ref, +1);
  const T b = f.c[1], c = f.c[0];
  const T disc = b * b - T(4) * c;
  if (disc < T(0)) {
    const T im = sqrt(-disc) / T(2);
    out.push_back(Complex<T>(-b / T(2), im));
    out.push_back(Complex<T>(-b / T(2), -im));
  } else {
    // The root of the larger magnitude first, the other from c / it: no
    // cancellation.
    const T big = -(b + sqrt(disc)) / T(2);
    out.push_back(Complex<T>(big));
    out.push_back(Complex<T>(c / big));
  }
}

// The modes in T from the roots `poles` of the ladder's denominator; none
// when the residues do not give back the transfer function to 1e-9 of the
// size of the terms.
template <class T>
std::optional<TimeModes> modes_in(const LadderTransfer& h, const std::vector<AllPassSection>& equalizer,
                                  std::vector<Complex<T>> poles) {
  Polynomial<T> num = narrowed<T>(h.numerator), den = narrowed<T>(h.denominator);
  Polynomial<T> den_all = den;
  for (const AllPassSection& s : equalizer) {
    section_poles<T>(s, h.w_ref, poles);
    num = num * section_factor<T>(s, h.w_ref, -1);
    den_all = den_all * section_factor<T>(s, h.w_ref, +1);
  }
  const T lead = den.lead();
  const std::size_t n = poles.size();
  // P(0) is a sum of positive terms; a pole at 0 is a search gone wrong.
  if (den.c.empty() || den.c[0] == T(0)) return std::nullopt;
  for (const Complex<T>& p : poles) {
    if (p.re == T(0) && p.im == T(0)) return std::nullopt;
  }
  // The residue at a pole is num(p_k) / (lead prod_{j != k} (p_k - p_j)):
  // from the poles themselves, exact for the cascade with the sections.
  std::vector<Complex<T>> residues(n);
  for (std::size_t k = 0; k < n; ++k) {
    Complex<T> d(lead);
    for (std::size_t j = 0; j < n; ++j) {
      if (j != k) d = d * (poles[k] - poles[j]);
    }
    if (d.re == T(0) && d.im == T(0)) return std::nullopt;
    residues[k] = value_and_size(num, poles[k]).first / d;
  }
  // A mode the output does not see is left out: its residue vanishes. A
  // lossless mode of the arms (every tank of a band-stop ladder tuned to its
  // centre, whose factors sigma and P share) is a multiple root on the
  // j-omega axis, found only to a root of the precision and perhaps just
  // right of the axis: a pole there whose share of the step is below 1e-7
  // of the whole is such a mode, and a share below 1e-12 anywhere changes
  // nothing shown. A mode the output sees is damped by the terminations: a
  // pole of a larger share on or right of the axis is a search that fell
  // short. The check of the residues below confirms what is left out.
  long double whole = std::abs(to_ld(num.at(0) / den.c[0]));
  std::vector<long double> share(n);
  for (std::size_t k = 0; k < n; ++k) {
    share[k] = std::abs(to_ld(residues[k] / poles[k]));
    whole += share[k];
  }
  TimeModes m;
  const long double w_ref = h.w_ref;
  for (std::size_t k = 0; k < n; ++k) {
    const bool damped = poles[k].re < T(0);
    if (share[k] <= (damped ? 1e-12L : 1e-7L) * whole) continue;
    if (!damped) return std::nullopt;
    m.poles.push_back(to_ld(poles[k]) * w_ref);
    m.residues.push_back(to_ld(residues[k]) * w_ref);
  }
  m.direct = num.degree() == den_all.degree() ? to_ld(num.lead() / lead) : 0;
  m.dc = to_ld(num.at(0) / den_all.c[0]);
  // The residues must give back the transfer function: at 0, at the
  // middle and at the top of the poles' range.
  long double lo = std::numeric_limits<long double>::infinity(), hi = 0;
  for (const CL& p : m.poles) {
    lo = std::min(lo, std::abs(p));
    hi = std::max(hi, std::abs(p));
  }
  for (const long double w : {0.0L, std::sqrt(lo * hi), hi}) {
    const Complex<T> jw(T(0), real_of<T>(static_cast<double>(w / w_ref)));
    const CL from_poly = to_ld(value_and_size(num, jw).first / value_and_size(den_all, jw).first);
    long double size = std::abs(m.direct);
    for (std::size_t k = 0; k < m.poles.size(); ++k) {
      size += std::abs(m.residues[k] / (CL(0, w) - m.poles[k]));
    }
    if (!(std::abs(modes_transfer(m, w) - from_poly) <= 1e-9L * size)) return std::nullopt;
  }
  return m;
}

}  // namespace

TimeModes time_modes(const LadderTransfer& h, const std::vector<AllPassSection>& equalizer) {
  P num = h.numerator, den = h.denominator;
  num.trim();
  den.trim();
  if (den.degree() < 1 || num.is_zero() || num.degree() > den.degree()) {
    raise_bad_input("a time response needs a proper transfer function with a natural frequency");
  }
  for (const AllPassSection& s : equalizer) {
    if (!(std::isfinite(s.w0) && s.w0 > 0 && std::isfinite(s.q) && s.q > 0)) {
      raise_bad_input("an all-pass section needs a finite centre frequency and Q above 0");
    }
  }
  // Long double first (a tenth of the cost); where it falls short (a steep
  // design of high order), its roots polished by Newton's steps at 113
  // bits; where those do not settle, the whole search at 113 bits.
  const Polynomial<long double> den_ld = narrowed<long double>(den);
  std::vector<Complex<long double>> coarse;
  try {
    coarse = roots(den_ld);
  } catch (const Failure& f) {
    if (f.kind() != FailureKind::kNoConvergence) throw;
  }
  if (!coarse.empty()) {
    if (auto m = modes_in<long double>(h, equalizer, coarse)) return *m;
    std::vector<Complex<Real113>> fine;
    for (const Complex<long double>& z : coarse) {
      Complex<Real113> x(Real113::from_backend(Real113::Backend(z.re)),
                         Real113::from_backend(Real113::Backend(z.im)));
      bool settled = false;
      for (int i = 0; i < 8 && !settled; ++i) {
        Complex<Real113> v, slope;
        for (std::size_t k = den.c.size(); k > 0; --k) {
          slope = slope * x + v;
          v = v * x + Complex<Real113>(den.c[k - 1]);
        }
        if (slope.re == Real113(0) && slope.im == Real113(0)) break;
        const Complex<Real113> step = v / slope;
        x = x - step;
        settled = magnitude(step) <= ldexp(magnitude(x), -104);
      }
      if (z.im == 0) x.im = Real113(0);
      fine.push_back(x);
    }
    if (auto m = modes_in<Real113>(h, equalizer, fine)) return *m;
  }
  if (auto m = modes_in<Real113>(h, equalizer, roots(den))) return *m;
  throw Failure(FailureKind::kNoConvergence,
                "the ladder's natural frequencies lie too close to be told apart");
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

namespace {
constexpr std::size_t kGridAnchor = 1024;
}

std::vector<long double> TimeSeries::grid_values(long double dt, std::size_t n) const {
  std::vector<long double> out(n + 1);
  std::vector<CL> term(c.size()), factor(c.size());
  CL rot0 = 1, rot0_factor = std::exp(CL(0, a0_w * dt));
  for (std::size_t k = 0; k < c.size(); ++k) factor[k] = std::exp(q[k] * dt);
  for (std::size_t i = 0; i <= n; ++i) {
    const long double t = dt * static_cast<long double>(i);
    if (i % kGridAnchor == 0) {
      for (std::size_t k = 0; k < c.size(); ++k) term[k] = c[k] * std::exp(q[k] * t);
      rot0 = a0_w == 0 ? CL(1) : std::exp(CL(0, a0_w * t));
    }
    CL z = a0 * rot0;
    for (std::size_t k = 0; k < c.size(); ++k) {
      z += term[k];
      term[k] *= factor[k];
    }
    rot0 *= rot0_factor;
    switch (post) {
      case Post::kReal: out[i] = scale * z.real(); break;
      case Post::kImag: out[i] = scale * z.imag(); break;
      case Post::kMagnitude: out[i] = scale * std::abs(z); break;
    }
  }
  return out;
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
      if (envelope && p.imag() < 0) continue;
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
  // The grid: a sixteenth of the period of the fastest term that matters,
  // at least 1000 steps over the span: between two samples a term turns by
  // at most 22.5 degrees, so that every crossing and the peak is bracketed.
  long double total = 0;
  for (const CL& c : s.c) total += std::abs(c);
  long double fastest = 0;
  for (std::size_t k = 0; k < s.c.size(); ++k) {
    if (std::abs(s.c[k]) > 1e-9L * total) fastest = std::max(fastest, std::abs(s.q[k].imag()));
  }
  long double dt = end / 1000;
  if (fastest > 0) dt = std::min(dt, 2 * 3.14159265358979323846L / fastest / 16);
  std::size_t n = static_cast<std::size_t>(std::ceil(end / dt));
  n = std::min(std::max<std::size_t>(n, 1), kMaxFigureSamples);
  dt = end / static_cast<long double>(n);
  const std::vector<long double> f = s.grid_values(dt, n);
  // A root of g on [a, b] with g(a) and g(b) of opposite signs, by bisection
  // to 1e-13 of the span (the figures are shown to 9 digits at most).
  const long double resolution = end * 1e-13L;
  auto bisect = [&](auto g, long double a, long double b) {
    for (int i = 0; i < 80 && b - a > resolution; ++i) {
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
    // To 1e-9 of the span: the peak's value, flat there, to about 1e-18.
    for (int i = 0; i < 100 && b - a > end * 1e-9L; ++i) {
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
