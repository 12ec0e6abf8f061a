#include "approx/classical_responses.h"

#include <algorithm>
#include <boost/math/constants/constants.hpp>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "approx/figures.h"
#include "approx/loss_function.h"
#include "common/failure.h"
#include "common/data_file.h"

namespace zl {

namespace {

using Quad = Real113::Backend;
using Rational = boost::multiprecision::cpp_rational;
using QPoly = std::vector<Quad>;

// The ripple, edge loss and stop-band minima are located to 2^-100
// relative: ten thousand units in the last place of a 113-bit value, far
// below the 1e-12 that the checks of a ladder resolve.
constexpr int kToleranceExponent = -100;
// The bisections halve their bracket this often at the most: from a width
// of 2^10 to 2^-110 of it.
constexpr int kBisectionSteps = 240;

Real113 exact(const Quad& q) { return Real113::from_backend(q); }

Quad quad_of(const Rational& r) {
  return Quad(boost::multiprecision::numerator(r)) /
         Quad(boost::multiprecision::denominator(r));
}

template <class T>
std::vector<T> multiply(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.empty() || b.empty()) return {};
  std::vector<T> out(a.size() + b.size() - 1, T(0));
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) out[i + j] += a[i] * b[j];
  }
  return out;
}

template <class T>
std::vector<T> add(std::vector<T> a, const std::vector<T>& b) {
  if (a.size() < b.size()) a.resize(b.size(), T(0));
  for (std::size_t i = 0; i < b.size(); ++i) a[i] += b[i];
  return a;
}

template <class T>
std::vector<T> scaled(std::vector<T> a, const T& k) {
  for (T& x : a) x *= k;
  return a;
}

// p(a + b x) of a polynomial p in x, by Horner's rule on polynomials.
template <class T>
std::vector<T> substituted(const std::vector<T>& p, const T& a, const T& b) {
  std::vector<T> out;
  for (std::size_t k = p.size(); k > 0; --k) {
    out = multiply(out, std::vector<T>{a, b});
    out = add(std::move(out), std::vector<T>{p[k - 1]});
  }
  return out;
}

template <class T>
T evaluate(const std::vector<T>& p, const T& x) {
  T y(0);
  for (std::size_t k = p.size(); k > 0; --k) y = y * x + p[k - 1];
  return y;
}

// The polynomial in s of a polynomial q(w) of parity d (only powers of the
// parity of d): Q(s) = sum q_k j^(d - k) s^k, real, with Q(jw) = j^d q(w),
// so that |Q(jw)| = |q(w)|.
QPoly s_domain(const QPoly& q, int d) {
  QPoly out(q.size(), Quad(0));
  for (std::size_t k = 0; k < q.size(); ++k) {
    const int e = d - static_cast<int>(k);
    if (e % 2 != 0) continue;  // a coefficient of the other parity is 0
    const int quarter = ((e / 2) % 2 + 2) % 2;
    out[k] = quarter == 0 ? q[k] : Quad(-q[k]);
  }
  return out;
}

// An even polynomial A(s^2) as the polynomial A in y = s^2, and back.
QPoly in_s_squared(const QPoly& p) {
  QPoly out;
  for (std::size_t k = 0; k < p.size(); k += 2) out.push_back(p[k]);
  return out;
}
QPoly from_s_squared(const QPoly& a) {
  QPoly out(a.empty() ? 0 : 2 * a.size() - 1, Quad(0));
  for (std::size_t k = 0; k < a.size(); ++k) out[2 * k] = a[k];
  return out;
}

// F(s) F(-s), even: its odd coefficients are 0 exactly (the sums that form
// them cancel only up to rounding).
QPoly para_product(const QPoly& f) {
  QPoly g = f;
  for (std::size_t k = 1; k < g.size(); k += 2) g[k] = -g[k];
  QPoly out = multiply(f, g);
  for (std::size_t k = 1; k < out.size(); k += 2) out[k] = 0;
  return out;
}

Coefficients to_real(const QPoly& p) {
  Coefficients out;
  for (const Quad& x : p) out.push_back(exact(x));
  return out;
}
QPoly to_quad(const Coefficients& p) {
  QPoly out;
  for (const Real113& x : p) out.push_back(x.backend());
  return out;
}

