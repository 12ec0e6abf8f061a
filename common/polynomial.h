// Polynomials with real coefficients, over any Real of the system (Real,
// Real113), its raw 113-bit backend, an exact rational or a built-in
// floating type, and their values at real and complex points.
//
// A Polynomial holds c[k], the coefficient of s^k, from the constant term
// up; the zero polynomial is the empty vector. Every operation keeps the
// coefficients it is given as they are (a leading coefficient that rounding
// has made tiny is not dropped): trim() removes only exact zeros at the top.
// Each operation fixes the order of its roundings (stated where it is not
// the obvious one), so that a result is the same bits wherever it is formed.
// The degrees are bounded by kMaxPolynomialDegree, so that no product can
// grow without limit whatever the input; beyond it an operation refuses
// (bad input).
#ifndef ZLADDER_COMMON_POLYNOMIAL_H_
#define ZLADDER_COMMON_POLYNOMIAL_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "common/complex.h"
#include "common/failure.h"

namespace zl {

// The largest degree of any polynomial formed here: E E* of an order-64
// filter has degree 128.
inline constexpr int kMaxPolynomialDegree = 128;

template <class R>
struct Polynomial {
  std::vector<R> c;  // c[k]: the coefficient of s^k

  Polynomial() = default;
  explicit Polynomial(std::vector<R> coefficients) : c(std::move(coefficients)) {
    check_degree(static_cast<int>(c.size()) - 1);
  }
  static Polynomial constant(const R& a) { return Polynomial(std::vector<R>{a}); }

  // The index of the highest nonzero coefficient; -1 for the zero polynomial.
  int degree() const {
    for (std::size_t k = c.size(); k > 0; --k) {
      if (!(c[k - 1] == R(0))) return static_cast<int>(k) - 1;
    }
    return -1;
  }
  bool is_zero() const { return degree() < 0; }
  // The highest nonzero coefficient (0 for the zero polynomial).
  R lead() const {
    const int d = degree();
    return d < 0 ? R(0) : c[static_cast<std::size_t>(d)];
  }
  // The coefficient of s^k, 0 beyond the stored ones.
  R at(int k) const {
    return k >= 0 && static_cast<std::size_t>(k) < c.size()
               ? c[static_cast<std::size_t>(k)]
               : R(0);
  }
  // Drops exact zeros at the top.
  Polynomial& trim() {
    c.resize(static_cast<std::size_t>(degree() + 1));
    return *this;
  }

