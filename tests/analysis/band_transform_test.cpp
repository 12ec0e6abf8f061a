#include "analysis/band_transform.h"

#include <gtest/gtest.h>

#include <boost/math/constants/constants.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>
#include <complex>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analysis/response.h"
#include "common/failure.h"
#include "tests/support/prototype.h"

namespace zl {
namespace {

using Cx = std::complex<long double>;
const long double kTwoPi = boost::math::constants::two_pi<long double>();
constexpr long double kOhms = 50;

constexpr FilterType kTypes[] = {FilterType::kLowPass, FilterType::kHighPass,
                                 FilterType::kBandPass, FilterType::kBandStop};

BandPlan plan_of(FilterType type) {
  switch (type) {
    case FilterType::kLowPass: return plan_band(type, {1e6}, {});
    case FilterType::kHighPass: return plan_band(type, {3e3}, {});
    case FilterType::kBandPass: return plan_band(type, {1.8e9, 2.2e9}, {});
    case FilterType::kBandStop: return plan_band(type, {10e6, 14e6}, {});
  }
  return {};
}

// The prototype's complex frequency S for the filter's s, from the
// reactance function of each type.
Cx prototype_s(const BandPlan& plan, Cx s) {
  const std::vector<double>& e = plan.edges;
  const long double wp = kTwoPi * e[0];
  switch (plan.type) {
    case FilterType::kLowPass: return s / wp;
    case FilterType::kHighPass: return wp / s;
    case FilterType::kBandPass:
    case FilterType::kBandStop: break;
  }
  const long double w0_squared = kTwoPi * kTwoPi * e[0] * e[1];
  const long double bw = kTwoPi * (static_cast<long double>(e[1]) - e[0]);
  const Cx band_pass = (s * s + w0_squared) / (s * bw);
  return plan.type == FilterType::kBandPass ? band_pass : Cx(1) / band_pass;
}

// The impedance of an arm at complex frequency s, walking its tree.
Cx arm_impedance(const Network& net, const Arm& arm, Cx s) {
  switch (arm.form) {
    case Arm::Form::kElement: {
      const Element& e = net.elements.at(arm.element);
      const long double v = e.value;
      return e.kind == ElementKind::kInductor ? s * v : Cx(1) / (s * v);
    }
    case Arm::Form::kSeries: {
      Cx z = 0;
      for (const Arm& part : arm.parts) z += arm_impedance(net, part, s);
      return z;
    }
    case Arm::Form::kParallel: {
      Cx y = 0;
      for (const Arm& part : arm.parts)
        y += Cx(1) / arm_impedance(net, part, s);
      return Cx(1) / y;
    }
  }
  return 0;
}

// Every branch form of the prototype: shunt C1, the tank L2 || C2 in the
// line, shunt C3, series L4; a load that differs from the source.
Network branch_forms() {
  Network p;
  const std::size_t c1 = add_element(p, "C1", ElementKind::kCapacitor, 0.8);
  const std::size_t l2 = add_element(p, "L2", ElementKind::kInductor, 1.1);
  const std::size_t c2 = add_element(p, "C2", ElementKind::kCapacitor, 0.3);
  const std::size_t c3 = add_element(p, "C3", ElementKind::kCapacitor, 1.6);
  const std::size_t l4 = add_element(p, "L4", ElementKind::kInductor, 0.9);
  p.branches = {{Place::kShunt, Arm::of(c1)},
                {Place::kSeries, Arm::parallel({Arm::of(l2), Arm::of(c2)})},
                {Place::kShunt, Arm::of(c3)},
                {Place::kSeries, Arm::of(l4)}};
  p.load_ohms = 1.3;
  return p;
}

long double reference_hz(const BandPlan& plan) {
  return std::sqrt(static_cast<long double>(plan.edges.front()) *
                   plan.edges.back());
}

TEST(BandTransformTest, EveryArmKeepsTheImmittanceOfItsPrototypeArm) {
  const Network prototype = branch_forms();
  // Below, around and above the edges and the centre; clear of the exact
  // resonances, where one side is infinite.
  const long double ratios[] = {0.013L, 0.2L,  0.61L, 0.87L, 0.97L, 1.003L,
                                1.05L,  1.21L, 1.7L,  3.3L,  14,    270};
  for (FilterType type : kTypes) {
    const BandPlan plan = plan_of(type);
    const Network ladder = transform_prototype(prototype, plan, kOhms);
    ASSERT_EQ(ladder.branches.size(), prototype.branches.size());
    for (std::size_t b = 0; b < ladder.branches.size(); ++b) {
      EXPECT_EQ(ladder.branches[b].place, prototype.branches[b].place);
      for (long double ratio : ratios) {
        const Cx s(0, kTwoPi * ratio * reference_hz(plan));
        const Cx z = arm_impedance(ladder, ladder.branches[b].arm, s);
        const Cx want =
            kOhms * arm_impedance(prototype, prototype.branches[b].arm,
                                  prototype_s(plan, s));
        EXPECT_LE(std::abs(z - want), 1e-13L * std::abs(want))
            << filter_type_name(type) << " branch " << b << " at " << ratio
            << ": " << z << " vs " << want;
      }
    }
  }
}

TEST(BandTransformTest, NamesKindsTerminationsAndNodes) {
  const std::map<FilterType, std::vector<std::string>> names = {
      {FilterType::kLowPass, {"C1", "L2", "C2", "C3", "L4"}},
      {FilterType::kHighPass, {"L1", "C2", "L2", "L3", "C4"}},
      {FilterType::kBandPass,
       {"C1", "L1", "L2a", "C2a", "C2b", "L2b", "C3", "L3", "L4", "C4"}},
      {FilterType::kBandStop,
       {"C1", "L1", "L2a", "C2a", "C2b", "L2b", "C3", "L3", "L4", "C4"}},
  };
  for (FilterType type : kTypes) {
    const Network ladder =
        transform_prototype(branch_forms(), plan_of(type), kOhms);
    std::vector<std::string> got;
    for (const Element& e : ladder.elements) {
      got.push_back(e.name);
      EXPECT_EQ(e.name[0] == 'L', e.kind == ElementKind::kInductor) << e.name;
      EXPECT_TRUE(std::isinf(e.q)) << e.name;
      EXPECT_FALSE(e.from.empty() || e.to.empty()) << e.name;
    }
    EXPECT_EQ(got, names.at(type)) << filter_type_name(type);
    EXPECT_EQ(ladder.source_ohms, 50);
    EXPECT_EQ(ladder.load_ohms, 1.3 * 50);
    EXPECT_EQ(ladder.far_end, FarEnd::kLoad);
    EXPECT_NO_THROW(check_network(ladder));
  }
  // The band-pass tank: a series-resonant pair in parallel with L and C.
  const Network bp =
      transform_prototype(branch_forms(), plan_of(FilterType::kBandPass), 1);
  const Arm& tank = bp.branches[1].arm;
  ASSERT_EQ(tank.form, Arm::Form::kParallel);
  ASSERT_EQ(tank.parts.size(), 3u);
  EXPECT_EQ(tank.parts[0].form, Arm::Form::kSeries);
  EXPECT_EQ(tank.parts[1].form, Arm::Form::kElement);
  EXPECT_EQ(tank.parts[2].form, Arm::Form::kElement);
}

// Values from long double prototype values keep every digit a double holds:
// each is the double nearest the exact value of its formula.
TEST(BandTransformTest, ValuesAreRoundedOnceFromLongDouble) {
  using Big = boost::multiprecision::cpp_bin_float_50;
  Network p;
  add_element(p, "C1", ElementKind::kCapacitor, 1.0 / 3);
  add_element(p, "L2", ElementKind::kInductor, 2.0 / 7);
  p.branches = {{Place::kShunt, Arm::of(0)}, {Place::kSeries, Arm::of(1)}};
  const std::vector<long double> values = {1.0L / 3, 2.0L / 7};
  const Big cn = values[0], ln = values[1], r = 75;
  const Big two_pi = boost::math::constants::two_pi<Big>();
  for (FilterType type : kTypes) {
    const BandPlan plan = plan_of(type);
    const Big e0 = plan.edges.front(), e1 = plan.edges.back();
    const Big wp = two_pi * e0, w02 = two_pi * two_pi * e0 * e1;
    const Big bw = two_pi * (e1 - e0);
    std::map<std::string, Big> exact;
    switch (type) {
      case FilterType::kLowPass:
        exact = {{"C1", cn / (r * wp)}, {"L2", r * ln / wp}};
        break;
      case FilterType::kHighPass:
        exact = {{"L1", r / (wp * cn)}, {"C2", 1 / (r * wp * ln)}};
        break;
      case FilterType::kBandPass:
        exact = {{"C1", cn / (r * bw)},
                 {"L1", r * bw / (cn * w02)},
                 {"L2", r * ln / bw},
                 {"C2", bw / (r * ln * w02)}};
        break;
      case FilterType::kBandStop:
        exact = {{"C1", cn * bw / (r * w02)},
                 {"L1", r / (cn * bw)},
                 {"L2", r * ln * bw / w02},
                 {"C2", 1 / (r * ln * bw)}};
        break;
    }
    const Network ladder = transform_prototype(p, values, plan, 75);
    ASSERT_EQ(ladder.elements.size(), exact.size());
    for (const Element& e : ladder.elements) {
      const Big want = exact.at(e.name);
      const Big half_ulp =
          Big(std::nextafter(e.value, 2 * e.value) - e.value) / 2;
      EXPECT_LE(abs(Big(e.value) - want), half_ulp * Big(1.001))
          << filter_type_name(type) << " " << e.name;
    }
  }
}

// A Chebyshev prototype carried to each type has, at f, the loss of the
// prototype at |Omega(f)|: doubly terminated, and singly terminated with its
// far end open (odd order: the ideal loss itself, 0 at w = 0).
TEST(BandTransformTest, ChebyshevLossAtTheImageFrequency) {
  struct Case {
    int n;
    bool singly;
  };
  const long double amax = 0.5L;
  for (const Case c : {Case{4, false}, Case{5, false}, Case{5, true}}) {
    std::vector<double> values;
    Network prototype;
    if (c.singly) {
      const auto g = test::singly_terminated_prototype<long double>(c.n, amax);
      values.assign(g.g.begin() + 1, g.g.end());
      prototype = alternating_ladder(values, true);
      prototype.far_end = natural_far_end(prototype);
    } else {
      const auto g = test::doubly_terminated_prototype<long double>(c.n, amax);
      values.assign(g.g.begin() + 1, g.g.begin() + 1 + c.n);
      prototype = alternating_ladder(values, true);
      prototype.load_ohms = static_cast<double>(g.load_r);
    }
    for (FilterType type : kTypes) {
      const BandPlan plan = plan_of(type);
      const Network ladder = transform_prototype(prototype, plan, kOhms);
      EXPECT_EQ(ladder.far_end, prototype.far_end);
      for (long double ratio = 0.02L; ratio < 50; ratio *= 1.037L) {
        const long double f = ratio * reference_hz(plan);
        const Cx s(0, kTwoPi * f);
        const long double w = std::abs(prototype_s(plan, s).imag());
        EXPECT_NEAR(prototype_frequency(plan, f), w, 1e-15L * w);
        const long double want = test::equal_ripple_loss_db(c.n, amax, w);
        EXPECT_NEAR(insertion_loss_db(ladder, kTwoPi * f), want,
                    1e-9L + 1e-12L * want)
            << filter_type_name(type) << " n=" << c.n << " singly=" << c.singly
            << " at " << f;
      }
    }
  }
}

TEST(BandTransformTest, RefusesWhatItCannotTransform) {
  const BandPlan bp = plan_of(FilterType::kBandPass);
  const Network good = branch_forms();
  const long double inf = std::numeric_limits<long double>::infinity();
  for (long double ohms : {0.0L, -50.0L, inf, std::nanl("")}) {
    EXPECT_THROW(transform_prototype(good, bp, ohms), Failure) << ohms;
  }
  std::vector<std::function<void(Network&)>> breakages = {
      [](Network& p) { p.elements[0].value = 0; },
      [](Network& p) { p.branches[0].arm.element = 9; },
      [](Network& p) { p.branches.pop_back(); },           // L4 unused
      [](Network& p) { p.branches[3].arm = Arm::of(0); },  // C1 twice
      [](Network& p) { p.elements[3].name = "C1"; },       // C1, L1 twice
      [](Network& p) { p.source_ohms = -1; },
  };
  for (std::size_t k = 0; k < breakages.size(); ++k) {
    Network p = good;
    breakages[k](p);
    EXPECT_THROW(transform_prototype(p, bp, kOhms), Failure) << k;
  }
  // One value for each element, each finite and above 0.
  EXPECT_THROW(transform_prototype(good, {1, 2}, bp, kOhms), Failure);
  EXPECT_THROW(transform_prototype(good, {1, 2, 3, -4, 5}, bp, kOhms), Failure);
  // Values beyond a double: 1e10 ohms at 1e-300 Hz give an inductor of about
  // 1e309 H.
  const BandPlan tiny = plan_band(FilterType::kLowPass, {1e-300}, {});
  EXPECT_THROW(transform_prototype(good, tiny, 1e10L), Failure);
  const BandPlan hand = [] {
    BandPlan p;
    p.type = FilterType::kBandStop;
    p.edges = {1e3};
    return p;
  }();
  EXPECT_THROW(transform_prototype(good, hand, kOhms), Failure);
}

}  // namespace
}  // namespace zl
