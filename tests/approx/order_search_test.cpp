// The lowest-order search that designs only the orders whose closed-form
// bound may reach AMIN: the bounds against the designs they bound, and the
// search against the search that designs every order from the lowest on
// (kept here as the reference, built from the fixed-order design), bit for
// bit on a seeded sweep of requirement sets of every kind, refusals
// included.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "approx/approximation.h"
#include "approx/data_fil.h"
#include "approx/figures.h"
#include "approx/order_bound.h"
#include "common/failure.h"
#include "tests/support/unoptimized.h"
#include "tests/test_util.h"

namespace zl {
namespace {

using test::real_of;

Real113 R(const std::string& text) { return real_of<Real113>(text.c_str()); }

std::string text_of(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", x);
  return buf;
}

// What a search gives: the design, or the failure it raises.
struct Outcome {
  std::optional<ApproxDesign> design;
  FailureKind kind = FailureKind::kBadInput;
  std::string message;
};

template <class Fn>
Outcome outcome_of(Fn&& fn) {
  Outcome o;
  try {
    o.design = fn();
  } catch (const Failure& f) {
    o.kind = f.kind();
    o.message = f.message();
  }
  return o;
}

// The search as it was: every allowed order from the lowest on, each
// designed at its fixed order, the first that reaches AMIN taken; when none
// does, the refusal names the first design of the largest least loss.
ApproxDesign reference_search(const ApproxRequirements& req) {
  std::optional<ApproxDesign> best;
  int last = 0;
  for (int n = kMinDesignOrder; n <= kMaxDesignOrder; ++n) {
    const int m = req.chebyshev     ? n
                  : req.infinity    ? *req.infinity
                  : (n % 2 != 0)    ? 1
                                    : 2;
    if (m > n || (n - m) % 2 != 0 || (n - m) / 2 > kMaxDesignZeros) continue;
    last = n;
    ApproxRequirements fixed = req;
    fixed.order = n;
    ApproxDesign d = approximate(fixed);
    if (d.meets_loss) {
      d.warnings.clear();  // the fixed order's shortfall warning only
      return d;
    }
    if (!best || *d.min_stopband_loss_db > *best->min_stopband_loss_db) {
      best = std::move(d);
    }
  }
  throw Failure(FailureKind::kBadInput,
                "No order up to " + std::to_string(last) + " reaches the least stop-band loss " +
                    figure_text(*req.loss_db) +
                    " dB: the best allowed design, order " +
                    std::to_string(best->order) + " with " +
                    std::to_string(best->zeros_at_infinity) + " at infinity, reaches " +
                    fixed_text(*best->min_stopband_loss_db, 4) + " dB");
}

bool same_values(const std::vector<Real113>& a, const std::vector<Real113>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i].backend() == b[i].backend())) return false;
  }
  return true;
}

// Bit for bit: shape, zeros, least loss, warnings, DATA.FIL, or the same
// failure with the same words.
void expect_same(const Outcome& got, const Outcome& want,
                 const ApproxRequirements& req, const std::string& what) {
  ASSERT_EQ(got.design.has_value(), want.design.has_value())
      << what << ": " << got.message << " | " << want.message;
  if (!want.design) {
    EXPECT_EQ(got.kind, want.kind) << what;
    EXPECT_EQ(got.message, want.message) << what;
    return;
  }
  const ApproxDesign& g = *got.design;
  const ApproxDesign& w = *want.design;
  EXPECT_EQ(g.order, w.order) << what;
  EXPECT_EQ(g.finite_zeros, w.finite_zeros) << what;
  EXPECT_EQ(g.zeros_at_infinity, w.zeros_at_infinity) << what;
  EXPECT_TRUE(same_values(g.z, w.z)) << what;
  EXPECT_TRUE(same_values(g.omega, w.omega)) << what;
  EXPECT_TRUE(same_values(g.frequency, w.frequency)) << what;
  ASSERT_TRUE(g.min_stopband_loss_db && w.min_stopband_loss_db) << what;
  EXPECT_TRUE(g.min_stopband_loss_db->backend() ==
              w.min_stopband_loss_db->backend())
      << what;
  EXPECT_EQ(g.meets_loss, w.meets_loss) << what;
  EXPECT_EQ(g.warnings, w.warnings) << what;
  EXPECT_EQ(data_fil_text(g, req), data_fil_text(w, req)) << what;
}

double to_d(const Real113& x) { return x.to_double(); }

