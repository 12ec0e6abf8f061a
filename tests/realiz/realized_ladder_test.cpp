#include "tests/support/realized_ladder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <optional>
#include <string>
#include <vector>

#include "analysis/response.h"
#include "tests/support/prototype.h"
#include "tests/test_util.h"

namespace zl::test {
namespace {

// |got - want| <= tol, in long double throughout (EXPECT_NEAR works in
// double, too coarse for the agreements checked here).
::testing::AssertionResult Near(long double got, long double want,
                                long double tol) {
  if (std::fabs(got - want) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << std::setprecision(21) << got << " is not within " << tol << " of "
         << want;
}

// Slots as the report reads them: LN = 0 a capacitor (0 included), else
// CN = 0 an inductor, else a tank.
TEST(RealizedLadder, SlotsReadAsTheReportReadsThem) {
  std::array<long double, kSlotSize + 1> CN{}, LN{};
  CN[1] = 1.5L;
  LN[2] = 2;
  CN[3] = 0.25L;
  LN[3] = 1.5L;
  LN[5] = 0.75L;  // slot 4 stays empty
  struct Want {
    Place place;
    std::vector<std::pair<ElementKind, double>> parts;
  };
  const Want want[] = {
      {Place::kShunt, {{ElementKind::kCapacitor, 1.5}}},
      {Place::kSeries, {{ElementKind::kInductor, 2}}},
      {Place::kSeries, {{ElementKind::kCapacitor, 0.25}, {ElementKind::kInductor, 1.5}}},
      {Place::kShunt, {{ElementKind::kCapacitor, 0}}},
      {Place::kSeries, {{ElementKind::kInductor, 0.75}}}};

  const Network single =
      network_from_slots(CN, LN, 5, std::optional<long double>());
  ASSERT_EQ(single.branches.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    const Branch& b = single.branches[k];
    EXPECT_EQ(b.place, want[k].place) << "slot " << k + 1;
    std::vector<Arm> parts{b.arm};
    if (b.arm.form == Arm::Form::kParallel) parts = b.arm.parts;
    ASSERT_EQ(parts.size(), want[k].parts.size()) << "slot " << k + 1;
    for (std::size_t p = 0; p < parts.size(); ++p) {
      ASSERT_EQ(parts[p].form, Arm::Form::kElement);
      const Element& e = single.elements.at(parts[p].element);
      EXPECT_EQ(e.kind, want[k].parts[p].first) << "slot " << k + 1;
      EXPECT_EQ(e.value, want[k].parts[p].second) << "slot " << k + 1;
    }
  }
  EXPECT_EQ(single.far_end, FarEnd::kShort);
  EXPECT_EQ(single.source_ohms, 1);
  // The empty slot is a capacitor of 0, which the analysis refuses.
  EXPECT_THROW(insertion_loss_db(single, 1.0L), Failure);

  const Network four = network_from_slots(CN, LN, 4, std::optional<long double>());
  EXPECT_EQ(four.far_end, FarEnd::kOpen);

  const Network loaded =
      network_from_slots(CN, LN, 5, std::optional<long double>(0.5L));
  EXPECT_EQ(loaded.far_end, FarEnd::kLoad);
  EXPECT_EQ(loaded.load_ohms, 0.5);

  EXPECT_THROW(
      network_from_slots(CN, LN, kSlotSize + 1, std::optional<long double>()),
      Failure);
  EXPECT_THROW(network_from_slots(CN, LN, -1, std::optional<long double>()),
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
        Network doubly = prototype_network(dp.g, n, shunt_first);
        doubly.load_ohms =
            static_cast<double>(shunt_first ? dp.load_r : 1 / dp.load_r);
        Network singly = prototype_network(sp.g, n, shunt_first);
        singly.far_end = natural_far_end(singly);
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
