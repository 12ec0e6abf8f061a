// The general path of the design core: every response realized at 1 ohm and
// 1 rad/s, orders 2 to 15, its ladder's loss (analysis/response.h, from the
// element values alone) against the response's own loss at many
// frequencies; Butterworth against its closed-form elements; the
// equal-ripple responses through the general synthesis against the z-domain
// path; equal terminations; any load of the all-pole responses.
#include "design/general_design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/response.h"
#include "approx/approximation.h"
#include "common/quantity_name.h"
#include "design/design.h"
#include "design/ladder_form.h"

namespace zl {
namespace {

constexpr long double kPi = 3.141592653589793238462643383279503L;

Real113 real(const char* text) { return requirement_number(text, "x"); }

// A low-pass design at 1 ohm with its edge at 1 rad/s.
DesignRequest unit_design(ResponseKind kind, int order) {
  DesignRequest r;
  r.response = kind;
  r.ripple_given = is_equal_ripple(kind);
  r.approx.ripple_db = real("0.1");
  r.approx.edge = Real113(1);
  r.approx.order = order;
  if (kind == ResponseKind::kElliptic) r.approx.stopband = real("1.5");
  // Minima that start far enough from the edge for every order to have a
  // ladder of this form (near the edge the high odd orders have none).
  if (kind == ResponseKind::kInverseChebyshev) r.approx.loss_db = real("120");
  r.ladder.impedance = "1";
  r.ladder.unit = EdgeUnit{"R", "rad/s", static_cast<double>(0.5L / kPi)};
  r.ladder.precision = PrecisionChoice::k113;
  return r;
}

std::vector<long double> frequencies() {
  std::vector<long double> w;
  for (int i = 0; i <= 60; ++i) w.push_back(0.05L * i);
  for (long double d : {1e-4L, 0.01L}) {
    w.push_back(1 - d);
    w.push_back(1 + d);
  }
  return w;
}

// The design is refused as bad input, in a line that holds `words`.
void expect_refused(const DesignRequest& r, const std::string& words) {
  try {
    design_filter(r);
    ADD_FAILURE() << "not refused: " << words;
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind(), FailureKind::kBadInput) << f.line();
    EXPECT_NE(f.marked_line().find(words), std::string::npos) << f.line();
  }
}

// The loss of `net` against the polynomials' plus `flat_db` at every
// frequency but the transmission zeros (infinite in both).
void expect_loss_of_polynomials(const Network& net, const CharacteristicPolynomials& c,
                                long double flat_db, const std::string& what) {
  for (long double w : frequencies()) {
    const long double expected = characteristic_loss_db(c, w) + flat_db;
    if (!std::isfinite(static_cast<double>(expected)) || expected > 250) continue;
    EXPECT_NEAR(insertion_loss_db(net, w), expected, 1e-9) << what << " at w = " << w;
  }
}

// The polynomials the design realized, made again from the approximation.
CharacteristicPolynomials polynomials_of(const DesignRequest& r) {
  ResponseRequirements q;
  q.kind = r.response;
  q.approx = r.approx;
  q.ripple_given = r.ripple_given;
  q.edge_loss_db = r.edge_loss_db;
  q.equal_terminations = r.equal_terminations;
  ResponseDesign d = design_response(q);
  if (d.equal_ripple) {
    return equal_ripple_polynomials(d.equal_ripple->omega, d.equal_ripple->zeros_at_infinity,
                                    r.approx.ripple_db);
  }
  return d.poly;
}

class ResponseTable : public testing::TestWithParam<ResponseKind> {};

// Orders 2 to 15 of the response (3 to 15 for the elliptic, whose order 2
// has no finite zero): the ladder's loss is the response's, the check of
// the design core agrees, and the edge has the loss asked.
TEST_P(ResponseTable, LadderLossIsTheResponsesAtEveryOrder) {
  const ResponseKind kind = GetParam();
  for (int n = kind == ResponseKind::kElliptic ? 3 : 2; n <= kMaxClassicalOrder; ++n) {
#if !defined(__OPTIMIZE__)
    if (n > 9) break;  // the higher orders' roots are slow unoptimized
#endif
    DesignRequest r = unit_design(kind, n);
    if (kind == ResponseKind::kElliptic) r.equal_terminations = n % 2 == 0;
    const DesignResult d = design_filter(r);
    const std::string what = std::string(response_name(kind)) + " order " + std::to_string(n);
    ASSERT_EQ(d.output.synthesis.order, n) << what;
    EXPECT_TRUE(d.output.check.agrees) << what << ": " << check_line(d.output.check);
    const Network& net = d.output.synthesis.network;
    expect_loss_of_polynomials(net, polynomials_of(r), 0, what);
    const long double edge = is_equal_ripple(kind) ? 0.1L : 10 * std::log10(2.0L);
    EXPECT_NEAR(insertion_loss_db(net, 1.0L), edge, 1e-9) << what;
    EXPECT_NEAR(insertion_loss_db(net, 0.0L), 0, 1e-9) << what;
    EXPECT_NEAR(d.output.synthesis.network.load_ohms, 1, 1e-12) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryResponse, ResponseTable,
    testing::Values(ResponseKind::kButterworth, ResponseKind::kBessel,
                    ResponseKind::kLegendre, ResponseKind::kInverseChebyshev,
                    ResponseKind::kElliptic),
    [](const testing::TestParamInfo<ResponseKind>& i) {
      std::string name = response_name(i.param);
      name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
      return name;
    });

TEST(GeneralDesignTest, ButterworthElementsAreTheClosedForm) {
  for (int n = 2; n <= kMaxClassicalOrder; ++n) {
    DesignRequest r = unit_design(ResponseKind::kButterworth, n);
    r.edge_loss_db = real("3.0102999566398119521373889472449302676818988146211");
    const Synthesis s = design_filter(r).output.synthesis;
    const std::vector<long double> v = prototype_values(s);
    ASSERT_EQ(v.size(), static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
      const long double g = 2 * std::sin((2 * k - 1) * kPi / (2 * n));
      EXPECT_NEAR(v[static_cast<std::size_t>(k - 1)] / g, 1, 1e-15) << n << " g" << k;
    }
  }
}

// The equal-ripple responses through the general synthesis against the
// z-domain path at 113 bits: the same elements and natural modes to 1e-12.
TEST(GeneralDesignTest, EqualRippleThroughTheGeneralSynthesisMatchesTheZDomain) {
  struct Case {
    bool chebyshev;
    int order;
  };
  std::vector<Case> cases;
  for (int n = 2; n <= 12; ++n) cases.push_back({true, n});
  for (int n = 3; n <= 11; ++n) cases.push_back({false, n});
  for (const Case& c : cases) {
    DesignRequest r = unit_design(c.chebyshev ? ResponseKind::kChebyshev : ResponseKind::kElliptic,
                                  c.order);
    r.unequal_terminations = true;  // the z-domain path's own function
    const Synthesis z = design_filter(r).output.synthesis;
    GeneralSynthesisRequest g;
    g.poly = polynomials_of(r);
    g.pass_loss_db = r.approx.ripple_db;
    g.edge = Real113(1);
    g.edge_rad_s = Real113(1);
    g.unit = "R";
    g.impedance = "1";
    const Synthesis s = general_synthesis(g).synthesis;
    const std::string what = (c.chebyshev ? "chebyshev " : "elliptic ") + std::to_string(c.order);
    const std::vector<long double> a = prototype_values(z), b = prototype_values(s);
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_NEAR(b[i] / a[i], 1, 1e-12) << what << " element " << i;
    }
    EXPECT_NEAR(static_cast<double>(*s.load_ratio / *z.load_ratio), 1, 1e-12) << what;
    // The natural modes, one of each conjugate pair, by their imaginary parts.
    auto by_im = [](std::vector<ModeValue> m) {
      std::sort(m.begin(), m.end(),
                [](const ModeValue& a, const ModeValue& b) { return a.im < b.im; });
      return m;
    };
    const std::vector<ModeValue> ms = by_im(s.modes), mz = by_im(z.modes);
    ASSERT_EQ(ms.size(), mz.size()) << what;
    for (std::size_t i = 0; i < ms.size(); ++i) {
      EXPECT_NEAR(ms[i].re, mz[i].re, 1e-12 * std::fabs(mz[i].re)) << what;
      EXPECT_NEAR(ms[i].im, mz[i].im, 1e-12 * (1 + std::fabs(mz[i].im))) << what;
      EXPECT_NEAR(ms[i].q, mz[i].q, 1e-12 * mz[i].q) << what;
    }
    EXPECT_EQ(s.structure, z.structure) << what;
  }
}

// Equal terminations of even orders: the load is the source, the loss at
// w = 0 is 0, the ripple is AMAX, and the stop band reaches AMIN.
TEST(GeneralDesignTest, EqualTerminationsOfEvenOrders) {
  for (ResponseKind kind : {ResponseKind::kChebyshev, ResponseKind::kElliptic}) {
    for (int n : {4, 6, 8}) {
      DesignRequest r = unit_design(kind, 0);
      r.approx.order.reset();
      r.approx.ripple_db = real("0.5");
      r.approx.stopband = real(kind == ResponseKind::kElliptic ? "1.2" : "2");
      r.approx.loss_db = real(n == 4 ? "20" : n == 6 ? "40" : "60");
      r.equal_terminations = true;
      r.ladder.impedance = "50";
      const DesignResult d = design_filter(r);
      const Synthesis& s = d.output.synthesis;
      const std::string what = std::string(response_name(kind)) + " AMIN " +
                               std::to_string(n);
      EXPECT_TRUE(d.output.check.agrees) << what << ": " << check_line(d.output.check);
      EXPECT_NEAR(*s.load_ohms, 50, 1e-9) << what;
      EXPECT_NEAR(insertion_loss_db(s.network, 0.0L), 0, 1e-12) << what;
      EXPECT_NEAR(d.output.check.pass_max_db, 0.5, 1e-9) << what;
      ASSERT_TRUE(d.output.check.stop_min_db) << what;
      EXPECT_GE(*d.output.check.stop_min_db, r.approx.loss_db->to_double() - 1e-9) << what;
      if (s.order % 2 != 0) {
        EXPECT_NE(d.output.synthesis.precision, Precision::k56);  // asked 113
      }
    }
  }
}

// Singly terminated flat responses (a resistive source, the far end open
// after a last shunt capacitor or shorted after a last series inductor):
// the ladder's loss against the source straight at that end
// (analysis/network.h) is 10 log10(1 + |K|^2), 0 at w = 0, in both forms;
// Butterworth against 10 log10(1 + eps^2 w^2n) itself.
TEST(GeneralDesignTest, SinglyTerminatedFlatResponsesAreTheClosedForm) {
  for (ResponseKind kind : {ResponseKind::kButterworth, ResponseKind::kBessel,
                            ResponseKind::kLegendre, ResponseKind::kInverseChebyshev}) {
    for (int n : {4, 7}) {
      for (LadderForm form : {LadderForm::kPi, LadderForm::kTee}) {
        DesignRequest r = unit_design(kind, n);
        r.ladder.termination = Termination::kSingle;
        r.ladder.form = form;
        const std::string what = std::string(response_name(kind)) + " order " +
                                 std::to_string(n) + " " + ladder_form_name(form);
        const DesignResult d = design_filter(r);
        const Synthesis& s = d.output.synthesis;
        EXPECT_EQ(s.termination, Termination::kSingle) << what;
        EXPECT_TRUE(d.output.check.agrees) << what << ": " << check_line(d.output.check);
        const Network& net = s.network;
        if (form == LadderForm::kPi) {
          EXPECT_FALSE(s.load_ohms) << what;
          EXPECT_EQ(net.far_end, n % 2 == 0 ? FarEnd::kShort : FarEnd::kOpen) << what;
        } else if (n % 2 != 0) {
          // The dual of an open end taken in reverse: an ideal voltage
          // source, the resistance at the load; a short's dual is open.
          EXPECT_EQ(net.source_ohms, 0) << what;
          EXPECT_EQ(net.far_end, FarEnd::kLoad) << what;
        } else {
          EXPECT_EQ(net.far_end, FarEnd::kOpen) << what;
        }
        expect_loss_of_polynomials(net, polynomials_of(r), 0, what);
        EXPECT_NEAR(insertion_loss_db(net, 1.0L), 10 * std::log10(2.0L), 1e-9) << what;
        EXPECT_NEAR(insertion_loss_db(net, 0.0L), 0, 1e-9) << what;
        if (kind == ResponseKind::kButterworth) {
          const long double eps2 = 1;  // the half-power point
          for (long double w : frequencies()) {
            EXPECT_NEAR(insertion_loss_db(net, w),
                        10 * std::log10(1 + eps2 * std::pow(w, 2.0L * n)), 1e-9)
                << what << " at w = " << w;
          }
        }
      }
    }
  }
  // Two terminations asked beside it: one line each.
  DesignRequest load = unit_design(ResponseKind::kBessel, 5);
  load.ladder.termination = Termination::kSingle;
  load.load = "2";
  expect_refused(
      load, quantity("termination") + " single and " + quantity("load") + " exclude each other");
  DesignRequest equal = unit_design(ResponseKind::kChebyshev, 6);
  equal.ladder.termination = Termination::kSingle;
  equal.equal_terminations = true;
  expect_refused(equal, "doubly terminated by its nature");
}

// The lowest order of an inverse Chebyshev that meets the stop band (11,
// minima of 50 dB from 1.2) has no ladder in any removal order: the search
// takes the next order that has one and says so; the order given keeps
// its refusal.
TEST(GeneralDesignTest, OrderSearchSkipsAnOrderWithoutALadder) {
  DesignRequest r = unit_design(ResponseKind::kInverseChebyshev, 0);
  r.approx.order.reset();
  r.approx.loss_db = real("50");
  r.approx.stopband = real("1.2");
  ResponseRequirements q;
  q.kind = r.response;
  q.approx = r.approx;
  const int lowest = design_response(q).poly.order;
  ASSERT_EQ(lowest, 11);
  DesignRequest given = r;
  given.approx.order = lowest;
  EXPECT_THROW(design_filter(given), NoPositiveLadder);

  const DesignResult d = design_filter(r);
  const Synthesis& s = d.output.synthesis;
  EXPECT_EQ(s.order, 12);
  EXPECT_TRUE(d.output.check.agrees) << check_line(d.output.check);
  ASSERT_TRUE(d.output.check.stop_min_db);
  EXPECT_GE(*d.output.check.stop_min_db, 50 - 1e-9);
  DesignRequest at12 = r;
  at12.approx.order = 12;
  expect_loss_of_polynomials(s.network, polynomials_of(at12), 0, "order 12");
  const std::string note =
      "order 12 taken: the lowest order that meets the stop band, 11, has no ladder";
  EXPECT_NE(std::find_if(s.notes.begin(), s.notes.end(),
                         [&](const std::string& n) { return n.rfind(note, 0) == 0; }),
            s.notes.end());
}

// Any load of an all-pole response: |S21|^2 = (1 - rho0^2) shape, realized
// at the given load in either form; the loads no ladder takes refused.
TEST(GeneralDesignTest, AnyLoadOfTheAllPoleResponses) {
  struct Case {
    ResponseKind kind;
    int order;
    const char* load;
    LadderForm form;
  };
  const std::vector<Case> cases = {
      {ResponseKind::kButterworth, 5, "2", LadderForm::kPi},
      {ResponseKind::kButterworth, 5, "0.3", LadderForm::kPi},
      {ResponseKind::kButterworth, 4, "0.5", LadderForm::kPi},
      {ResponseKind::kButterworth, 4, "3", LadderForm::kTee},
      {ResponseKind::kLegendre, 6, "0.25", LadderForm::kPi},
      {ResponseKind::kBessel, 5, "4", LadderForm::kPi},
      {ResponseKind::kChebyshev, 5, "1.7", LadderForm::kPi},
      {ResponseKind::kChebyshev, 4, "0.2", LadderForm::kPi},
  };
  for (const Case& c : cases) {
    DesignRequest r = unit_design(c.kind, c.order);
    r.load = c.load;
    r.ladder.form = c.form;
    const std::string what = std::string(response_name(c.kind)) + " " +
                             std::to_string(c.order) + " into " + c.load;
    const DesignResult d = design_filter(r);
    const Synthesis& s = d.output.synthesis;
    const double rl = std::stod(c.load);
    EXPECT_NEAR(s.network.load_ohms, rl, 1e-12 * rl) << what;
    EXPECT_TRUE(d.output.check.agrees) << what << ": " << check_line(d.output.check);
    const long double rho = (rl - 1) / (rl + 1);
    const long double flat = -10 * std::log10(1 - rho * rho);
    CharacteristicPolynomials shape = polynomials_of(r);
    // The shape relative to its own pass band: an even Chebyshev's loss at
    // w = 0 is its ripple, and the load's mismatch takes its place.
    const long double own = characteristic_loss_db(shape, 0.0L);
    expect_loss_of_polynomials(s.network, shape, flat - own, what);
  }
  // Refused: a load that an even Chebyshev cannot reach (its own mismatch is
  // already the ripple), an even order's load on the wrong side of the
  // source for the form, a zero load, and a load for finite zeros.
  DesignRequest even = unit_design(ResponseKind::kChebyshev, 4);
  even.load = "1";
  expect_refused(even, "takes loads from");
  DesignRequest side = unit_design(ResponseKind::kButterworth, 4);
  side.load = "3";
  expect_refused(side, quantity("form") + " tee");
  DesignRequest zero = unit_design(ResponseKind::kButterworth, 5);
  zero.load = "0";
  expect_refused(zero, "not above 0");
  DesignRequest finite = unit_design(ResponseKind::kInverseChebyshev, 5);
  finite.load = "2";
  expect_refused(finite, "ends only in its function's load");
}

}  // namespace
}  // namespace zl
