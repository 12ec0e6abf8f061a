#include "analysis/scattering.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/element_model.h"
#include "common/failure.h"

namespace zl {

namespace {

using Complex = std::complex<double>;

// An impedance N/D: open when D = 0, short when N = 0, never both.
struct Fraction {
  Complex n, d;
};

bool is_zero(const Complex& z) { return z == Complex(0); }

double magnitude(const Complex& z) {
  return std::max(std::fabs(z.real()), std::fabs(z.imag()));
}

// Beyond these magnitudes values are scaled by a power of two, far from
// the limits of double so that the products of one more step stay inside.
constexpr double kBig = 0x1.0p+300;
constexpr double kSmall = 0x1.0p-300;

// The power of two to take out of values whose largest magnitude is m (0
// when m is 0 or in range).
int excess_exponent(double m) {
  if (m == 0 || (m <= kBig && m >= kSmall)) return 0;
  int e = 0;
  std::frexp(m, &e);
  return e;
}

Complex scaled(const Complex& z, int e) {
  return {std::ldexp(z.real(), -e), std::ldexp(z.imag(), -e)};
}

void rescale(Fraction& f) {
  const int e = excess_exponent(std::max(magnitude(f.n), magnitude(f.d)));
  f.n = scaled(f.n, e);
  f.d = scaled(f.d, e);
}

// Z1 + Z2; two open arms in series are open (their N*D' + N'*D and D*D'
// are both 0).
Fraction series_of(const Fraction& a, const Fraction& b) {
  Fraction r{a.n * b.d + b.n * a.d, a.d * b.d};
  if (is_zero(r.n) && is_zero(r.d)) r = {1, 0};
  rescale(r);
  return r;
}

Fraction dual(const Fraction& f) { return {f.d, f.n}; }

// 1/Z = 1/Z1 + 1/Z2; two shorted arms in parallel are short.
Fraction parallel_of(const Fraction& a, const Fraction& b) {
  return dual(series_of(dual(a), dual(b)));
}

// The element's impedance with its loss and parasitics (element_model.h).
Fraction element_fraction(const Element& e, double w) {
  ElementModel m;
  m.inductor = e.kind == ElementKind::kInductor;
  m.value = e.value;
  m.inverse_q = 1 / e.q;
  m.loss_w = e.loss_w;
  m.parallel_c = e.parallel_c;
  m.series_l = e.series_l;
  m.series_r = e.series_r;
  const ElementImpedance<double> z = element_impedance(m, w);
  return {z.n, z.d};
}

Fraction arm_fraction(const Arm& arm, const Network& net, double w) {
  if (arm.form == Arm::Form::kElement) {
    return element_fraction(net.elements[arm.element], w);
  }
  Fraction f = arm_fraction(arm.parts.front(), net, w);
  for (std::size_t k = 1; k < arm.parts.size(); ++k) {
    const Fraction p = arm_fraction(arm.parts[k], net, w);
    f = arm.form == Arm::Form::kSeries ? series_of(f, p) : parallel_of(f, p);
  }
  return f;
}

// The impedance seen into the ladder at port 1 (`at_port2` false: the arms
// taken from the load end back) or at port 2 (from the source end on), the
// other port closed by `termination` ohms.
Fraction input_impedance(const Network& net, const std::vector<Fraction>& arms,
                         double termination, bool at_port2) {
  Fraction z{termination, 1};
  const std::size_t n = arms.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = at_port2 ? k : n - 1 - k;
    z = net.branches[i].place == Place::kSeries ? series_of(arms[i], z)
                                                : parallel_of(arms[i], z);
  }
  return z;
}

Complex reflection(const Fraction& z, double reference) {
  return (z.n - reference * z.d) / (z.n + reference * z.d);
}

// The transmission from one port to the other: the chain matrix of the arms
// in order (from port 1 when `forward`, else from port 2), each arm's
// matrix times its factor (D of a series arm, N of a shunt arm), the product
// of the factors sigma kept beside it; the true matrix is M 2^e / sigma.
// S = 2 sqrt(Zin Zout) / (A Zout + B + C Zin Zout + D Zin) of the true
// matrix, Zin the reference of the port driven.
Complex transmission(const Network& net, const std::vector<Fraction>& arms,
                     bool forward, double z_in, double z_out) {
  Complex a = 1, b = 0, c = 0, d = 1, sigma = 1;
  int e = 0, e_sigma = 0;
  const std::size_t n = arms.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = forward ? k : n - 1 - k;
    const Fraction& f = arms[i];
    Complex factor, na, nb, nc, nd;
    if (net.branches[i].place == Place::kSeries) {
      // [[D, N], [0, D]]
      factor = f.d;
      na = a * f.d;
      nb = a * f.n + b * f.d;
      nc = c * f.d;
      nd = c * f.n + d * f.d;
    } else {
      // [[N, 0], [D, N]]
      factor = f.n;
      na = a * f.n + b * f.d;
      nb = b * f.n;
      nc = c * f.n + d * f.d;
      nd = d * f.n;
    }
    if (is_zero(factor)) return 0;  // the path is blocked
    sigma *= factor;
    const int es = excess_exponent(magnitude(sigma));
    sigma = scaled(sigma, es);
    e_sigma += es;
    const int em = excess_exponent(std::max(std::max(magnitude(na), magnitude(nb)),
                                            std::max(magnitude(nc), magnitude(nd))));
    a = scaled(na, em);
    b = scaled(nb, em);
    c = scaled(nc, em);
    d = scaled(nd, em);
    e += em;
  }
  const Complex delta = a * z_out + b + c * (z_in * z_out) + d * z_in;
  const Complex s = 2 * std::sqrt(z_in * z_out) * sigma / delta;
  return scaled(s, e - e_sigma);
}

}  // namespace

