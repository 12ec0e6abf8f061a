// The Touchstone file of a ladder: its form (1.1 for equal references, 2.0
// with the keywords for unequal ones), and its S-parameters against the
// project's analysis (the transducer loss is -20 log10 |S21|, the return
// loss -20 log10 |S11|), reciprocity, and |S11|^2 + |S21|^2 = 1 for
// lossless ladders; and against the closed form of a one-element two-port.
#include "export/touchstone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/response.h"
#include "analysis/scattering.h"
#include "common/failure.h"

namespace zl {
namespace {

using Complex = std::complex<double>;
constexpr double kTwoPi = 6.283185307179586476925286766559;

// The lines of the file that are neither comments nor keywords.
struct Parsed {
  std::vector<std::string> comments, keywords;
  std::string option_line;
  std::vector<std::vector<double>> rows;
};

Parsed parse(const std::string& text) {
  Parsed p;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("!", 0) == 0) {
      p.comments.push_back(line);
    } else if (line.rfind("[", 0) == 0) {
      p.keywords.push_back(line);
    } else if (line.rfind("#", 0) == 0) {
      p.option_line = line;
    } else {
      std::istringstream row(line);
      std::vector<double> v;
      double x;
      while (row >> x) v.push_back(x);
      p.rows.push_back(v);
    }
  }
  return p;
}

// A fifth-order doubly terminated ladder (the classical 0.5 dB elliptic
// table, denormalized to 50 ohm and 1 MHz), lossless or with Q.
Network elliptic5(double load_ohms, double q = std::numeric_limits<double>::infinity()) {
  const double r0 = 50, w0 = kTwoPi * 1e6;
  Network net;
  const auto cap = [&](const char* n, double c) {
    return add_element(net, n, ElementKind::kCapacitor, c / (r0 * w0));
  };
  const auto ind = [&](const char* n, double l) {
    return add_element(net, n, ElementKind::kInductor, l * r0 / w0);
  };
  const std::size_t c1 = cap("C1", 1.63695), c2 = cap("C2", 0.0813016),
                    l2 = ind("L2", 1.16391), c3 = cap("C3", 2.31423),
                    c4 = cap("C4", 0.218668), l4 = ind("L4", 1.04770),
                    c5 = cap("C5", 1.51534);
  net.branches = {{Place::kShunt, Arm::of(c1)},
                  {Place::kSeries, Arm::parallel({Arm::of(c2), Arm::of(l2)})},
                  {Place::kShunt, Arm::of(c3)},
                  {Place::kSeries, Arm::parallel({Arm::of(c4), Arm::of(l4)})},
                  {Place::kShunt, Arm::of(c5)}};
  net.source_ohms = r0;
  net.load_ohms = load_ohms;
  set_quality(net, q, q);
  return net;
}

std::vector<double> grid() {
  std::vector<double> f;
  for (int i = 0; i <= 200; ++i) f.push_back(1e5 * std::pow(10.0, i / 100.0));
  return f;
}

TEST(Touchstone, EqualTerminationsAreVersion11InTheOrderS11S21S12S22) {
  TouchstoneOptions o;
  o.comments = {"zladder design: a test ladder", "line\nbreak"};
  const Network net = elliptic5(50);
  const std::vector<double> f = grid();
  const Parsed p = parse(touchstone_text(net, f, o));
  EXPECT_EQ(p.option_line, "# HZ S RI R 50");
  EXPECT_TRUE(p.keywords.empty());
  ASSERT_GE(p.comments.size(), 2u);
  EXPECT_EQ(p.comments[0], "! zladder design: a test ladder");
  EXPECT_EQ(p.comments[1], "! line?break");
  ASSERT_EQ(p.rows.size(), f.size());
  std::vector<double> w;
  for (double x : f) w.push_back(kTwoPi * x);
  const std::vector<SParameters> s = scattering(net, w);
  for (std::size_t i = 0; i < f.size(); ++i) {
    ASSERT_EQ(p.rows[i].size(), 9u);
    EXPECT_NEAR(p.rows[i][0], f[i], 1e-14 * f[i]);
    const Complex cols[] = {s[i].s11, s[i].s21, s[i].s12, s[i].s22};
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(p.rows[i][1 + 2 * k], cols[k].real(), 1e-14);
      EXPECT_NEAR(p.rows[i][2 + 2 * k], cols[k].imag(), 1e-14);
    }
  }
}

