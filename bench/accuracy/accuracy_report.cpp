// Accuracy report of the synthesis for equal-ripple low-pass filters with all
// transmission zeros at infinity (NZ = 0, M = n), orders 2 to 25, ripples
// 0.01, 0.1, 0.5, 1 and 3 dB.
//
// Every filter (order and ripple) runs the numeric steps of both programs
// through the library: mode polynomial, factors, natural modes, impedance
// polynomials, then the extraction with the structure 2,3,2,3,... and, doubly
// terminated, the second pass from the load end and the load ratio, as
// REALIZ does them. It runs three ways:
//   56-bit     the Real, the polynomials handed straight to the extraction;
//   via file   the Real, the polynomials passed through the text of
//              "DAT1.FIL" (16 significant digits) as between the programs;
//   113-bit    the same steps on Real113.
// The element values are compared with the closed-form prototype values
// computed in Real113 (tests/support/prototype.h), the singly terminated
// ladder's insertion loss (analysis/response.h) with the ideal
// equal-ripple loss, and the intermediate results of the 56-bit run with
// those of the 113-bit run, to show which step loses the digits.
//
// A plain program: it prints its tables on standard output and returns 0;
// a filter whose run fails is listed, not fatal.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "analysis/response.h"
#include "common/data_file.h"
#include "common/failure.h"
#include "common/number_text.h"
#include "common/real.h"
#include "modes/impedance.h"
#include "modes/intake.h"
#include "modes/mode_polynomial.h"
#include "modes/natural_modes.h"
#include "modes/root_finder.h"
#include "modes/termination.h"
#include "realiz/extraction.h"
#include "realiz/intake.h"
#include "realiz/structure.h"
#include "tests/support/realized_ladder.h"
#include "tests/support/prototype.h"

