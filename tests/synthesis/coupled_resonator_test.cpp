// The classical coupled-resonator design against closed forms: in the
// narrow-band limit its loss is the band-pass Chebyshev's or Butterworth's
// (the prototype's g values from their closed forms, the loss of the
// network by the tests' own chain matrices), and its error shrinks with the
// band as a narrow-band approximation's does; the least resonator
// inductance is where an end is loaded directly; bad plans are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/failure.h"
#include "synthesis/coupled_resonator.h"
#include "tests/support/chain_loss.h"

namespace zl::test {
namespace {

constexpr long double kPi = 3.14159265358979323846264338327950288L;

// The g values of the equal-ripple prototype of odd order n (ripple in dB)
// and of the maximally flat one (ripple 0), by the classical closed forms.
std::vector<long double> g_values(int n, long double ripple_db) {
  std::vector<long double> g;
  if (ripple_db == 0) {
    for (int k = 1; k <= n; ++k) g.push_back(2 * std::sin((2 * k - 1) * kPi / (2 * n)));
    return g;
  }
  const long double beta = std::log(1 / std::tanh(ripple_db / 17.37L));
  const long double gamma = std::sinh(beta / (2 * n));
  auto a = [&](int k) { return std::sin((2 * k - 1) * kPi / (2 * n)); };
  auto b = [&](int k) { return gamma * gamma + std::pow(std::sin(k * kPi / n), 2); };
  g.push_back(2 * a(1) / gamma);
  for (int k = 2; k <= n; ++k) g.push_back(4 * a(k - 1) * a(k) / (b(k - 1) * g.back()));
  return g;
}

// The ideal band-pass loss at f (Hz) about f0 with fractional bandwidth w.
long double ideal_db(int n, long double ripple_db, long double f0, long double w, long double f) {
  const long double omega = (f / f0 - f0 / f) / w;
  if (ripple_db == 0) return 10 * std::log10(1 + std::pow(omega, 2 * n));
  const long double eps2 = std::pow(10.0L, ripple_db / 10) - 1;
  const long double t = std::fabs(omega) <= 1 ? std::cos(n * std::acos(omega))
                                              : std::cosh(n * std::acosh(std::fabs(omega)));
  return 10 * std::log10(1 + eps2 * t * t);
}

CoupledPlan plan_of(CouplingKind kind, int n, long double ripple_db, long double w) {
  CoupledPlan p;
  p.kind = kind;
  p.g = g_values(n, ripple_db);
  p.g_load = 1;
  p.center_rad_s = 2 * kPi * 100e6L;
  p.fractional_bandwidth = w;
  p.source_ohms = p.load_ohms = 50;
  return p;
}

// The largest |loss - ideal| over |Omega| <= 1.5 at 601 points.
long double worst_error(const CoupledPlan& p, int n, long double ripple_db) {
  const Network net = coupled_resonators(p).network;
  const long double f0 = 100e6L, w = p.fractional_bandwidth;
  long double worst = 0;
  for (int i = 0; i <= 600; ++i) {
    const long double omega = -1.5L + 3.0L * i / 600;
    const long double x = omega * w / 2;
    const long double f = f0 * (x + std::sqrt(1 + x * x));
    worst = std::max(worst, std::fabs(chain_loss_db(net, 2 * kPi * f) -
                                      ideal_db(n, ripple_db, f0, w, f)));
  }
  return worst;
}

struct LimitCase {
  std::string name;
  CouplingKind kind;
  int n;
  long double ripple_db;  // 0: Butterworth
  long double inductance_factor;  // over the least (1: ends loaded directly)
};

class NarrowBandTest : public testing::TestWithParam<LimitCase> {};

TEST_P(NarrowBandTest, ApproachesTheBandPassFunctionAsTheBandNarrows) {
  const LimitCase& c = GetParam();
  CoupledPlan p = plan_of(c.kind, c.n, c.ripple_db, 1e-3L);
  p.resonator_h = least_resonator_inductance(p) * c.inductance_factor;
  const long double narrow = worst_error(p, c.n, c.ripple_db);
  EXPECT_LT(narrow, 0.1L) << "0.1 % band";
  p.fractional_bandwidth = 1e-2L;
  p.resonator_h = least_resonator_inductance(p) * c.inductance_factor;
  const long double wider = worst_error(p, c.n, c.ripple_db);
  // A first-order approximation: ten times the band, some ten times the
  // error (its skirts lean one way by a share of the band).
  EXPECT_GT(wider, 7 * narrow);
  EXPECT_LT(wider, 14 * narrow);
}

INSTANTIATE_TEST_SUITE_P(
    Plans, NarrowBandTest,
    testing::Values(LimitCase{"CapacitiveCheb5Direct", CouplingKind::kCapacitive, 5, 0.1L, 1},
                    LimitCase{"CapacitiveCheb3Coupled", CouplingKind::kCapacitive, 3, 0.5L, 2},
                    LimitCase{"CapacitiveButter4", CouplingKind::kCapacitive, 4, 0, 1.5L},
                    LimitCase{"InductiveCheb7Direct", CouplingKind::kInductive, 7, 0.1L, 1},
                    LimitCase{"InductiveCheb5Coupled", CouplingKind::kInductive, 5, 0.1L, 3},
                    LimitCase{"InductiveButter3", CouplingKind::kInductive, 3, 0, 2}),
    [](const testing::TestParamInfo<LimitCase>& i) { return i.param.name; });

// Every resonator holds the inductance asked; at the least an end is loaded
// directly (no series element) and below it the plan is refused; above it
// both ends are coupled through one element each.
TEST(CoupledLeastInductance, LoadsTheLighterEndDirectly) {
  for (CouplingKind kind : {CouplingKind::kCapacitive, CouplingKind::kInductive}) {
    SCOPED_TRACE(kind == CouplingKind::kCapacitive ? "capacitive" : "inductive");
    // Unequal terminations: the load end needs the lighter load.
    CoupledPlan p = plan_of(kind, 4, 0, 0.05L);
    p.g = {0.7654L, 1.8478L, 1.8478L, 0.7654L};
    p.g_load = 2;
    p.load_ohms = 150;
    const long double least = least_resonator_inductance(p);
    if (kind == CouplingKind::kCapacitive) {
      // The closed form: the larger of R w/(w0 g1) and RL w/(w0 gn g(n+1)).
      const long double w0 = p.center_rad_s;
      EXPECT_NEAR(static_cast<double>(least / (150 * 0.05L / (w0 * 0.7654L * 2))), 1, 1e-15);
    }
    p.resonator_h = least;
    CoupledNetwork at = coupled_resonators(p);
    EXPECT_TRUE(at.layout.source_element);
    EXPECT_FALSE(at.layout.load_element);
    for (std::size_t i : at.layout.resonator_l) {
      EXPECT_EQ(at.network.elements[i].value, static_cast<double>(least));
    }
    EXPECT_EQ(at.layout.coupling.size(), 3u);
    p.resonator_h = least * 1.5L;
    CoupledNetwork above = coupled_resonators(p);
    EXPECT_TRUE(above.layout.source_element);
    EXPECT_TRUE(above.layout.load_element);
    EXPECT_EQ(above.network.elements[above.layout.source_index].name,
              kind == CouplingKind::kCapacitive ? "C0_1" : "L0_1");
    EXPECT_EQ(above.network.elements[above.layout.load_index].name,
              kind == CouplingKind::kCapacitive ? "C4_5" : "L4_5");
    p.resonator_h = least * 0.99L;
    EXPECT_THROW(coupled_resonators(p), Failure);
  }
}

TEST(CoupledRefusal, RefusesPlansThatMakeNoNetwork) {
  struct Bad {
    const char* name;
    void (*spoil)(CoupledPlan&);
  };
  const Bad cases[] = {
      {"no g", [](CoupledPlan& p) { p.g.clear(); }},
      {"g not above 0", [](CoupledPlan& p) { p.g[1] = 0; }},
      {"g NaN", [](CoupledPlan& p) { p.g[0] = std::nanl(""); }},
      {"no bandwidth", [](CoupledPlan& p) { p.fractional_bandwidth = 0; }},
      {"centre infinite", [](CoupledPlan& p) { p.center_rad_s = INFINITY; }},
      {"load negative", [](CoupledPlan& p) { p.load_ohms = -50; }},
      {"inductance 0", [](CoupledPlan& p) { p.resonator_h = 0; }},
      {"inductance NaN", [](CoupledPlan& p) { p.resonator_h = std::nanl(""); }},
      {"too many", [](CoupledPlan& p) { p.g.assign(kMaxCoupledResonators + 1, 1); }},
      // The couplings of a band 90 % wide take more than each resonator's
      // capacitance.
      {"too wide", [](CoupledPlan& p) {
         p.fractional_bandwidth = 0.9L;
         p.resonator_h = least_resonator_inductance(p);
       }},
  };
  for (const Bad& b : cases) {
    CoupledPlan p = plan_of(CouplingKind::kCapacitive, 5, 0.1L, 0.05L);
    p.resonator_h = 2 * least_resonator_inductance(p);
    b.spoil(p);
    EXPECT_THROW(coupled_resonators(p), Failure) << b.name;
  }
}

}  // namespace
}  // namespace zl::test