PortReferences port_references(const Network& net) {
  check_network(net);
  const bool source = net.source_ohms > 0;
  const bool load = net.far_end == FarEnd::kLoad;
  PortReferences r;
  r.port1_ohms = source ? net.source_ohms : net.load_ohms;
  r.port2_ohms = load ? net.load_ohms : net.source_ohms;
  return r;
}

std::vector<SParameters> scattering(const Network& net, const std::vector<double>& w) {
  return scattering(net, w, port_references(net));
}

std::vector<SParameters> scattering(const Network& net, const std::vector<double>& w,
                                    const PortReferences& ref) {
  check_network(net);
  for (double r : {ref.port1_ohms, ref.port2_ohms}) {
    if (!(r > 0) || !std::isfinite(r)) {
      raise_bad_input("A reference resistance of the S-parameters is not finite and above 0");
    }
  }
  for (double x : w) {
    if (!(x >= 0) || !std::isfinite(x)) {
      raise_bad_input("A frequency of the S-parameters is not finite and at least 0");
    }
  }
  std::vector<SParameters> out;
  out.reserve(w.size());
  std::vector<Fraction> arms(net.branches.size());
  for (double x : w) {
    for (std::size_t i = 0; i < arms.size(); ++i) {
      arms[i] = arm_fraction(net.branches[i].arm, net, x);
    }
    SParameters s;
    s.s11 = reflection(input_impedance(net, arms, ref.port2_ohms, false), ref.port1_ohms);
    s.s22 = reflection(input_impedance(net, arms, ref.port1_ohms, true), ref.port2_ohms);
    s.s21 = transmission(net, arms, true, ref.port1_ohms, ref.port2_ohms);
    s.s12 = transmission(net, arms, false, ref.port2_ohms, ref.port1_ohms);
    for (const Complex& z : {s.s11, s.s21, s.s12, s.s22}) {
      // An immittance past the range of a double (values near 1e300 times
      // the frequency) leaves no figure to give: refused, never NaN.
      if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "%.9g", x);
        raise_bad_input(std::string("The S-parameters at ") + buf +
                        " rad/s are out of the range of a double");
      }
    }
    out.push_back(s);
  }
  return out;
}

}  // namespace zl