  static void check_degree(int d) {
    if (d > kMaxPolynomialDegree) {
      raise_bad_input("a polynomial of degree " + std::to_string(d) +
                      " is beyond the largest handled, " +
                      std::to_string(kMaxPolynomialDegree));
    }
  }
};

template <class R>
Polynomial<R> operator+(const Polynomial<R>& a, const Polynomial<R>& b) {
  std::vector<R> c(std::max(a.c.size(), b.c.size()), R(0));
  for (std::size_t k = 0; k < c.size(); ++k) {
    c[k] = a.at(static_cast<int>(k)) + b.at(static_cast<int>(k));
  }
  return Polynomial<R>(std::move(c)).trim();
}

template <class R>
Polynomial<R> operator-(const Polynomial<R>& a) {
  Polynomial<R> r = a;
  for (R& x : r.c) x = -x;
  return r;
}

template <class R>
Polynomial<R> operator-(const Polynomial<R>& a, const Polynomial<R>& b) {
  return a + (-b);
}

template <class R>
Polynomial<R> operator*(const R& k, const Polynomial<R>& a) {
  Polynomial<R> r = a;
  for (R& x : r.c) x = k * x;
  return r.trim();
}

template <class R>
Polynomial<R> operator*(const Polynomial<R>& a, const Polynomial<R>& b) {
  const int da = a.degree(), db = b.degree();
  if (da < 0 || db < 0) return {};
  Polynomial<R>::check_degree(da + db);
  std::vector<R> c(static_cast<std::size_t>(da + db + 1), R(0));
  for (int i = 0; i <= da; ++i) {
    for (int j = 0; j <= db; ++j) {
      c[static_cast<std::size_t>(i + j)] +=
          a.c[static_cast<std::size_t>(i)] * b.c[static_cast<std::size_t>(j)];
    }
  }
  return Polynomial<R>(std::move(c)).trim();
}

// p(-s): the para-conjugate p* of a polynomial with real coefficients.
template <class R>
Polynomial<R> para_conjugate(const Polynomial<R>& p) {
  Polynomial<R> r = p;
  for (std::size_t k = 1; k < r.c.size(); k += 2) r.c[k] = -r.c[k];
  return r;
}

// The even part (p(s) + p(-s))/2 and the odd part (p(s) - p(-s))/2.
template <class R>
Polynomial<R> even_part(const Polynomial<R>& p) {
  Polynomial<R> r = p;
  for (std::size_t k = 1; k < r.c.size(); k += 2) r.c[k] = R(0);
  return r.trim();
}
template <class R>
Polynomial<R> odd_part(const Polynomial<R>& p) {
  Polynomial<R> r = p;
  for (std::size_t k = 0; k < r.c.size(); k += 2) r.c[k] = R(0);
  return r.trim();
}

// p(x) by Horner's rule, at a real or a complex point.
template <class R>
R evaluate(const Polynomial<R>& p, const R& x) {
  R v = R(0);
  for (std::size_t k = p.c.size(); k > 0; --k) v = v * x + p.c[k - 1];
  return v;
}
template <class R>
Complex<R> evaluate(const Polynomial<R>& p, const Complex<R>& z) {
  Complex<R> v;
  for (std::size_t k = p.c.size(); k > 0; --k) v = v * z + Complex<R>(p.c[k - 1]);
  return v;
}
// p(j w).
template <class R>
Complex<R> evaluate_jw(const Polynomial<R>& p, const R& w) {
  return evaluate(p, Complex<R>(R(0), w));
}

// The quotient and remainder of num / den (den not zero: else "Division by
// zero"); the remainder's degree is below den's.
template <class R>
std::pair<Polynomial<R>, Polynomial<R>> divide(const Polynomial<R>& num,
                                               const Polynomial<R>& den) {
  const int dn = num.degree(), dd = den.degree();
  if (dd < 0) raise(FailureKind::kDivisionByZero);
  if (dn < dd) return {Polynomial<R>(), num};
  std::vector<R> rem(num.c.begin(), num.c.begin() + dn + 1);
  std::vector<R> q(static_cast<std::size_t>(dn - dd + 1), R(0));
  const R lead = den.c[static_cast<std::size_t>(dd)];
  for (int k = dn - dd; k >= 0; --k) {
    const R t = rem[static_cast<std::size_t>(k + dd)] / lead;
    q[static_cast<std::size_t>(k)] = t;
    for (int j = 0; j <= dd; ++j) {
      rem[static_cast<std::size_t>(k + j)] -= t * den.c[static_cast<std::size_t>(j)];
    }
    rem[static_cast<std::size_t>(k + dd)] = R(0);
  }
  rem.resize(static_cast<std::size_t>(dd));
  return {Polynomial<R>(std::move(q)).trim(), Polynomial<R>(std::move(rem)).trim()};
}

// An even polynomial p(s) written in x = -s^2 (x = w^2 on the j-omega axis):
// q(x) with q(-s^2) = p(s). The odd coefficients are ignored.
template <class R>
Polynomial<R> in_frequency_squared(const Polynomial<R>& p) {
  std::vector<R> c;
  for (std::size_t k = 0; k < p.c.size(); k += 2) {
    c.push_back((k / 2) % 2 == 0 ? p.c[k] : -p.c[k]);
  }
  return Polynomial<R>(std::move(c)).trim();
}

// The monic product of (s - r) over the roots, times lead; the roots must be
// real or in conjugate pairs (the imaginary parts of the coefficients, left
// by rounding only, are dropped).
template <class R>
Polynomial<R> from_roots(const std::vector<Complex<R>>& roots, const R& lead) {
  Polynomial<R>::check_degree(static_cast<int>(roots.size()));
  std::vector<Complex<R>> c{Complex<R>(R(1))};
  for (const Complex<R>& r : roots) {
    c.push_back(Complex<R>());
    for (std::size_t k = c.size() - 1; k > 0; --k) c[k] = c[k - 1] - r * c[k];
    c[0] = -(r * c[0]);
  }
  std::vector<R> out(c.size());
  for (std::size_t k = 0; k < c.size(); ++k) out[k] = lead * c[k].re;
  return Polynomial<R>(std::move(out)).trim();
}

// p(s) s^m (m >= 0): the coefficients moved up by m places, exactly.
template <class R>
Polynomial<R> shifted_up(const Polynomial<R>& p, int m) {
  if (p.c.empty()) return p;
  Polynomial<R>::check_degree(static_cast<int>(p.c.size()) - 1 + m);
  std::vector<R> c(static_cast<std::size_t>(m), R(0));
  c.insert(c.end(), p.c.begin(), p.c.end());
  return Polynomial<R>(std::move(c));
}

// a(s^2): the even polynomial of a polynomial in y = s^2.
template <class R>
Polynomial<R> of_s_squared(const Polynomial<R>& a) {
  if (a.c.empty()) return a;
  Polynomial<R>::check_degree(2 * (static_cast<int>(a.c.size()) - 1));
  std::vector<R> c(2 * a.c.size() - 1, R(0));
  for (std::size_t k = 0; k < a.c.size(); ++k) c[2 * k] = a.c[k];
  return Polynomial<R>(std::move(c));
}

// An even polynomial p(s) as the polynomial a in y = s^2, a(s^2) = p(s)
// (the odd coefficients are ignored). in_frequency_squared is a(-x).
template <class R>
Polynomial<R> in_s_squared(const Polynomial<R>& p) {
  std::vector<R> c;
  for (std::size_t k = 0; k < p.c.size(); k += 2) c.push_back(p.c[k]);
  return Polynomial<R>(std::move(c));
}

// p(a + b x), by Horner's rule on polynomials.
template <class R>
Polynomial<R> composed_linear(const Polynomial<R>& p, const R& a, const R& b) {
  const Polynomial<R> linear(std::vector<R>{a, b});
  Polynomial<R> out;
  for (std::size_t k = p.c.size(); k > 0; --k) {
    out = out * linear + Polynomial<R>::constant(p.c[k - 1]);
  }
  return out;
}

// The polynomial Q(s) in s = jw of a polynomial q(w) with only powers of
// the parity of d: Q(s) = sum q_k j^(d - k) s^k, real, so that Q(jw) =
// j^d q(w) and |Q(jw)| = |q(w)|. The coefficients of the other parity are 0.
template <class R>
Polynomial<R> from_frequency(const Polynomial<R>& q, int d) {
  std::vector<R> c(q.c.size(), R(0));
  for (std::size_t k = 0; k < q.c.size(); ++k) {
    const int e = d - static_cast<int>(k);
    if (e % 2 != 0) continue;
    const int quarter = ((e / 2) % 2 + 2) % 2;
    c[k] = quarter == 0 ? q.c[k] : R(-q.c[k]);
  }
  return Polynomial<R>(std::move(c));
}

// p(s) p(-s), even: its odd coefficients are 0 exactly (the sums that form
// them cancel only up to rounding).
template <class R>
Polynomial<R> para_product(const Polynomial<R>& p) {
  return even_part(p * para_conjugate(p));
}

}  // namespace zl

#endif  // ZLADDER_COMMON_POLYNOMIAL_H_
