#include "synthesis/ladder_extraction.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>

#include "analysis/assign_nodes.h"
#include "common/data_file.h"
#include "common/real_traits.h"
#include "synthesis/self_check_frequencies.h"
#include "synthesis/spectral_factors.h"

namespace zl {

namespace {

// Every step in twice the precision of the results (spectral_factors.h).
using R = WorkReal;
using Poly = Polynomial<R>;
using Cx = Complex<R>;

enum class SlotKind { kShuntC, kSeriesL, kTank };

struct Slot {
  SlotKind kind;
  R C, L;  // kShuntC: C; kSeriesL: L; kTank: both
};

// An element not above 0: the attempt moves on to another removal order.
struct NotPositive {
  std::string element;
};

struct Attempt {
  std::vector<Slot> slots;
  R load;  // doubly terminated: RL/RS
  std::optional<NotPositive> bad;
};

// A coefficient that the form of the ladder cancels must be rounding beside
// the terms that cancelled; 2^-20 of them tells a function that is not of
// this form from one that the precision carries poorly (the self-check judges the
// latter).
void check_cancelled(const R& left, const R& scale, const char* what) {
  if (abs(left) > ldexp(scale, -20)) {
    raise_bad_input(std::string("the polynomials give no pi ladder (") + what +
                    "): they are not of this form, or beyond what the working precision carries");
  }
}

R coefficient_scale(const Poly& p) {
  R m(0);
  for (const R& x : p.c) m = std::max(m, abs(x));
  return m;
}

// p with its top coefficients beyond degree d dropped (they are what a
// subtraction left of terms that cancel).
Poly truncated(Poly p, int d) {
  p.c.resize(static_cast<std::size_t>(d + 1), R(0));
  return p;
}

// num / (s^2 + w2) whose remainder the form of the ladder makes 0.
Poly deflate(const Poly& num, const R& w2, const char* what) {
  Poly q = Poly(std::vector<R>{w2, R(0), R(1)});
  auto [quot, rem] = divide(num, q);
  const R scale = coefficient_scale(num);
  check_cancelled(rem.at(0), scale, what);
  check_cancelled(rem.at(1), scale, what);
  return quot;
}

std::string element_name(const char* letter, std::size_t slot) {
  return letter + std::to_string(slot + 1);
}

// The expansion for one removal order (zero indices from 0).
Attempt expand(Poly N, Poly D, const std::vector<R>& zeros,
               const std::vector<int>& removal, bool doubly) {
  Attempt a;
  int d = D.degree();  // N has degree d + 1
  for (int number : removal) {
    const R w = zeros[static_cast<std::size_t>(number - 1)];
    const R w2 = w * w;
    const std::size_t k = a.slots.size();
    // Partial removal of the pole at infinity: Y - sC vanishes at j w.
    const Cx y = evaluate_jw(N, w) / evaluate_jw(D, w);
    const R C = y.im / w;
    const R C_all = N.c[static_cast<std::size_t>(d + 1)] / D.c[static_cast<std::size_t>(d)];
    if (!(C > R(0))) {
      a.bad = NotPositive{element_name("C", k)};
      return a;
    }
    Poly sD = Poly(std::vector<R>(1, R(0)));
    sD.c.insert(sD.c.end(), D.c.begin(), D.c.end());
    Poly N1 = truncated(N - C * sD, d + 1);
    if (!(C < C_all) || !(N1.c[static_cast<std::size_t>(d + 1)] > R(0))) {
      a.bad = NotPositive{element_name("C", k + 2)};
      return a;
    }
    a.slots.push_back({SlotKind::kShuntC, C, R(0)});
    N1 = truncated(deflate(N1, w2, "the admittance keeps no zero at a transmission zero"), d - 1);
    // The pole of Z = D / ((s^2 + w^2) N1) at j w as a tank: Z_t = a s/(s^2 + w^2).
    const Cx jw(R(0), w);
    const Cx residue = evaluate_jw(D, w) / (jw * evaluate_jw(N1, w));
    const R inv_c = residue.re;
    if (!(inv_c > R(0))) {
      a.bad = NotPositive{element_name("C", k + 1)};
      return a;
    }
    a.slots.push_back({SlotKind::kTank, R(1) / inv_c, inv_c / w2});
    Poly sN1 = Poly(std::vector<R>(1, R(0)));
    sN1.c.insert(sN1.c.end(), N1.c.begin(), N1.c.end());
    Poly D2 = deflate(truncated(D - inv_c * sN1, d), w2,
                      "the impedance keeps a pole at a transmission zero");
    D2 = truncated(D2, d - 2);
    N = N1;
    D = D2;
    d -= 2;
  }
  // The all-pole rest: d + 1 elements, alternately shunt C and series L.
  bool admittance = true;
  while (d >= 0) {
    const std::size_t k = a.slots.size();
    const R v = N.c[static_cast<std::size_t>(d + 1)] / D.c[static_cast<std::size_t>(d)];
    if (!(v > R(0))) {
      a.bad = NotPositive{element_name(admittance ? "C" : "L", k)};
      return a;
    }
    a.slots.push_back({admittance ? SlotKind::kShuntC : SlotKind::kSeriesL,
                       admittance ? v : R(0), admittance ? R(0) : v});
    Poly sD = Poly(std::vector<R>(1, R(0)));
    sD.c.insert(sD.c.end(), D.c.begin(), D.c.end());
    Poly rest = N - v * sD;
    const R scale = coefficient_scale(N);
    if (d == 0) {
      // What is left is the termination: a conductance after a shunt
      // capacitor, a resistance after a series inductor; 0 without a load.
      const R r = rest.at(0) / D.c[0];
      if (doubly) {
        if (!(r > R(0))) raise_bad_input("the polynomials give no pi ladder: the load is not above 0");
        a.load = admittance ? R(1) / r : r;
      } else {
        check_cancelled(rest.at(0), scale, "the open or shorted end is not reached");
      }
      break;
    }
    check_cancelled(rest.at(d), scale, "a remainder without a zero at infinity");
    Poly next = truncated(rest, d - 1);
    N = D;
    D = next;
    admittance = !admittance;
    --d;
  }
  return a;
}

R to_real(double d) { return RealTraits<R>::from_double(d); }

// The transfer of the ladder at j w in the working precision, as the gain that
// transducer_gain gives for the doubly terminated ladder, and |V2/Vs|^2 or
// |Rs I2/Vs|^2 for the open or shorted one.
R ladder_gain(const std::vector<Slot>& slots, bool doubly, bool short_end, const R& load,
              const R& w) {
  const Cx s(R(0), w);
  Cx V, I;
  if (doubly) {
    V = Cx(load);
    I = Cx(R(1));
  } else if (short_end) {
    I = Cx(R(1));
  } else {
    V = Cx(R(1));
  }
  for (std::size_t k = slots.size(); k > 0; --k) {
    const Slot& sl = slots[k - 1];
    switch (sl.kind) {
      case SlotKind::kShuntC:
        I = I + s * Cx(sl.C) * V;
        break;
      case SlotKind::kSeriesL:
        V = V + s * Cx(sl.L) * I;
        break;
      case SlotKind::kTank: {
        const Cx z = s * Cx(sl.L) / (Cx(R(1)) + s * s * Cx(sl.L * sl.C));
        V = V + z * I;
        break;
      }
    }
  }
  const R vs = (V + I).norm();
  return doubly ? R(4) * load / vs : R(1) / vs;
}

// The polynomials the ladder must realize, in the working precision.
struct Target {
  Poly E, F, P;
  bool doubly;
  // The gain of the ladder at w as the polynomials give it: |P|^2/(|F|^2 +
  // |P|^2) doubly terminated (Feldtkeller, no E needed), |P/E|^2 over its
  // value at 0 singly terminated.
  R gain(const R& w) const {
    const R p = evaluate_jw(P, w).norm();
    if (doubly) return p / (evaluate_jw(F, w).norm() + p);
    const R e = evaluate_jw(E, w).norm();
    return (p / e) / (P.c[0] * P.c[0] / (E.c[0] * E.c[0]));
  }
};

// The largest |loss difference| in dB between the ladder and the
// polynomials over frequencies across the bands and beside every zero.
R self_check(const Attempt& a, const Target& t, const std::vector<R>& zeros) {
  std::vector<R> ws;
  for (double w : kSelfCheckFrequencies) {
    ws.push_back(to_real(w));
  }
  for (const R& z : zeros) {
    ws.push_back(z * to_real(0.97));
    ws.push_back(z * to_real(1.03));
  }
  // Not at a zero itself (a tank there is open, the gain 0): a frequency
  // within 10^-6 of one is left out.
  ws.erase(std::remove_if(ws.begin(), ws.end(),
                          [&](const R& w) {
                            for (const R& z : zeros) {
                              if (abs(w - z) < z * to_real(1e-6)) return true;
                            }
                            return false;
                          }),
           ws.end());
  const bool short_end = !a.slots.empty() && a.slots.back().kind != SlotKind::kShuntC;
  const R ten_over_ln10 = to_real(4.342944819032518);
  R worst(0);
  for (const R& w : ws) {
    const R ratio = ladder_gain(a.slots, t.doubly, short_end, a.load, w) / t.gain(w);
    // |10 log10(ratio)|, from the ratio's distance to 1 (the difference is
    // tiny wherever it matters; a large one is reported as at least 1 dB).
    const R dev = abs(ratio - R(1));
    const R db = dev < to_real(0.1) ? ten_over_ln10 * dev : R(1) + dev;
    worst = std::max(worst, db);
  }
  return worst;
}

// The attempt with every value rounded to Real113, as it is delivered.
Attempt rounded(Attempt a) {
  auto r = [](const R& x) { return R::rounded_from(Real113::rounded_from(x)); };
  for (Slot& sl : a.slots) {
    sl.C = r(sl.C);
    sl.L = r(sl.L);
  }
  a.load = r(a.load);
  return a;
}

double as_double(const R& x) { return x.to_double(); }

GeneralLadder assemble(const Attempt& a, bool doubly) {
  GeneralLadder out;
  Network& net = out.network;
  for (std::size_t k = 0; k < a.slots.size(); ++k) {
    const Slot& sl = a.slots[k];
    const std::string n = std::to_string(k + 1);
    Branch b;
    switch (sl.kind) {
      case SlotKind::kShuntC:
        b.place = Place::kShunt;
        b.arm = Arm::of(add_element(net, "C" + n, ElementKind::kCapacitor, as_double(sl.C)));
        out.values.push_back(Real113::rounded_from(sl.C));
        break;
      case SlotKind::kSeriesL:
        b.place = Place::kSeries;
        b.arm = Arm::of(add_element(net, "L" + n, ElementKind::kInductor, as_double(sl.L)));
        out.values.push_back(Real113::rounded_from(sl.L));
        break;
      case SlotKind::kTank: {
        b.place = Place::kSeries;
        Arm c = Arm::of(add_element(net, "C" + n, ElementKind::kCapacitor, as_double(sl.C)));
        Arm l = Arm::of(add_element(net, "L" + n, ElementKind::kInductor, as_double(sl.L)));
        b.arm = Arm::parallel({std::move(l), std::move(c)});
        out.values.push_back(Real113::rounded_from(sl.C));
        out.values.push_back(Real113::rounded_from(sl.L));
        break;
      }
    }
    net.branches.push_back(std::move(b));
  }
  net.source_ohms = 1;
  if (doubly) {
    net.far_end = FarEnd::kLoad;
    net.load_ohms = as_double(a.load);
    out.load_ratio = Real113::rounded_from(a.load);
  } else {
    net.far_end = natural_far_end(net);
  }
  check_network(net);
  assign_nodes(net);
  return out;
}

void check_removal(const std::vector<int>& removal, std::size_t nz) {
  std::vector<int> sorted = removal;
  std::sort(sorted.begin(), sorted.end());
  bool ok = sorted.size() == nz;
  for (std::size_t i = 0; ok && i < nz; ++i) ok = sorted[i] == static_cast<int>(i) + 1;
  if (!ok) {
    raise_bad_input("the removal order " + comma_list(removal) +
                    " is no permutation of the zeros 1.." + std::to_string(nz));
  }
}

// A small difference in dB as text, three significant digits.
std::string db_text(const R& x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g", x.to_double());
  return buf;
}

}  // namespace

std::vector<int> classical_zero_order(int nz) {
  std::vector<int> out;
  for (int i = 0; i < nz; ++i) {
    if (i % 2 == 1 || i == 0) {
      out.push_back(i + 1);
    } else {
      out.insert(out.begin(), i + 1);
    }
  }
  return out;
}

GeneralLadder extract_ladder(const GeneralLadderRequest& req) {
  Poly E = converted<R>(req.tf.E), F = converted<R>(req.tf.F), P = converted<R>(req.tf.P);
  E.trim();
  F.trim();
  P.trim();
  const int n = E.degree();
  if (n < 1) raise_bad_input("E must be of degree 1 or more");
  if (n > kMaxGeneralOrder) {
    raise_bad_input("order " + std::to_string(n) + " is above " +
                    std::to_string(kMaxGeneralOrder) +
                    ", the highest the general synthesis is shown to carry");
  }
  if (P.is_zero()) raise_bad_input("the transmission polynomial P is zero");
  if (P.degree() >= n) {
    raise_bad_input("no transmission zero at infinity: the pi ladder begins with a shunt capacitor");
  }
  if (P.c[0].is_zero()) raise_bad_input("a transmission zero at w = 0: not a low-pass ladder");
  const std::vector<R> zeros = axis_zeros(P);
  const std::size_t nz = zeros.size();
  for (std::size_t k = 1; k < nz; ++k) {
    if (!(zeros[k - 1] < zeros[k])) raise_bad_input("a double transmission zero");
  }
  Poly N, D;
  if (req.doubly_terminated) {
    if (F.degree() != n) {
      raise_bad_input("F must be of the degree of E for a doubly terminated pi ladder");
    }
    // E formed again from F and P in the working precision (or taken in
    // closed form with its F): the E - F below needs more digits of E than
    // a Real113 holds.
    if (req.E_work && req.F_work) {
      E = *req.E_work;
      F = *req.F_work;
    } else {
      E = hurwitz_factor(F, P);
    }
    if (E.degree() != n) raise_bad_input("E is not the Hurwitz factor of F F* + P P*");
    if (F.lead().is_negative() != E.lead().is_negative()) F = -F;
    N = E + F;
    D = truncated(E - F, n - 1);
  } else {
    const Poly ev = even_part(E), od = odd_part(E);
    N = n % 2 == 1 ? od : ev;
    D = truncated(n % 2 == 1 ? ev : od, n - 1);
  }
  if (D.degree() != n - 1 || N.degree() != n) {
    raise_bad_input("the input admittance has no simple pole at infinity: no pi ladder");
  }
  std::vector<int> removal = req.removal;
  if (!removal.empty() || nz == 0) check_removal(removal, nz);
  const std::vector<int> classical = classical_zero_order(static_cast<int>(nz));
  Attempt a;
  std::vector<std::string> notes;
  if (!removal.empty() || nz == 0) {
    a = expand(N, D, zeros, removal, req.doubly_terminated);
    if (a.bad) {
      raise_bad_input("Element " + a.bad->element + " is not above 0 with the removal order " +
                      comma_list(removal) + ": no ladder of this form");
    }
  } else {
    removal = classical;
    a = expand(N, D, zeros, removal, req.doubly_terminated);
    if (a.bad) {
      const std::string first = a.bad->element;
      std::vector<int> p(nz);
      std::iota(p.begin(), p.end(), 1);
      int tried = 1;
      bool found = false;
      do {
        if (p == classical) continue;
        if (tried >= kMaxRemovalOrders) break;
        ++tried;
        a = expand(N, D, zeros, p, req.doubly_terminated);
        if (!a.bad) {
          found = true;
          removal = p;
          notes.push_back("removal order " + comma_list(p) + " chosen: the classical " +
                          comma_list(classical) + " gives an element not above 0");
        }
      } while (!found && std::next_permutation(p.begin(), p.end()));
      if (!found) {
        raise_bad_input("Element " + first + " is not above 0 with the removal order " +
                        comma_list(classical) + ", and every order tried (" +
                        std::to_string(tried) + ") gives one: no ladder of this form");
      }
    }
  }
  a = rounded(std::move(a));
  const R worst = self_check(a, Target{E, F, P, req.doubly_terminated}, zeros);
  if (!(worst <= to_real(kSelfCheckDb))) {
    raise_bad_input("the ladder of order " + std::to_string(n) + " differs from its polynomials by " +
                    db_text(worst) +
                    " dB: the working precision does not carry these polynomials");
  }
  GeneralLadder out = assemble(a, req.doubly_terminated);
  for (const R& z : zeros) out.zeros.push_back(Real113::rounded_from(z));
  out.removal = removal;
  out.self_check_db = Real113::rounded_from(worst);
  out.notes = std::move(notes);
  return out;
}

}  // namespace zl
