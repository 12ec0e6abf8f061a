// Predistortion for finite Q against the closed form of the shifted
// function: the predistorted ladder, built of parts of uniform dissipation
// d = 1/Q at the edge, has the asked Chebyshev or Butterworth loss plus a
// flat loss at every frequency, where the plain ladder's pass band is
// rounded; and the refusals of a Q too low for the order and of finite
// transmission zeros.
#include "synthesis/predistortion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/response.h"
#include "approx/response_polynomials.h"
#include "common/failure.h"
#include "common/real_traits.h"
#include "design/general_design.h"
#include "synthesis/ladder_extraction.h"

namespace zl {
namespace {

Real113 real(double x) { return RealTraits<Real113>::from_double(x); }

TransferPolynomials chebyshev(int n, double ripple_db) {
  return response_transfer(equal_ripple_polynomials({}, n, real(ripple_db)), Real113(1));
}

// The closed forms: 10 log10(1 + eps^2 T_n(w)^2) and 10 log10(1 + eps^2 w^2n).
double chebyshev_loss_db(int n, double ripple_db, double w) {
  const double eps2 = std::pow(10.0, ripple_db / 10) - 1;
  const double t = w <= 1 ? std::cos(n * std::acos(w)) : std::cosh(n * std::acosh(w));
  return 10 * std::log10(1 + eps2 * t * t);
}
double butterworth_loss_db(int n, double edge_db, double w) {
  const double eps2 = std::pow(10.0, edge_db / 10) - 1;
  return 10 * std::log10(1 + eps2 * std::pow(w, 2 * n));
}

// The ladder of `tf` (normalized: edge 1 rad/s, source 1 ohm) with every
// inductor's and capacitor's Q, the loss fixed at the edge: r = L/Q and
// g = C/Q, a uniform dissipation of 1/Q when both are equal.
Network lossy_ladder(const TransferPolynomials& tf, double q_l, double q_c) {
  GeneralLadderRequest r;
  r.tf = tf;
  Network net = extract_ladder(r).network;
  set_quality(net, q_l, q_c, 1.0);
  return net;
}

// The pass band's ripple: the greatest loss over [0, 1] less the least.
double ripple_db(const Network& net) {
  double lo = 1e300, hi = -1e300;
  for (int k = 0; k <= 2000; ++k) {
    const double a = insertion_loss_db(net, k / 2000.0);
    lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  return hi - lo;
}

TEST(Predistortion, TheLossyLadderHasTheAskedShapePlusAFlatLoss) {
  struct Case {
    const char* name;
    int order;
    double figure_db;  // the ripple, or the Butterworth's loss at the edge
    double q;
    bool flat;
  };
  const Case cases[] = {{"Chebyshev 5, 0.5 dB, Q 60", 5, 0.5, 60, false},
                        {"Chebyshev 7, 0.1 dB, Q 100", 7, 0.1, 100, false},
                        {"Chebyshev 3, 1 dB, Q 20", 3, 1.0, 20, false},
                        {"Butterworth 5, Q 40", 5, 3.0103, 40, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TransferPolynomials shape =
        c.flat ? response_transfer(butterworth_polynomials(c.order, real(c.figure_db)), Real113(1))
               : chebyshev(c.order, c.figure_db);
    const Predistortion pd = predistort(shape, real(1 / c.q));
    const double flat = pd.flat_loss_db.to_double();
    EXPECT_GT(flat, 0);
    const Network net = lossy_ladder(pd.tf, c.q, c.q);
    // At every frequency, pass band and stop band alike: the shifted
    // function is exactly the asked one, k times.
    for (double w = 0; w <= 3; w += 0.005) {
      const double want = (c.flat ? butterworth_loss_db(c.order, c.figure_db, w)
                                  : chebyshev_loss_db(c.order, c.figure_db, w)) +
                          flat;
      EXPECT_NEAR(insertion_loss_db(net, w), want, 1e-8 * std::max(1.0, want)) << w;
    }
    if (!c.flat) {
      // The ripple as asked, to 0.01 dB (it is far closer); the plain
      // ladder of the same parts is visibly rounded, its edge sagging.
      EXPECT_NEAR(ripple_db(net), c.figure_db, 0.01);
      const Network plain = lossy_ladder(shape, c.q, c.q);
      EXPECT_GT(std::fabs(ripple_db(plain) - c.figure_db), 0.1) << ripple_db(plain);
    }
  }
}

// Unequal Q: the mean dissipation, and what remains of the shape's error,
// less than the plain ladder's.
TEST(Predistortion, UnequalQTakesTheMeanDissipation) {
  const int n = 5;
  const double ripple = 0.5, q_l = 60, q_c = 300;
  const TransferPolynomials shape = chebyshev(n, ripple);
  const Predistortion pd = predistort(shape, real((1 / q_l + 1 / q_c) / 2));
  const Network net = lossy_ladder(pd.tf, q_l, q_c);
  const Network plain = lossy_ladder(shape, q_l, q_c);
  // The shape's error: the loss less the closed form, its spread over the
  // pass band (a flat offset is no error).
  auto spread = [&](const Network& x) {
    double lo = 1e300, hi = -1e300;
    for (int k = 0; k <= 1000; ++k) {
      const double w = k / 1000.0;
      const double e = insertion_loss_db(x, w) - chebyshev_loss_db(n, ripple, w);
      lo = std::min(lo, e);
      hi = std::max(hi, e);
    }
    return hi - lo;
  };
  EXPECT_LT(spread(net), 0.5 * spread(plain)) << spread(net) << " " << spread(plain);
  EXPECT_GT(spread(net), 1e-6);  // not exact: the rest of the dissipations' difference
}

TEST(Predistortion, RefusesALowQAndFiniteZeros) {
  const TransferPolynomials nine = chebyshev(9, 0.5);
  const Predistortion ok = predistort(nine, real(0.01));
  const double room = ok.max_dissipation.to_double();
  EXPECT_GT(room, 0.01);
  // Just below the least |Re| of the poles it is taken, at it refused.
  EXPECT_NO_THROW(predistort(nine, real(0.999 * room)));
  try {
    predistort(nine, real(1.001 * room));
    ADD_FAILURE() << "a Q too low was taken";
  } catch (const Failure& f) {
    EXPECT_NE(f.message().find("too low for order 9"), std::string::npos) << f.message();
  }
  const TransferPolynomials zeros =
      response_transfer(equal_ripple_polynomials({real(1.5)}, 3, real(0.5)), Real113(1));
  EXPECT_THROW(predistort(zeros, real(0.01)), Failure);
  EXPECT_THROW(predistort(nine, real(0)), Failure);
}

}  // namespace
}  // namespace zl
