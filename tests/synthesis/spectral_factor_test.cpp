// The two factorizations beside from_characteristic: F from E E* - P P*
// (from_transmission: the Bessel response, whose transmission S21 =
// B_n(0)/B_n(s) is given) and F from |F|^2 alone (spectral_factor: a
// Butterworth shape between unequal loads), each with both root choices,
// checked through the realized ladder against the closed-form loss.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "analysis/response.h"
#include "synthesis/ladder_extraction.h"
#include "synthesis/transfer_polynomials.h"

namespace zl {
namespace {

using R = Real113;
using Poly = Polynomial<R>;

// B_n(s) = (2n - 1) B_{n-1}(s) + s^2 B_{n-2}(s), B_0 = 1, B_1 = s + 1: whole
// numbers, exact in Real113 for these orders.
Poly bessel(int n) {
  Poly a = Poly::constant(R(1)), b(std::vector<R>{R(1), R(1)});
  if (n == 0) return a;
  const Poly s2(std::vector<R>{R(0), R(0), R(1)});
  for (int k = 2; k <= n; ++k) {
    Poly c = R(2 * k - 1) * b + s2 * a;
    a = b;
    b = c;
  }
  return b;
}

long double loss_of(const Poly& num, const Poly& den, long double w) {
  auto at = [&](const Poly& p) {
    std::complex<long double> v = 0;
    for (std::size_t k = p.c.size(); k > 0; --k) {
      v = v * std::complex<long double>(0, w) + p.c[k - 1].backend().convert_to<long double>();
    }
    return std::norm(v);
  };
  return 10 * std::log10(at(den) / at(num));
}

TEST(SpectralFactors, BesselLaddersMeetTheirTransmission) {
  for (int n = 2; n <= 10; ++n) {
    const Poly E = bessel(n);
    const Poly P = Poly::constant(E.c[0]);
    std::vector<std::vector<R>> values;
    for (RootChoice choice : {RootChoice::kMinimumPhase, RootChoice::kMaximumPhase}) {
      GeneralLadderRequest g;
      g.tf = from_transmission(E, P, choice);
      // F F* = E E* - P P* vanishes at s = 0 (|S21(0)| = 1): F(0) = 0.
      EXPECT_TRUE(g.tf.F.at(0).is_zero()) << n;
      const GeneralLadder l = extract_ladder(g);
      ASSERT_TRUE(l.load_ratio);
      EXPECT_LT(abs(*l.load_ratio - R(1)).to_double(), 1e-25) << n;
      for (int i = 0; i <= 100; ++i) {
        const long double w = i * 0.05L;
        ASSERT_NEAR(insertion_loss_db(l.network, w), loss_of(P, E, w), 1e-9L)
            << "n " << n << " w " << static_cast<double>(w);
      }
      values.push_back(l.values);
    }
    // The two choices are different ladders of one loss.
    bool differ = false;
    for (std::size_t k = 0; k < values[0].size(); ++k) {
      differ = differ || abs(values[0][k] / values[1][k] - R(1)).to_double() > 1e-6;
    }
    EXPECT_TRUE(differ) << n;
    // Singly terminated, E as given: |V2/Vs|^2 = |B_n(0)/B_n(jw)|^2.
    GeneralLadderRequest g;
    g.tf = from_transmission(E, P);
    g.doubly_terminated = false;
    const GeneralLadder l = extract_ladder(g);
    for (int i = 0; i <= 100; ++i) {
      const long double w = i * 0.05L;
      ASSERT_NEAR(insertion_loss_db(l.network, w), loss_of(P, E, w), 1e-9L) << "singly n " << n;
    }
  }
}

// |S21|^2 = (1 - rho^2)/(1 + w^2n) with P = 1: |F(jw)|^2 = (rho^2 + w^2n)/(1 -
// rho^2). The load is (E(0) - F(0))/(E(0) + F(0)) with F's leading
// coefficient above 0: F(0) = lead * prod(-s_k) is above 0 for the minimum
// phase F, load (1 - rho)/(1 + rho); the maximum phase F of an odd order has
// one real root above 0 and the load (1 + rho)/(1 - rho), of an even order
// the same load as the minimum phase one.
TEST(SpectralFactors, ButterworthBetweenUnequalLoads) {
  for (const int n : {2, 3, 4, 5, 8, 9}) {
    for (const int rho_percent : {10, 50}) {
      const R rho = R(rho_percent) / R(100);
      const R k = R(1) / (R(1) - rho * rho);
      // F F* in s: (rho^2 + (-s^2)^n) k.
      std::vector<R> ff(static_cast<std::size_t>(2 * n) + 1, R(0));
      ff[0] = rho * rho * k;
      ff[static_cast<std::size_t>(2 * n)] = n % 2 == 0 ? k : -k;
      const R up = (R(1) + rho) / (R(1) - rho);
      for (RootChoice choice : {RootChoice::kMinimumPhase, RootChoice::kMaximumPhase}) {
        const Poly F = spectral_factor(Poly(ff), choice);
        GeneralLadderRequest g;
        g.tf = from_characteristic(F, Poly::constant(R(1)));
        const GeneralLadder l = extract_ladder(g);
        ASSERT_TRUE(l.load_ratio);
        const bool above = choice == RootChoice::kMaximumPhase && n % 2 == 1;
        const R want_load = above ? up : R(1) / up;
        EXPECT_LT(abs(*l.load_ratio / want_load - R(1)).to_double(), 1e-25)
            << "n " << n << " rho " << rho_percent << "% load " << l.load_ratio->to_double();
        for (int i = 0; i <= 80; ++i) {
          const long double w = i * 0.025L;
          const long double want =
              10 * std::log10((1 + std::pow(w, 2.0L * n)) / (1 - std::pow(rho_percent / 100.0L, 2)));
          ASSERT_NEAR(insertion_loss_db(l.network, w), want, 1e-9L)
              << "n " << n << " rho " << rho_percent << "% w " << static_cast<double>(w);
        }
      }
    }
  }
}

}  // namespace
}  // namespace zl
