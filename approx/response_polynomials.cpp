#include "approx/response_polynomials.h"

#include <algorithm>
#include <boost/math/constants/constants.hpp>
#include <cmath>
#include <limits>
#include <utility>

#include "approx/bisection.h"
#include "approx/figures.h"
#include "approx/loss_function.h"
#include "common/data_file.h"
#include "common/failure.h"
#include "common/polynomial.h"
#include "common/quantity_name.h"

namespace zl {

namespace {

using Quad = Real113::Backend;
using Rational = boost::multiprecision::cpp_rational;
using QPoly = Polynomial<Quad>;
using RPoly = Polynomial<Rational>;

// The bisections halve their bracket this often at the most: from a width
// of 2^10 to 2^-110 of it.
constexpr int kBisectionSteps = 240;

// A bisection's bracket is settled within 2^-110 of its upper end.
bool settled(const Real113::Backend& lo, const Real113::Backend& hi) {
  return !(hi - lo > ldexp(hi, kResponseToleranceExponent - 10));
}

Real113 exact(const Quad& q) { return Real113::from_backend(q); }

Quad quad_of(const Rational& r) {
  return Quad(boost::multiprecision::numerator(r)) /
         Quad(boost::multiprecision::denominator(r));
}

QPoly linear(const Quad& a, const Quad& b) { return QPoly(std::vector<Quad>{a, b}); }

Coefficients to_real(const QPoly& p) {
  Coefficients out;
  for (const Quad& x : p.c) out.push_back(exact(x));
  return out;
}
QPoly to_quad(const Coefficients& p) {
  std::vector<Quad> out;
  for (const Real113& x : p) out.push_back(x.backend());
  return QPoly(std::move(out));
}

// |p(jw)|^2 of an even polynomial p (real on the axis): p(jw)^2; of an odd
// or mixed one through its even and odd parts. Summed by ascending powers
// of w, the order in which the responses' losses have always been formed.
Quad squared_on_axis(const QPoly& p, const Quad& w) {
  Quad re(0), im(0), power(1);
  for (std::size_t k = 0; k < p.c.size(); ++k) {
    const Quad term = p.c[k] * power;
    switch (k % 4) {
      case 0: re += term; break;
      case 1: im += term; break;
      case 2: re -= term; break;
      default: im -= term; break;
    }
    power *= w;
  }
  return re * re + im * im;
}

// The loss in dB at w: infinite at a transmission zero (P(jw) = 0).
Quad loss_of(const QPoly& FF, const QPoly& P, const QPoly& E, const Quad& w) {
  using std::log10;
  const Quad pp = squared_on_axis(P, w);
  if (!E.c.empty()) return 10 * log10(squared_on_axis(E, w) / pp);
  // FF(jw) is real: |F(jw)|^2 (FF is even).
  Quad ff(0), power(1);
  for (std::size_t k = 0; k < FF.c.size(); k += 2) {
    ff += ((k / 2) % 2 == 0 ? FF.c[k] : Quad(-FF.c[k])) * power;
    power *= w * w;
  }
  return 10 * log10(1 + ff / pp);
}

Quad loss_of(const CharacteristicPolynomials& c, const Quad& w) {
  return loss_of(to_quad(c.FF), to_quad(c.P), to_quad(c.E), w);
}

Quad quad_pi() { return boost::math::constants::pi<Quad>(); }

Quad eps_squared(const Real113& db) { return ripple_factor_squared(db.backend()); }

}  // namespace

Real113 half_power_loss_db() {
  return exact(Quad(10) * boost::multiprecision::log10(Quad(2)));
}

namespace {

// Runs a numeric step, a failure of the Boost.Math functions turned into
// one of the system's.
template <class Fn>
auto numeric(Fn&& fn) {
  return as_failure("The response's polynomials failed: ", std::forward<Fn>(fn));
}

// The origin zeros of an even polynomial in s given as its coefficients in
// s^2: the index of its lowest nonzero coefficient.
int lowest_power(const QPoly& a) {
  for (std::size_t k = 0; k < a.c.size(); ++k) {
    if (a.c[k] != 0) return static_cast<int>(k);
  }
  return 0;
}

CharacteristicPolynomials with_characteristic(ResponseKind kind, int n, const QPoly& F,
                                              const QPoly& P) {
  CharacteristicPolynomials c;
  c.kind = kind;
  c.order = n;
  c.FF = to_real(para_product(F));
  c.F = to_real(F);
  c.P = to_real(P);
  c.zeros_at_infinity = n - (static_cast<int>(P.c.size()) - 1);
  c.finite_zeros = (static_cast<int>(P.c.size()) - 1) / 2;
  return c;
}

}  // namespace

const char* response_name(ResponseKind kind) {
  switch (kind) {
    case ResponseKind::kElliptic: return "elliptic";
    case ResponseKind::kChebyshev: return "chebyshev";
    case ResponseKind::kButterworth: return "butterworth";
    case ResponseKind::kBessel: return "bessel";
    case ResponseKind::kLegendre: return "legendre";
    case ResponseKind::kInverseChebyshev: return "inverse-chebyshev";
  }
  return "elliptic";
}

ResponseKind parse_response(const std::string& text) {
  for (ResponseKind k :
       {ResponseKind::kElliptic, ResponseKind::kChebyshev, ResponseKind::kButterworth,
        ResponseKind::kBessel, ResponseKind::kLegendre,
        ResponseKind::kInverseChebyshev}) {
    if (text == response_name(k)) return k;
  }
  raise_bad_input(quantity("response") + " " + quoted_text(text) +
                  " is none of elliptic, chebyshev, butterworth, bessel, "
                  "legendre, inverse-chebyshev");
}

bool is_equal_ripple(ResponseKind kind) {
  return kind == ResponseKind::kElliptic || kind == ResponseKind::kChebyshev;
}

bool is_all_pole(ResponseKind kind) {
  return kind != ResponseKind::kElliptic && kind != ResponseKind::kInverseChebyshev;
}

long double characteristic_loss_db(const CharacteristicPolynomials& c,
                                   long double w) {
  // At 113 bits: the monomial sums of a high order cancel far below their
  // terms near the edge, more than long double keeps.
  if (!(w >= 0) || !std::isfinite(w)) raise_bad_input("A loss asked at a frequency not at least 0");
  const Quad x = numeric([&] { return loss_of(c, Quad(w)); });
  if (isinf(x)) return std::numeric_limits<long double>::infinity();
  return x.convert_to<long double>();
}

Real113 characteristic_loss_db(const CharacteristicPolynomials& c, const Real113& w) {
  return exact(numeric([&] { return loss_of(c, w.backend()); }));
}

RationalCoefficients chebyshev_polynomial(int n) {
  RPoly t0 = RPoly::constant(1), t1(std::vector<Rational>{0, 1});
  if (n <= 0) return t0.c;
  const RPoly two_x(std::vector<Rational>{0, 2});
  for (int k = 1; k < n; ++k) {
    RPoly t2 = t1 * two_x - t0;
    t0 = std::move(t1);
    t1 = std::move(t2);
  }
  return t1.c;
}

RationalCoefficients legendre_polynomial(int n) {
  // Legendre's polynomials P_0..P_k: (i + 1) P_(i+1) = (2i + 1) x P_i - i P_(i-1).
  const int k = n % 2 != 0 ? (n - 1) / 2 : (n - 2) / 2;
  const RPoly x(std::vector<Rational>{0, 1});
  std::vector<RPoly> leg{RPoly::constant(1), x};
  for (int i = 1; i < k; ++i) {
    const RPoly next = Rational(2 * i + 1) * (leg[static_cast<std::size_t>(i)] * x) -
                       Rational(i) * leg[static_cast<std::size_t>(i - 1)];
    leg.push_back(Rational(1, i + 1) * next);
  }
  // The weights of Papoulis' optimum: a_i proportional to 2i + 1 over every
  // i for an odd order, over the i of k's parity for an even one, with the
  // normalization that makes L_n(1) = 1.
  RPoly v;
  Rational norm;
  for (int i = 0; i <= k; ++i) {
    if (n % 2 == 0 && (i - k) % 2 != 0) continue;
    v = v + Rational(2 * i + 1) * leg[static_cast<std::size_t>(i)];
  }
  RPoly integrand = v * v;
  if (n % 2 != 0) {
    norm = Rational(1, 2 * (k + 1) * (k + 1));
  } else {
    integrand = integrand * RPoly(std::vector<Rational>{1, 1});
    norm = Rational(1, (k + 1) * (k + 2));
  }
  // The integral from -1 to x, then x = 2y - 1.
  std::vector<Rational> q(integrand.c.size() + 1, Rational(0));
  for (std::size_t j = 0; j < integrand.c.size(); ++j) {
    q[j + 1] = integrand.c[j] / Rational(static_cast<long>(j + 1));
  }
  RPoly integral(std::move(q));
  integral.c[0] = -evaluate(integral, Rational(-1));
  return (norm * composed_linear(integral, Rational(-1), Rational(2))).c;
}

RationalCoefficients bessel_polynomial(int n) {
  RationalCoefficients b;
  auto factorial = [](int m) {
    boost::multiprecision::cpp_int f = 1;
    for (int i = 2; i <= m; ++i) f *= i;
    return f;
  };
  for (int k = 0; k <= n; ++k) {
    boost::multiprecision::cpp_int den = factorial(k) * factorial(n - k);
    den <<= static_cast<unsigned>(n - k);
    b.push_back(Rational(factorial(2 * n - k), den));
  }
  return b;
}

CharacteristicPolynomials butterworth_polynomials(int n, const Real113& edge_loss_db) {
  QPoly F(std::vector<Quad>(static_cast<std::size_t>(n + 1), Quad(0)));
  F.c[static_cast<std::size_t>(n)] = sqrt(eps_squared(edge_loss_db));
  return with_characteristic(ResponseKind::kButterworth, n, F, QPoly::constant(Quad(1)));
}

CharacteristicPolynomials legendre_polynomials(int n, const Real113& edge_loss_db) {
  const RationalCoefficients l = legendre_polynomial(n);
  const Quad e2 = eps_squared(edge_loss_db);
  // F(s)F(-s) = eps^2 L_n(-s^2).
  std::vector<Quad> a;
  for (std::size_t k = 0; k < l.size(); ++k) {
    const Quad x = e2 * quad_of(l[k]);
    a.push_back(k % 2 == 0 ? x : Quad(-x));
  }
  const QPoly in_y(std::move(a));
  CharacteristicPolynomials c;
  c.kind = ResponseKind::kLegendre;
  c.order = n;
  c.FF = to_real(of_s_squared(in_y));
  c.P = {Real113(1)};
  c.zeros_at_infinity = n;
  c.origin_reflection_zeros = lowest_power(in_y);
  return c;
}

CharacteristicPolynomials bessel_polynomials(int n, const Real113& edge_loss_db) {
  const RationalCoefficients b = bessel_polynomial(n);
  std::vector<Quad> bq;
  for (const Rational& x : b) bq.push_back(quad_of(x / b.front()));
  const QPoly B(std::move(bq));
  // |B(jv)/B(0)|^2 = 10^(A/10) at v = 1/a, by bisection: it grows with v.
  const Quad target = eps_squared(edge_loss_db) + 1;
  Quad hi = 1;
  while (squared_on_axis(B, hi) < target) hi *= 2;
  const std::pair<Quad, Quad> v_bracket = numeric([&] {
    return bisect_bracket([&](const Quad& v) { return squared_on_axis(B, v) < target; },
                          Quad(0), hi, settled, kBisectionSteps);
  });
  const Quad v = (v_bracket.first + v_bracket.second) / 2;
  std::vector<Quad> e;
  Quad power = 1;
  for (const Quad& x : B.c) {
    e.push_back(x * power);
    power *= v;
  }
  const QPoly E(std::move(e));
  CharacteristicPolynomials c;
  c.kind = ResponseKind::kBessel;
  c.order = n;
  c.E = to_real(E);
  c.P = {Real113(1)};
  // F(s)F(-s) = E(s)E(-s) - 1: its constant term is 0 exactly (E(0) = 1).
  QPoly ff = para_product(E);
  ff.c[0] = 0;
  c.FF = to_real(ff);
  c.origin_reflection_zeros = 1;
  c.zeros_at_infinity = n;
  return c;
}

InverseChebyshev inverse_chebyshev_polynomials(int n, const Real113& edge_loss_db,
                                               const Real113& min_loss_db) {
  const Quad delta = sqrt(eps_squared(min_loss_db));
  const Quad ke = sqrt(eps_squared(edge_loss_db));
  if (!(delta > ke)) {
    raise_bad_input("The least stop-band loss " + figure_text(min_loss_db) +
                    " dB of inverse-chebyshev must lie above its loss at the edge, " +
                    figure_text(edge_loss_db) + " dB");
  }
  // T(u) in u = w_s/w: T_n, or for an even order T_n(sqrt(u1^2 + (1 - u1^2) u^2)).
  const RationalCoefficients tr = chebyshev_polynomial(n);
  std::vector<Quad> tq;
  for (const Rational& x : tr) tq.push_back(quad_of(x));
  QPoly t(std::move(tq));
  const Quad c = cosh(acosh(delta / ke) / n);
  Quad ws;
  std::vector<Quad> u_zeros;  // the positive zeros of T in u, but u = 0
  if (n % 2 != 0) {
    ws = c;
    for (int k = 1; 2 * k - 1 < n; ++k) {
      const Quad u = cos(Quad(2 * k - 1) * quad_pi() / (2 * n));
      if (2 * k - 1 != n) u_zeros.push_back(u);
    }
  } else {
    const Quad u1 = cos(Quad(n - 1) * quad_pi() / (2 * n));
    const Quad a = u1 * u1, b = 1 - a;
    t = of_s_squared(composed_linear(in_s_squared(t), a, b));
    t.c[0] = 0;  // T_n(u1) = 0
    ws = sqrt((c * c - a) / b);
    for (int k = 1; 2 * k - 1 < n - 1; ++k) {
      const Quad u = cos(Quad(2 * k - 1) * quad_pi() / (2 * n));
      u_zeros.push_back(sqrt((u * u - a) / b));
    }
  }
  // K = delta w^n / R(w), R(w) = w^n T(w_s/w) = sum t_k w_s^k w^(n-k).
  std::vector<Quad> r(static_cast<std::size_t>(n + 1), Quad(0));
  Quad power = 1;
  for (std::size_t k = 0; k < t.c.size(); ++k) {
    r[static_cast<std::size_t>(n) - k] = t.c[k] * power;
    power *= ws;
  }
  while (r.size() > 1 && r.back() == 0) r.pop_back();
  QPoly F(std::vector<Quad>(static_cast<std::size_t>(n + 1), Quad(0)));
  F.c[static_cast<std::size_t>(n)] = delta;
  InverseChebyshev out;
  out.poly = with_characteristic(ResponseKind::kInverseChebyshev, n, F,
                                 from_frequency(QPoly(std::move(r)), 0));
  for (const Quad& u : u_zeros) out.poly.zeros.push_back(exact(ws / u));
  std::sort(out.poly.zeros.begin(), out.poly.zeros.end());
  out.stopband_edge = exact(ws);
  return out;
}

CharacteristicPolynomials equal_ripple_polynomials(const std::vector<Real113>& zeros,
                                                   int M, const Real113& ripple_db) {
  const int NZ = static_cast<int>(zeros.size());
  const int n = 2 * NZ + M;
  // G(z) = prod (z + z_i)^2 (z + 1)^M; C = N(z) w^n prod w_i^2 / (2 prod
  // (w_i^2 - w^2)) with N(z) = G(z) + G(-z), z^2 = 1 - 1/w^2: w^(2h) N(z),
  // h = n/2 rounded down, is the polynomial sum 2 g_2j (w^2 - 1)^j w^(2(h-j)).
  QPoly G = QPoly::constant(Quad(1));
  Quad product_w2 = 1;
  QPoly p = QPoly::constant(Quad(1));  // prod (w_i^2 - x), x = w^2
  for (const Real113& wi : zeros) {
    const Quad w = wi.backend();
    const Quad zi = image_of_frequency(w);
    G = G * linear(zi, Quad(1));
    G = G * linear(zi, Quad(1));
    product_w2 *= w * w;
    p = p * linear(w * w, Quad(-1));
  }
  for (int m = 0; m < M; ++m) G = G * linear(Quad(1), Quad(1));
  const int h = n / 2;
  QPoly nx;  // in x = w^2
  QPoly xm1_power = QPoly::constant(Quad(1));
  for (int j = 0; 2 * j < static_cast<int>(G.c.size()); ++j) {
    nx = nx + Quad(2 * G.c[static_cast<std::size_t>(2 * j)]) * shifted_up(xm1_power, h - j);
    xm1_power = xm1_power * linear(Quad(-1), Quad(1));
  }
  const Quad k = sqrt(eps_squared(ripple_db)) * product_w2 / 2;
  QPoly f = k * of_s_squared(nx);  // in w
  if (n % 2 != 0) f = shifted_up(f, 1);
  CharacteristicPolynomials c = with_characteristic(
      NZ > 0 ? ResponseKind::kElliptic : ResponseKind::kChebyshev, n, from_frequency(f, n),
      from_frequency(of_s_squared(p), 0));
  c.zeros = zeros;
  std::sort(c.zeros.begin(), c.zeros.end());
  if (n % 2 == 0) c.loss_at_zero_db = ripple_db;
  return c;
}

Real113 lowest_reflection_zero(const CharacteristicPolynomials& c) {
  // F is even: F(jw) = A(-w^2), A the polynomial in s^2. Its first sign
  // change on a grid of 64 n points in w over [0, 1] (the zeros of an
  // equal-ripple function lie at least about pi/n^2 apart), then bisection.
  const QPoly a = in_s_squared(to_quad(c.F));
  auto value = [&](const Quad& w) { return evaluate(a, Quad(-w * w)); };
  const int points = 64 * std::max(c.order, 1);
  const Quad f0 = value(Quad(0));
  Quad lo = 0, hi = 0;
  bool found = false;
  for (int i = 1; i <= points && !found; ++i) {
    hi = Quad(i) / points;
    if ((value(hi) > 0) != (f0 > 0)) {
      found = true;
    } else {
      lo = hi;
    }
  }
  if (!found) {
    throw Failure(FailureKind::kNoConvergence,
                  "No reflection zero found in the pass band of order " +
                      std::to_string(c.order));
  }
  const std::pair<Quad, Quad> w_bracket = numeric([&] {
    return bisect_bracket([&](const Quad& w) { return (value(w) > 0) == (f0 > 0); }, lo, hi,
                          settled, kBisectionSteps);
  });
  return exact((w_bracket.first + w_bracket.second) / 2);
}

CharacteristicPolynomials equal_termination_polynomials(const CharacteristicPolynomials& c) {
  const Quad w1 = lowest_reflection_zero(c).backend();
  const Quad alpha = w1 * w1, beta = 1 - alpha;
  // A(y) -> A(-alpha + beta y) in y = s^2: w^2 -> alpha + beta w^2.
  auto moved = [&](const Coefficients& p) {
    return of_s_squared(composed_linear(in_s_squared(to_quad(p)), Quad(-alpha), beta));
  };
  CharacteristicPolynomials out = c;
  QPoly F = moved(c.F);
  F.c[0] = 0;  // the reflection zero now at s = 0
  out.F = to_real(F);
  out.FF = to_real(para_product(F));
  out.P = to_real(moved(c.P));
  out.zeros.clear();
  for (const Real113& w : c.zeros) {
    const Quad x = w.backend();
    out.zeros.push_back(exact(sqrt((x * x - alpha) / beta)));
  }
  out.loss_at_zero_db = Real113(0);
  out.origin_reflection_zeros = 2;
  return out;
}

}  // namespace zl
