// The approximation from requirements to design: the reference filters, the
// order against closed forms, the least loss against a sweep, the zeros
// against a 250-bit evaluation, the refusals, and DATA.FIL.
#include "approx/approximation.h"

#include <gtest/gtest.h>

#include <boost/math/special_functions/ellint_1.hpp>
#include <boost/math/special_functions/jacobi_elliptic.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "approx/data_fil.h"
#include "approx/figures.h"
#include "common/decimal.h"
#include "tests/support/work_folder.h"
#include "tests/test_util.h"

namespace zl {
namespace {

namespace fs = std::filesystem;
using test::real_of;
using LD = long double;

Real113 R(const char* text) { return real_of<Real113>(text); }

ApproxRequirements elliptic(const char* amax, const char* wp, const char* ws,
                            const char* amin) {
  ApproxRequirements r;
  r.ripple_db = R(amax);
  r.edge = R(wp);
  r.stopband = R(ws);
  r.loss_db = R(amin);
  return r;
}

std::vector<std::string> texts(const std::vector<Real113>& v) {
  std::vector<std::string> t;
  for (const Real113& x : v) t.push_back(figure_text(x));
  return t;
}

TEST(ApproximationTest, ReferenceFilters) {
  // 0.5 dB up to WP, at least 60 dB from 2 WP on: the fifth-order filter.
  const ApproxDesign a = approximate(elliptic("0.5", "1", "2", "60"));
  EXPECT_EQ(a.order, 5);
  EXPECT_EQ(a.finite_zeros, 2);
  EXPECT_EQ(a.zeros_at_infinity, 1);
  EXPECT_EQ(texts(a.z),
            (std::vector<std::string>{".878010450399005", ".951510546129631"}));
  EXPECT_EQ(fixed_text(*a.min_stopband_loss_db, 4), "66.0928");
  EXPECT_TRUE(a.meets_loss);
  EXPECT_TRUE(a.warnings.empty());

  // 0.1 dB, 50 dB from 1.5 WP on: sixth order, two zeros at infinity.
  const ApproxDesign b = approximate(elliptic("0.1", "1", "1.5", "50"));
  EXPECT_EQ(b.order, 6);
  EXPECT_EQ(b.finite_zeros, 2);
  EXPECT_EQ(b.zeros_at_infinity, 2);
  EXPECT_EQ(texts(b.z), (std::vector<std::string>{".7613078529144559",
                                                  ".8725295713696218"}));
  EXPECT_EQ(fixed_text(*b.min_stopband_loss_db, 4), "55.9658");

  // The same filter in MHz: the zeros do not move, the frequencies scale.
  const ApproxDesign c = approximate(elliptic("0.5", "1e6", "2e6", "60"));
  EXPECT_EQ(texts(c.z), texts(a.z));
  for (std::size_t i = 0; i < a.z.size(); ++i) {
    EXPECT_EQ(figure_text(c.omega[i]), figure_text(a.omega[i]));
    EXPECT_NEAR(c.frequency[i].to_double(), 1e6 * a.frequency[i].to_double(),
                1e-6);
  }
}

// The 16 written digits of every zero are those of the exact zero: the
// zeros of the elliptic function (M = 1) and of its type B transformation
// (M = 2), formed with Boost at 250 bits and rounded from there.
TEST(ApproximationTest, WrittenZerosMatchA250BitEvaluation) {
  using Wide = BasicReal<250, -16382, 16383>;
  using W = Wide::Backend;
  const auto digits16 = [](const auto& x) {
    return round_significant(exact_decimal(x), 16).digits;
  };
  const auto images = [](int n, const W& k) {
    const W K = boost::math::ellint_1(k);
    std::vector<W> z;
    for (int j = n / 2; j >= 1; --j) {
      W cn, dn;
      boost::math::jacobi_elliptic(k, W((2 * j - 1 + n % 2) * K / n), &cn, &dn);
      z.push_back(dn);
    }
    return z;
  };
  const auto expect_digits = [&](const ApproxDesign& d,
                                 const std::vector<W>& want,
                                 const std::string& what) {
    ASSERT_EQ(d.z.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(digits16(d.z[i]), digits16(Wide::from_backend(want[i])))
          << what << " zero " << i;
    }
  };
  for (int n : {3, 7, 13, 19}) {
    ApproxRequirements r = elliptic("0.25", "1", "1.3", "1");
    r.loss_db.reset();
    r.order = n;
    expect_digits(approximate(r), images(n, W(1) / W("1.3")),
                  "M = 1, n " + std::to_string(n));
  }
  for (int n : {4, 8, 14, 20}) {
    const W kA = W(1) / W("1.25");
    const std::vector<W> zA = images(n, kA);
    std::vector<W> wA;
    for (const W& z : zA) wA.push_back(1 / sqrt((1 - z) * (1 + z)));
    const W b = 1 / (wA.back() * wA.back());
    const auto transform = [&](const W& w) {
      return W(sqrt((1 - b) * w * w / (1 - b * w * w)));
    };
    std::vector<W> want;
    for (std::size_t i = 0; i + 1 < wA.size(); ++i) {
      const W w = transform(wA[i]);
      want.push_back(sqrt((w - 1) * (w + 1)) / w);
    }
    ApproxRequirements r;
    r.ripple_db = R("0.25");
    r.edge = R("1");
    r.stopband = Real113::from_backend(Real113::Backend(transform(W("1.25"))));
    r.order = n;
    // The stop-band edge is the 113-bit rounding of the transformed one;
    // its error moves the zeros by some 10^-34, far below the 16th digit.
    expect_digits(approximate(r), want, "M = 2, n " + std::to_string(n));
  }
}

// Chebyshev: the order is the least n with
// n >= acosh(sqrt((10^(AMIN/10) - 1)/eps^2)) / acosh(WS/WP).
TEST(ApproximationTest, ChebyshevOrderIsTheClosedForm) {
  struct Case {
    const char *amax, *ws, *amin;
  };
  for (const Case& c : {Case{"0.5", "2", "60"}, Case{"0.1", "1.5", "50"},
                        Case{"1", "1.2", "40"}, Case{"0.01", "3", "80"},
                        Case{"3", "1.05", "20"}, Case{"0.1", "1.1", "60"},
                        Case{"0.5", "1.3", "3"}}) {
    ApproxRequirements r = elliptic(c.amax, "1", c.ws, c.amin);
    r.chebyshev = true;
    const LD eps2 = std::pow(10.0L, std::stold(c.amax) / 10) - 1;
    const LD a = std::pow(10.0L, std::stold(c.amin) / 10) - 1;
    const int want =
        std::max(2, static_cast<int>(std::ceil(std::acosh(std::sqrt(a / eps2)) /
                                               std::acosh(std::stold(c.ws)))));
    const ApproxDesign d = approximate(r);
    EXPECT_EQ(d.order, want) << c.amax << " " << c.ws << " " << c.amin;
    EXPECT_EQ(d.zeros_at_infinity, d.order);
    EXPECT_EQ(d.finite_zeros, 0);
  }
}

// Elliptic: the classical degree N = K(k) K'(k1) / (K'(k) K(k1)), k = WP/WS,
// k1 = eps / sqrt(10^(AMIN/10) - 1), is met by the type A function of order
// ceil(N). That is the order found when it is odd (M = 1); when it is even
// the search takes M = 2, which reaches a little less than type A, so the
// order found is ceil(N) or the odd order above it. The order below the one
// found never reaches AMIN.
TEST(ApproximationTest, EllipticOrderAgainstTheClassicalDegree) {
  struct Case {
    const char *amax, *ws, *amin;
  };
  for (const Case& c : {Case{"0.5", "2", "60"}, Case{"0.1", "1.5", "50"},
                        Case{"1", "1.2", "40"}, Case{"0.01", "3", "80"},
                        Case{"3", "1.05", "20"}, Case{"0.1", "1.1", "90"},
                        Case{"0.2", "1.01", "60"}, Case{"0.5", "1.3", "3"}}) {
    const std::string what = std::string(c.amax) + " " + c.ws + " " + c.amin;
    const LD k = 1 / std::stold(c.ws);
    const LD k1 = std::sqrt((std::pow(10.0L, std::stold(c.amax) / 10) - 1) /
                            (std::pow(10.0L, std::stold(c.amin) / 10) - 1));
    const auto K = [](LD m) { return boost::math::ellint_1(m); };
    const auto Kc = [](LD m) {
      return boost::math::ellint_1(std::sqrt(1 - m * m));
    };
    const int N = std::max(
        2, static_cast<int>(std::ceil(K(k) * Kc(k1) / (Kc(k) * K(k1)))));
    const ApproxDesign d = approximate(elliptic(c.amax, "1", c.ws, c.amin));
    if (N % 2 != 0) {
      EXPECT_EQ(d.order, N) << what;
    } else {
      EXPECT_TRUE(d.order == N || d.order == N + 1) << what << " " << d.order;
    }
    EXPECT_EQ(d.zeros_at_infinity, d.order % 2 != 0 ? 1 : 2) << what;
    EXPECT_TRUE(d.meets_loss);
    if (d.order > 2) {
      ApproxRequirements r = elliptic(c.amax, "1", c.ws, c.amin);
      r.order = d.order - 1;
      const ApproxDesign below = approximate(r);
      EXPECT_FALSE(below.meets_loss) << what;
      EXPECT_LT(*below.min_stopband_loss_db, R(c.amin)) << what;
    }
  }
}

// The stop-band loss, computed here from the zeros in long double, on
// 40000 points of [WS, 1000 WS] and at infinity: never below the least loss
// reported, and the sampled minimum close to it.
TEST(ApproximationTest, LossNeverFallsBelowTheReportedLeastLoss) {
  std::vector<ApproxRequirements> cases = {elliptic("0.5", "1", "2", "60"),
                                           elliptic("0.1", "1", "1.5", "50"),
                                           elliptic("1", "1", "1.05", "70")};
  ApproxRequirements no_infinity = elliptic("0.3", "1", "1.4", "1");
  no_infinity.loss_db.reset();
  no_infinity.order = 8;
  no_infinity.infinity = 0;
  cases.push_back(no_infinity);
  ApproxRequirements typed = elliptic("0.5", "2", "3", "1");
  typed.zeros = {R("3.3"), R("5"), R("4")};
  typed.loss_db.reset();
  cases.push_back(typed);
  ApproxRequirements many = elliptic("0.2", "1", "1.2", "1");
  many.loss_db.reset();
  many.order = 17;
  many.infinity = 7;
  cases.push_back(many);
  ApproxRequirements chebyshev = elliptic("0.5", "1", "1.3", "40");
  chebyshev.chebyshev = true;
  cases.push_back(chebyshev);

  for (const ApproxRequirements& r : cases) {
    const ApproxDesign d = approximate(r);
    const LD wp = r.edge.to_double();
    const LD ws = r.stopband->to_double() / wp;
    const LD eps2 = std::pow(10.0L, r.ripple_db.to_double() / 10) - 1;
    const auto loss = [&](LD w) {
      const LD z = w == INFINITY ? 1 : std::sqrt(1 - 1 / (w * w));
      LD g = 0;
      for (const Real113& zi : d.z) {
        g += 2 *
             std::log(std::fabs((zi.to_double() + z) / (zi.to_double() - z)));
      }
      if (d.zeros_at_infinity > 0)
        g += d.zeros_at_infinity * std::log((1 + z) / (1 - z));
      const LD c = std::cosh(g / 2);
      return 10 * std::log10(1 + eps2 * c * c);
    };
    const LD least = d.min_stopband_loss_db->to_double();
    LD sampled = d.zeros_at_infinity == 0 ? loss(INFINITY) : INFINITY;
    for (int i = 0; i <= 40000; ++i) {
      const LD w = ws * std::pow(1000.0L, i / 40000.0L);
      const LD a = loss(w);
      EXPECT_GE(a, least - 1e-9L)
          << "order " << d.order << " at " << static_cast<double>(w);
      sampled = std::min(sampled, a);
    }
    EXPECT_LT(sampled - least, 1e-4L) << "order " << d.order;
  }
}

TEST(ApproximationTest, TypedZerosAreSortedAndKeptAsTyped) {
  ApproxRequirements r;
  r.ripple_db = R("0.5");
  r.edge = R("1000");
  r.zeros = {R("3000"), R("2500")};
  const ApproxDesign d = approximate(r);
  EXPECT_EQ(d.order, 5);  // M defaults to 1
  EXPECT_EQ(d.zeros_at_infinity, 1);
  EXPECT_EQ(texts(d.frequency), (std::vector<std::string>{"2500", "3000"}));
  EXPECT_EQ(texts(d.omega), (std::vector<std::string>{"2.5", "3"}));
  // sqrt(1 - 1/6.25) = sqrt(0.84), sqrt(1 - 1/9) = sqrt(8)/3.
  EXPECT_EQ(texts(d.z), (std::vector<std::string>{".916515138991168",
                                                  ".9428090415820634"}));
  EXPECT_FALSE(d.min_stopband_loss_db);
  EXPECT_TRUE(d.meets_loss);

  // An order gives M; a stop-band edge above a zero gives a warning, and a
  // least loss that the zeros miss another.
  r.order = 6;
  r.stopband = R("2600");
  r.loss_db = R("100");
  const ApproxDesign e = approximate(r);
  EXPECT_EQ(e.zeros_at_infinity, 2);
  ASSERT_TRUE(e.min_stopband_loss_db);
  EXPECT_FALSE(e.meets_loss);
  EXPECT_EQ(
      e.warnings,
      (std::vector<std::string>{
          "Zero frequency 2500 lies below the stop-band edge 2600",
          "The typed zeros reach " + fixed_text(*e.min_stopband_loss_db, 4) +
              " dB, short of the least stop-band loss 100 dB"}));
}

// The least stop-band loss of the odd-order elliptic function, from the
// degree equation through the nome: q = exp(-pi K'(k)/K(k)), q1 = q^n,
// k1 = (theta2(q1)/theta3(q1))^2, loss 10 log10(1 + eps^2/k1^2).
LD elliptic_least_loss(LD amax, LD ws, int n) {
  const LD k = 1 / ws;
  const LD pi = std::acos(-1.0L);
  const LD q = std::exp(-pi * boost::math::ellint_1(std::sqrt(1 - k * k)) /
                        boost::math::ellint_1(k));
  const LD q1 = std::pow(q, n);
  LD theta2 = 0, theta3 = 1;
  for (int m = 0; m < 30; ++m) {
    theta2 += std::pow(q1, m * (m + 1));
    if (m > 0) theta3 += 2 * std::pow(q1, m * m);
  }
  theta2 *= 2 * std::pow(q1, 0.25L);
  const LD k1 = theta2 * theta2 / (theta3 * theta3);
  return 10 * std::log10(1 + (std::pow(10.0L, amax / 10) - 1) / (k1 * k1));
}

std::string four_decimals(LD x) {
  char t[48];
  std::snprintf(t, sizeof t, "%.4Lf", x);
  return t;
}

TEST(ApproximationTest, FixedOrderWinsOverTheLeastLoss) {
  ApproxRequirements r = elliptic("0.5", "1", "2", "60");
  r.order = 3;
  const ApproxDesign d = approximate(r);
  EXPECT_EQ(d.order, 3);
  EXPECT_FALSE(d.meets_loss);
  EXPECT_EQ(
      d.warnings,
      (std::vector<std::string>{"Order 3 reaches " +
                                four_decimals(elliptic_least_loss(0.5L, 2, 3)) +
                                " dB, short of the least stop-band loss 60 dB"}));
  r.order = 5;
  EXPECT_EQ(fixed_text(*approximate(r).min_stopband_loss_db, 4),
            four_decimals(elliptic_least_loss(0.5L, 2, 5)));
  r.order = 7;
  EXPECT_TRUE(approximate(r).meets_loss);
  EXPECT_TRUE(approximate(r).warnings.empty());
  // A Chebyshev order needs no stop-band edge; it then has no least loss.
  ApproxRequirements c;
  c.ripple_db = R("0.5");
  c.edge = R("1");
  c.chebyshev = true;
  c.order = 4;
  const ApproxDesign e = approximate(c);
  EXPECT_EQ(e.zeros_at_infinity, 4);
  EXPECT_FALSE(e.min_stopband_loss_db);
}

std::string refusal(const ApproxRequirements& r);

// The symbols of the interactive programs' dialogue, which the trade's
// words never use.
bool has_program_symbol(const std::string& line) {
  static const std::regex symbols(R"(\b(AMIN|AMAX|WS|WP|NZ|M)\b)");
  return std::regex_search(line, symbols);
}

// Each refusal as the interactive programs' dialogue words it, and in the
// trade's words (the same refusal without their symbols).
TEST(ApproximationTest, RefusalsSayWhatCannotBeUsed) {
  struct Case {
    std::function<void(ApproxRequirements&)> change;
    std::string message;
  };
  const Case cases[] = {
      {[](auto& r) { r.ripple_db = R("0"); },
       "Pass-band ripple AMAX = 0 dB is not above 0"},
      {[](auto& r) { r.ripple_db = R("-1"); },
       "Pass-band ripple AMAX = -1 dB is not above 0"},
      {[](auto& r) { r.ripple_db = R("1e-20"); },
       "Pass-band ripple AMAX = 1D-20 dB is too small to be told from 0"},
      {[](auto& r) { r.ripple_db = R("101"); },
       "Pass-band ripple AMAX = 101 dB is above 100 dB"},
      {[](auto& r) { r.edge = R("0"); },
       "Pass-band edge WP = 0 is not above 0"},
      {[](auto& r) {
         r.edge = R("1e39");
         r.stopband = R("2e39");
       },
       "Pass-band edge WP = 1D+39 is outside the range of the data files"},
      {[](auto& r) {
         r.edge = R("1e-40");
         r.stopband = R("2e-40");
       },
       "Pass-band edge WP = 1D-40 is outside the range of the data files"},
      {[](auto& r) { r.stopband = R("1"); },
       "Stop-band edge WS = 1 is not above the pass-band edge WP = 1"},
      {[](auto& r) { r.stopband = R("0.5"); },
       "Stop-band edge WS = .5 is not above the pass-band edge WP = 1"},
      {[](auto& r) { r.stopband = R("1.0000009"); },
       "Stop-band edge WS = 1.0000009 is too close to the pass-band edge WP = "
       "1 (WS/WP below 1.000001)"},
      {[](auto& r) { r.stopband = R("1e4000"); },
       "Stop-band edge WS = 1D+4000 is too far above the pass-band edge WP = "
       "1 (more than 1000000 times it)"},
      {[](auto& r) { r.loss_db = R("0"); },
       "Least stop-band loss AMIN = 0 dB is not above 0"},
      {[](auto& r) { r.order = 1; }, "Order 1 is outside 2 to 25"},
      {[](auto& r) { r.order = 26; }, "Order 26 is outside 2 to 25"},
      {[](auto& r) { r.infinity = -1; },
       "Number of zeros at infinity M = -1 is negative"},
      {[](auto& r) {
         r.order = 5;
         r.infinity = 7;
       },
       "M = 7 zeros at infinity exceed the order 5"},
      {[](auto& r) { r.infinity = 26; },
       "M = 26 zeros at infinity exceed the largest order 25"},
      {[](auto& r) {
         r.order = 5;
         r.infinity = 2;
       },
       "Order 5 minus M = 2 zeros at infinity is odd: the finite zeros come "
       "in pairs"},
      {[](auto& r) { r.order = 25; },
       "Order 25 with M = 1 needs 12 finite zeros, more than 9"},
      {[](auto& r) { r.stopband.reset(); },
       "A least stop-band loss needs the stop-band edge WS"},
      {[](auto& r) {
         r.stopband.reset();
         r.loss_db.reset();
         r.order = 5;
       },
       "The elliptic type needs the stop-band edge WS"},
      {[](auto& r) { r.loss_db.reset(); },
       "A least stop-band loss AMIN or an order is needed"},
      {[](auto& r) {
         r.chebyshev = true;
         r.zeros = {R("3")};
       },
       "Typed zeros and the Chebyshev type exclude each other"},
      {[](auto& r) {
         r.chebyshev = true;
         r.infinity = 3;
       },
       "The Chebyshev type has all its zeros at infinity: M is not given for "
       "it"},
      {[](auto& r) {
         r.zeros = {R("3"), R("1")};
       },
       "Zero frequency 1 is not above the pass-band edge WP = 1"},
      {[](auto& r) { r.zeros = {R("-3")}; },
       "Zero frequency -3 is not above the pass-band edge WP = 1"},
      {[](auto& r) {
         r.zeros = {R("1.0000000000000000000000000000000000001")};
       },
       "Zero frequency 1 is not above the pass-band edge WP = 1"},
      {[](auto& r) {
         r.zeros = {R("3"), R("2e6")};
       },
       "Zero frequency 2000000 is too far above the pass-band edge WP = 1 "
       "(more than 1000000 times it)"},
      {[](auto& r) {
         r.zeros = {R("3"), R("4"), R("3")};
       },
       "Zero frequency 3 is typed twice"},
      {[](auto& r) {
         r.zeros.clear();
         for (int i = 2; i <= 11; ++i) r.zeros.push_back(Real113(i));
       },
       "10 typed zeros are more than 9"},
      {[](auto& r) {
         r.zeros = {R("3"), R("4")};
         r.order = 3;
       },
       "Order 3 leaves no room for 2 typed zeros (2 NZ = 4)"},
      {[](auto& r) {
         r.zeros = {R("3"), R("4")};
         r.order = 5;
         r.infinity = 3;
       },
       "Order 5 differs from 2 NZ + M = 7 of the typed zeros"},
      {[](auto& r) {
         for (int i = 2; i <= 10; ++i) r.zeros.push_back(Real113(i));
         r.infinity = 8;
       },
       "Order 26 is outside 2 to 25"},
  };
  for (const Case& c : cases) {
    ApproxRequirements r = elliptic("0.5", "1", "2", "60");
    c.change(r);
    r.words = Words::kProgram;
    EXPECT_EQ(refusal(r), c.message);
    r.words = Words::kTrade;
    const std::string trade = refusal(r);
    EXPECT_NE(trade, "accepted") << c.message;
    EXPECT_FALSE(has_program_symbol(trade)) << trade;
    EXPECT_EQ(has_program_symbol(c.message), trade != c.message) << trade;
  }
}

std::string refusal(const ApproxRequirements& r) {
  try {
    approximate(r);
  } catch (const Failure& f) {
    return f.line();
  }
  return "accepted";
}

// A least loss that no allowed order reaches names the best design tried
// and what it reaches: for the elliptic kind the highest order with nine
// finite zeros (its loss checked against the same design asked for by its
// order), for the Chebyshev kind order 25, whose loss is the closed form
// 10 log10(1 + eps^2 T_25(WS/WP)^2).
TEST(ApproximationTest, UnreachableLossNamesTheBestAllowedDesign) {
  const auto reached = [](ApproxRequirements r, int order) {
    r.loss_db.reset();
    r.order = order;
    return fixed_text(*approximate(r).min_stopband_loss_db, 4);
  };
  ApproxRequirements e = elliptic("0.5", "1", "2", "400");
  EXPECT_EQ(refusal(e),
            "No order up to 20 reaches the least stop-band loss 400 dB: the best allowed "
            "design, order 20 with 2 at infinity, reaches " +
                reached(e, 20) + " dB");
  e.words = Words::kProgram;
  EXPECT_EQ(refusal(e),
            "No order up to 20 reaches AMIN = 400 dB: the best allowed design, "
            "order 20 with M = 2, reaches " +
                reached(e, 20) + " dB");
  e.infinity = 5;
  EXPECT_EQ(refusal(e),
            "No order up to 23 reaches AMIN = 400 dB: the best allowed design, "
            "order 23 with M = 5, reaches " +
                reached(e, 23) + " dB");

  ApproxRequirements c = elliptic("0.5", "1", "2", "1000");
  c.chebyshev = true;
  const LD eps2 = std::pow(10.0L, 0.05L) - 1;
  const LD t = std::cosh(25 * std::acosh(2.0L));
  EXPECT_EQ(
      refusal(c),
      "No order up to 25 reaches the least stop-band loss 1000 dB: the best allowed design, "
      "order 25 with 25 at infinity, reaches " +
          four_decimals(10 * std::log10(1 + eps2 * t * t)) + " dB");
}

TEST(ApproximationTest, RequirementNumbersFromText) {
  EXPECT_EQ(requirement_number("  2.5E3 ", "Edge"), R("2500"));
  EXPECT_EQ(requirement_number("1D-2", "Edge"), R("0.01"));
  for (const char* bad : {"", "abc", "1,5", "inf", "nan", "1e999999", "2 3"}) {
    try {
      requirement_number(bad, "Pass-band ripple");
      ADD_FAILURE() << "accepted [" << bad << "]";
    } catch (const Failure& f) {
      EXPECT_EQ(f.line(), std::string("Pass-band ripple \"") + bad +
                              "\" is not a number");
    }
  }
}

TEST(ApproximationTest, DataFileText) {
  const ApproxRequirements r = elliptic("0.5", "1000", "2000", "60");
  EXPECT_EQ(data_fil_text(approximate(r), r),
            " 2 \r\n .878010450399005 \r\n .951510546129631 \r\n 1 \r\n"
            " .5 \r\n 1000 \r\n");
  ApproxRequirements c = r;
  c.chebyshev = true;
  EXPECT_EQ(data_fil_text(approximate(c), c),
            " 0 \r\n 7 \r\n .5 \r\n 1000 \r\n");
}

TEST(ApproximationTest, DataFileIsWrittenWholeOrNotAtAll) {
  const ApproxRequirements r = elliptic("0.5", "1", "2", "60");
  const ApproxDesign d = approximate(r);
  const std::string text = data_fil_text(d, r);
  test::WorkFolder f;
  // APPROX's file in its work folder, and zladder's named file; a user's
  // own DATA.FIL.tmp (a file, and a folder of that name) stays as it was,
  // and no temporary is left.
  std::ofstream(f.path() / "DATA.FIL.tmp", std::ios::binary) << "mine";
  fs::create_directory(f.path() / "OTHER.FIL.tmp");
  save_data_fil(f.path(), d, r);
  EXPECT_EQ(f.read("DATA.FIL"), text);
  write_data_fil(f.path() / "OTHER.FIL", d, r);
  EXPECT_EQ(f.read("OTHER.FIL"), text);
  EXPECT_EQ(f.read("DATA.FIL.tmp"), "mine");
  EXPECT_TRUE(fs::is_directory(f.path() / "OTHER.FIL.tmp"));
  std::size_t names = 0;
  for (const auto& e : fs::directory_iterator(f.path())) {
    (void)e;
    ++names;
  }
  EXPECT_EQ(names, 4u) << "a temporary was left";
  std::ostringstream out;
  write_data_fil("-", d, r, &out);
  EXPECT_EQ(out.str(), text);

  // A folder is refused, whether the work folder or one named DATA.FIL,
  // and nothing is written into it.
  const auto line_of = [](const std::function<void()>& write) {
    try {
      write();
      ADD_FAILURE() << "no failure";
    } catch (const Failure& e) {
      return e.line();
    }
    return std::string();
  };
  fs::create_directories(f.path() / "BUSY" / "DATA.FIL" / "x");
  EXPECT_EQ(line_of([&] { write_data_fil(f.path() / "BUSY", d, r); }),
            "Cannot write \"" + (f.path() / "BUSY").string() + "\": Is a directory");
  EXPECT_EQ(line_of([&] { save_data_fil(f.path() / "BUSY", d, r); }),
            "Cannot write \"" + (f.path() / "BUSY" / "DATA.FIL").string() +
                "\": Is a directory in DATA.FIL");
  EXPECT_TRUE(fs::is_directory(f.path() / "BUSY" / "DATA.FIL"));
  EXPECT_FALSE(fs::exists(f.path() / "BUSY" / "DATA.FIL" / "DATA.FIL"));

  // A folder that does not exist.
  EXPECT_EQ(line_of([&] { write_data_fil(f.path() / "missing" / "DATA.FIL", d, r); }),
            "Cannot write \"" + (f.path() / "missing" / "DATA.FIL").string() +
                "\": No such file or directory");
}

}  // namespace
}  // namespace zl
