#include "transient/rational_delay.h"

#include <cmath>
#include <complex>
#include <limits>

#include "analysis/parasitics.h"
#include "transient/ladder_transfer.h"

namespace zl {

namespace {

template <class T>
struct Terms {
  std::complex<T> f, df;  // F(jx), F'(jx)
  T size = 0, dsize = 0;  // sum |c_k| x^k, sum k |c_k| x^(k-1)
};

// Horner's rule for F and F' at jx.
template <class T>
Terms<T> horner(const std::vector<T>& c, T x) {
  Terms<T> t;
  const std::complex<T> z(0, x);
  for (std::size_t k = c.size(); k > 0; --k) {
    t.df = t.df * z + t.f;
    t.dsize = t.dsize * x + t.size;
    t.f = t.f * z + c[k - 1];
    t.size = t.size * x + std::abs(c[k - 1]);
  }
  return t;
}

// The delay in units of 1/w_ref at x, or none where its rounding bound is
// not below the tolerance. `elements`: the count of reactances.
template <class T>
std::optional<double> delay_at(const std::vector<T>& num, const std::vector<T>& den, T x,
                               std::size_t elements) {
  const T unit = std::numeric_limits<T>::epsilon() / 2;
  // Each coefficient is a sum of products of at most one factor per
  // element and the scale's few: that many roundings of one unit.
  const T coefficient_error = static_cast<T>(elements + 4) * unit;
  T tau = 0, bound = 0;
  for (const std::vector<T>* c : {&den, &num}) {
    const Terms<T> t = horner(*c, x);
    const T norm = std::norm(t.f);
    if (!(norm > 0)) return std::nullopt;  // on a zero of sigma or P
    const T mag = std::sqrt(norm);
    // Horner's rounding (2 units a degree of the terms' size, complex
    // products counted twice) and the coefficients'.
    const T units = T(4) * static_cast<T>(c->size()) * unit + coefficient_error;
    const T ef = units * t.size, edf = units * t.dsize;
    // Re(F'/F) = Re(F' conj F) / |F|^2, |F'/F| = |F'| / |F|.
    const T term = (t.df.real() * t.f.real() + t.df.imag() * t.f.imag()) / norm;
    tau += c == &den ? term : -term;
    bound += (std::sqrt(std::norm(t.df)) / mag * ef + edf) / mag;
  }
  if (!(bound < T(kRationalDelayTolerance) * std::abs(tau))) return std::nullopt;
  return static_cast<double>(tau);
}

bool has_constant_q(const Network& net) {
  for (const Element& e : net.elements) {
    if (!std::isinf(e.q) && e.loss_w == 0) return true;
  }
  return false;
}

}  // namespace

RationalDelay::RationalDelay(const Network& net, double w_ref) : net_(&net), w_ref_(w_ref) {
  check_network(net);
  if (!(std::isfinite(w_ref) && w_ref > 0)) {
    raise_bad_input("the scale of a group delay must be finite and above 0 rad/s");
  }
  if (has_constant_q(net)) return;
  const ChainPolynomials<double> p = transfer_polynomials<double>(net, {w_ref, w_ref});
  num_ = p.num.c;
  den_ = p.den.c;
  rational_ = !num_.empty() && !den_.empty();
}

std::optional<double> RationalDelay::at(double w) {
  if (!rational_ || !(std::isfinite(w) && w >= 0)) return std::nullopt;
  const std::size_t n = reactance_count(*net_);
  if (const std::optional<double> tau = delay_at(num_, den_, w / w_ref_, n)) {
    return *tau / w_ref_;
  }
  if (long_den_.empty()) {
    const ChainPolynomials<long double> p =
        transfer_polynomials<long double>(*net_, {w_ref_, w_ref_});
    long_num_ = p.num.c;
    long_den_ = p.den.c;
  }
  const long double x = static_cast<long double>(w) / static_cast<long double>(w_ref_);
  if (const std::optional<double> tau = delay_at(long_num_, long_den_, x, n)) {
    return *tau / w_ref_;
  }
  return std::nullopt;
}

}  // namespace zl