// |p(jw)|^2 of an even polynomial p (real on the axis): p(jw)^2; of an odd
// or mixed one through its even and odd parts.
template <class T>
T squared_on_axis(const std::vector<T>& p, const T& w) {
  T re(0), im(0), power(1);
  for (std::size_t k = 0; k < p.size(); ++k) {
    const T term = p[k] * power;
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

template <class T>
T loss_of(const CharacteristicPolynomials& c, const std::vector<T>& F,
          const std::vector<T>& FF, const std::vector<T>& P,
          const std::vector<T>& E, const T& w) {
  using std::log10;
  const T pp = squared_on_axis(P, w);
  if (!E.empty()) return 10 * log10(squared_on_axis(E, w) / pp);
  // FF(jw) is real: |F(jw)|^2 (FF is even).
  T ff(0), power(1);
  for (std::size_t k = 0; k < FF.size(); k += 2) {
    ff += ((k / 2) % 2 == 0 ? FF[k] : T(-FF[k])) * power;
    power *= w * w;
  }
  (void)F;
  (void)c;
  return 10 * log10(1 + ff / pp);
}

Quad quad_pi() { return boost::math::constants::pi<Quad>(); }

Quad eps_squared(const Real113& db) { return ripple_factor_squared(db.backend()); }

}  // namespace

Real113 half_power_loss_db() {
  return exact(Quad(10) * boost::multiprecision::log10(Quad(2)));
}

namespace {

// The loss in dB at w, in Quad.
Quad loss_quad(const CharacteristicPolynomials& c, const Quad& w) {
  return characteristic_loss_db(c, exact(w)).backend();
}

// Runs a numeric step, a failure of the Boost.Math functions turned into
// one of the system's.
template <class Fn>
auto numeric(Fn&& fn) {
  return as_failure("The response's polynomials failed: ", std::forward<Fn>(fn));
}

std::string order_words(int n) { return "order " + std::to_string(n); }

// The origin zeros of an even polynomial in s given as its coefficients in
// s^2: the index of its lowest nonzero coefficient.
int lowest_power(const QPoly& a) {
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (a[k] != 0) return static_cast<int>(k);
  }
  return 0;
}

CharacteristicPolynomials with_characteristic(ResponseKind kind, int n, QPoly F,
                                              QPoly P) {
  CharacteristicPolynomials c;
  c.kind = kind;
  c.order = n;
  c.FF = to_real(para_product(F));
  c.F = to_real(F);
  c.P = to_real(P);
  c.zeros_at_infinity = n - (static_cast<int>(P.size()) - 1);
  c.finite_zeros = (static_cast<int>(P.size()) - 1) / 2;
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
  raise_bad_input("--response " + quoted_text(text) +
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
  const Quad x = numeric([&] {
    return loss_of<Quad>(c, to_quad(c.F), to_quad(c.FF), to_quad(c.P), to_quad(c.E), Quad(w));
  });
  if (isinf(x)) return std::numeric_limits<long double>::infinity();
  return x.convert_to<long double>();
}

Real113 characteristic_loss_db(const CharacteristicPolynomials& c, const Real113& w) {
  return exact(numeric([&] {
    return loss_of<Quad>(c, to_quad(c.F), to_quad(c.FF), to_quad(c.P), to_quad(c.E),
                         w.backend());
  }));
}

RationalCoefficients chebyshev_polynomial(int n) {
  RationalCoefficients t0{1}, t1{0, 1};
  if (n <= 0) return t0;
  for (int k = 1; k < n; ++k) {
    RationalCoefficients t2 = multiply(t1, RationalCoefficients{0, 2});
    for (std::size_t i = 0; i < t0.size(); ++i) t2[i] -= t0[i];
    t0 = std::move(t1);
    t1 = std::move(t2);
  }
  return t1;
}

RationalCoefficients legendre_polynomial(int n) {
  // Legendre's polynomials P_0..P_k: (i + 1) P_(i+1) = (2i + 1) x P_i - i P_(i-1).
  const int k = n % 2 != 0 ? (n - 1) / 2 : (n - 2) / 2;
  std::vector<RationalCoefficients> leg{{1}, {0, 1}};
  for (int i = 1; i < k; ++i) {
    RationalCoefficients next =
        scaled(multiply(leg[static_cast<std::size_t>(i)], RationalCoefficients{0, 1}),
               Rational(2 * i + 1));
    const RationalCoefficients& prev = leg[static_cast<std::size_t>(i - 1)];
    for (std::size_t j = 0; j < prev.size(); ++j) next[j] -= Rational(i) * prev[j];
    leg.push_back(scaled(next, Rational(1, i + 1)));
  }
  // The weights of Papoulis' optimum: a_i proportional to 2i + 1 over every
  // i for an odd order, over the i of k's parity for an even one, with the
  // normalization that makes L_n(1) = 1.
  RationalCoefficients v;
  Rational norm;
  for (int i = 0; i <= k; ++i) {
    if (n % 2 == 0 && (i - k) % 2 != 0) continue;
    v = add(v, scaled(leg[static_cast<std::size_t>(i)], Rational(2 * i + 1)));
  }
  RationalCoefficients integrand = multiply(v, v);
  if (n % 2 != 0) {
    norm = Rational(1, 2 * (k + 1) * (k + 1));
  } else {
    integrand = multiply(integrand, RationalCoefficients{1, 1});
    norm = Rational(1, (k + 1) * (k + 2));
  }
  // The integral from -1 to x, then x = 2y - 1.
  RationalCoefficients q(integrand.size() + 1, Rational(0));
  for (std::size_t j = 0; j < integrand.size(); ++j) {
    q[j + 1] = integrand[j] / Rational(static_cast<long>(j + 1));
  }
  q[0] = -evaluate(q, Rational(-1));
  return scaled(substituted(q, Rational(-1), Rational(2)), norm);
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
  QPoly F(static_cast<std::size_t>(n + 1), Quad(0));
  F[static_cast<std::size_t>(n)] = sqrt(eps_squared(edge_loss_db));
  return with_characteristic(ResponseKind::kButterworth, n, F, QPoly{Quad(1)});
}

CharacteristicPolynomials legendre_polynomials(int n, const Real113& edge_loss_db) {
  const RationalCoefficients l = legendre_polynomial(n);
  const Quad e2 = eps_squared(edge_loss_db);
  // F(s)F(-s) = eps^2 L_n(-s^2).
  QPoly a;
  for (std::size_t k = 0; k < l.size(); ++k) {
    const Quad x = e2 * quad_of(l[k]);
    a.push_back(k % 2 == 0 ? x : Quad(-x));
  }
  CharacteristicPolynomials c;
  c.kind = ResponseKind::kLegendre;
  c.order = n;
  c.FF = to_real(from_s_squared(a));
  c.P = {Real113(1)};
  c.zeros_at_infinity = n;
  c.origin_reflection_zeros = lowest_power(a);
  return c;
}

CharacteristicPolynomials bessel_polynomials(int n, const Real113& edge_loss_db) {
  const RationalCoefficients b = bessel_polynomial(n);
  QPoly B;
  for (const Rational& x : b) B.push_back(quad_of(x / b.front()));
  // |B(jv)/B(0)|^2 = 10^(A/10) at v = 1/a, by bisection: it grows with v.
  const Quad target = eps_squared(edge_loss_db) + 1;
  Quad lo = 0, hi = 1;
  while (squared_on_axis(B, hi) < target) hi *= 2;
  for (int i = 0; i < kBisectionSteps && hi - lo > ldexp(hi, kToleranceExponent - 10); ++i) {
    const Quad mid = (lo + hi) / 2;
    (squared_on_axis(B, mid) < target ? lo : hi) = mid;
  }
  const Quad v = (lo + hi) / 2;
  QPoly E;
  Quad power = 1;
  for (const Quad& x : B) {
    E.push_back(x * power);
    power *= v;
  }
  CharacteristicPolynomials c;
  c.kind = ResponseKind::kBessel;
  c.order = n;
  c.E = to_real(E);
  c.P = {Real113(1)};
  // F(s)F(-s) = E(s)E(-s) - 1: its constant term is 0 exactly (E(0) = 1).
  QPoly ff = para_product(E);
  ff[0] = 0;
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
    raise_bad_input("The least stop-band loss AMIN = " + figure_text(min_loss_db) +
                    " dB of inverse-chebyshev must lie above its loss at the edge, " +
                    figure_text(edge_loss_db) + " dB");
  }
  // T(u) in u = w_s/w: T_n, or for an even order T_n(sqrt(u1^2 + (1 - u1^2) u^2)).
  const RationalCoefficients tr = chebyshev_polynomial(n);
  QPoly t;
  for (const Rational& x : tr) t.push_back(quad_of(x));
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
    t = from_s_squared(substituted(in_s_squared(t), a, b));
    t[0] = 0;  // T_n(u1) = 0
    ws = sqrt((c * c - a) / b);
    for (int k = 1; 2 * k - 1 < n - 1; ++k) {
      const Quad u = cos(Quad(2 * k - 1) * quad_pi() / (2 * n));
      u_zeros.push_back(sqrt((u * u - a) / b));
    }
  }
  // K = delta w^n / R(w), R(w) = w^n T(w_s/w) = sum t_k w_s^k w^(n-k).
  QPoly R(static_cast<std::size_t>(n + 1), Quad(0));
  Quad power = 1;
  for (std::size_t k = 0; k < t.size(); ++k) {
    R[static_cast<std::size_t>(n) - k] = t[k] * power;
    power *= ws;
  }
  while (R.size() > 1 && R.back() == 0) R.pop_back();
  QPoly F(static_cast<std::size_t>(n + 1), Quad(0));
  F[static_cast<std::size_t>(n)] = delta;
  InverseChebyshev out;
  out.poly = with_characteristic(ResponseKind::kInverseChebyshev, n, F, s_domain(R, 0));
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
  QPoly G{Quad(1)};
  Quad product_w2 = 1;
  QPoly p{Quad(1)};  // prod (w_i^2 - x), x = w^2
  for (const Real113& wi : zeros) {
    const Quad w = wi.backend();
    const Quad zi = image_of_frequency(w);
    G = multiply(G, QPoly{zi, Quad(1)});
    G = multiply(G, QPoly{zi, Quad(1)});
    product_w2 *= w * w;
    p = multiply(p, QPoly{w * w, Quad(-1)});
  }
  for (int m = 0; m < M; ++m) G = multiply(G, QPoly{Quad(1), Quad(1)});
  const int h = n / 2;
  QPoly nx;  // in x = w^2
  QPoly xm1_power{Quad(1)};
  for (int j = 0; 2 * j < static_cast<int>(G.size()); ++j) {
    QPoly term = xm1_power;
    term.insert(term.begin(), static_cast<std::size_t>(h - j), Quad(0));
    nx = add(std::move(nx), scaled(term, Quad(2 * G[static_cast<std::size_t>(2 * j)])));
    xm1_power = multiply(xm1_power, QPoly{Quad(-1), Quad(1)});
  }
  const Quad k = sqrt(eps_squared(ripple_db)) * product_w2 / 2;
  QPoly f = scaled(from_s_squared(nx), k);  // in w
  if (n % 2 != 0) f.insert(f.begin(), Quad(0));
  QPoly pw = from_s_squared(p);
  CharacteristicPolynomials c = with_characteristic(
      NZ > 0 ? ResponseKind::kElliptic : ResponseKind::kChebyshev, n, s_domain(f, n),
      s_domain(pw, 0));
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
                  "No reflection zero found in the pass band of " +
                      order_words(c.order));
  }
  for (int i = 0; i < kBisectionSteps && hi - lo > ldexp(hi, kToleranceExponent - 10); ++i) {
    const Quad mid = (lo + hi) / 2;
    ((value(mid) > 0) == (f0 > 0) ? lo : hi) = mid;
  }
  return exact((lo + hi) / 2);
}