namespace zl {
namespace {

using test::DoublyPrototype;
using test::SinglyPrototype;

constexpr int kMinOrder = 2;
constexpr int kMaxOrder = 25;
const char* const kRipples[] = {"0.01", "0.1", "0.5", "1", "3"};
// The loss is compared at kSweepPoints + 1 frequencies from 0 to kSweepTop
// rad/s: the pass band and the stop band up to three times the edge.
constexpr int kSweepPoints = 3000;
constexpr long double kSweepTop = 3;
// Element errors above this are listed one by one.
constexpr double kListedError = 1e-9;
// Searches longer than this are listed one by one.
constexpr int kManyIterations = 100;
constexpr double kInfinite = std::numeric_limits<double>::infinity();

template <class T>
T decimal(const char* text) {
  Decimal n;
  if (!parse_whole_text(text, n)) raise_bad_input(std::string("bad ") + text);
  const std::optional<T> v = to_real<T>(n);
  if (!v) raise_bad_input(std::string("out of range: ") + text);
  return *v;
}

Real113 to113(const Real& x) { return Real113::rounded_from(x); }
const Real113& to113(const Real113& x) { return x; }

double rel_error(const Real113& got, const Real113& want) {
  if (want.is_zero()) return got.is_zero() ? 0 : kInfinite;
  return abs((got - want) / want).to_double();
}

// The numeric steps of MODES for NZ = 0, M = n.
template <class T>
struct Modes {
  ModePolynomial<T> mp;
  Factors<T> f;
  ImpedancePolynomials<T> z;
};

template <class T>
Modes<T> run_modes(int n, const T& AMAX) {
  Modes<T> m;
  const std::array<T, kModesSize> ZEROS{};
  m.mp = build_mode_polynomial(ZEROS, Count{0}, static_cast<Count>(n), AMAX);
  m.f = find_factors(m.mp.MP, m.mp.ORDER);
  convert_modes(m.f, m.mp.ORDER);  // its failures end a run as well
  m.z = build_impedance(m.mp, m.f);
  return m;
}

// The start of a pass as REALIZ sets it up, from polynomials of any
// precision: N = NQ, NUM = P + Q (Q = 0 singly terminated), DEN = R, no
// zeros to remove.
template <class T>
Ladder<T> start_from(const ImpedancePolynomials<T>& z, bool doubly) {
  if (z.NQ < 0 || z.NQ > kPolySize - 1) {
    raise_bad_input("NQ = " + std::to_string(z.NQ) + " is outside 0 to 16");
  }
  Ladder<T> L;
  L.N = z.NQ;
  for (int i = 0; i <= z.NQ; ++i) {
    L.NUM[i] = z.P[i] + (doubly ? z.Q[i] : T(0));
  }
  const int last_r = z.EVEN != 0 ? z.NQ - 1 : z.NQ;
  for (int i = 0; i <= last_r; ++i) L.DEN[i] = z.R[i];
  return L;
}

// The slots after clean-up, and for a doubly terminated ladder the load
// ratio RLOAD/RIN.
template <class T>
struct Realization {
  std::array<T, kSlotSize + 1> CN{}, LN{};
  std::optional<T> ratio;
};

// The structure 2,3,2,3,... of n sections: shunt capacitor first.
Structure alternating_structure(int n) {
  Structure s;
  for (int k = 1; k <= n; ++k) s.CODE[k] = Real(k % 2 == 1 ? 2 : 3);
  s.items = n;
  return s;
}

// Both passes as REALIZ runs them; start(reversed) gives a fresh pass.
template <class T, class Start>
Realization<T> realize(int n, bool doubly, Start start) {
  const Structure s = alternating_structure(n);
  const Count NSEC = static_cast<Count>(n);
  const Count NROWS = static_cast<Count>(n);
  if (!valid_structure(s, NSEC, Count{0})) raise_bad_input("bad structure");
  Realization<T> r;
  Ladder<T> L = start(false);
  extract(L, s.CODE, NSEC);
  clean_slots(L.CN, L.LN, NROWS);
  r.CN = L.CN;
  r.LN = L.LN;
  if (doubly) {
    Ladder<T> back = start(true);
    extract(back, second_pass_codes(s, NSEC), 2);
    clean_slots(back.CN, back.LN, NROWS);
    r.ratio = load_ratio(L.CN[NROWS], L.LN[NROWS], back.CN, back.LN);
  }
  return r;
}

template <class T>
Realization<T> realize_from(const ImpedancePolynomials<T>& z, int n,
                            bool doubly) {
  return realize<T>(n, doubly, [&](bool) { return start_from(z, doubly); });
}

// The Real run as the programs pass the data: "DAT1.FIL" written by MODES
// and read by REALIZ, both passes reading it.
Realization<Real> realize_via_file(const ImpedancePolynomials<Real>& z, int n,
                                   const Real& AMAX, bool doubly) {
  Specification data;  // as read from "DATA.FIL"
  data.NZ = 0;
  data.M = static_cast<Count>(n);
  data.AMAX = AMAX;
  data.WP = Real(1);
  const std::string text =
      dat1_text(z, static_cast<Count>(doubly ? 2 : 1), data);
  return realize<Real>(n, doubly, [&](bool reversed) {
    DataReader in("DAT1.FIL", text);
    const Dat1 d = read_dat1(in);
    if (termination_of(d) != (doubly ? 2 : 1)) {
      raise_bad_input("termination read back differs");
    }
    return start_pass<Real>(d, reversed);
  });
}

// The largest relative error of the elements 1..n (shunt capacitors in the
// odd slots, series inductors in the even ones) and of the load against g;
// infinite when a slot holds the wrong kind of element.
template <class T>
double element_error(const Realization<T>& r, int n,
                     const std::vector<Real113>& g,
                     const std::optional<Real113>& load_r) {
  double worst = 0;
  for (int k = 1; k <= n; ++k) {
    const bool shunt = k % 2 == 1;
    const T& value = shunt ? r.CN[k] : r.LN[k];
    const T& other = shunt ? r.LN[k] : r.CN[k];
    if (!(other == T(0))) return kInfinite;
    worst = std::max(worst, rel_error(to113(value), g[k]));
  }
  if (load_r) {
    if (!r.ratio) return kInfinite;
    worst = std::max(worst, rel_error(to113(*r.ratio), *load_r));
  }
  return worst;
}

// The largest |loss - ideal| over the sweep, in dB, separately for the pass
// band (w <= 1) and the stop band (w > 1). The ideal of a singly terminated
// ladder is taken relative to its value at w = 0, as its loss is.
struct LossDeviation {
  double pass = 0, stop = 0;
};

template <class T>
LossDeviation loss_deviation(const Realization<T>& r, int n, long double AMAX) {
  const Network net = test::network_from_slots(r.CN, r.LN, n, r.ratio);
  const long double dc =
      r.ratio ? 0.0L : test::equal_ripple_loss_db(n, AMAX, 0);
  LossDeviation d;
  for (int i = 0; i <= kSweepPoints; ++i) {
    const long double w = kSweepTop * i / kSweepPoints;
    const long double ideal = test::equal_ripple_loss_db(n, AMAX, w) - dc;
    const double dev =
        static_cast<double>(std::fabs(insertion_loss_db(net, w) - ideal));
    // A NaN deviation must show, not vanish in std::max.
    double& slot = w <= 1 ? d.pass : d.stop;
    slot = std::isnan(dev) ? kInfinite : std::max(slot, dev);
  }
  return d;
}

// Intermediate results of the 56-bit run against the 113-bit run.
struct StepErrors {
  double factors = 0;  // worst factor (QB, QC), each matched to the nearest
  double poly = 0;     // P, Q and R, each relative to its largest coefficient
};

StepErrors step_errors(const Modes<Real>& lo, const Modes<Real113>& hi) {
  StepErrors e;
  const int nq = lo.f.NQ;
  for (int j = 1; j <= nq; ++j) {
    double best = kInfinite;
    for (int m = 1; m <= nq; ++m) {
      const Real113 dB = abs(to113(lo.f.QB[j]) - hi.f.QB[m]);
      const Real113 dC = abs(to113(lo.f.QC[j]) - hi.f.QC[m]);
      const Real113 size = abs(hi.f.QB[m]) + abs(hi.f.QC[m]);
      best = std::min(best, ((dB + dC) / size).to_double());
    }
    e.factors = std::max(e.factors, best);
  }
  if (lo.mp.ORDER % 2 != 0) {
    e.factors = std::max(e.factors, rel_error(to113(lo.f.ZR), hi.f.ZR));
  }
  auto normwise = [&](const std::array<Real, kModesSize>& a,
                      const std::array<Real113, kModesSize>& b) {
    Real113 diff = Real113(0), size = Real113(0);
    for (int i = 0; i <= nq; ++i) {
      diff = std::max(diff, abs(to113(a[i]) - b[i]));
      size = std::max(size, abs(b[i]));
    }
    return size.is_zero() ? 0.0 : (diff / size).to_double();
  };
  e.poly = std::max({normwise(lo.z.P, hi.z.P), normwise(lo.z.Q, hi.z.Q),
                     normwise(lo.z.R, hi.z.R)});
  return e;
}

// The 113-bit polynomials rounded to the Real.
ImpedancePolynomials<Real> rounded_polys(
    const ImpedancePolynomials<Real113>& z) {
  ImpedancePolynomials<Real> out;
  out.NQ = z.NQ;
  out.EVEN = z.EVEN;
  for (int i = 0; i < kModesSize; ++i) {
    out.P[i] = Real::rounded_from(z.P[i]);
    out.Q[i] = Real::rounded_from(z.Q[i]);
    out.R[i] = Real::rounded_from(z.R[i]);
  }
  return out;
}

// The 113-bit polynomials with P and R (pr) and Q (q) replaced by those of
// the 56-bit run where asked, widened exactly.
ImpedancePolynomials<Real113> mixed_polys(
    const ImpedancePolynomials<Real113>& hi,
    const ImpedancePolynomials<Real>& lo, bool pr, bool q) {
  ImpedancePolynomials<Real113> out = hi;
  for (int i = 0; i < kModesSize; ++i) {
    if (pr) {
      out.P[i] = to113(lo.P[i]);
      out.R[i] = to113(lo.R[i]);
    }
    if (q) out.Q[i] = to113(lo.Q[i]);
  }
  return out;
}

// Everything measured for one filter; a figure that could not be
// formed because its run failed stays NaN.
struct CaseResult {
  int n = 0;
  const char* ripple = "";
  std::vector<std::string> failures;  // "<run>: <failure line>"
  int newton = 0, bairstow_max = 0, bairstow_sum = 0;  // 56-bit run
  int newton113 = 0, bairstow113_max = 0;
  double dt56 = NAN, dt_file = NAN, dt113 = NAN;
  double st56 = NAN, st_file = NAN, st113 = NAN;
  LossDeviation st_loss{NAN, NAN}, dt_loss{NAN, NAN};
  StepErrors steps{NAN, NAN};
  double dt_extract_only = NAN;  // 56-bit extraction of the 113-bit polys
  double dt_polys_only = NAN;    // 113-bit extraction of the 56-bit polys
  double dt_pr_only = NAN;       // the same with the 113-bit Q
  double dt_q_only = NAN;        // the same with the 113-bit P and R
  double st_extract_only = NAN;
};

template <class F>
bool attempt(CaseResult& r, const char* run, F&& f) {
  try {
    f();
    return true;
  } catch (const Failure& failure) {
    r.failures.push_back(std::string(run) + ": " + failure.line());
    return false;
  }
}

CaseResult measure(int n, const char* ripple) {
  CaseResult r;
  r.n = n;
  r.ripple = ripple;
  const Real AMAX = decimal<Real>(ripple);
  const Real113 AMAX113 = decimal<Real113>(ripple);
  const long double AMAX_ld = std::stold(ripple);

  const DoublyPrototype<Real113> dp =
      test::doubly_terminated_prototype(n, AMAX113);
  const SinglyPrototype<Real113> sp =
      test::singly_terminated_prototype(n, AMAX113);
  const std::optional<Real113> dload(dp.load_r);
  const std::optional<Real113> no_load;

  std::optional<Modes<Real>> lo;
  std::optional<Modes<Real113>> hi;
  attempt(r, "56-bit modes", [&] { lo = run_modes(n, AMAX); });
  attempt(r, "113-bit modes", [&] { hi = run_modes(n, AMAX113); });

  if (lo) {
    r.newton = lo->f.newton_iterations;
    for (int j = 1; j <= (n - 2) / 2; ++j) {
      r.bairstow_max = std::max(r.bairstow_max, lo->f.bairstow_iterations[j]);
      r.bairstow_sum += lo->f.bairstow_iterations[j];
    }
    attempt(r, "56-bit doubly", [&] {
      const Realization<Real> d = realize_from(lo->z, n, true);
      r.dt56 = element_error(d, n, dp.g, dload);
      r.dt_loss = loss_deviation(d, n, AMAX_ld);
    });
    attempt(r, "56-bit singly", [&] {
      const Realization<Real> s = realize_from(lo->z, n, false);
      r.st56 = element_error(s, n, sp.g, no_load);
      r.st_loss = loss_deviation(s, n, AMAX_ld);
    });
    attempt(r, "file doubly", [&] {
      r.dt_file =
          element_error(realize_via_file(lo->z, n, AMAX, true), n, dp.g, dload);
    });
    attempt(r, "file singly", [&] {
      r.st_file = element_error(realize_via_file(lo->z, n, AMAX, false), n,
                                sp.g, no_load);
    });
  }
  if (hi) {
    r.newton113 = hi->f.newton_iterations;
    for (int j = 1; j <= (n - 2) / 2; ++j) {
      r.bairstow113_max =
          std::max(r.bairstow113_max, hi->f.bairstow_iterations[j]);
    }
    attempt(r, "113-bit doubly", [&] {
      r.dt113 = element_error(realize_from(hi->z, n, true), n, dp.g, dload);
    });
    attempt(r, "113-bit singly", [&] {
      r.st113 = element_error(realize_from(hi->z, n, false), n, sp.g, no_load);
    });
    attempt(r, "56-bit extraction of 113-bit polynomials", [&] {
      const ImpedancePolynomials<Real> z = rounded_polys(hi->z);
      r.dt_extract_only =
          element_error(realize_from(z, n, true), n, dp.g, dload);
      r.st_extract_only =
          element_error(realize_from(z, n, false), n, sp.g, no_load);
    });
  }
  if (lo && hi) {
    r.steps = step_errors(*lo, *hi);
    attempt(r, "113-bit extraction of 56-bit polynomials", [&] {
      auto error_of = [&](bool pr, bool q) {
        return element_error(
            realize_from(mixed_polys(hi->z, lo->z, pr, q), n, true), n, dp.g,
            dload);
      };
      r.dt_polys_only = error_of(true, true);
      r.dt_pr_only = error_of(true, false);
      r.dt_q_only = error_of(false, true);
    });
  }
  return r;
}

// The worse of two figures, a NaN (a run that failed) winning.
double worse(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return NAN;
  return std::max(a, b);
}

std::string figure(double x) {
  if (std::isnan(x)) return "failed";
  if (std::isinf(x)) return "wrong";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1e", x);
  return buf;
}

void print_rule(int width) {
  std::printf("%s\n", std::string(width, '-').c_str());
}

}  // namespace
}  // namespace zl

