/*
 * Expands a band-pass admittance N/D into ladder elements, one removal order at a time, and proves
 * the result by comparing gains. The extraction keeps one fraction and a degree t, with flags that
 * tell whether it now stands for Y or 1/Y and which of the two holds each end pole. Each token
 * peels off an element or a zero-shifting pair, lowers t, then has the fraction cut back to its
 * expected form, where leftovers above rounding are refused. The order is checked before any
 * arithmetic, and the finished ladder is evaluated from its rounded values against the function
 * before it is returned.
 */
#include "synthesis/bandpass_extraction.h"

#include <algorithm>
#include <cstdio>

#include "common/failure.h"
#include "common/real_traits.h"
#include "synthesis/self_check_frequencies.h"

namespace zl {

namespace {

using R = WorkReal;
using Poly = Polynomial<R>;
using Cx = Complex<R>;

R to_real(double d) { return RealTraits<R>::from_double(d); }

// Largest coefficient magnitude, the yardstick for calling a leftover rounding; 0 for a polynomial
// without coefficients.
R coefficient_scale(const Poly& p) {
  R m(0);
  for (const R& x : p.c) m = std::max(m, abs(x));
  return m;
}

// A coefficient that the form of the ladder cancels must be rounding beside
// the terms that cancelled: 2^-40 of them (the working precision leaves
// some 2^-200 in a well-carried function; the self-check judges the rest).
void check_cancelled(const R& left, const R& scale, const char* what) {
  if (abs(left) > ldexp(scale, -40)) {
    raise_bad_input(std::string("the band-pass function gives no ladder of this order (") +
                    what + ")");
  }
}

// Coefficients run from the constant upwards, so a zero put in front raises every power by one.
Poly times_s(const Poly& p) {
  Poly q = p;
  q.c.insert(q.c.begin(), R(0));
  return q;
}

// p / (s^2 + w2), whose remainder the zero makes 0.
Poly deflate(const Poly& num, const R& w2, const char* what) {
  // The divisor is w2 + 0 s + s^2, so the remainder has degree 1 at most and its two coefficients
  // are the whole test.
  auto [quot, rem] = divide(num, Poly(std::vector<R>{w2, R(0), R(1)}));
  const R scale = coefficient_scale(num);
  check_cancelled(rem.at(0), scale, what);
  check_cancelled(rem.at(1), scale, what);
  return quot;
}

// How an immittance behaves at 0 or at infinity.
enum class End { kPole, kZero, kFinite };

// N and D cut to the form that degree t and the ends ask: the coefficients
// dropped must be rounding.
void shape(Poly& N, Poly& D, int t, End at_inf, End at_0) {
  // With t = 4, a pole at infinity asks for degrees 4 over 3, a zero for 3 over 4, and a finite
  // value for 4 over 4.
  const int dn = at_inf == End::kZero ? t - 1 : t;
  const int dd = at_inf == End::kPole ? t - 1 : t;
  const R scale = std::max(coefficient_scale(N), coefficient_scale(D));
  for (Poly* p : {&N, &D}) {
    const int d = p == &N ? dn : dd;
    if (d < 0) raise_bad_input("the band-pass function gives no ladder of this order (degree)");
    for (int k = d + 1; k < static_cast<int>(p->c.size()); ++k) {
      check_cancelled(p->c[static_cast<std::size_t>(k)], scale, "a degree the order removes");
    }
    // Also pads a short polynomial with zeros, so that the extraction can index coefficients by
    // degree without testing sizes.
    p->c.resize(static_cast<std::size_t>(d + 1), R(0));
  }
  // The constant is made exactly 0, not just small, because the removal at 0 divides D by s by
  // dropping that coefficient.
  if (at_0 == End::kPole) {
    check_cancelled(D.c[0], scale, "a pole at 0");
    D.c[0] = R(0);
  } else if (at_0 == End::kZero) {
    check_cancelled(N.c[0], scale, "a zero at 0");
    N.c[0] = R(0);
  }
  // Written as two negated comparisons so that a NaN is refused along with 0; the scaling below
  // needs a usable leading coefficient.
  if (!(D.c[static_cast<std::size_t>(dd)] > R(0)) && !(D.c[static_cast<std::size_t>(dd)] < R(0))) {
    raise_bad_input("the band-pass function gives no ladder of this order (a vanishing degree)");
  }
  // Both scaled by one power of two, which keeps the ratio exact.
  int e = RealTraits<R>::log2_estimate(D.c[static_cast<std::size_t>(dd)]);
  // This brings D's leading coefficient near 1, so that magnitudes do not drift over successive
  // removals.
  for (Poly* p : {&N, &D}) {
    for (R& x : p->c) x = ldexp(x, -e);
  }
}

// k counts from 0, the text from 1, in the order of the steps from the source.
std::string step_name(const BandStep& s, std::size_t k) {
  std::string what;
  if (s.resonator) {
    what = s.place == Place::kShunt ? "trap" : "tank";
  } else {
    what = std::string(s.place == Place::kShunt ? "shunt " : "series ") +
           (s.kind == ElementKind::kCapacitor ? "capacitor" : "inductor");
  }
  return "the " + what + " of removal " + std::to_string(k + 1);
}

// An element not above 0: which, with which order.
[[noreturn]] void not_positive(const std::string& what, const std::vector<int>& tokens) {
  raise_bad_input("Element " + what + " is not above 0 with the removal order " +
                  band_tokens_text(tokens) + ": no ladder of this order");
}

// The transducer gain of the steps at j w, from the load, in Real113: the
// values are Real113's, and the chain loses a few of its 113 bits at most
// where 1e-10 dB asks for 35.
Real113 ladder_gain(const std::vector<BandStep>& steps, const Real113& load, const Real113& w) {
  using C = Complex<Real113>;
  const C s(Real113(0), w);
  // One ampere through the load puts `load` volts across it. The steps are stored from the source
  // end, hence the loop runs backwards.
  C V(load), I(Real113(1));
  const C one(Real113(1));
  for (std::size_t k = steps.size(); k > 0; --k) {
    const BandStep& st = steps[k - 1];
    C imm;
    if (st.resonator) {
      // shunt: the admittance of L + C in series; series: the impedance of
      // L parallel to C, both 1/(s L + 1/(s C)) with the roles of the
      // inductance and the capacitance exchanged.
      imm = st.place == Place::kShunt ? one / (s * C(st.L) + one / (s * C(st.C)))
                                      : one / (s * C(st.C) + one / (s * C(st.L)));
    } else {
      const bool c = st.kind == ElementKind::kCapacitor;
      // a capacitor's admittance in shunt (sC), impedance in series (1/sC).
      if (st.place == Place::kShunt) {
        imm = c ? s * C(st.value) : one / (s * C(st.value));
      } else {
        imm = c ? one / (s * C(st.value)) : s * C(st.value);
      }
    }
    // A shunt arm adds its current at the same voltage; a series arm adds its voltage at the same
    // current.
    if (st.place == Place::kShunt) {
      I = I + imm * V;
    } else {
      V = V + imm * I;
    }
  }
  return Real113(4) * load / (V + I).norm();
}

// The same gain seen from the input: Y = 1/3, a bare load of 3 ohms, gives (4/3)/(16/9) = 0.75, as
// ladder_gain does.
R function_gain(const BandAdmittance& y, const R& w) {
  const Cx Y = evaluate_jw(y.N, w) / evaluate_jw(y.D, w);
  return R(4) * Y.re / (Cx(R(1)) + Y).norm();
}

R self_check(const BandLadder& b, const BandLadderRequest& req) {
  // Held in a local of its own because `points` below refers to it when the request brings no
  // points.
  const std::vector<BandCheckPoint> computed =
      req.check_points.empty() ? band_check_points(req.y, req.zeros, req.bandwidth)
                               : std::vector<BandCheckPoint>();
  const std::vector<BandCheckPoint>& points = req.check_points.empty() ? computed : req.check_points;
  const Real113 ten_over_ln10 = Real113::rounded_from(to_real(4.342944819032518));
  Real113 worst(0);
  for (const BandCheckPoint& p : points) {
    const Real113 ratio = ladder_gain(b.steps, b.load, p.w) / p.gain;
    const Real113 dev = abs(ratio - Real113(1));
    // For a small deviation d, 10 log10(1 + d) is about 4.343 d: 1e-11 becomes 4.3e-11 dB. From
    // 0.1 up the figure is just 1 + d, far beyond the limit, so the ladder is refused anyway.
    const Real113 db = dev < Real113(1) / 10 ? ten_over_ln10 * dev : Real113(1) + dev;
    worst = std::max(worst, db);
  }
  return R::rounded_from(worst);
}

Real113 r113(const R& x) { return Real113::rounded_from(x); }

}  // namespace

std::vector<BandCheckPoint> band_check_points(const BandAdmittance& y, const std::vector<WorkReal>& zeros,
                                              const Real113& bandwidth) {
  const R bw = R::rounded_from(bandwidth);
  std::vector<R> ws;
  for (double W : kSelfCheckFrequencies) {
    // Solves W = (w - 1/w)/b for the positive w; 1/w is the mirror point, at -W. With b = 0.1 and
    // W = 1, h = 0.05 and w = 1.05125, its mirror 0.95125, which lie b apart.
    const R h = bw * to_real(W) / R(2);
    const R w = h + sqrt(h * h + R(1));
    ws.push_back(w);
    ws.push_back(R(1) / w);
  }
  for (const R& z : zeros) {
    for (double f : {0.97, 1.03, 0.999, 1.001}) ws.push_back(z * to_real(f));
  }
  std::vector<BandCheckPoint> out;
  for (const R& w : ws) {
    bool near = false;
    // At a transmission zero both gains vanish and their ratio means nothing, so points that fall
    // on one, from either list, are dropped.
    for (const R& z : zeros) near = near || abs(w - z) < z * to_real(1e-6);
    if (!near) out.push_back({Real113::rounded_from(w), Real113::rounded_from(function_gain(y, w))});
  }
  return out;
}

std::string band_tokens_text(const std::vector<int>& tokens) {
  std::string t;
  for (int k : tokens) {
    if (!t.empty()) t += ",";
    t += k == kZeroAtInfinity ? "inf" : std::to_string(k);
  }
  return t;
}

// For M = 1 and one zero above the centre, {1, -1, 0} passes; {-1, 1, 0} fails, since zero 1 at
// index 1 comes after the last removal at infinity, index 0.
bool band_tokens_ordered(const std::vector<int>& tokens, int M, const std::vector<bool>& above) {
  const int nz = static_cast<int>(above.size());
  int inf = 0, dc = 0;
  std::vector<int> seen(static_cast<std::size_t>(nz), 0);
  std::size_t last_inf = 0, last_dc = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const int t = tokens[i];
    if (t == kZeroAtInfinity) {
      ++inf;
      last_inf = i;
    } else if (t == kZeroAtDc) {
      ++dc;
      last_dc = i;
    } else if (t >= 1 && t <= nz) {
      ++seen[static_cast<std::size_t>(t - 1)];
    } else {
      return false;
    }
  }
  // With M at least 1 and both counts equal to it, last_inf and last_dc are real positions by the
  // time the loop below uses them.
  if (inf != M || dc != M || M < 1) return false;
  for (int s : seen) {
    if (s != 1) return false;
  }
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const int t = tokens[i];
    if (t < 1) continue;
    const bool up = above[static_cast<std::size_t>(t - 1)];
    if ((up && i > last_inf) || (!up && i > last_dc)) return false;
  }
  return true;
}

