// The parts' parasitics in the ladder's evaluation, against the circuit
// written out by hand: an inductor's own capacitance across it (outside its
// loss resistor), a capacitor's ESL and ESR in series with it (inside the
// conductance of its Q), and the branches' zeros they move, against the
// roots of the branch's reactance in closed form.
#include "analysis/parasitics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "analysis/assign_nodes.h"
#include "analysis/response.h"
#include "analysis/scattering.h"
#include "analysis/tolerance_yield.h"
#include "common/failure.h"
#include "tests/support/real_parts_ladder.h"

namespace zl {
namespace {

using Cx = std::complex<long double>;
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kInf = std::numeric_limits<double>::infinity();

using test::pi_with_tank;

struct Parts {
  double q_l = kInf, q_c = kInf, loss_w = 0;  // loss_w 0: constant Q
  double cp = 0, ls = 0, rs = 0;
};

Network with_parts(Network net, const Parts& p) {
  set_quality(net, p.q_l, p.q_c, p.loss_w);
  for (Element& e : net.elements) {
    if (e.kind == ElementKind::kInductor) {
      e.parallel_c = p.cp;
    } else {
      e.series_l = p.ls;
      e.series_r = p.rs;
    }
  }
  return net;
}

// The parts by hand: the inductor's series loss wL/Q inside Cp, the
// capacitor's ESL and ESR in series with it and wC/Q across the whole.
Cx inductor_z(long double w, long double l, const Parts& p) {
  const long double at = p.loss_w > 0 ? p.loss_w : w;
  const Cx branch(at * l / p.q_l, w * l);
  return 1.0L / (Cx(0, w * p.cp) + 1.0L / branch);
}

Cx capacitor_y(long double w, long double c, const Parts& p) {
  const long double at = p.loss_w > 0 ? p.loss_w : w;
  const Cx series = Cx(p.rs, w * p.ls) + 1.0L / Cx(0, w * c);
  return at * c / p.q_c + 1.0L / series;
}

// S21 of the fixture from its chain matrix, 2 / (A + B/R + C R + D).
Cx s21_by_hand(const Network& net, long double w, const Parts& p) {
  const long double c1 = net.elements[0].value, l2 = net.elements[1].value,
                    c2 = net.elements[2].value, c3 = net.elements[3].value;
  const Cx y1 = capacitor_y(w, c1, p), y3 = capacitor_y(w, c3, p);
  const Cx z2 = 1.0L / (1.0L / inductor_z(w, l2, p) + capacitor_y(w, c2, p));
  // [1 0; y1 1] [1 z2; 0 1] [1 0; y3 1]
  const Cx a = 1.0L + z2 * y3, b = z2, c = y1 + y3 + y1 * z2 * y3, d = 1.0L + y1 * z2;
  const long double r = 50;
  return 2.0L / (a + b / r + c * r + d);
}

const Parts kParts[] = {
    {kInf, kInf, 0, 0.45e-12, 1e-9, 0},          // lossless: Cp and ESL only
    {kInf, kInf, 0, 0, 0, 0.05},                 // ESR alone
    {150, 1000, 0, 0.45e-12, 1e-9, 0.05},        // constant Q and every parasitic
    {150, 1000, kTwoPi * 14.35e6, 0.45e-12, 1e-9, 0.05},  // the loss fixed at the edge
    {40, 300, 0, 2e-12, 0.2e-9, 0.5},            // heavy parts
};

// Frequencies across the pass band, the moved notch and up past the
// parasitics' own resonances (C2 with 1 nH at 730 MHz, L2 with 0.45 pF at
// 300 MHz).
std::vector<double> frequencies() {
  std::vector<double> f;
  for (double hz = 1e5; hz < 3e9; hz *= 1.07) f.push_back(hz);
  for (double hz : {14.35e6, 29.0e6, 29.07e6, 29.24e6, 300e6, 343e6, 730e6}) f.push_back(hz);
  return f;
}

TEST(ParasiticsTest, LossDelayAndScatteringAreThoseOfTheCircuitByHand) {
  for (const Parts& p : kParts) {
    const Network net = with_parts(pi_with_tank(), p);
    SCOPED_TRACE("Q " + std::to_string(p.q_l) + "/" + std::to_string(p.q_c) + " Cp " +
                 std::to_string(p.cp) + " Ls " + std::to_string(p.ls) + " Rs " +
                 std::to_string(p.rs) + " fixed at " + std::to_string(p.loss_w));
    const std::vector<double> f = frequencies();
    std::vector<double> w;
    for (double hz : f) w.push_back(kTwoPi * hz);
    const std::vector<SParameters> s = scattering(net, w);
    for (std::size_t k = 0; k < w.size(); ++k) {
      const Cx t = s21_by_hand(net, w[k], p);
      const double want = static_cast<double>(-20 * std::log10(std::abs(t)));
      // The loss alone (the pure path for lossless parts) and with its
      // derivative agree with the hand's to the rounding of ~10 products.
      const double tol = 1e-10 * std::max(1.0, std::fabs(want));
      EXPECT_NEAR(insertion_loss_db(net, w[k]), want, tol) << f[k] << " Hz";
      const Response<double> r = response_at(net, w[k]);
      EXPECT_NEAR(r.loss_db, want, tol) << f[k] << " Hz";
      EXPECT_NEAR(std::abs(s[k].s21), static_cast<double>(std::abs(t)),
                  1e-11 * static_cast<double>(std::abs(t)))
          << f[k] << " Hz";
      // The group delay against the phase's central difference.
      const long double h = 1e-8L * w[k];
      const long double phase_d =
          std::arg(s21_by_hand(net, w[k] + h, p) / s21_by_hand(net, w[k] - h, p)) / (2 * h);
      EXPECT_NEAR(r.group_delay, static_cast<double>(-phase_d),
                  1e-6 * std::fabs(static_cast<double>(phase_d)) + 1e-16)
          << f[k] << " Hz";
    }
  }
}

// The roots in x = w^2 of (1 - x Ls C)(1 - x L Cp) - x L C, where both a
// series tank L || C and a shunt series L - C block the path when each part
// carries its parasitic.
std::vector<double> tank_zeros_hz(double l, double c, double cp, double ls) {
  const double a = ls * c * l * cp, b = ls * c + l * cp + l * c;
  std::vector<double> x;
  if (a == 0) {
    x = {1 / b};
  } else {
    const double root = std::sqrt(b * b - 4 * a);
    x = {2 / (b + root), (b + root) / (2 * a)};  // no cancellation in either
  }
  std::vector<double> hz;
  for (double v : x) hz.push_back(std::sqrt(v) / kTwoPi);
  return hz;
}

TEST(ParasiticsTest, BranchZerosAreTheRootsOfTheirReactance) {
  const double l = 627e-9, c = 47.25e-12;
  struct Case {
    const char* name;
    double cp, ls;
  };
  const Case cases[] = {{"no parasitics", 0, 0},
                        {"own capacitance", 0.45e-12, 0},
                        {"ESL", 0, 1e-9},
                        {"both", 0.45e-12, 1e-9}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (bool shunt : {false, true}) {
      Network net;
      const std::size_t li = add_element(net, "L1", ElementKind::kInductor, l);
      const std::size_t ci = add_element(net, "C1", ElementKind::kCapacitor, c);
      net.elements[li].parallel_c = k.cp;
      net.elements[ci].series_l = k.ls;
      net.elements[ci].series_r = 0.3;  // left out: the zeros are the lossless arm's
      net.branches.push_back(
          shunt ? Branch{Place::kShunt, Arm::series({Arm::of(li), Arm::of(ci)})}
                : Branch{Place::kSeries, Arm::parallel({Arm::of(li), Arm::of(ci)})});
      assign_nodes(net);
      const std::vector<BranchZeros> z = branch_zeros(net, 1e6, 1e10);
      ASSERT_EQ(z.size(), 1u);
      EXPECT_EQ(z[0].elements, "L1 C1");
      ASSERT_EQ(z[0].ideal_hz.size(), 1u);
      EXPECT_NEAR(z[0].ideal_hz[0], 1 / (kTwoPi * std::sqrt(l * c)), 1e-12 * z[0].ideal_hz[0]);
      const std::vector<double> want = tank_zeros_hz(l, c, k.cp, k.ls);
      ASSERT_EQ(z[0].with_hz.size(), want.size()) << (shunt ? "shunt" : "series");
      for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(z[0].with_hz[i], want[i], 1e-11 * want[i]) << (shunt ? "shunt" : "series");
      }
    }
  }
  // A plain shunt capacitor blocks at its series resonance with its ESL, a
  // plain series inductor at its self-resonance; neither did before.
  const Network net = with_parts(pi_with_tank(), {kInf, kInf, 0, 0.45e-12, 1e-9, 0});
  const std::vector<BranchZeros> z = branch_zeros(net, 1e5, 2e9);
  ASSERT_EQ(z.size(), 3u);
  EXPECT_EQ(z[0].elements, "C1");
  EXPECT_TRUE(z[0].ideal_hz.empty());
  ASSERT_EQ(z[0].with_hz.size(), 1u);
  EXPECT_NEAR(z[0].with_hz[0], 1 / (kTwoPi * std::sqrt(1e-9 * 214.6e-12)), 1e-11 * z[0].with_hz[0]);
  EXPECT_EQ(z[1].elements, "L2 C2");
  EXPECT_EQ(z[2].elements, "C3");
}

TEST(ParasiticsTest, SetFromTheSelfResonanceAndPartByPart) {
  Network net = pi_with_tank();
  LadderParasitics p;
  p.uniform.srf_hz = 300e6;
  p.uniform.esl_h = 1e-9;
  p.per_element.resize(net.elements.size());
  PartParasitics own;  // C2's part: its own ESR, the uniform ESL kept
  own.esr_ohm = 0.2;
  p.per_element[2] = own;
  set_parasitics(net, p);
  const double w = kTwoPi * 300e6;
  EXPECT_NEAR(net.elements[1].parallel_c, 1 / (w * w * 627e-9), 1e-25);
  EXPECT_EQ(net.elements[1].series_l, 0);
  for (std::size_t k : {0u, 2u, 3u}) {
    EXPECT_EQ(net.elements[k].series_l, 1e-9);
    EXPECT_EQ(net.elements[k].parallel_c, 0);
    EXPECT_EQ(net.elements[k].series_r, k == 2 ? 0.2 : 0);
  }
  // The inductor resonates at its SRF: the lone series arm blocks there.
  ASSERT_TRUE(lowest_self_resonance_hz(net));
  EXPECT_NEAR(*lowest_self_resonance_hz(net), 300e6, 1e-6);
  // The yield's trials draw the values and keep each part's parasitics.
  const Network drawn = drawn_network(net, 5, 1, 3);
  for (std::size_t k = 0; k < net.elements.size(); ++k) {
    EXPECT_NE(drawn.elements[k].value, net.elements[k].value);
    EXPECT_EQ(drawn.elements[k].parallel_c, net.elements[k].parallel_c);
    EXPECT_EQ(drawn.elements[k].series_l, net.elements[k].series_l);
    EXPECT_EQ(drawn.elements[k].series_r, net.elements[k].series_r);
  }
}

TEST(ParasiticsTest, RefusesWhatNoPartHas) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    std::function<void(LadderParasitics&)> change;
    const char* says;
  };
  const Case parasitics[] = {
      {"SRF 0", [](LadderParasitics& p) { p.uniform.srf_hz = 0; }, "l_srf"},
      {"SRF infinite", [](LadderParasitics& p) { p.uniform.srf_hz = kInf; }, "l_srf"},
      {"ESL negative", [](LadderParasitics& p) { p.uniform.esl_h = -1e-9; }, "c_esl"},
      {"ESR NaN", [nan](LadderParasitics& p) { p.uniform.esr_ohm = nan; }, "c_esr"},
      {"a part's ESR negative",
       [](LadderParasitics& p) {
         p.per_element.resize(4);
         p.per_element[3] = PartParasitics{std::nullopt, std::nullopt, -1.0};
       },
       "of C3"},
      {"parts for 2 of 4 elements", [](LadderParasitics& p) { p.per_element.resize(2); },
       "2 elements of 4"},
  };
  for (const Case& c : parasitics) {
    LadderParasitics p;
    c.change(p);
    Network net = pi_with_tank();
    try {
      set_parasitics(net, p);
      ADD_FAILURE() << c.name << " was taken";
    } catch (const Failure& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
    }
  }
  // On the elements: negative, NaN, or of the other kind.
  const std::vector<std::function<void(Network&)>> elements = {
      [](Network& n) { n.elements[1].parallel_c = -1e-12; },
      [nan](Network& n) { n.elements[0].series_l = nan; },
      [](Network& n) { n.elements[0].series_r = kInf; },
      [](Network& n) { n.elements[0].parallel_c = 1e-12; },  // a capacitor's own capacitance
      [](Network& n) { n.elements[1].series_r = 0.1; },      // an inductor's ESR
  };
  for (std::size_t k = 0; k < elements.size(); ++k) {
    Network net = pi_with_tank();
    elements[k](net);
    EXPECT_THROW(check_network(net), Failure) << k;
    EXPECT_THROW(insertion_loss_db(net, 1e6), Failure) << k;
  }
}

}  // namespace
}  // namespace zl