int main() {
  using namespace zl;
  const auto start = std::chrono::steady_clock::now();
  std::vector<CaseResult> all;
  for (int n = kMinOrder; n <= kMaxOrder; ++n) {
    for (const char* ripple : kRipples) all.push_back(measure(n, ripple));
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();

  std::printf(
      "Equal-ripple low-pass, NZ = 0, M = n, structure 2,3,2,3,...; each row "
      "the worst over\nthe ripples 0.01, 0.1, 0.5, 1 and 3 dB.\n\n");
  std::printf(
      "Iterations: Newton steps of the real root (odd n), the most Bairstow "
      "iterations of\none quadratic search and their sum over the searches "
      "(56-bit run), and the\nsame two maxima of the 113-bit run.\n"
      "Element errors: the largest relative error of g(1..n), and of the "
      "load (RLOAD/RIN)\nof a doubly terminated ladder, against the "
      "closed-form prototype in 113 bits.\n"
      "Loss: the largest |loss - ideal| in dB of the 56-bit singly (ST) and "
      "doubly (DT)\nterminated ladders, w in [0, 1] and in (1, 3], %d + 1 "
      "points.\n\n",
      kSweepPoints);
  std::printf(
      " n | Newton  Bairstow   113-bit |  DT elements, 56-bit     "
      "113-bit |  ST elements, 56-bit     113-bit | ST loss dB        | DT "
      "loss dB\n"
      "   |         max  sum   N   B   |  direct   via file       "
      "        |  direct   via file               | pass     stop     | pass "
      "    stop\n");
  print_rule(150);
  for (int n = kMinOrder; n <= kMaxOrder; ++n) {
    int newton = 0, bmax = 0, bsum = 0, n113 = 0, b113 = 0;
    double dt56 = 0, dtf = 0, dt113 = 0, st56 = 0, stf = 0, st113 = 0;
    double stp = 0, sts = 0, dtp = 0, dts = 0;
    for (const CaseResult& r : all) {
      if (r.n != n) continue;
      newton = std::max(newton, r.newton);
      bmax = std::max(bmax, r.bairstow_max);
      bsum = std::max(bsum, r.bairstow_sum);
      n113 = std::max(n113, r.newton113);
      b113 = std::max(b113, r.bairstow113_max);
      dt56 = worse(dt56, r.dt56);
      dtf = worse(dtf, r.dt_file);
      dt113 = worse(dt113, r.dt113);
      st56 = worse(st56, r.st56);
      stf = worse(stf, r.st_file);
      st113 = worse(st113, r.st113);
      stp = worse(stp, r.st_loss.pass);
      sts = worse(sts, r.st_loss.stop);
      dtp = worse(dtp, r.dt_loss.pass);
      dts = worse(dts, r.dt_loss.stop);
    }
    std::printf(
        "%2d | %4d  %4d %4d %4d %4d  | %8s  %8s  %8s | %8s  %8s  %8s | %8s "
        "%8s | %8s %8s\n",
        n, newton, bmax, bsum, n113, b113, figure(dt56).c_str(),
        figure(dtf).c_str(), figure(dt113).c_str(), figure(st56).c_str(),
        figure(stf).c_str(), figure(st113).c_str(), figure(stp).c_str(),
        figure(sts).c_str(), figure(dtp).c_str(), figure(dts).c_str());
  }

  std::printf(
      "\nWhere the digits go (56-bit run against 113-bit run, doubly "
      "terminated unless ST):\n"
      "  factors    worst quadratic factor (|dQB| + |dQC|)/(|QB| + |QC|), "
      "and ZR\n"
      "  P,Q,R      worst of the three, max |dP(i)| / max |P(i)|\n"
      "  polys only elements of the 113-bit extraction of the 56-bit "
      "polynomials\n"
      "  P,R / Q    the same with only P and R, or only Q, from the 56-bit "
      "run\n"
      "  extr. only elements of the 56-bit extraction of the 113-bit "
      "polynomials rounded\n"
      "  total      elements of the 56-bit run (as in the first table)\n\n");
  std::printf(
      " n |  factors    P,Q,R    | polys only  P,R       Q         extr. "
      "only   total    | ST extr. only  total\n");
  print_rule(108);
  for (int n = kMinOrder; n <= kMaxOrder; ++n) {
    double fac = 0, poly = 0, po = 0, pr = 0, qo = 0, eo = 0, tot = 0;
    double seo = 0, stot = 0;
    for (const CaseResult& r : all) {
      if (r.n != n) continue;
      fac = worse(fac, r.steps.factors);
      poly = worse(poly, r.steps.poly);
      po = worse(po, r.dt_polys_only);
      pr = worse(pr, r.dt_pr_only);
      qo = worse(qo, r.dt_q_only);
      eo = worse(eo, r.dt_extract_only);
      tot = worse(tot, r.dt56);
      seo = worse(seo, r.st_extract_only);
      stot = worse(stot, r.st56);
    }
    std::printf(
        "%2d | %8s  %8s    | %8s    %8s  %8s  %8s   %8s   | %8s    %8s\n", n,
        figure(fac).c_str(), figure(poly).c_str(), figure(po).c_str(),
        figure(pr).c_str(), figure(qo).c_str(), figure(eo).c_str(),
        figure(tot).c_str(), figure(seo).c_str(), figure(stot).c_str());
  }

  std::printf(
      "\nDT element errors of the 56-bit run by ripple (dB), and of the "
      "113-bit run:\n\n"
      " n |");
  for (const char* ripple : kRipples) std::printf("  %8s", ripple);
  std::printf("   |");
  for (const char* ripple : kRipples) std::printf("  %8s", ripple);
  std::printf("\n");
  print_rule(110);
  for (int n = kMinOrder; n <= kMaxOrder; ++n) {
    std::printf("%2d |", n);
    for (const CaseResult& r : all) {
      if (r.n == n) std::printf("  %8s", figure(r.dt56).c_str());
    }
    std::printf("   |");
    for (const CaseResult& r : all) {
      if (r.n == n) std::printf("  %8s", figure(r.dt113).c_str());
    }
    std::printf("\n");
  }

  std::printf(
      "\nSearches of the 56-bit run that took more than %d iterations (the "
      "113-bit run's\ncount in brackets); from the %dth on a search also "
      "ends on the relative stall\nbound:\n",
      kManyIterations, kStallFrom);
  int slow = 0;
  for (const CaseResult& r : all) {
    if (r.newton > kManyIterations) {
      std::printf("  n = %2d, AMAX = %-4s  Newton %d (%d)\n", r.n, r.ripple,
                  r.newton, r.newton113);
      ++slow;
    }
    if (r.bairstow_max > kManyIterations) {
      std::printf(
          "  n = %2d, AMAX = %-4s  Bairstow, most in one search %d (%d), all "
          "searches %d\n",
          r.n, r.ripple, r.bairstow_max, r.bairstow113_max, r.bairstow_sum);
      ++slow;
    }
  }
  if (slow == 0) std::printf("  none\n");

  std::printf("\nFilters with a failure or an element error above %.0e:\n",
              kListedError);
  int listed = 0;
  for (const CaseResult& r : all) {
    std::vector<std::string> lines = r.failures;
    const struct {
      const char* what;
      double value;
    } errors[] = {{"DT 56-bit", r.dt56},      {"DT via file", r.dt_file},
                  {"DT 113-bit", r.dt113},    {"ST 56-bit", r.st56},
                  {"ST via file", r.st_file}, {"ST 113-bit", r.st113}};
    for (const auto& e : errors) {
      if (!std::isnan(e.value) && e.value > kListedError) {
        lines.push_back(std::string(e.what) + " element error " +
                        figure(e.value));
      }
    }
    for (const std::string& line : lines) {
      std::printf("  n = %2d, AMAX = %-4s  %s\n", r.n, r.ripple, line.c_str());
      ++listed;
    }
  }
  if (listed == 0) std::printf("  none\n");
  std::printf("\n%zu filters in %.1f s.\n", all.size(), seconds);
  return 0;
}
