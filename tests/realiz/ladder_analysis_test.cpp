#include "tests/support/ladder_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/prototype.h"
#include "tests/test_util.h"

namespace zl::test {
namespace {

using Kind = ElementKind;

LadderElement shunt_c(long double c) { return {Kind::kShuntC, 0, c}; }
LadderElement series_l(long double l) { return {Kind::kSeriesL, l, 0}; }
LadderElement tank(long double l, long double c) {
  return {Kind::kSeriesTank, l, c};
}

long double db(long double power_ratio) { return 10 * std::log10(power_ratio); }

// |got - want| <= tol, in long double throughout (EXPECT_NEAR works in
// double, too coarse for the agreements checked here).
::testing::AssertionResult Near(long double got, long double want,
                                long double tol) {
  if (std::fabs(got - want) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << std::setprecision(21) << got << " is not within " << tol << " of "
         << want;
}

TEST(LadderAnalysis, ResistorsAloneLoseOnlyTheirMismatch) {
  struct Case {
    long double rs, rl;
  };
  for (const Case c :
       {Case{1, 1}, Case{1, 4}, Case{1, 0.25L}, Case{2, 8}, Case{50, 60}}) {
    LadderNetwork net;
    net.source_r = c.rs;
    net.load_r = c.rl;
    const long double want =
        db((c.rs + c.rl) * (c.rs + c.rl) / (4 * c.rs * c.rl));
    for (long double w : {0.0L, 1.0L, 7.0L}) {
      EXPECT_TRUE(Near(insertion_loss_db(net, w), want, 1e-15L))
          << "Rs " << c.rs << " RL " << c.rl << " w " << w;
    }
  }
  // Straight to an open or a short end: the reference itself.
  for (FarEnd end : {FarEnd::kOpen, FarEnd::kShort}) {
    LadderNetwork net;
    net.source_r = 3;
    net.far_end = end;
    EXPECT_EQ(insertion_loss_db(net, 2), 0);
  }
}

// Between two 1-ohm resistors one element of reactance X (series) or
// susceptance X (shunt) gives Vs/V2 = 2 + jX: the loss is 1 + (X/2)^2.
TEST(LadderAnalysis, OneElementBetweenEqualResistors) {
  struct Case {
    LadderElement e;
    long double w;
    long double X;
  };
  const Case cases[] = {
      {shunt_c(2), 0.5L, 1},
      {shunt_c(2), 3, 6},
      {series_l(0.5L), 4, 2},
      {series_l(3), 0, 0},
      // L = 1, C = 0.25: resonant at w = 2; X = w*L/(1 - w^2*L*C).
      {tank(1, 0.25L), 1, 1 / 0.75L},
      {tank(1, 0.25L), 4, 4 / -3.0L},
      {tank(1, 0.25L), 0, 0},
  };
  for (const Case& c : cases) {
    LadderNetwork net;
    net.elements = {c.e};
    EXPECT_TRUE(
        Near(insertion_loss_db(net, c.w), db(1 + c.X * c.X / 4), 1e-15L))
        << "kind " << static_cast<int>(c.e.kind) << " w " << c.w;
  }
  LadderNetwork at_zero;
  at_zero.elements = {shunt_c(1), tank(1, 0.25L), shunt_c(1)};
  EXPECT_EQ(insertion_loss_db(at_zero, 2), HUGE_VALL);
}

// Butterworth ladders of hand-derived values: |D(jw)|^2 = 1 + w^(2n).
//   doubly terminated n = 3:       1, 2, 1 into 1 ohm;
//   singly terminated n = 3:       1/2, 4/3, 3/2 (Y = (s^3+2s)/(2s^2+1)),
//                                  open after the shunt capacitor, or its
//                                  dual, series inductor first, shorted;
//   singly terminated n = 2:       1/sqrt(2), sqrt(2) (Y = (s^2+1)/(sqrt2 s)),
//                                  shorted after the series inductor.
TEST(LadderAnalysis, ButterworthLaddersOfKnownValues) {
  const long double r2 = std::sqrt(2.0L);
  struct Case {
    const char* name;
    std::vector<LadderElement> elements;
    FarEnd end;
    int n;
  };
  const Case cases[] = {
      {"doubly 3", {shunt_c(1), series_l(2), shunt_c(1)}, FarEnd::kLoad, 3},
      {"singly 3",
       {shunt_c(0.5L), series_l(4 / 3.0L), shunt_c(1.5L)},
       FarEnd::kOpen,
       3},
      {"singly 3 dual",
       {series_l(0.5L), shunt_c(4 / 3.0L), series_l(1.5L)},
       FarEnd::kShort,
       3},
      {"singly 2", {shunt_c(1 / r2), series_l(r2)}, FarEnd::kShort, 2},
  };
  for (const Case& c : cases) {
    LadderNetwork net;
    net.elements = c.elements;
    net.far_end = c.end;
    for (long double w : {0.0L, 0.5L, 1.0L, 2.0L, 10.0L}) {
      const long double want = db(1 + std::pow(w, 2 * c.n));
      EXPECT_TRUE(Near(insertion_loss_db(net, w), want, 1e-15L * (1 + want)))
          << c.name << " w " << w;
    }
  }
}

TEST(LadderAnalysis, RefusesResistancesNotAboveZero) {
  LadderNetwork net;
  net.elements = {shunt_c(1)};
  net.source_r = 0;
  EXPECT_THROW(insertion_loss_db(net, 1), Failure);
  net.source_r = 1;
  net.load_r = -1;
  EXPECT_THROW(insertion_loss_db(net, 1), Failure);
  net.far_end = FarEnd::kOpen;  // no load resistor, so its value is unused
  EXPECT_TRUE(Near(insertion_loss_db(net, 2), db(1 + 4), 1e-15L));
}

// Slots as the report reads them: LN = 0 a capacitor (0 included), else
// CN = 0 an inductor, else a tank.
TEST(LadderAnalysis, SlotsReadAsTheReportReadsThem) {
  std::array<long double, kSlotSize + 1> CN{}, LN{};
  CN[1] = 1.5L;
  LN[2] = 2;
  CN[3] = 0.25L;
  LN[3] = 1.5L;
  LN[5] = 0.75L;  // slot 4 stays empty
  const struct {
    Kind kind;
    long double L, C;
  } want[] = {{Kind::kShuntC, 0, 1.5L},
              {Kind::kSeriesL, 2, 0},
              {Kind::kSeriesTank, 1.5L, 0.25L},
              {Kind::kShuntC, 0, 0},
              {Kind::kSeriesL, 0.75L, 0}};

  const LadderNetwork single =
      ladder_from_slots(CN, LN, 5, std::optional<long double>());
  ASSERT_EQ(single.elements.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(single.elements[k].kind, want[k].kind) << "slot " << k + 1;
    EXPECT_EQ(single.elements[k].L, want[k].L) << "slot " << k + 1;
    EXPECT_EQ(single.elements[k].C, want[k].C) << "slot " << k + 1;
  }
  EXPECT_EQ(single.far_end, FarEnd::kShort);
  EXPECT_EQ(single.source_r, 1);

  const LadderNetwork four =
      ladder_from_slots(CN, LN, 4, std::optional<long double>());
  EXPECT_EQ(four.far_end, FarEnd::kOpen);

  const LadderNetwork loaded =
      ladder_from_slots(CN, LN, 5, std::optional<long double>(0.5L));
  EXPECT_EQ(loaded.far_end, FarEnd::kLoad);
  EXPECT_EQ(loaded.load_r, 0.5L);

  EXPECT_THROW(
      ladder_from_slots(CN, LN, kSlotSize + 1, std::optional<long double>()),
      Failure);
  EXPECT_THROW(ladder_from_slots(CN, LN, -1, std::optional<long double>()),
               Failure);
}

// Values of the classical tables, to their four decimals.
TEST(ChebyshevPrototype, DoublyTerminatedMatchesTheTables) {
  struct Case {
    int n;
    long double AMAX;
    std::vector<long double> g;  // g(1..n+1)
  };
  const Case cases[] = {
      {2, 0.1L, {0.8430L, 0.6220L, 1.3554L}},
      {3, 0.5L, {1.5963L, 1.0967L, 1.5963L, 1}},
      {3, 1, {2.0236L, 0.9941L, 2.0236L, 1}},
      {4, 0.5L, {1.6703L, 1.1926L, 2.3661L, 0.8419L, 1.9841L}},
      {5, 0.1L, {1.1468L, 1.3712L, 1.9750L, 1.3712L, 1.1468L, 1}},
  };
  for (const Case& c : cases) {
    const DoublyPrototype<long double> p =
        doubly_terminated_prototype(c.n, c.AMAX);
    ASSERT_EQ(p.g.size(), static_cast<std::size_t>(c.n) + 2);
    EXPECT_EQ(p.g[0], 1);
    for (int k = 1; k <= c.n + 1; ++k) {
      EXPECT_TRUE(Near(p.g[k], c.g[k - 1], 5e-5L))
          << "n " << c.n << " AMAX " << c.AMAX << " g" << k;
    }
    EXPECT_EQ(p.load_r, c.n % 2 == 0 ? 1 / p.g[c.n + 1] : 1);
  }
}

TEST(ChebyshevPrototype, IdealLossRipplesBetweenZeroAndAmax) {
  for (int n : {2, 3, 8, 25}) {
    for (long double AMAX : {0.01L, 0.5L, 3.0L}) {
      EXPECT_TRUE(Near(equal_ripple_loss_db(n, AMAX, 1), AMAX, 1e-15L));
      EXPECT_TRUE(Near(equal_ripple_loss_db(n, AMAX, 0), n % 2 == 0 ? AMAX : 0,
                       1e-15L));
      // The zeros of T_n lie at cos((2k-1)*pi/(2n)).
      const long double w0 = std::cos(3.14159265358979323846L / (2 * n));
      EXPECT_TRUE(Near(equal_ripple_loss_db(n, AMAX, w0), 0, 1e-15L));
    }
  }
  EXPECT_THROW(equal_ripple_loss_db(0, 1, 1), std::invalid_argument);
  EXPECT_THROW(equal_ripple_loss_db(3, 0, 1), std::invalid_argument);
  EXPECT_THROW(doubly_terminated_prototype(0, 1.0L), std::invalid_argument);
  EXPECT_THROW(singly_terminated_prototype(3, -1.0L), std::invalid_argument);
}

// The analysis of the prototype ladders against the ideal loss, both ways
// round (shunt capacitor first, and its dual with the load resistance
// inverted), over the pass band and into the stop band: a fault in either
// the element values or the analysis shows as a loss off the curve.
TEST(ChebyshevPrototype, LaddersRealizeTheEqualRippleLoss) {
  for (int n : {2, 3, 4, 5, 8, 9, 16, 25}) {
    for (long double AMAX : {0.01L, 0.5L, 3.0L}) {
      const DoublyPrototype<long double> dp =
          doubly_terminated_prototype(n, AMAX);
      const SinglyPrototype<long double> sp =
          singly_terminated_prototype(n, AMAX);
      for (bool shunt_first : {true, false}) {
        LadderNetwork doubly;
        doubly.elements = alternating_ladder(dp.g, n, shunt_first);
        doubly.load_r = shunt_first ? dp.load_r : 1 / dp.load_r;
        LadderNetwork singly;
        singly.elements = alternating_ladder(sp.g, n, shunt_first);
        singly.far_end = natural_far_end(singly.elements);
        const long double dc = equal_ripple_loss_db(n, AMAX, 0);
        for (int i = 0; i <= 600; ++i) {
          const long double w = 3.0L * i / 600;
          const long double ideal = equal_ripple_loss_db(n, AMAX, w);
          const long double tol = 1e-13L * (1 + ideal);
          EXPECT_TRUE(Near(insertion_loss_db(doubly, w), ideal, tol))
              << "doubly n " << n << " AMAX " << AMAX << " w " << w
              << " shunt first " << shunt_first;
          EXPECT_TRUE(Near(insertion_loss_db(singly, w), ideal - dc, tol))
              << "singly n " << n << " AMAX " << AMAX << " w " << w
              << " shunt first " << shunt_first;
        }
      }
    }
  }
}

// The template on the 113-bit Real agrees with long double to the
// precision of long double.
TEST(ChebyshevPrototype, ExtendedPrecisionAgrees) {
  for (int n : {2, 7, 25}) {
    for (const char* amax : {"0.01", "1"}) {
      const long double a_ld = std::stold(amax);
      const Real113 a = real_of<Real113>(amax);
      const DoublyPrototype<Real113> d113 = doubly_terminated_prototype(n, a);
      const SinglyPrototype<Real113> s113 = singly_terminated_prototype(n, a);
      const DoublyPrototype<long double> dld =
          doubly_terminated_prototype(n, a_ld);
      const SinglyPrototype<long double> sld =
          singly_terminated_prototype(n, a_ld);
      for (int k = 0; k <= n + 1; ++k) {
        const long double dv = prototype_math::to_long_double(d113.g[k]);
        EXPECT_TRUE(Near(dld.g[k], dv, 1e-16L * dv))
            << "doubly n " << n << " g" << k;
        if (k > n) continue;
        const long double sv = prototype_math::to_long_double(s113.g[k]);
        EXPECT_TRUE(Near(sld.g[k], sv, 1e-16L * sv))
            << "singly n " << n << " g" << k;
      }
    }
  }
}

}  // namespace
}  // namespace zl::test