TEST(Touchstone, UnequalTerminationsAreVersion20WithReferences) {
  const Network net = elliptic5(25);
  const std::vector<double> f = {1e5, 1e6, 3e6};
  const std::string text = touchstone_text(net, f, {});
  const Parsed p = parse(text);
  const std::vector<std::string> keywords = {
      "[Version] 2.0", "[Number of Ports] 2", "[Two-Port Data Order] 12_21",
      "[Number of Frequencies] 3", "[Reference] 50 25", "[Network Data]", "[End]"};
  EXPECT_EQ(p.keywords, keywords);
  EXPECT_EQ(p.option_line, "# HZ S RI R 50");
  // [Version] first (after comments), [End] last.
  EXPECT_LT(text.find("[Version]"), text.find("# HZ"));
  EXPECT_EQ(text.substr(text.size() - 6), "[End]\n");
  std::vector<double> w;
  for (double x : f) w.push_back(kTwoPi * x);
  const std::vector<SParameters> s = scattering(net, w);
  for (std::size_t i = 0; i < f.size(); ++i) {
    // 12_21: S11, S12, S21, S22; S22 differs from S11 with these loads.
    const Complex cols[] = {s[i].s11, s[i].s12, s[i].s21, s[i].s22};
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(p.rows[i][1 + 2 * k], cols[k].real(), 1e-14);
      EXPECT_NEAR(p.rows[i][2 + 2 * k], cols[k].imag(), 1e-14);
    }
    EXPECT_GT(std::abs(s[i].s11 - s[i].s22), 1e-3);
  }
}

// |S21| and |S11| against the chain analysis of the CSV, lossless and
// lossy, equal and unequal loads; reciprocity; lossless power balance.
TEST(Touchstone, AgreesWithTheAnalysisAndConservesPower) {
  for (double load : {50.0, 25.0, 120.0}) {
    for (double q : {std::numeric_limits<double>::infinity(), 60.0}) {
      SCOPED_TRACE("load " + std::to_string(load) + " Q " + std::to_string(q));
      const Network net = elliptic5(load, q);
      std::vector<double> w;
      for (double f : grid()) w.push_back(kTwoPi * f);
      const std::vector<SParameters> s = scattering(net, w);
      const std::vector<Response<double>> r = sweep(net, w);
      for (std::size_t i = 0; i < w.size(); ++i) {
        const double il = -20 * std::log10(std::abs(s[i].s21));
        EXPECT_NEAR(il, r[i].loss_db, 1e-9 * std::max(1.0, r[i].loss_db));
        const double rl = -20 * std::log10(std::abs(s[i].s11));
        EXPECT_NEAR(rl, r[i].return_loss_db, 1e-8 * std::max(1.0, rl));
        EXPECT_NEAR(std::abs(s[i].s12 - s[i].s21), 0, 1e-12);
        const double p1 = std::norm(s[i].s11) + std::norm(s[i].s21);
        const double p2 = std::norm(s[i].s22) + std::norm(s[i].s12);
        if (std::isinf(q)) {
          EXPECT_NEAR(p1, 1, 1e-12);
          EXPECT_NEAR(p2, 1, 1e-12);
        } else {
          EXPECT_LT(p1, 1);
          EXPECT_LT(p2, 1);
        }
      }
    }
  }
}