BandLadder extract_band_ladder(const BandLadderRequest& req) {
  const std::vector<R>& zeros = req.zeros;
  std::vector<bool> above;
  // A zero at exactly 1 counts as below the centre and shifts the pole at 0.
  for (const R& z : zeros) above.push_back(z > R(1));
  if (!band_tokens_ordered(req.tokens, req.M, above)) {
    raise_bad_input("the removal order " + band_tokens_text(req.tokens) + " is not one of " +
                    std::to_string(req.M) + " zeros at 0 (0), " + std::to_string(req.M) +
                    " at infinity (inf) and the finite zeros 1.." + std::to_string(zeros.size()) +
                    ", each finite zero before the last removal of the pole it shifts");
  }
  Poly N = req.y.N, D = req.y.D;
  N.trim();
  D.trim();
  int t = N.degree();
  // Each end removal lowers the degree by 1 and each finite zero by 2, so an admissible order ends
  // at t = 0.
  if (t != 2 * req.M + 2 * static_cast<int>(zeros.size())) {
    raise_bad_input("the band-pass admittance is not of the degree of its zeros");
  }
  bool x_is_y = true;            // N/D is the admittance Y
  bool inf_in_y = true, dc_in_y = true;  // where the poles at infinity and 0 are
  int rem_inf = req.M, rem_dc = req.M;
  auto ends = [&](End& at_inf, End& at_0) {
    // N/D has the pole when it is the immittance that holds it, and a zero there when its inverse
    // does; once the removals at that end are used up, the value is finite.
    at_inf = rem_inf == 0 ? End::kFinite : (inf_in_y == x_is_y ? End::kPole : End::kZero);
    at_0 = rem_dc == 0 ? End::kFinite : (dc_in_y == x_is_y ? End::kPole : End::kZero);
  };
  // Reads t, the counters and the flags, so each removal must update all of them before calling
  // this.
  auto reshape = [&]() {
    End a, b;
    ends(a, b);
    shape(N, D, t, a, b);
  };
  // Swapping N and D inverts the immittance; the pole flags stay, as they refer to Y and not to
  // N/D.
  auto face = [&](bool want_y) {
    if (x_is_y != want_y) {
      std::swap(N, D);
      x_is_y = want_y;
    }
  };
  // Checks that the given admittance really has its poles at both ends before anything is removed.
  reshape();
  BandLadder out;
  for (const int tok : req.tokens) {
    const std::size_t k = out.steps.size();
    if (tok == kZeroAtInfinity) {
      face(inf_in_y);
      BandStep st;
      st.token = tok;
      st.place = x_is_y ? Place::kShunt : Place::kSeries;
      st.kind = x_is_y ? ElementKind::kCapacitor : ElementKind::kInductor;
      // The residue at infinity. For Y = (2s^2 + s + 2)/s, t = 2 and v = 2: a shunt capacitor of
      // 2, leaving (s + 2)/s.
      const R v = N.c[static_cast<std::size_t>(t)] / D.c[static_cast<std::size_t>(t - 1)];
      if (!(v > R(0))) not_positive(step_name(st, k), req.tokens);
      N = N - v * times_s(D);
      st.value = r113(v);
      out.steps.push_back(st);
      --rem_inf;
      // With the pole gone whole, the remainder vanishes at infinity if removals there are left,
      // so its inverse holds the next pole.
      inf_in_y = !inf_in_y;
      --t;
      reshape();
    } else if (tok == kZeroAtDc) {
      face(dc_in_y);
      BandStep st;
      st.token = tok;
      st.place = x_is_y ? Place::kShunt : Place::kSeries;
      st.kind = x_is_y ? ElementKind::kInductor : ElementKind::kCapacitor;
      // D has no constant term here, so D1 is D/s, and X - r/s = (N - r D1)/(s D1). From (s +
      // 2)/s, r = 2 gives an inductor of 1/2 and leaves 1/1, the load.
      Poly D1 = D;
      D1.c.erase(D1.c.begin());
      const R r = N.c[0] / D1.c[0];
      if (!(r > R(0))) not_positive(step_name(st, k), req.tokens);
      Poly N1 = N - r * D1;
      check_cancelled(N1.at(0), coefficient_scale(N), "a pole at 0 removed whole");
      N1.c.erase(N1.c.begin());
      N = N1;
      D = D1;
      st.value = r113(R(1) / r);
      out.steps.push_back(st);
      --rem_dc;
      dc_in_y = !dc_in_y;
      --t;
      reshape();
    } else {
      const R w = zeros[static_cast<std::size_t>(tok - 1)];
      const R w2 = w * w;
      const bool up = above[static_cast<std::size_t>(tok - 1)];
      face(up ? inf_in_y : dc_in_y);
      const bool from_y = x_is_y;
      // At a transmission zero no power enters, so the immittance is purely imaginary there; a
      // real part that is not rounding fails the deflation below.
      const Cx y = evaluate_jw(N, w) / evaluate_jw(D, w);
      BandStep part;
      part.token = tok;
      part.partial = true;
      part.place = from_y ? Place::kShunt : Place::kSeries;
      Poly N1;
      if (up) {
        // X - k s vanishes at j w.
        part.kind = from_y ? ElementKind::kCapacitor : ElementKind::kInductor;
        // From j Im X = v j w: Im X = 3 at w = 2 takes v = 1.5.
        const R v = y.im / w;
        if (!(v > R(0))) not_positive(step_name(part, k), req.tokens);
        N1 = N - v * times_s(D);
        N1.c.resize(static_cast<std::size_t>(t + 1), R(0));
        // The removal is partial, so t stays and the pole must survive with a positive residue for
        // the later whole removal.
        if (!(N1.c[static_cast<std::size_t>(t)] > R(0))) {
          part.partial = false;
          BandStep later;
          later.place = part.place;
          later.kind = part.kind;
          not_positive(step_name(later, k + 2) + " (what the zero leaves of the pole)", req.tokens);
        }
        part.value = r113(v);
      } else {
        // X - r / s vanishes at j w.
        part.kind = from_y ? ElementKind::kInductor : ElementKind::kCapacitor;
        // r/(j w) = -j r/w, so r = -w Im X: Im X = -4 at w = 0.5 gives r = 2, an element of 1/2.
        const R r = -w * y.im;
        if (!(r > R(0))) not_positive(step_name(part, k), req.tokens);
        Poly D1 = D;
        D1.c.erase(D1.c.begin());
        N1 = N - r * D1;
        if (!(N1.c[0] / D1.c[0] > R(0))) {
          not_positive(step_name(part, k + 2) + " (what the zero leaves of the pole)", req.tokens);
        }
        part.value = r113(R(1) / r);
      }
      out.steps.push_back(part);
      const Poly Q = deflate(N1, w2, "the immittance keeps no zero at a transmission zero");
      // The pole of D / ((s^2 + w^2) Q) at j w: a s / (s^2 + w^2).
      const Cx jw(R(0), w);
      // Q is N1 without its factor s^2 + w^2, so this is the residue of the inverse; only rounding
      // is lost with the imaginary part.
      const R a = (evaluate_jw(D, w) / (jw * evaluate_jw(Q, w))).re;
      BandStep res;
      res.token = tok;
      res.resonator = true;
      res.place = from_y ? Place::kSeries : Place::kShunt;
      if (!(a > R(0))) not_positive(step_name(res, k + 1), req.tokens);
      // a s/(s^2 + w^2) = 1/(s/a + w^2/(a s)), hence one element 1/a and the other a/w^2, resonant
      // at w. With a = 2 and w = 2 both are 0.5, and L C = 1/4.
      if (from_y) {
        res.C = r113(R(1) / a);
        res.L = r113(a / w2);
      } else {
        res.L = r113(R(1) / a);
        res.C = r113(a / w2);
      }
      out.steps.push_back(res);
      // The inverse less its resonator is (D - a s Q)/((s^2 + w^2) Q) = D2/Q, so the immittance
      // goes on as Q/D2. The end poles stay where they were, and the flags and counters with them.
      const Poly D2 = deflate(D - a * times_s(Q), w2,
                              "the inverse keeps a pole at a transmission zero");
      N = Q;
      D = D2;
      t -= 2;
      reshape();
    }
  }
  // What is left is the load: a conductance or a resistance.
  if (t != 0) raise_bad_input("the band-pass function gives no ladder of this order (the end)");
  const R x = N.c[0] / D.c[0];
  if (!(x > R(0))) raise_bad_input("the band-pass ladder's load is not above 0");
  // The load is kept in ohms, so a remainder that is an admittance is inverted. It must be set
  // before the self-check, which starts its chain from it.
  out.load = r113(x_is_y ? R(1) / x : x);
  const R worst = self_check(out, req);
  // The negated comparison refuses a NaN too.
  if (!(worst <= to_real(1e-10))) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", worst.to_double());
    raise_bad_input("the band-pass ladder of the removal order " + band_tokens_text(req.tokens) +
                    " differs from its function by " + buf +
                    " dB: the working precision does not carry it");
  }
  out.self_check_db = r113(worst);
  return out;
}

}  // namespace zl
