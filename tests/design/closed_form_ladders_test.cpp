// The ladders of the Butterworth and Chebyshev responses from the
// closed-form modes (synthesis/classical_modes.h) against those of the
// root search they replace, over orders 1 to 25, doubly and singly
// terminated, several edge losses and ripples: every element the same to
// 1e-25 (relative); between unequal terminations, the ladder against its
// function at 226 bits; and the half-power Butterworth ladder against the
// classical g_k = 2 sin((2k - 1) pi/(2n)).
#include <gtest/gtest.h>

#include <boost/math/constants/constants.hpp>
#include <algorithm>
#include <boost/math/special_functions/expm1.hpp>
#include <cmath>
#include <string>
#include <vector>

#include "approx/response_polynomials.h"
#include "common/failure.h"
#include "design/design.h"
#include "design/general_design.h"
#include "design/option_values.h"
#include "synthesis/classical_modes.h"
#include "synthesis/ladder_extraction.h"
#include "tests/support/unoptimized.h"

namespace zl {
namespace {

// The ladder of c by the root search (closed_form false) or from the
// closed form, between the function's own terminations (g = 1) or a load
// that takes |S21|^2 = g |P/E|^2, F's roots on `side`.
GeneralLadder ladder(const CharacteristicPolynomials& c, ClassicalKind kind, bool closed_form,
                     bool doubly, const Real113& g = Real113(1),
                     RootChoice side = RootChoice::kMinimumPhase) {
  const Polynomial<Real113> F = Polynomial<Real113>(c.F).trim();
  const Polynomial<Real113> P = Polynomial<Real113>(c.P).trim();
  const std::optional<ClassicalModes> closed = classical_modes(kind, F, P);
  EXPECT_TRUE(closed.has_value());
  GeneralLadderRequest r;
  r.doubly_terminated = doubly;
  r.tf = response_transfer(c, g, side, closed_form && closed ? &*closed : nullptr);
  if (closed_form && closed) {
    r.E_work = closed->E;
    r.F_work = g == Real113(1) ? closed->F
                               : unequal_reflection(*closed, WorkReal::rounded_from(g), side);
  }
  return extract_ladder(r);
}

void expect_same_elements(const GeneralLadder& closed, const GeneralLadder& searched,
                          double within = 1e-25) {
  ASSERT_EQ(closed.values.size(), searched.values.size());
  for (std::size_t k = 0; k < searched.values.size(); ++k) {
    const Real113 d = abs(closed.values[k] - searched.values[k]) / searched.values[k];
    EXPECT_LT(d.to_double(), within) << "element " << k;
  }
  ASSERT_EQ(closed.load_ratio.has_value(), searched.load_ratio.has_value());
  if (closed.load_ratio) {
    EXPECT_LT(std::fabs((*closed.load_ratio - *searched.load_ratio).to_double()), within);
  }
}

void expect_same_ladder(const CharacteristicPolynomials& c, ClassicalKind kind,
                        const std::string& what) {
  for (bool doubly : {true, false}) {
    SCOPED_TRACE(what + (doubly ? ", doubly terminated" : ", singly terminated"));
    expect_same_elements(ladder(c, kind, true, doubly), ladder(c, kind, false, doubly));
  }
}

TEST(ClosedFormLadders, SameElementsAsTheRootSearch) {
  const int step = test::sample_size(1, 6);
  for (int n = 1; n <= 25; n += step) {
    for (const char* loss : {"3", "0.5", "10"}) {
      expect_same_ladder(butterworth_polynomials(n, real_option<Real113>("loss", loss)),
                         ClassicalKind::kButterworth,
                         "Butterworth " + std::to_string(n) + " at " + loss + " dB");
    }
    for (const char* ripple : {"0.001", "0.1", "1", "3"}) {
      expect_same_ladder(equal_ripple_polynomials({}, n, real_option<Real113>("ripple", ripple)),
                         ClassicalKind::kChebyshev,
                         "Chebyshev " + std::to_string(n) + " at " + ripple + " dB");
    }
  }
}

// |S21(jw)|^2 = 4 RL / |A RL + B + C RL + D|^2 of an all-pole pi ladder
// (source 1 ohm), its chain matrix formed at 226 bits from its values.
WorkReal ladder_gain(const GeneralLadder& g, const WorkReal& w) {
  using C = Complex<WorkReal>;
  C a(WorkReal(1)), b, c, d(WorkReal(1));
  const C jw(WorkReal(0), w);
  for (const Branch& br : g.network.branches) {
    const C x = jw * C(WorkReal::rounded_from(g.values[br.arm.element]));
    if (br.place == Place::kShunt) {  // [a b; c d] [1 0; x 1]
      a = a + b * x;
      c = c + d * x;
    } else {  // [a b; c d] [1 x; 0 1]
      b = b + a * x;
      d = d + c * x;
    }
  }
  const WorkReal rl = WorkReal::rounded_from(*g.load_ratio);
  const C den = a * C(rl) + b + c * C(rl) + d;
  return 4 * rl / (den.re * den.re + den.im * den.im);
}

// |S21|^2 of the function between a source and a load that take g of its
// power at the pass band's least loss: g/(1 + eps^2 T_n(w)^2), or
// g/(1 + eps^2 w^(2n)), at 226 bits with eps^2 = 10^(A/10) - 1 of the
// ripple or edge loss A.
WorkReal function_gain(ClassicalKind kind, int n, const char* loss_db, const WorkReal& g,
                       const WorkReal& w) {
  using B = WorkReal::Backend;
  const B eps2 = boost::math::expm1(log(B(10)) * real_option<WorkReal>("loss", loss_db).backend() / 10);
  WorkReal k(1);
  if (kind == ClassicalKind::kButterworth) {
    for (int m = 0; m < n; ++m) k = k * w;
  } else {
    WorkReal t0(1), t1 = w;  // T_n(w) by its recurrence
    for (int m = 1; m < n; ++m) {
      const WorkReal t2 = 2 * w * t1 - t0;
      t0 = t1;
      t1 = t2;
    }
    k = n == 0 ? t0 : t1;
  }
  return g / (1 + WorkReal::from_backend(eps2) * k * k);
}

// Between unequal terminations (loads of 1.5 and 3 times the source of an
// odd order: g = 0.96 and 0.75), F's roots on either side, at the orders
// designed (Butterworth to kMaxClassicalOrder, Chebyshev to 25), the closed
// form's ladder is its function to 1e-28 at five frequencies of the pass
// band and the transition, judged at 226 bits from its elements (a side
// whose extraction gives an element not above 0 has no ladder). The root
// search it replaces found F's roots at 113 bits: at order 19 its ladder is
// off the function by some 1e-19, and at order 21 (3 dB, g = 0.96) its
// maximum-phase F had |F(0)| = 0.158 for sqrt(1 - g) = 0.2, a ladder some
// 17 dB off in the pass band that its check refused.
TEST(ClosedFormLadders, LoadedLaddersAreTheirFunction) {
  const int step = test::sample_size(2, 8);
  struct Kind {
    ClassicalKind kind;
    std::vector<const char*> losses;
  };
  for (const Kind& k : {Kind{ClassicalKind::kButterworth, {"3", "0.5"}},
                        Kind{ClassicalKind::kChebyshev, {"0.01", "0.1", "1", "3"}}}) {
    const int most = k.kind == ClassicalKind::kButterworth ? kMaxClassicalOrder : 25;
    for (int n = 1; n <= most; n += step) {
      for (const char* loss : k.losses) {
        const CharacteristicPolynomials c =
            k.kind == ClassicalKind::kButterworth
                ? butterworth_polynomials(n, real_option<Real113>("loss", loss))
                : equal_ripple_polynomials({}, n, real_option<Real113>("ripple", loss));
        for (const char* g : {"0.96", "0.75"}) {
          for (RootChoice side : {RootChoice::kMinimumPhase, RootChoice::kMaximumPhase}) {
            SCOPED_TRACE(std::string(k.kind == ClassicalKind::kButterworth ? "Butterworth "
                                                                            : "Chebyshev ") +
                         std::to_string(n) + " at " + loss + " dB, g " + g +
                         (side == RootChoice::kMinimumPhase ? ", minimum" : ", maximum") +
                         " phase");
            GeneralLadder l;
            try {
              l = ladder(c, k.kind, true, true, real_option<Real113>("g", g), side);
            } catch (const Failure& f) {
              EXPECT_NE(f.line().find("not above 0"), std::string::npos) << f.line();
              continue;
            }
            for (const char* at : {"0.1", "0.55", "0.97", "1.01", "1.3"}) {
              const WorkReal w = real_option<WorkReal>("w", at);
              const WorkReal want =
                  function_gain(k.kind, n, loss, real_option<WorkReal>("g", g), w);
              EXPECT_LT((abs(ladder_gain(l, w) - want) / want).to_double(), 1e-28) << "w " << at;
            }
          }
        }
      }
    }
  }
}

// The design of that order-21 Chebyshev with a load of 75 ohm: its ladder
// agrees with its check (the root search's was refused, 20.5 dB in the
// pass band).
TEST(ClosedFormLadders, LoadedChebyshevOfOrder21AgreesWithItsCheck) {
  DesignRequest r;
  r.response = ResponseKind::kChebyshev;
  r.approx.chebyshev = true;
  r.approx.ripple_db = real_option<Real113>("ripple", "3");
  r.approx.edge = Real113(1000);
  r.approx.order = 21;
  r.load = "75";
  const DesignResult d = design_filter(r);
  EXPECT_TRUE(d.refusal.empty()) << d.refusal;
  EXPECT_TRUE(d.output.check.agrees);
  EXPECT_NEAR(d.output.check.pass_max_db - d.output.check.pass_min_db, 3.0, 1e-6);
}

TEST(ClosedFormLadders, HalfPowerButterworthIsTheClassicalTable) {
  using B = Real113::Backend;
  const B pi = boost::math::constants::pi<B>();
  for (int n : {1, 2, 5, 12, 25}) {
    const GeneralLadder g = ladder(butterworth_polynomials(n, half_power_loss_db()),
                                   ClassicalKind::kButterworth, true, true);
    ASSERT_EQ(g.values.size(), static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
      const B want = 2 * sin(pi * (2 * k - 1) / (2 * n));
      const B got = g.values[static_cast<std::size_t>(k - 1)].backend();
      EXPECT_LT(static_cast<double>(abs(got - want) / want), 1e-30)
          << "order " << n << ", g_" << k;
    }
  }
}

}  // namespace
}  // namespace zl