CharacteristicPolynomials equal_termination_polynomials(const CharacteristicPolynomials& c) {
  const Quad w1 = lowest_reflection_zero(c).backend();
  const Quad alpha = w1 * w1, beta = 1 - alpha;
  // A(y) -> A(-alpha + beta y) in y = s^2: w^2 -> alpha + beta w^2.
  auto moved = [&](const Coefficients& p) {
    return from_s_squared(substituted(in_s_squared(to_quad(p)), Quad(-alpha), beta));
  };
  CharacteristicPolynomials out = c;
  QPoly F = moved(c.F);
  F[0] = 0;  // the reflection zero now at s = 0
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

namespace {

// The shared checks of the stop band, the loss and the order.
void check_band(const ApproxRequirements& q) {
  check_edge(q.edge);
  if (q.stopband) check_stopband(q.edge, *q.stopband);
  if (q.loss_db) check_loss(*q.loss_db);
  if (q.loss_db && !q.stopband && !q.order) {
    raise_bad_input("A least stop-band loss needs the stop-band edge WS");
  }
}

std::optional<Quad> normalized_stopband(const ApproxRequirements& q) {
  if (!q.stopband) return std::nullopt;
  return Quad(q.stopband->backend() / q.edge.backend());
}

// The flat responses other than inverse-chebyshev, at order n.
CharacteristicPolynomials monotonic_polynomials(ResponseKind kind, int n,
                                                const Real113& edge_loss) {
  switch (kind) {
    case ResponseKind::kButterworth: return butterworth_polynomials(n, edge_loss);
    case ResponseKind::kLegendre: return legendre_polynomials(n, edge_loss);
    default: return bessel_polynomials(n, edge_loss);
  }
}

void check_classical_order(int n, ResponseKind kind) {
  if (n < kMinDesignOrder || n > kMaxClassicalOrder) {
    raise_bad_input("Order " + std::to_string(n) + ": the " + response_name(kind) +
                    " response is realized at orders " +
                    std::to_string(kMinDesignOrder) + " to " +
                    std::to_string(kMaxClassicalOrder));
  }
}

std::string short_words(int n, const Quad& loss, const Real113& amin) {
  return "Order " + std::to_string(n) + " reaches " + fixed_text(exact(loss), 4) +
         " dB, short of AMIN = " + figure_text(amin) + " dB";
}

ResponseDesign flat_design(const ResponseRequirements& req, const Real113& edge_loss) {
  const ApproxRequirements& q = req.approx;
  const ResponseKind kind = req.kind;
  const std::optional<Quad> ws = normalized_stopband(q);
  ResponseDesign d;
  d.kind = kind;
  d.pass_loss_db = edge_loss;
  if (kind == ResponseKind::kInverseChebyshev) {
    if (!q.loss_db) {
      raise_bad_input("inverse-chebyshev needs --loss, its equal stop-band minima");
    }
    if (!q.order && !q.stopband) {
      raise_bad_input("inverse-chebyshev needs --stopband or --order");
    }
    auto at = [&](int n) { return inverse_chebyshev_polynomials(n, edge_loss, *q.loss_db); };
    std::optional<InverseChebyshev> got;
    if (q.order) {
      check_classical_order(*q.order, kind);
      got = at(*q.order);
    } else {
      for (int n = kMinDesignOrder; n <= kMaxClassicalOrder && !got; ++n) {
        InverseChebyshev ic = at(n);
        if (ic.stopband_edge.backend() <= *ws) got = std::move(ic);
      }
      if (!got) {
        const InverseChebyshev top = at(kMaxClassicalOrder);
        raise_bad_input("No order up to " + std::to_string(kMaxClassicalOrder) +
                        " of inverse-chebyshev reaches AMIN = " +
                        figure_text(*q.loss_db) + " dB from WS: order " +
                        std::to_string(kMaxClassicalOrder) + " reaches it from " +
                        figure_text(exact(top.stopband_edge.backend() * q.edge.backend())));
      }
    }
    d.poly = got->poly;
    const Quad w_min = got->stopband_edge.backend();
    if (ws && *ws < w_min) {
      // Below the minima the loss still rises: the least from WS is at WS.
      const Quad at_ws = loss_quad(d.poly, *ws);
      d.min_stopband_loss_db = exact(at_ws);
      d.stopband_edge = q.stopband;
      d.warnings.push_back(short_words(d.poly.order, at_ws, *q.loss_db) + " at WS (its minima start at " +
                           figure_text(exact(w_min * q.edge.backend())) + ")");
    } else {
      d.min_stopband_loss_db = *q.loss_db;
      d.stopband_edge = q.stopband ? *q.stopband : exact(w_min * q.edge.backend());
    }
    return d;
  }
  if (q.order) {
    check_classical_order(*q.order, kind);
    d.poly = monotonic_polynomials(kind, *q.order, edge_loss);
  } else {
    if (!q.loss_db || !q.stopband) {
      raise_bad_input("A least stop-band loss AMIN and its edge WS, or an order, are needed");
    }
    std::optional<Quad> best;
    for (int n = kMinDesignOrder; n <= kMaxClassicalOrder; ++n) {
      CharacteristicPolynomials c = monotonic_polynomials(kind, n, edge_loss);
      const Quad loss = loss_quad(c, *ws);
      if (loss >= q.loss_db->backend()) {
        d.poly = std::move(c);
        break;
      }
      if (!best || loss > *best) best = loss;
    }
    if (d.poly.order == 0) {
      raise_bad_input("No order up to " + std::to_string(kMaxClassicalOrder) + " of " +
                      response_name(kind) + " reaches AMIN = " + figure_text(*q.loss_db) +
                      " dB: the best reaches " + fixed_text(exact(*best), 4) + " dB");
    }
  }
  if (ws) {
    // A monotonic loss: the least from WS up is the loss at WS.
    const Quad loss = loss_quad(d.poly, *ws);
    d.min_stopband_loss_db = exact(loss);
    d.stopband_edge = q.stopband;
    if (q.loss_db && loss < q.loss_db->backend()) {
      d.warnings.push_back(short_words(d.poly.order, loss, *q.loss_db));
    }
  }
  return d;
}

// The iterations of the stop-band edge of the even-order design before its
// transformation: each moves it by the change of w_1 it caused, some
// hundredth of the one before; sixty are met only by a search gone wrong.
constexpr int kEdgeIterations = 60;

// An even-order equal-ripple design with equal terminations whose least
// loss counts from the asked stop-band edge: the approximation is made for
// the edge w0 = sqrt(w_1^2 + (1 - w_1^2) w_s^2) that the transformation
// moves to w_s, w_1 its own lowest reflection zero (found by iteration).
struct TransformedDesign {
  ApproxDesign design;
  CharacteristicPolynomials poly;
};

TransformedDesign transformed_design(const ApproxRequirements& q0, int n) {
  ApproxRequirements q = q0;
  q.order = n;
  auto polynomials = [&](const ApproxDesign& d) {
    std::vector<Real113> w;
    for (const Real113& x : d.omega) w.push_back(x);
    return equal_ripple_polynomials(w, d.zeros_at_infinity, q.ripple_db);
  };
  if (!q.stopband) {
    const ApproxDesign d = approximate(q);
    return {d, equal_termination_polynomials(polynomials(d))};
  }
  const Quad ws = q0.stopband->backend() / q0.edge.backend();
  Quad w0 = ws;
  for (int i = 0; i < kEdgeIterations; ++i) {
    q.stopband = exact(w0 * q0.edge.backend());
    ApproxDesign d = approximate(q);
    const CharacteristicPolynomials c = polynomials(d);
    const Quad w1 = lowest_reflection_zero(c).backend();
    const Quad next = sqrt(w1 * w1 + (1 - w1 * w1) * ws * ws);
    if (abs(next - w0) <= ldexp(w0, kToleranceExponent)) {
      return {std::move(d), equal_termination_polynomials(c)};
    }
    w0 = next;
  }
  throw Failure(FailureKind::kNoConvergence,
                "The stop-band edge of the equal-termination design of " +
                    order_words(n) + " did not settle");
}

ResponseDesign equal_termination_design(const ResponseRequirements& req) {
  const ApproxRequirements& q = req.approx;
  if (!q.zeros.empty()) {
    raise_bad_input("--terminations equal transforms the approximation's function; "
                    "typed --zeros fix their own");
  }
  ResponseDesign d;
  d.kind = req.kind;
  d.pass_loss_db = q.ripple_db;
  auto finish = [&](TransformedDesign t) {
    d.poly = std::move(t.poly);
    d.min_stopband_loss_db = t.design.min_stopband_loss_db;
    d.stopband_edge = q.stopband;
    d.warnings = t.design.warnings;
    return d;
  };
  if (q.order) {
    check_order(*q.order);
    if (*q.order % 2 != 0) {
      raise_bad_input("--terminations equal is for an even order: order " +
                      std::to_string(*q.order) + " has equal terminations without it");
    }
    check_classical_order(*q.order, req.kind);
    return finish(transformed_design(q, *q.order));
  }
  // The lowest order: an odd one as the approximation makes it, an even one
  // transformed; an order whose untransformed design falls short is skipped
  // (the transformation only lowers the least loss from WS).
  ApproxRequirements plain = q;
  std::optional<Quad> best;
  int best_order = 0;
  for (int n = kMinDesignOrder; n <= kMaxClassicalOrder; ++n) {
    if (q.infinity && (n - *q.infinity) % 2 != 0) continue;
    if (q.infinity && (*q.infinity > n || (n - *q.infinity) / 2 > kMaxDesignZeros)) continue;
    plain.order = n;
    ApproxDesign a = approximate(plain);
    Quad loss = a.min_stopband_loss_db->backend();
    if (n % 2 != 0) {
      if (a.meets_loss) {
        d.equal_ripple = std::move(a);
        d.min_stopband_loss_db = d.equal_ripple->min_stopband_loss_db;
        d.stopband_edge = q.stopband;
        d.notes.push_back("order " + std::to_string(n) +
                          " is odd: its terminations are equal as it is");
        return d;
      }
    } else if (a.meets_loss) {
      TransformedDesign t = transformed_design(q, n);
      loss = t.design.min_stopband_loss_db->backend();
      if (t.design.meets_loss) return finish(std::move(t));
    }
    if (!best || loss > *best) {
      best = loss;
      best_order = n;
    }
  }
  if (!best) raise_bad_input("No order up to " + std::to_string(kMaxClassicalOrder) + " fits --infinity");
  raise_bad_input("No order up to " + std::to_string(kMaxClassicalOrder) +
                  " with equal terminations reaches AMIN = " + figure_text(*q.loss_db) +
                  " dB: the best, order " + std::to_string(best_order) + ", reaches " +
                  fixed_text(exact(*best), 4) + " dB");
}

}  // namespace

ResponseDesign design_response(const ResponseRequirements& req) {
  const ResponseKind kind = req.kind;
  ApproxRequirements q = req.approx;
  // The response is the kind; the approximation's own flag for all zeros at
  // infinity follows from it, and a caller that set the flag for another
  // response would otherwise get that response without a word.
  if (q.chebyshev && kind != ResponseKind::kChebyshev) {
    raise_bad_input(std::string("--chebyshev and --response ") + response_name(kind) +
                    " exclude each other");
  }
  const bool ripple_kind = is_equal_ripple(kind);
  if (!ripple_kind && req.ripple_given) {
    raise_bad_input(std::string("--ripple is the ripple of the equal-ripple responses; ") +
                    response_name(kind) + " takes --edge-loss, its loss at the edge");
  }
  if (ripple_kind && req.edge_loss_db) {
    raise_bad_input(std::string("--edge-loss is for the flat responses; ") +
                    response_name(kind) + " takes --ripple");
  }
  if (ripple_kind && !req.ripple_given) {
    raise_bad_input(std::string("--ripple is needed for the ") + response_name(kind) +
                    " response");
  }
  if (kind != ResponseKind::kElliptic && (!q.zeros.empty() || q.infinity)) {
    if (kind == ResponseKind::kChebyshev) {
      // The approximation's own words for the Chebyshev type.
      q.chebyshev = true;
      approximate(q);
    }
    raise_bad_input(std::string("--zeros and --infinity are for the elliptic response, not ") +
                    response_name(kind));
  }
  if (!ripple_kind) {
    if (req.equal_terminations) {
      raise_bad_input(std::string("--terminations equal is for even-order elliptic and "
                                  "Chebyshev designs: ") +
                      response_name(kind) + " has equal terminations at every order");
    }
    const Real113 edge_loss =
        req.edge_loss_db ? *req.edge_loss_db : half_power_loss_db();
    if (!(edge_loss > Real113(0)) || edge_loss > Real113(kMaxRippleDb)) {
      raise_bad_input("--edge-loss " + figure_text(edge_loss) + " dB is not above 0 and at most " +
                      std::to_string(kMaxRippleDb) + " dB");
    }
    check_band(q);
    return flat_design(req, edge_loss);
  }
  q.chebyshev = kind == ResponseKind::kChebyshev;
  if (req.equal_terminations) {
    ResponseRequirements r = req;
    r.approx = q;
    check_ripple(q.ripple_db);
    check_band(q);
    if (!q.loss_db && !q.order) {
      raise_bad_input("A least stop-band loss AMIN or an order is needed");
    }
    if (!q.chebyshev && !q.stopband) {
      raise_bad_input("The elliptic type needs the stop-band edge WS");
    }
    if (q.infinity) check_infinity(*q.infinity, q.order);
    return equal_termination_design(r);
  }
  ResponseDesign d;
  d.kind = kind;
  d.equal_ripple = approximate(q);
  d.pass_loss_db = q.ripple_db;
  d.min_stopband_loss_db = d.equal_ripple->min_stopband_loss_db;
  d.stopband_edge = q.stopband;
  d.warnings = d.equal_ripple->warnings;
  return d;
}

}  // namespace zl