// One shunt capacitor between unequal references, in closed form:
// S11 = (Z2 - Z1 - Y Z1 Z2)/(Z1 + Z2 + Y Z1 Z2),
// S21 = 2 sqrt(Z1 Z2)/(Z1 + Z2 + Y Z1 Z2).
TEST(Touchstone, OneShuntCapacitorInClosedForm) {
  Network net;
  const std::size_t c = add_element(net, "C1", ElementKind::kCapacitor, 1e-9);
  net.branches = {{Place::kShunt, Arm::of(c)}};
  net.source_ohms = 50;
  net.load_ohms = 25;
  for (double f : {1e5, 1e6, 1e8}) {
    const double w = kTwoPi * f;
    const SParameters s = scattering(net, {w}).front();
    const Complex y(0, w * 1e-9);
    const Complex d = 75.0 + y * 1250.0;
    EXPECT_NEAR(std::abs(s.s11 - (Complex(-25) - y * 1250.0) / d), 0, 1e-15);
    EXPECT_NEAR(std::abs(s.s22 - (Complex(25) - y * 1250.0) / d), 0, 1e-15);
    EXPECT_NEAR(std::abs(s.s21 - 2 * std::sqrt(1250.0) / d), 0, 1e-15);
    EXPECT_NEAR(std::abs(s.s12 - s.s21), 0, 1e-15);
  }
}

// A lossless band-stop whose arms all open or short at the centre: the
// path is blocked (S21 = 0, |S11| = |S22| = 1), no NaN, even with several
// arms blocked at once.
TEST(Touchstone, BlockedPathAtAnExactResonance) {
  Network net;
  // Series tanks of L and C with w0^2 L C = 1 exactly: L = C = 1/w0.
  const double w0 = 4.0;
  const std::size_t l1 = add_element(net, "L1", ElementKind::kInductor, 0.25);
  const std::size_t c1 = add_element(net, "C1", ElementKind::kCapacitor, 0.25);
  const std::size_t l2 = add_element(net, "L2", ElementKind::kInductor, 0.25);
  const std::size_t c2 = add_element(net, "C2", ElementKind::kCapacitor, 0.25);
  net.branches = {{Place::kSeries, Arm::parallel({Arm::of(l1), Arm::of(c1)})},
                  {Place::kSeries, Arm::parallel({Arm::of(l2), Arm::of(c2)})}};
  const SParameters s = scattering(net, {w0}).front();
  EXPECT_EQ(s.s21, Complex(0));
  EXPECT_EQ(s.s12, Complex(0));
  EXPECT_NEAR(std::abs(s.s11), 1, 1e-15);
  EXPECT_NEAR(std::abs(s.s22), 1, 1e-15);
  // Beside the resonance the path is open again.
  const SParameters t = scattering(net, {w0 * 0.5}).front();
  EXPECT_GT(std::abs(t.s21), 0);
  EXPECT_NEAR(std::norm(t.s11) + std::norm(t.s21), 1, 1e-12);
}

// A port without a resistance of its own is referred to the other's.
TEST(Touchstone, OpenOrIdealPortReferredToTheOtherResistance) {
  Network open = elliptic5(50);
  open.far_end = FarEnd::kOpen;
  EXPECT_EQ(port_references(open).port1_ohms, 50);
  EXPECT_EQ(port_references(open).port2_ohms, 50);
  Network ideal = elliptic5(75);
  ideal.source_ohms = 0;
  EXPECT_EQ(port_references(ideal).port1_ohms, 75);
  EXPECT_EQ(port_references(ideal).port2_ohms, 75);
  const std::string text = touchstone_text(open, {1e6}, {});
  EXPECT_NE(text.find("far end is open"), std::string::npos);
  EXPECT_NE(text.find("# HZ S RI R 50"), std::string::npos);
}

TEST(Touchstone, Refusals) {
  const Network net = elliptic5(50);
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  for (const std::vector<double>& f : std::vector<std::vector<double>>{
           {}, {0.0}, {-1.0}, {1e6, nan}, {inf}}) {
    EXPECT_THROW(touchstone_text(net, f, {}), Failure);
  }
  Network bad = net;
  bad.load_ohms = -1;
  EXPECT_THROW(touchstone_text(bad, {1e6}, {}), Failure);
  EXPECT_THROW(scattering(net, {1.0}, PortReferences{50, 0}), Failure);
  // Values near the top of a double: no NaN, a refusal.
  Network huge = net;
  for (Element& e : huge.elements) e.value = 1e300;
  EXPECT_THROW(scattering(huge, {kTwoPi * 1e6}), Failure);
}

}  // namespace
}  // namespace zl
