// The equal-minima Newton search against independent solutions: the
// closed-form elliptic functions (M = 1, and M = 0 for even orders) and the
// type B transformation of the even-order function (M = 2).
#include "approx/equal_minima.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "approx/elliptic_zeros.h"
#include "approx/loss_function.h"
#include "common/real.h"
#include "tests/support/unoptimized.h"

namespace zl {
namespace {

using Quad = Real113::Backend;

const Quad kTol = ldexp(Quad(1), -100);
constexpr int kNewton = 50;

void expect_same_zeros(const std::vector<Quad>& got,
                       const std::vector<Quad>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_LT(abs(got[i] - want[i]), Quad("1e-28")) << what << " zero " << i;
  }
}

// The minima agree to some 1000 units of 2^-113 times the condition of
// the zeros: a 113-bit z knows 1 - z only to 2^-113 / (1 - z), which the
// terms ln|z_i - y| and ln(1 - y) of G carry near z = 1; and the modulus k,
// rounded to 113 bits, fixes z_s = sqrt(1 - k^2) and the zeros near it only
// to 2^-113 / z_s^2 (at WS/WP = 1.000001 some 10^-29).
void expect_equal_minima(const EqualMinima<Quad>& s, const Quad& z_s,
                         const std::string& what) {
  const Quad highest = s.zeros.empty() ? Quad(0) : s.zeros.back();
  const Quad tol = Quad("1e-31") * (1 / (1 - highest) + 1 / (z_s * z_s));
  for (const auto& m : s.minima) {
    EXPECT_LT(abs(m.value - s.minima[0].value), tol) << what;
  }
}

// Started from the zeros of a wider stop-band edge (they lie inside this
// band too), the search for M = 1 finds the closed form of this one.
TEST(EqualMinimaTest, NewtonFindsTheClosedFormForOneZeroAtInfinity) {
  struct Case {
    int n;
    const char* ws;
    const char* start_ws;
  };
  for (const Case& c : {Case{3, "1.5", "3"}, Case{5, "2", "4"},
                        Case{11, "1.1", "1.3"}, Case{19, "1.5", "2"}}) {
    const Quad k = Quad(1) / Quad(c.ws);
    const auto s = solve_equal_minima(
        elliptic_zero_images(c.n, Quad(Quad(1) / Quad(c.start_ws))), 1,
        image_of_modulus(k), kTol, kNewton);
    const std::string what = "n " + std::to_string(c.n) + " WS " + c.ws;
    expect_same_zeros(s.zeros, elliptic_zero_images(c.n, k), what);
    expect_equal_minima(s, s.minima[0].point, what);
  }
}

// M = 0 at an even order is the elliptic function of that order itself.
TEST(EqualMinimaTest, NoZeroAtInfinityIsTheEvenEllipticFunction) {
  for (int n : {2, 4, 10, 18}) {
    const Quad k = Quad(1) / Quad("1.4");
    const auto s = equal_minima_zeros(n / 2, 0, k, kTol, kNewton);
    const std::string what = "n " + std::to_string(n);
    expect_same_zeros(s.zeros, elliptic_zero_images(n, k), what);
    expect_equal_minima(s, s.minima[0].point, what);
    EXPECT_EQ(s.minima.back().point, Quad(1)) << what;
  }
}

// M = 2: the even-order elliptic function (zeros w_i, edge w_s) under
// W^2 = a w^2/(1 - b w^2), b = 1/w_max^2, a = 1 - b, keeps the pass band
// and sends its highest zero to infinity; the other zeros and the edge go
// to W_i and W_s. The search at W_s must find the W_i.
TEST(EqualMinimaTest, TwoZerosAtInfinityIsTheTypeBTransformation) {
  for (int n : {4, 6, 12, 20}) {
    for (const char* ws : {"1.2", "2.5"}) {
      const Quad kA = Quad(1) / Quad(ws);
      const std::vector<Quad> zA = elliptic_zero_images(n, kA);
      std::vector<Quad> wA;
      for (const Quad& z : zA) wA.push_back(frequency_of_image(z));
      const Quad b = 1 / (wA.back() * wA.back());
      const Quad a = 1 - b;
      const auto transform = [&](const Quad& w) {
        return Quad(sqrt(a * w * w / (1 - b * w * w)));
      };
      std::vector<Quad> want;
      for (std::size_t i = 0; i + 1 < wA.size(); ++i) {
        want.push_back(image_of_frequency(transform(wA[i])));
      }
      const Quad W_s = transform(Quad(ws));
      const auto s =
          equal_minima_zeros(n / 2 - 1, 2, Quad(1 / W_s), kTol, kNewton);
      const std::string what = "n " + std::to_string(n) + " WS " + ws;
      expect_same_zeros(s.zeros, want, what);
      expect_equal_minima(s, s.minima[0].point, what);
    }
  }
}

// Every shape the approximation allows, at the narrowest, a middle and the
// widest transition: Newton's method from the M = 1 zeros converges, the
// minima come out equal, the zeros in order inside the band. Unoptimized,
// every number of zeros with every third M and the largest.
TEST(EqualMinimaTest, ConvergesForEveryAllowedShape) {
  for (const char* ws : {"1.000001", "1.5", "1e6"}) {
    const Quad k = Quad(1) / Quad(ws);
    for (int NZ = 1; NZ <= 9; ++NZ) {
      const int most_M = 25 - 2 * NZ;
      const int step = test::sample_size(1, 3);
      for (int M = 0; M <= most_M; ++M) {
        if (M % step != 0 && M != most_M) continue;
        const std::string what = "NZ " + std::to_string(NZ) + " M " +
                                 std::to_string(M) + " WS " + ws;
        const auto s = equal_minima_zeros(NZ, M, k, kTol, kNewton);
        ASSERT_EQ(s.zeros.size(), static_cast<std::size_t>(NZ)) << what;
        expect_equal_minima(s, s.minima[0].point, what);
        EXPECT_GT(s.zeros.front(), image_of_modulus(k)) << what;
        EXPECT_LT(s.zeros.back(), Quad(1)) << what;
        for (std::size_t i = 1; i < s.zeros.size(); ++i) {
          EXPECT_LT(s.zeros[i - 1], s.zeros[i]) << what;
        }
      }
    }
  }
}

// The search started from its double-precision solution (what
// equal_minima_zeros does for M other than 1) finds the zeros of the
// search from the closed-form M = 1 zeros at 113 bits, over every shape at
// the narrowest, middle and widest transitions and between: each zero
// within the tolerance 2^-100 (1 - z) of the convergence test (they differ
// by up to some 1400 units of 2^-113 (1 - z): below the tolerance, the last
// bits of either are its own path's rounding), the least minimum to 100
// units of 2^-113 (30 measured). Unoptimized, every third M and the largest.
TEST(EqualMinimaTest, DoubleStartFindsTheZerosOfTheClosedFormStart) {
  const Quad ulp = ldexp(Quad(1), -113);
  for (const char* ws : {"1.000001", "1.01", "1.2", "1.5", "3", "100", "1e6"}) {
    const Quad k = Quad(1) / Quad(ws);
    const Quad z_s = image_of_modulus(k);
    for (int NZ = 1; NZ <= 9; ++NZ) {
      const int most_M = 25 - 2 * NZ;
      const int step = test::sample_size(1, 3);
      for (int M = 0; M <= most_M; ++M) {
        if (M == 1 || (M % step != 0 && M != most_M)) continue;
        const std::string what = "NZ " + std::to_string(NZ) + " M " +
                                 std::to_string(M) + " WS " + ws;
        const auto got = equal_minima_zeros(NZ, M, k, kTol, kNewton);
        const auto want =
            solve_equal_minima(elliptic_zero_images(2 * NZ + 1, k), M, z_s, kTol, kNewton);
        ASSERT_EQ(got.zeros.size(), want.zeros.size()) << what;
        for (std::size_t i = 0; i < want.zeros.size(); ++i) {
          EXPECT_LE(abs(got.zeros[i] - want.zeros[i]), kTol * (1 - want.zeros[i]))
              << what << " zero " << i;
        }
        const Quad least = least_of(want.minima).value;
        EXPECT_LE(abs(least_of(got.minima).value - least), 100 * ulp * least) << what;
      }
    }
  }
}

// A start outside the band, or out of order, is refused before any step.
TEST(EqualMinimaTest, StartOutsideTheBandIsRefused) {
  const Quad z_s = image_of_modulus(Quad("0.5"));
  for (const std::vector<Quad>& start :
       {std::vector<Quad>{Quad("0.8"), Quad("0.95")},
        std::vector<Quad>{Quad("0.95"), Quad("0.9")},
        std::vector<Quad>{Quad("0.9"), Quad(1)}}) {
    try {
      solve_equal_minima(start, 2, z_s, kTol, kNewton);
      FAIL() << "no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), FailureKind::kBadInput);
    }
  }
}

// A bound of one Newton step is too few from the M = 1 zeros for M = 2:
// the failure is a clear kNoConvergence, not a wrong answer.
TEST(EqualMinimaTest, TooFewStepsIsAClearFailure) {
  try {
    solve_equal_minima(elliptic_zero_images(9, Quad("0.5")), 2,
                       image_of_modulus(Quad("0.5")), kTol, 1);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind(), FailureKind::kNoConvergence);
    EXPECT_EQ(f.message(),
              "The equal-minima search did not converge within 1 steps");
  }
}

}  // namespace
}  // namespace zl
