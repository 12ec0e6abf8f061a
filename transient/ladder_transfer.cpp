#include "transient/ladder_transfer.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "analysis/ladder_chain.h"
#include "analysis/parasitics.h"
#include "synthesis/polynomial_roots.h"
#include "transient/polynomial_value.h"

namespace zl {

namespace {

using P = Polynomial<Real113>;

P trimmed(P p) {
  p.trim();
  return p;
}

// |p(z)| within 2^-90 of the size of its terms: z is a root of p to the
// precision of z.
bool vanishes_at(const P& p, const Complex<Real113>& z) {
  const auto [v, size] = value_and_size(p, z);
  return magnitude(v) <= ldexp(size, -90);
}

// Divides out of num and den every factor of an arm's own immittance that
// both share: a mode of the arms that the output does not see (every tank
// of a band-stop ladder tuned to its centre gives such a factor, several
// times over). The factors are the real linear and quadratic ones of the
// arms' N and D, whose roots are found from those low-degree polynomials
// to the full precision, where the ladder's denominator would give a
// multiple root only to a root of it.
// The roots of an arm's polynomial: by formula to degree 2 (the single
// elements and the two-element arms), else by the search.
std::vector<Complex<Real113>> arm_roots(P a) {
  a.trim();
  if (a.degree() == 1) return {Complex<Real113>(-a.c[0] / a.c[1])};
  if (a.degree() == 2) {
    const Real113 b = a.c[1] / a.c[2], c = a.c[0] / a.c[2];
    const Real113 disc = b * b - Real113(4) * c;
    if (disc < Real113(0)) {
      const Real113 im = sqrt(-disc) / Real113(2);
      return {Complex<Real113>(-b / Real113(2), im), Complex<Real113>(-b / Real113(2), -im)};
    }
    const Real113 big = -(b + (b < Real113(0) ? -sqrt(disc) : sqrt(disc))) / Real113(2);
    if (big == Real113(0)) return {Complex<Real113>(), Complex<Real113>()};
    return {Complex<Real113>(big), Complex<Real113>(c / big)};
  }
  return roots(a);
}

void remove_hidden_factors(const std::vector<P>& arm_polys, P& num, P& den) {
  for (const P& a : arm_polys) {
    if (a.degree() < 1) continue;
    for (const Complex<Real113>& z : arm_roots(a)) {
      if (z.im < Real113(0)) continue;  // the pair is taken with its upper root
      const P factor = z.im == Real113(0)
                           ? P(std::vector<Real113>{-z.re, Real113(1)})
                           : P(std::vector<Real113>{z.norm(), Real113(-2) * z.re, Real113(1)});
      while (den.degree() > factor.degree() && vanishes_at(den, z) && vanishes_at(num, z)) {
        den = trimmed(divide(den, factor).first);
        num = trimmed(divide(num, factor).first);
      }
    }
  }
}

// The chain on polynomials in T (the header's comment): sigma, P and every
// arm's N and D, before any common factor is removed.
template <class T>
ChainPolynomials<T> chain_polynomials(const Network& net, const LadderChain& chain,
                                      const TransferScale& scale) {
  using PT = Polynomial<T>;
  auto from = [](double x) { return RealTraits<T>::from_double(x); };
  const double r0 = net.source_ohms > 0 ? net.source_ohms : net.load_ohms;
  const ElementValues values = ElementValues::of(net);
  struct Fraction {
    PT n, d;
  };
  std::vector<Fraction> stack;
  // The far end's quantity: V = 1 and I = 1/RL into a load, V = 1 and
  // I = 0 open, V = 0 and I = 1 short.
  PT v = PT::constant(T(1)), i = PT::constant(T(0));
  if (chain.far_end() == FarEnd::kLoad) {
    i = PT::constant(from(r0) / from(chain.load_ohms()));
  } else if (chain.far_end() == FarEnd::kShort) {
    v = PT::constant(T(0));
    i = PT::constant(T(1));
  }
  ChainPolynomials<T> out;
  PT sigma = PT::constant(T(1));
  for (const LadderChain::Step& step : chain.steps()) {
    switch (step.op) {
      case LadderChain::Op::kInductor:
      case LadderChain::Op::kCapacitor: {
        const std::size_t k = step.index;
        const bool inductor = step.op == LadderChain::Op::kInductor;
        // Normalized reactance slope: L w_ref / R0 or C w_ref R0.
        const T x = inductor ? from(values.value[k]) * from(scale.w_ref) / from(r0)
                             : from(values.value[k]) * from(scale.w_ref) * from(r0);
        T loss(0);
        if (values.inverse_q[k] > 0) {
          const double lw = values.loss_w[k] > 0 ? values.loss_w[k] : scale.constant_q_w;
          loss = x * from(values.inverse_q[k]) * from(lw) / from(scale.w_ref);
        }
        const PT slope(std::vector<T>{loss, x});
        // The parasitics as analysis/element_model.h places them, each a
        // polynomial of positive coefficients: an inductor's Cp across it,
        // N = slope, D = 1 + p Cp slope; a capacitor's Ls and Rs in series
        // inside its loss conductance g, N = 1 + p C (Rs + p Ls),
        // D = g N + p C; all normalized as the slope is.
        if (inductor && values.parallel_c[k] > 0) {
          const T cp = from(values.parallel_c[k]) * from(scale.w_ref) * from(r0);
          stack.push_back(Fraction{slope, PT(std::vector<T>{T(1), cp * loss, cp * x})});
        } else if (!inductor && (values.series_l[k] > 0 || values.series_r[k] > 0)) {
          const T rs = from(values.series_r[k]) / from(r0);
          const T ls = from(values.series_l[k]) * from(scale.w_ref) / from(r0);
          const PT n(std::vector<T>{T(1), x * rs, x * ls});
          stack.push_back(Fraction{n, PT(std::vector<T>{loss, x + loss * x * rs, loss * x * ls})});
        } else {
          stack.push_back(inductor ? Fraction{slope, PT::constant(T(1))}
                                   : Fraction{PT::constant(T(1)), slope});
        }
        break;
      }
      case LadderChain::Op::kSeries:
      case LadderChain::Op::kParallel: {
        const std::size_t parts = step.index;
        Fraction acc = stack[stack.size() - parts];
        for (std::size_t j = stack.size() - parts + 1; j < stack.size(); ++j) {
          const Fraction& f = stack[j];
          if (step.op == LadderChain::Op::kSeries) {
            acc = {acc.n * f.d + f.n * acc.d, acc.d * f.d};
          } else {
            acc = {acc.n * f.n, acc.d * f.n + f.d * acc.n};
          }
        }
        stack.resize(stack.size() - parts);
        stack.push_back(std::move(acc));
        break;
      }
      case LadderChain::Op::kSeriesArm: {
        const Fraction z = std::move(stack.back());
        stack.pop_back();
        out.arm_polys.push_back(z.n);
        out.arm_polys.push_back(z.d);
        v = z.d * v + z.n * i;
        i = z.d * i;
        sigma = sigma * z.d;
        break;
      }
      case LadderChain::Op::kShuntArm: {
        const Fraction z = std::move(stack.back());
        stack.pop_back();
        out.arm_polys.push_back(z.n);
        out.arm_polys.push_back(z.d);
        const PT next_i = z.d * v + z.n * i;
        v = z.n * v;
        i = next_i;
        sigma = sigma * z.n;
        break;
      }
    }
  }
  out.den = net.source_ohms > 0 ? v + i : v;
  out.den.trim();
  out.num = std::move(sigma);
  out.num.trim();
  return out;
}

void check_scale(const TransferScale& scale) {
  if (!(std::isfinite(scale.w_ref) && scale.w_ref > 0) ||
      !(std::isfinite(scale.constant_q_w) && scale.constant_q_w > 0)) {
    raise_bad_input("the time scale of a transfer function must be finite and above 0 rad/s");
  }
}

}  // namespace

LadderTransfer ladder_transfer(const Network& net, const TransferScale& scale) {
  const LadderChain chain(net);  // checks the network
  check_scale(scale);
  // Each reactance (an element, an inductor's own capacitance, a
  // capacitor's ESL) adds at most one to the degree; the polynomials' bound
  // then holds for every ladder that passes this.
  if (reactance_count(net) > static_cast<std::size_t>(kMaxPolynomialDegree)) {
    raise_bad_input("a time response of more than " +
                    std::to_string(kMaxPolynomialDegree) +
                    " capacitors and inductors is not computed");
  }
  ChainPolynomials<Real113> c = chain_polynomials<Real113>(net, chain, scale);
  P den = std::move(c.den);
  P num = std::move(c.num);
  const std::vector<P>& arm_polys = c.arm_polys;
  if (num.is_zero()) raise_bad_input("the ladder passes nothing to its output");
  if (den.is_zero()) raise_bad_input("the ladder's input is a short circuit across the source");
  while (!num.c.empty() && !den.c.empty() && num.c.front() == Real113(0) &&
         den.c.front() == Real113(0)) {
    num.c.erase(num.c.begin());
    den.c.erase(den.c.begin());
  }
  remove_hidden_factors(arm_polys, num, den);
  if (den.degree() < 1) {
    raise_bad_input("the ladder has no natural frequency: its output follows the source at once");
  }
  if (num.degree() > den.degree()) {
    raise_bad_input("the ladder's transfer function grows without bound in frequency");
  }
  return {std::move(num), std::move(den), scale.w_ref};
}

template <class T>
ChainPolynomials<T> transfer_polynomials(const Network& net, const TransferScale& scale) {
  const LadderChain chain(net);  // checks the network
  check_scale(scale);
  if (reactance_count(net) > static_cast<std::size_t>(kMaxPolynomialDegree)) {
    raise_bad_input("a transfer function of more than " + std::to_string(kMaxPolynomialDegree) +
                    " capacitors and inductors is not formed");
  }
  return chain_polynomials<T>(net, chain, scale);
}

template ChainPolynomials<double> transfer_polynomials<double>(const Network&,
                                                               const TransferScale&);
template ChainPolynomials<long double> transfer_polynomials<long double>(const Network&,
                                                                         const TransferScale&);

}  // namespace zl
