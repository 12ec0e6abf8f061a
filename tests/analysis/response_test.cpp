#include "analysis/response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <iomanip>
#include <limits>
#include <vector>

#include "analysis/assign_nodes.h"
#include "common/failure.h"
#include "tests/support/elliptic_design.h"
#include "tests/support/prototype.h"
#include "tests/support/realized_ladder.h"

namespace zl {
namespace {

using test::doubly_terminated_prototype;
using test::equal_ripple_loss_db;
using test::prototype_network;
using test::singly_terminated_prototype;

const long double kPi = 3.14159265358979323846264338327950288L;

long double db(long double power_ratio) { return 10 * std::log10(power_ratio); }

::testing::AssertionResult Near(long double got, long double want,
                                long double tol) {
  if (got == want || std::fabs(got - want) <= tol) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << std::setprecision(21) << got << " is not within " << tol << " of "
         << want;
}

// One arm per branch: "C" shunt capacitors, "L" series inductors, "T" series
// tanks (L || C), "S" shunt series L-C; values in order of use.
Network ladder(const std::string& forms, const std::vector<double>& v) {
  Network net;
  std::size_t at = 0;
  auto take = [&](ElementKind kind) {
    const std::size_t k = at++;
    return add_element(net, (kind == ElementKind::kInductor ? "L" : "C") +
                                std::to_string(k + 1),
                       kind, v.at(k));
  };
  for (char f : forms) {
    switch (f) {
      case 'C':
        net.branches.push_back({Place::kShunt, Arm::of(take(ElementKind::kCapacitor))});
        break;
      case 'L':
        net.branches.push_back({Place::kSeries, Arm::of(take(ElementKind::kInductor))});
        break;
      case 'T': {
        const std::size_t l = take(ElementKind::kInductor);
        const std::size_t c = take(ElementKind::kCapacitor);
        net.branches.push_back({Place::kSeries, Arm::parallel({Arm::of(l), Arm::of(c)})});
        break;
      }
      case 'S': {
        const std::size_t l = take(ElementKind::kInductor);
        const std::size_t c = take(ElementKind::kCapacitor);
        net.branches.push_back({Place::kShunt, Arm::series({Arm::of(l), Arm::of(c)})});
        break;
      }
    }
  }
  return net;
}

TEST(Response, ResistorsAloneLoseOnlyTheirMismatch) {
  struct Case {
    double rs, rl;
  };
  for (const Case c : {Case{1, 1}, Case{1, 4}, Case{1, 0.25}, Case{2, 8}, Case{50, 60}}) {
    Network net;
    net.source_ohms = c.rs;
    net.load_ohms = c.rl;
    const long double want =
        db((c.rs + c.rl) * (c.rs + c.rl) / (4 * c.rs * c.rl));
    for (long double w : {0.0L, 1.0L, 7.0L}) {
      EXPECT_TRUE(Near(insertion_loss_db(net, w), want, 1e-15L))
          << "Rs " << c.rs << " RL " << c.rl << " w " << w;
      // rho = (RL - Rs)/(RL + Rs), no delay.
      const Response<long double> r = response_at(net, w);
      EXPECT_TRUE(Near(r.return_loss_db,
                       c.rs == c.rl ? HUGE_VALL
                                    : -20 * std::log10(std::fabs((c.rl - c.rs) / (c.rl + c.rs))),
                       1e-14L));
      EXPECT_EQ(r.group_delay, 0);
    }
  }
  for (FarEnd end : {FarEnd::kOpen, FarEnd::kShort}) {
    Network net;
    net.source_ohms = 3;
    net.far_end = end;
    EXPECT_EQ(insertion_loss_db(net, 2.0L), 0);
  }
}

// Between two 1-ohm resistors one element of reactance X (series) or
// susceptance X (shunt) gives Vs/V2 = 2 + jX: the loss is 1 + (X/2)^2.
TEST(Response, OneElementBetweenEqualResistors) {
  struct Case {
    const char* forms;
    std::vector<double> v;
    long double w, X;
  };
  const Case cases[] = {
      {"C", {2}, 0.5L, 1},
      {"C", {2}, 3, 6},
      {"L", {0.5}, 4, 2},
      {"L", {3}, 0, 0},
      // L = 1, C = 0.25: resonant at w = 2; X = w*L/(1 - w^2*L*C).
      {"T", {1, 0.25}, 1, 1 / 0.75L},
      {"T", {1, 0.25}, 4, 4 / -3.0L},
      {"T", {1, 0.25}, 0, 0},
  };
  for (const Case& c : cases) {
    const Network net = ladder(c.forms, c.v);
    EXPECT_TRUE(Near(insertion_loss_db(net, c.w), db(1 + c.X * c.X / 4), 1e-15L))
        << c.forms << " w " << c.w;
  }
}

// An ideal voltage source (0 ohm) into a load RL through a series L and a
// shunt C: V2/Vs = RL/(RL + jwL - w^2*L*C*RL), the loss 20*log10 of its
// inverse, the return loss that of Zin = jwL + RL/(1 + jwC*RL) against RL,
// and the group delay the phase slope of the same fraction.
TEST(Response, IdealVoltageSourceIntoALoad) {
  for (const long double rl : {1.0L, 50.0L}) {
    Network net = ladder("LC", {static_cast<double>(2 * rl), static_cast<double>(0.5L / rl)});
    net.source_ohms = 0;
    net.load_ohms = static_cast<double>(rl);
    const long double l = 2 * rl, c = 0.5L / rl;
    for (const long double w : {0.0L, 0.3L, 1.0L, 2.5L}) {
      const std::complex<long double> j(0, 1);
      const std::complex<long double> ratio = (rl + j * w * l - w * w * l * c * rl) / rl;
      EXPECT_TRUE(Near(insertion_loss_db(net, w), 10 * std::log10(std::norm(ratio)), 1e-14L))
          << "RL " << rl << " w " << w;
      const std::complex<long double> zin = j * w * l + rl / (1.0L + j * w * c * rl);
      const long double rho = std::abs((zin - rl) / (zin + rl));
      const Response<long double> r = response_at(net, w);
      EXPECT_TRUE(Near(r.return_loss_db, w == 0 ? HUGE_VALL : -20 * std::log10(rho), 1e-12L))
          << "RL " << rl << " w " << w;
      // arg(V2/Vs) = -atan2(wL/RL, 1 - w^2 LC); its slope by a central
      // difference.
      const long double h = 1e-6L;
      auto phase = [&](long double x) { return -std::atan2(x * l / rl, 1 - x * x * l * c); };
      if (w > 0) {
        EXPECT_TRUE(Near(r.group_delay, -(phase(w + h) - phase(w - h)) / (2 * h), 1e-8L))
            << "RL " << rl << " w " << w;
      }
    }
  }
}

// A factor of the chain far below the range of a double squared (a series
// capacitor at a tiny w: its D = jwC) is not taken for an open path: the
// loss is the closed form 1 + (X/2)^2, X = 1/(wC), in double as in long
// double, with its group delay finite.
TEST(Response, TinyFactorsKeepTheirLoss) {
  Network net;
  net.branches.push_back(
      {Place::kSeries, Arm::of(add_element(net, "C1", ElementKind::kCapacitor, 1))});
  for (double w : {1e-150, 1e-165, 1e-200, 1e-300}) {
    const long double x = 1 / static_cast<long double>(w);
    const long double want = db(1 + x * x / 4);
    EXPECT_TRUE(Near(insertion_loss_db(net, w), want, 1e-12L * want)) << w;
    EXPECT_TRUE(Near(insertion_loss_db(net, static_cast<long double>(w)), want,
                     1e-15L * want))
        << w;
    const Response<double> r = response_at(net, w);
    EXPECT_TRUE(Near(r.loss_db, want, 1e-12L * want)) << w;
    EXPECT_TRUE(std::isfinite(r.group_delay)) << w;
  }
}

// A lossless arm exactly open in the line or exactly short across it blocks
// the path: the loss is +infinity, and neither the return loss nor the group
// delay is NaN; the delay is the limit of its values on either side.
TEST(Response, BlockedPathsGiveInfiniteLossAndNoNaN) {
  struct Case {
    const char* name;
    Network net;
    double w;
    // The group delay there is its limit from both sides (a path blocked
    // at two places gives 0 instead: not mended).
    bool delay_limit = true;
  };
  const Case cases[] = {
      {"tank at resonance", ladder("CTC", {1, 1, 0.25, 1}), 2},
      {"shunt L-C at resonance", ladder("LSL", {1, 1, 0.25, 1}), 2},
      {"open tank before shorted branches", ladder("TSS", {1, 1, 1, 1, 1, 1}), 1, false},
      {"series capacitor at w = 0", [] {
         Network n;
         n.branches.push_back({Place::kSeries, Arm::of(add_element(n, "C1", ElementKind::kCapacitor, 1))});
         return n;
       }(), 0, true},
  };
  for (const Case& c : cases) {
    const Response<double> r = response_at(c.net, c.w);
    EXPECT_EQ(r.loss_db, HUGE_VAL) << c.name;
    // A lossless ladder that passes nothing reflects everything: 0 dB.
    EXPECT_EQ(r.return_loss_db, 0) << c.name;
    EXPECT_FALSE(std::isnan(r.group_delay)) << c.name;
    if (c.w > 0 && c.delay_limit) {
      const double below = group_delay(c.net, c.w * (1 - 1e-7));
      const double above = group_delay(c.net, c.w * (1 + 1e-7));
      EXPECT_NEAR(r.group_delay, below, 1e-5 * std::fabs(below)) << c.name;
      EXPECT_NEAR(r.group_delay, above, 1e-5 * std::fabs(above)) << c.name;
    }
  }
}

// Like elements combined in one arm are 0/0 as fractions at w = 0; the arm
// takes its limit: two capacitors in series across the line are open, two
// inductors in parallel in the line are short, as one element of the summed
// value would be, at w = 0 and beside it.
TEST(Response, LikeElementsCombinedHaveTheirLimitAtZero) {
  Network two_c;
  two_c.branches.push_back(
      {Place::kShunt,
       Arm::series({Arm::of(add_element(two_c, "C1", ElementKind::kCapacitor, 2)),
                    Arm::of(add_element(two_c, "C2", ElementKind::kCapacitor, 2))})});
  Network two_l;
  two_l.branches.push_back(
      {Place::kSeries,
       Arm::parallel({Arm::of(add_element(two_l, "L1", ElementKind::kInductor, 1)),
                      Arm::of(add_element(two_l, "L2", ElementKind::kInductor, 1))})});
  const Network one_c = ladder("C", {1});
  const Network one_l = ladder("L", {0.5});
  for (double w : {0.0, 1e-3, 2.0}) {
    EXPECT_NEAR(insertion_loss_db(two_c, w), insertion_loss_db(one_c, w), 1e-14) << w;
    EXPECT_NEAR(insertion_loss_db(two_l, w), insertion_loss_db(one_l, w), 1e-14) << w;
    EXPECT_TRUE(Near(return_loss_db(two_c, w), return_loss_db(one_c, w), 1e-9)) << w;
  }
}

// Butterworth ladders of hand-derived values: |D(jw)|^2 = 1 + w^(2n).
TEST(Response, ButterworthLaddersOfKnownValues) {
  const double r2 = std::sqrt(2.0);
  struct Case {
    const char* name;
    Network net;
    FarEnd end;
    int n;
  };
  const Case cases[] = {
      {"doubly 3", ladder("CLC", {1, 2, 1}), FarEnd::kLoad, 3},
      {"singly 3", ladder("CLC", {0.5, 4 / 3.0, 1.5}), FarEnd::kOpen, 3},
      {"singly 3 dual", ladder("LCL", {0.5, 4 / 3.0, 1.5}), FarEnd::kShort, 3},
      {"singly 2", ladder("CL", {1 / r2, r2}), FarEnd::kShort, 2},
  };
  for (Case c : cases) {
    c.net.far_end = c.end;
    for (long double w : {0.0L, 0.5L, 1.0L, 2.0L, 10.0L}) {
      const long double want = db(1 + std::pow(w, 2 * c.n));
      EXPECT_TRUE(Near(insertion_loss_db(c.net, w), want, 1e-15L * (1 + want)))
          << c.name << " w " << w;
    }
  }
}

// Chebyshev prototypes of orders 3 to 19, both terminations, in double,
// against the ideal loss over the pass band and into the stop band.
TEST(Response, ChebyshevLossInDoubleWithinNanoDecibels) {
  for (int n : {3, 4, 7, 10, 19}) {
    for (long double amax : {0.01L, 0.5L}) {
      const auto dp = doubly_terminated_prototype(n, amax);
      const auto sp = singly_terminated_prototype(n, amax);
      Network doubly = prototype_network(dp.g, n, true);
      doubly.load_ohms = static_cast<double>(dp.load_r);
      Network singly = prototype_network(sp.g, n, false);
      singly.far_end = natural_far_end(singly);
      const long double dc = equal_ripple_loss_db(n, amax, 0);
      for (int i = 0; i <= 1000; ++i) {
        const double w = 2.5 * i / 1000;
        const long double ideal = equal_ripple_loss_db(n, amax, w);
        const long double tol = 1e-9L * std::max(1.0L, ideal / 100);
        EXPECT_TRUE(Near(insertion_loss_db(doubly, w), ideal, tol))
            << "doubly n " << n << " w " << w;
        EXPECT_TRUE(Near(insertion_loss_db(singly, w), ideal - dc, tol))
            << "singly n " << n << " w " << w;
      }
    }
  }
}

// The elliptic ladder realized by the library steps against its closed-form
// loss, through the pass band, the notches and the stop band.
TEST(Response, EllipticLossMatchesItsClosedForm) {
  const test::EqualRippleDesign d = test::elliptic5();
  const Network net = test::realize_design(d);
  ASSERT_EQ(net.branches.size(), 5u);
  for (int i = 0; i <= 3000; ++i) {
    const double w = 4.0 * i / 3000;
    const long double want = test::design_loss_db(d, w);
    if (want > 120) continue;  // at a notch, where the digits of w decide
    EXPECT_TRUE(Near(insertion_loss_db(net, w), want, 1e-9L * std::max(1.0L, want / 10)))
        << "w " << w;
  }
  // The notches themselves: each tank resonates at its zero.
  for (int b : {1, 3}) {
    const Arm& tank = net.branches[b].arm;
    const double c = net.elements[tank.parts[0].element].value;
    const double l = net.elements[tank.parts[1].element].value;
    EXPECT_GT(insertion_loss_db(net, 1 / std::sqrt(l * c)), 150) << b;
  }
}

// Group delay against the derivative of the phase of 1/D, D the polynomial
// of the closed-form poles p_k = -sinh(u) sin(t_k) + j cosh(u) cos(t_k):
// tau(w) = sum_k -Re(p_k) / |jw - p_k|^2.
TEST(Response, ChebyshevGroupDelayMatchesThePoles) {
  for (int n : {3, 6, 11}) {
    const long double amax = 0.5L;
    const long double eps = std::sqrt(std::pow(10.0L, amax / 10) - 1);
    const long double u = std::asinh(1 / eps) / n;
    std::vector<std::complex<long double>> poles;
    for (int k = 1; k <= n; ++k) {
      const long double t = (2 * k - 1) * kPi / (2 * n);
      poles.emplace_back(-std::sinh(u) * std::sin(t), std::cosh(u) * std::cos(t));
    }
    const auto dp = doubly_terminated_prototype(n, amax);
    Network doubly = prototype_network(dp.g, n, true);
    doubly.load_ohms = static_cast<double>(dp.load_r);
    const auto sp = singly_terminated_prototype(n, amax);
    Network singly = prototype_network(sp.g, n, true);
    singly.far_end = natural_far_end(singly);
    for (int i = 0; i <= 400; ++i) {
      const long double w = 2.0L * i / 400;
      long double want = 0;
      for (const auto& p : poles) want += -p.real() / std::norm(std::complex<long double>(0, w) - p);
      EXPECT_TRUE(Near(group_delay(doubly, w), want, 1e-10L * want)) << "n " << n << " w " << w;
      EXPECT_TRUE(Near(group_delay(singly, w), want, 1e-10L * want)) << "n " << n << " w " << w;
    }
  }
}

// Lossless and doubly terminated: |rho|^2 = 1 - 10^(-IL/10), compared as
// power ratios.
TEST(Response, ReturnLossOfALosslessLadderIsTheComplementOfItsLoss) {
  const auto dp = doubly_terminated_prototype(6, 0.25L);
  Network cheby = prototype_network(dp.g, 6, false);
  cheby.load_ohms = static_cast<double>(1 / dp.load_r);
  const Network elliptic = test::realize_design(test::elliptic5());
  for (const Network* net : {static_cast<const Network*>(&cheby), &elliptic}) {
    for (int i = 1; i <= 600; ++i) {
      const double w = 3.0 * i / 600;
      const Response<double> r = response_at(*net, w);
      if (!std::isfinite(r.loss_db)) continue;
      const double rho2 = std::pow(10.0, -r.return_loss_db / 10);
      const double want = -std::expm1(-r.loss_db * std::log(10.0) / 10);
      EXPECT_NEAR(rho2, want, 1e-12 + 1e-9 * want) << "w " << w;
    }
  }
}

// One lossy element between 1-ohm resistors: its immittance w*X*(1/Q + j)
// gives Vs/V2 = 2 + w*X/Q + j*w*X, so the loss is |..|^2/4, the phase
// atan(a*w/(2 + b*w)) with a = X, b = X/Q has the derivative
// 2a/((2 + b*w)^2 + (a*w)^2), and rho = Y/(2 + Y) (shunt, its sign aside)
// or Z/(2 + Z) (series).
// One element between 1-ohm ends: its immittance y = g + j*a*w, g = b*w for
// a constant Q (b = x/Q) and g = b*w0 for the loss fixed at w0, whose phase
// slope is then a*(2 + g)/((2 + g)^2 + a^2 w^2) instead of the constant
// Q's 2a/((2 + bw)^2 + a^2 w^2).
TEST(Response, FiniteQOfOneSectionByHand) {
  struct Case {
    const char* forms;
    double x, q;
    double loss_w;  // 0: constant Q
  };
  for (const Case c : {Case{"C", 2, 50, 0}, Case{"L", 0.7, 8, 0}, Case{"C", 1.5, 1, 0},
                       Case{"C", 2, 50, 1}, Case{"L", 0.7, 8, 3}, Case{"C", 1.5, 1, 0.2}}) {
    Network net = ladder(c.forms, {c.x});
    net.elements[0].q = c.q;
    net.elements[0].loss_w = c.loss_w;
    for (long double w : {0.0L, 0.1L, 1.0L, 3.0L}) {
      const long double a = c.x, b = c.x / c.q;
      const long double g = b * (c.loss_w == 0 ? w : c.loss_w);
      const std::complex<long double> y(g, a * w);
      const long double delay = c.loss_w == 0
                                    ? 2 * a / ((2 + g) * (2 + g) + a * a * w * w)
                                    : a * (2 + g) / ((2 + g) * (2 + g) + a * a * w * w);
      const Response<long double> r = response_at(net, w);
      EXPECT_TRUE(Near(r.loss_db, db(std::norm(2.0L + y) / 4), 1e-15L))
          << c.forms << c.loss_w << " at " << w;
      EXPECT_TRUE(Near(r.group_delay, delay, 1e-16L)) << c.forms << c.loss_w << " at " << w;
      EXPECT_TRUE(Near(insertion_loss_db(net, w), r.loss_db, 1e-15L)) << c.forms << c.loss_w;
      if (w > 0 || c.loss_w > 0) {  // a constant Q's y is 0 at w = 0
        EXPECT_TRUE(Near(r.return_loss_db, -db(std::norm(y / (2.0L + y))), 1e-13L))
            << c.forms << c.loss_w << " at " << w;
      }
    }
  }
  // At the frequency the loss is fixed at, the two models are one circuit.
  Network constant = ladder("CLC", {1, 2, 1});
  Network fixed = constant;
  set_quality(constant, 20, 200);
  set_quality(fixed, 20, 200, 0.6);
  EXPECT_EQ(insertion_loss_db(fixed, 0.6), insertion_loss_db(constant, 0.6));
  EXPECT_GT(insertion_loss_db(fixed, 0.06), insertion_loss_db(constant, 0.06) + 1e-3);
  // Q = infinity is the lossless element.
  Network lossless = ladder("CLC", {1, 2, 1});
  Network marked = lossless;
  set_quality(marked, HUGE_VAL, HUGE_VAL);
  EXPECT_EQ(insertion_loss_db(marked, 0.8), insertion_loss_db(lossless, 0.8));
  // Finite Q adds loss at the pass-band centre of a matched ladder.
  set_quality(marked, 20, 200);
  EXPECT_GT(insertion_loss_db(marked, 0.5), insertion_loss_db(lossless, 0.5) + 1e-3);
}

// The loss alone (evaluated without derivatives) is the loss of the full
// response, to rounding, on ladders with every arm form: tanks, shunt
// series L-C, a four-element arm of a series and a parallel pair, with and
// without Q, into a load, open and short; at resonances (blocked, +inf),
// at w = 0 and where like elements meet 0/0.
TEST(Response, LossAloneIsTheLossOfTheFullResponse) {
  auto four_element = [] {
    Network n = ladder("CTC", {1.1, 0.9, 0.3, 1.2});
    const std::size_t l1 = add_element(n, "L9", ElementKind::kInductor, 0.4);
    const std::size_t c1 = add_element(n, "C9", ElementKind::kCapacitor, 2.5);
    const std::size_t l2 = add_element(n, "L10", ElementKind::kInductor, 1.7);
    const std::size_t c2 = add_element(n, "C10", ElementKind::kCapacitor, 0.6);
    n.branches.push_back(
        {Place::kSeries,
         Arm::parallel({Arm::series({Arm::of(l1), Arm::of(c1)}),
                        Arm::parallel({Arm::of(l2), Arm::of(c2)})})});
    return n;
  };
  auto like_elements = [] {
    Network n;
    n.branches.push_back(
        {Place::kShunt,
         Arm::series({Arm::of(add_element(n, "C1", ElementKind::kCapacitor, 2)),
                      Arm::of(add_element(n, "C2", ElementKind::kCapacitor, 2))})});
    return n;
  };
  struct Case {
    const char* name;
    Network net;
  };
  std::vector<Case> cases = {
      {"tanks", ladder("CTCTC", {1.2, 1.1, 0.2, 1.9, 0.8, 0.5, 1.3})},
      {"shunt L-C", ladder("LSLSL", {0.7, 1, 0.25, 1.6, 0.9, 0.3, 0.6})},
      {"four-element arm", four_element()},
      {"like elements", like_elements()},
  };
  Network lossy = cases[0].net;
  set_quality(lossy, 30, 300);
  cases.push_back({"tanks with Q", lossy});
  set_quality(lossy, 30, 300, 0.9);
  cases.push_back({"tanks with Q fixed at 0.9", lossy});
  Network open = cases[2].net;
  open.far_end = FarEnd::kOpen;
  cases.push_back({"four-element arm, open", open});
  Network shorted = cases[1].net;
  shorted.far_end = FarEnd::kShort;
  cases.push_back({"shunt L-C, short", shorted});
  std::vector<double> ws = {0, 1e-3, 2, 1 / std::sqrt(0.2 * 1.1), 1 / std::sqrt(0.5 * 0.8),
                            1 / std::sqrt(0.4 * 2.5), 1 / std::sqrt(1.7 * 0.6), 1e4};
  for (int k = 1; k <= 60; ++k) ws.push_back(0.05 * k);
  for (const Case& c : cases) {
    for (double w : ws) {
      const double alone = insertion_loss_db(c.net, w);
      const double full = response_at(c.net, w).loss_db;
      EXPECT_TRUE(alone == full || std::fabs(alone - full) <= 1e-12 * (1 + std::fabs(full)))
          << c.name << " at w " << w << ": " << alone << " against " << full;
    }
  }
}

TEST(Response, SweepIsTheResponseAtEachFrequency) {
  const Network net = test::realize_design(test::elliptic5());
  const std::vector<double> w = {0.0, 0.3, 1.0, 1.4002800840280099, 2.5};
  const std::vector<Response<double>> s = sweep(net, w);
  ASSERT_EQ(s.size(), w.size());
  for (std::size_t k = 0; k < w.size(); ++k) {
    const Response<double> r = response_at(net, w[k]);
    EXPECT_EQ(s[k].w, w[k]);
    EXPECT_EQ(s[k].loss_db, r.loss_db);
    EXPECT_EQ(s[k].return_loss_db, r.return_loss_db);
    EXPECT_EQ(s[k].group_delay, r.group_delay);
  }
}

TEST(Response, RefusesWhatItCannotAnalyse) {
  auto with = [](auto change) {
    Network n = ladder("CTC", {1, 1, 0.25, 1});
    change(n);
    return n;
  };
  const std::vector<std::pair<const char*, Network>> bad = {
      {"source negative", with([](Network& n) { n.source_ohms = -1; })},
      {"source 0, far end open", with([](Network& n) {
         n.source_ohms = 0;
         n.far_end = FarEnd::kOpen;
       })},
      {"source 0, far end shorted", with([](Network& n) {
         n.source_ohms = 0;
         n.far_end = FarEnd::kShort;
       })},
      {"load negative", with([](Network& n) { n.load_ohms = -1; })},
      {"load NaN", with([](Network& n) { n.load_ohms = NAN; })},
      {"value 0", with([](Network& n) { n.elements[2].value = 0; })},
      {"value infinite", with([](Network& n) { n.elements[0].value = HUGE_VAL; })},
      {"q 0", with([](Network& n) { n.elements[1].q = 0; })},
      {"q NaN", with([](Network& n) { n.elements[1].q = NAN; })},
      {"loss frequency negative", with([](Network& n) { n.elements[1].loss_w = -1; })},
      {"loss frequency NaN", with([](Network& n) { n.elements[1].loss_w = NAN; })},
      {"loss frequency infinite",
       with([](Network& n) { n.elements[1].loss_w = HUGE_VAL; })},
      {"index outside", with([](Network& n) { n.branches[0].arm.element = 9; })},
      {"element unused", with([](Network& n) { n.branches.pop_back(); })},
      {"element twice", with([](Network& n) { n.branches[2].arm.element = 0; })},
      {"empty arm", with([](Network& n) { n.branches[1].arm.parts.clear(); })},
      {"too deep", with([](Network& n) {
         Arm a = Arm::of(0);
         for (int k = 0; k < kMaxArmDepth; ++k) a = Arm::series({a});
         n.branches[0].arm = a;
       })},
  };
  for (const auto& [name, net] : bad) {
    EXPECT_THROW(insertion_loss_db(net, 1.0), Failure) << name;
    EXPECT_THROW(sweep(net, {1.0}), Failure) << name;
  }
  // An open far end has no load, so its value is unused.
  Network open = with([](Network& n) { n.load_ohms = -1; });
  open.far_end = FarEnd::kOpen;
  EXPECT_NO_THROW(insertion_loss_db(open, 1.0));
  const Network good = ladder("C", {1});
  for (double w : {-1.0, double(NAN), double(HUGE_VAL)}) {
    EXPECT_THROW(insertion_loss_db(good, w), Failure) << w;
    EXPECT_THROW(response_at(good, w), Failure) << w;
  }
}

}  // namespace
}  // namespace zl