// The bounds against the 113-bit designs, from the steepest edge allowed to
// the widest: the elliptic function itself (M = 1 for an odd order, M = 0
// for an even one) reaches its bound to 1e-10 of it and within the margin
// of may_reach, and so does the Chebyshev filter its closed form; every
// M = 2 design and every Chebyshev one stays within the elliptic bound.
TEST(OrderSearchTest, BoundsMatchTheDesignsTheyBound) {
  struct Case {
    const char *amax, *ws;
  };
  const Case cases[] = {{"0.001", "1.0000011"}, {"0.01", "1.001"},
                        {"0.5", "1.05"},       {"0.5", "2"},
                        {"3", "10"},           {"1", "1000000"},
                        {"100", "1.5"}};
  // Unoptimized, every third order and the highest.
  const int step = test::sample_size(1, 3);
  for (const Case& c : cases) {
    for (int n = 2; n <= kMaxDesignOrder; ++n) {
      if ((n - 2) % step != 0 && n != kMaxDesignOrder) continue;
      ApproxRequirements r;
      r.ripple_db = R(c.amax);
      r.edge = R("1");
      r.stopband = R(c.ws);
      r.order = n;
      // k and k' as the library forms them, k' at 113 bits.
      const Real113 kq = R("1") / *r.stopband;
      const double k = to_d(kq);
      const double kp =
          boost::multiprecision::sqrt((1 - kq.backend()) * (1 + kq.backend()))
              .convert_to<double>();
      const OrderBounds bounds(k, kp, to_d(r.ripple_db));
      const double ell = bounds.elliptic_db(n);
      const double cheb = bounds.chebyshev_db(n);
      const std::string what = std::string(c.amax) + " dB, WS " + c.ws +
                               ", n = " + std::to_string(n);
      // The elliptic function of order n reaches its bound: within the
      // margin of may_reach above, and far inside it either way.
      const double tol = 1e-10 * (1 + ell);
      ApproxRequirements e = r;
      e.infinity = n % 2;
      if (n / 2 <= kMaxDesignZeros) {
        const double loss = to_d(*approximate(e).min_stopband_loss_db);
        EXPECT_NEAR(loss, ell, tol) << what;
        EXPECT_TRUE(may_reach(ell, loss)) << what;
      }
      if (n % 2 == 0 && (n - 2) / 2 <= kMaxDesignZeros) {
        e.infinity = 2;
        EXPECT_TRUE(may_reach(ell, to_d(*approximate(e).min_stopband_loss_db)))
            << what;
      }
      ApproxRequirements ch = r;
      ch.chebyshev = true;
      const double cheb_loss = to_d(*approximate(ch).min_stopband_loss_db);
      EXPECT_NEAR(cheb_loss, cheb, 1e-10 * (1 + cheb)) << what;
      EXPECT_TRUE(may_reach(cheb, cheb_loss)) << what;
      EXPECT_TRUE(may_reach(ell, cheb_loss)) << what;
    }
  }
}

// The search against the reference on a seeded sweep: the default elliptic
// kind, a given M (0 to 4), the Chebyshev kind; ripples 0.001 to 3 dB
// (log-uniform), stop-band ratios 1.001 to 10, losses 10 to 150 dB, so that
// many sets are refused (a steep edge with much loss) and a few reach no
// allowed order.
TEST(OrderSearchTest, SameResultsAsDesigningEveryOrder) {
#if !defined(__OPTIMIZE__)
  const int samples = 40;  // the unoptimized builds run some 100 times slower
#else
  const int samples = 3000;
#endif
  std::mt19937_64 rng(20261224);
  std::uniform_real_distribution<double> unit(0, 1);
  const char* edges[] = {"1", "1000", "0.35"};
  int refused = 0, designed = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < samples; ++i) {
    ApproxRequirements r;
    r.ripple_db = R(text_of(std::pow(10.0, -3 + unit(rng) * std::log10(3e3))));
    const double ratio = 1 + std::pow(10.0, -3 + unit(rng) * std::log10(9e3));
    r.edge = R(edges[i % 3]);
    r.stopband = R(text_of(ratio)) * r.edge;
    r.loss_db = R(text_of(10 + 140 * unit(rng)));
    const int kind = static_cast<int>(unit(rng) * 8);  // 0..7
    if (kind == 6) r.chebyshev = true;
    if (kind < 5) r.infinity = kind;                  // M = 0..4
    const std::string what = "sample " + std::to_string(i) + ": AMAX " +
                             figure_text(r.ripple_db) + ", WS/WP " +
                             text_of(ratio) + ", AMIN " +
                             figure_text(*r.loss_db) + ", kind " +
                             std::to_string(kind);
    const Outcome got = outcome_of([&] { return approximate(r); });
    const Outcome want = outcome_of([&] { return reference_search(r); });
    expect_same(got, want, r, what);
    (want.design ? designed : refused) += 1;
    if (::testing::Test::HasFailure()) break;  // one sample's report is enough
  }
  const double seconds = std::chrono::duration<double>(
                             std::chrono::steady_clock::now() - start)
                             .count();
  std::printf("%d sets: %d designed, %d refused, %.1f s\n", samples, designed,
              refused, seconds);
  if (::testing::Test::HasFailure()) return;
  // The sweep covers both outcomes (it holds some 23 % refusals).
  EXPECT_GT(designed, samples / 4);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace zl
