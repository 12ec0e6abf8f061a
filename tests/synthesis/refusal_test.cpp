// What the general synthesis refuses: one line each, bad input, naming what
// is wrong; and a fuzz-like run of bounded random polynomials in which every
// outcome is a checked ladder or such a refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "analysis/response.h"
#include "common/real_traits.h"
#include "synthesis/ladder_extraction.h"
#include "synthesis/transfer_polynomials.h"
#include "tests/synthesis/characteristic.h"

namespace zl {
namespace {

using R = Real113;
using Poly = Polynomial<R>;

Poly poly(std::vector<int> c) {
  std::vector<R> r;
  for (int x : c) r.push_back(R(x));
  return Poly(r);
}

GeneralLadderRequest request(const Poly& F, const Poly& P, bool doubly = true) {
  GeneralLadderRequest g;
  g.tf = from_characteristic(F, P);
  g.doubly_terminated = doubly;
  return g;
}

TEST(GeneralSynthesisRefusal, EachRefusalIsOneLineNamingTheFault) {
  const R eps = test::ripple_eps(R(1) / R(2));
  // Images of the zeros of a fifth-order function: w = 1.5 and 2.5.
  const std::vector<R> z5{sqrt(R(1) - R(4) / R(9)), sqrt(R(1) - R(4) / R(25))};
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* says;
  };
  const Case cases[] = {
      {"P with an odd term", [] { request(poly({0, 0, 0, 1}), poly({1, 1})); }, "must be even"},
      {"no zero at infinity", [] { extract_ladder(request(poly({0, 0, 1}), poly({4, 0, 1}))); },
       "no transmission zero at infinity"},
      {"zero at w = 0", [] { extract_ladder(request(poly({1, 0, 0, 1}), poly({0, 0, 1}))); },
       "transmission zero at w = 0"},
      {"zero off the axis", [] { extract_ladder(request(poly({0, 0, 0, 1}), poly({-1, 0, 1}))); },
       "off the j-omega axis"},
      {"F zero", [] { from_characteristic(Poly(), poly({1})); }, "F is zero"},
      {"doubly without F",
       [] {
         GeneralLadderRequest g = request(poly({0, 0, 1}), poly({1}));
         g.tf.F = Poly();
         extract_ladder(g);
       },
       "F must be of the degree of E"},
      {"removal not a permutation",
       [&] {
         GeneralLadderRequest g;
         g.tf = test::equal_ripple(z5, 1, eps);
         g.removal = {1, 1};
         extract_ladder(g);
       },
       "removal order 1,1 is no permutation of the zeros 1..2"},
      {"an element not above 0",
       [] {
         // Inverse Chebyshev, order 11, 60 dB minima: the last section's
         // partial removal exceeds the pole at infinity in every order.
         GeneralLadderRequest g;
         g.tf = test::inverse_chebyshev(11, R(3) / R(2), R(1) / R(1000));
         g.removal = {5, 3, 1, 2, 4};
         extract_ladder(g);
       },
       "Element C11 is not above 0 with the removal order 5,3,1,2,4"},
      {"no order gives positive elements",
       [] {
         GeneralLadderRequest g;
         g.tf = test::inverse_chebyshev(11, R(3) / R(2), R(1) / R(1000));
         extract_ladder(g);
       },
       "every order tried (120) gives one"},
      {"order above the bound",
       [] {
         std::vector<int> f(27, 0);
         f.back() = 1;
         extract_ladder(request(poly(f), poly({1})));
       },
       "order 26 is above 25"},
      {"E not Hurwitz", [] { from_transmission(poly({1, -1, 1}), poly({1})); }, "not Hurwitz"},
      {"|S21| above 1", [] { from_transmission(poly({1, 1}), poly({2})); }, "|S21| above 1"},
      {"E not above P", [] { from_transmission(poly({1, 1}), poly({1, 0, 1})); },
       "higher degree than P"},
  };
  for (const Case& c : cases) {
    try {
      c.run();
      ADD_FAILURE() << c.name << ": not refused";
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), FailureKind::kBadInput) << c.name;
      EXPECT_NE(f.line().find(c.says), std::string::npos) << c.name << ": " << f.line();
      EXPECT_EQ(f.line().find('\n'), std::string::npos) << c.name;
    }
  }
}

// Random bounded inputs: F of degree 1..12 with coefficients in [-4, 4], P
// a product of up to four factors 1 + s^2/w^2 with w in [1.01, 6] (or, one
// time in five, an arbitrary even polynomial), either termination, now and
// then a random removal. Every outcome is a ladder that passes
// check_network, has every value above 0 and the polynomials' loss in the
// analysis, or a Failure; nothing else escapes and nothing hangs (every loop
// is bounded).
TEST(GeneralSynthesisRefusal, RandomPolynomialsGiveALadderOrAFailure) {
  std::mt19937_64 rng(20261224);
  auto uniform = [&](double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(rng() >> 11) * 0x1p-53;
  };
  auto real = [](double d) { return RealTraits<R>::from_double(d); };
  int ladders = 0, failures = 0;
#if defined(__OPTIMIZE__)
  const int runs = 300;
#else
  const int runs = 60;
#endif
  for (int run = 0; run < runs; ++run) {
    const int nf = 1 + static_cast<int>(rng() % 12);
    std::vector<R> f;
    for (int k = 0; k <= nf; ++k) f.push_back(real(std::round(uniform(-4, 4) * 8) / 8));
    Poly P = Poly::constant(real(uniform(0.1, 2)));
    const bool arbitrary = rng() % 5 == 0;
    const int nz = static_cast<int>(rng() % 5);
    for (int k = 0; k < nz; ++k) {
      if (arbitrary) {
        P = P * Poly(std::vector<R>{real(uniform(-2, 2)), R(0), real(uniform(-2, 2))});
      } else {
        const double w = uniform(1.01, 6);
        P = P * Poly(std::vector<R>{R(1), R(0), real(1 / (w * w))});
      }
    }
    const bool doubly = rng() % 2 == 0;
    std::vector<int> removal;
    if (rng() % 4 == 0) {
      for (int k = 1; k <= nz; ++k) removal.push_back(k);
      std::shuffle(removal.begin(), removal.end(), rng);
    }
    try {
      GeneralLadderRequest g;
      g.tf = from_characteristic(Poly(f), P);
      g.doubly_terminated = doubly;
      g.removal = removal;
      const GeneralLadder l = extract_ladder(g);
      ++ladders;
      check_network(l.network);
      for (const R& v : l.values) EXPECT_GT(v.to_double(), 0) << run;
      for (double w : {0.0, 0.3, 0.9, 1.7}) {
        const R wr = real(w);
        const double want = (doubly ? insertion_loss_db(g.tf, wr)
                                    : singly_terminated_loss_db(g.tf, wr))
                                .to_double();
        if (want > 120) continue;  // beyond what the double analysis resolves to 1e-9 dB
        EXPECT_NEAR(insertion_loss_db(l.network, w), want, 1e-9) << "run " << run << " w " << w;
      }
    } catch (const Failure& e) {
      ++failures;
      EXPECT_FALSE(e.line().empty()) << run;
    }
  }
  // Both outcomes occur: the inputs reach the expansion, not only the checks.
  EXPECT_GT(ladders, runs / 10);
  EXPECT_GT(failures, runs / 10);
}

}  // namespace
}  // namespace zl
