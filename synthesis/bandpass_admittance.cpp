#include "synthesis/bandpass_admittance.h"

#include <cmath>
#include <string>

#include "common/failure.h"
#include "common/real_traits.h"

namespace zl {

namespace {

using R = WorkReal;
using Poly = Polynomial<R>;

// A ratio of polynomials: an impedance or an admittance.
struct Ratio {
  Poly num, den;
};

Ratio sum(const Ratio& a, const Ratio& b) {
  return {a.num * b.den + b.num * a.den, a.den * b.den};
}
Ratio inverse(const Ratio& a) { return {a.den, a.num}; }

// The impedance of an arm, the elements scaled by the band-pass substitution:
// a prototype inductor L gives L (s^2 + 1)/(b s), a capacitor C the
// impedance b s / (C (s^2 + 1)).
Ratio arm_impedance(const Arm& arm, const std::vector<R>& values,
                    const std::vector<Element>& elements, const R& b) {
  const Poly s2p1(std::vector<R>{R(1), R(0), R(1)});
  const Poly bs(std::vector<R>{R(0), b});
  switch (arm.form) {
    case Arm::Form::kElement: {
      const R& v = values[arm.element];
      if (elements[arm.element].kind == ElementKind::kInductor) return {v * s2p1, bs};
      return {bs, v * s2p1};
    }
    case Arm::Form::kSeries: {
      Ratio z = arm_impedance(arm.parts[0], values, elements, b);
      for (std::size_t i = 1; i < arm.parts.size(); ++i) {
        z = sum(z, arm_impedance(arm.parts[i], values, elements, b));
      }
      return z;
    }
    case Arm::Form::kParallel: {
      Ratio y = inverse(arm_impedance(arm.parts[0], values, elements, b));
      for (std::size_t i = 1; i < arm.parts.size(); ++i) {
        y = sum(y, inverse(arm_impedance(arm.parts[i], values, elements, b)));
      }
      return inverse(y);
    }
  }
  return {};
}

// p divided by its largest coefficient's magnitude's power of two: keeps
// the chain's coefficients near 1 without rounding them.
void rescale(Poly& a, Poly& b) {
  int e = -100000;
  for (const Poly* p : {&a, &b}) {
    for (const R& x : p->c) {
      if (!x.is_zero()) e = std::max(e, RealTraits<R>::log2_estimate(x));
    }
  }
  if (e == -100000) return;
  for (Poly* p : {&a, &b}) {
    for (R& x : p->c) x = ldexp(x, -e);
  }
}

}  // namespace

BandAdmittance bandpass_admittance(const Network& prototype,
                                   const std::vector<long double>& values,
                                   const Real113& relative_bandwidth) {
  check_network(prototype);
  if (prototype.far_end != FarEnd::kLoad || prototype.source_ohms != 1) {
    raise_bad_input("the band-pass ladders are synthesized from a doubly terminated "
                    "prototype of 1 ohm");
  }
  if (values.size() != prototype.elements.size()) {
    raise_bad_input("the prototype has " + std::to_string(prototype.elements.size()) +
                    " elements but " + std::to_string(values.size()) + " values");
  }
  std::vector<R> v;
  for (long double x : values) {
    if (!(std::isfinite(x) && x > 0)) raise_bad_input("a prototype value is not above 0");
    v.push_back(RealTraits<R>::from_long_double(x));
  }
  if (!(relative_bandwidth > Real113(0))) raise_bad_input("the bandwidth must be above 0");
  const R b = R::rounded_from(relative_bandwidth);
  BandAdmittance out;
  out.load = RealTraits<R>::from_long_double(prototype.load_ohms);
  Poly V = Poly::constant(out.load), I = Poly::constant(R(1));
  for (std::size_t k = prototype.branches.size(); k > 0; --k) {
    const Branch& br = prototype.branches[k - 1];
    const Ratio z = arm_impedance(br.arm, v, prototype.elements, b);
    if (br.place == Place::kSeries) {
      V = V * z.den + z.num * I;
      I = I * z.den;
    } else {
      // The shunt arm's admittance den/num.
      I = I * z.num + z.den * V;
      V = V * z.num;
    }
    V.trim();
    I.trim();
    rescale(V, I);
  }
  // A loop of inductors (each tank's with the shunt inductors beside it)
  // gives both a factor s, exactly: its products have a zero constant term.
  while (!I.is_zero() && !V.is_zero() && I.c[0].is_zero() && V.c[0].is_zero()) {
    I.c.erase(I.c.begin());
    V.c.erase(V.c.begin());
  }
  out.N = I;
  out.D = V;
  return out;
}

}  // namespace zl
