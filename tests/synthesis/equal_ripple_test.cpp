// The general synthesis against the z-domain path of the equal-ripple
// ladders (design/ladder_synthesis.h at 113 bits): the same function put
// through two unrelated computations, the polynomials here built from the
// closed form (tests/synthesis/characteristic.h), the zeros of the elliptic
// functions from the approximation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/response.h"
#include "approx/approximation.h"
#include "approx/data_fil.h"
#include "design/ladder_synthesis.h"
#include "synthesis/ladder_extraction.h"
#include "tests/synthesis/characteristic.h"
#include "tests/test_util.h"

namespace zl {
namespace {

using R = Real113;

struct Case {
  int order;
  const char* ripple_db;
  const char* stopband;  // nullptr: Chebyshev, or typed zeros
  std::vector<int> zeros = {};  // typed zero frequencies, M = 1
};

// Both paths for one case: the element values (names and kinds too) agree
// to 1e-12 relative, and so do the loads.
void expect_same_ladder(const Case& c, bool doubly) {
  ApproxRequirements req;
  req.ripple_db = test::real_of<R>(c.ripple_db);
  req.edge = R(1);
  if (!c.zeros.empty()) {
    for (int z : c.zeros) req.zeros.push_back(R(z));
    req.infinity = 1;
  } else {
    req.order = c.order;
  }
  if (!c.zeros.empty()) {
  } else if (c.stopband) {
    req.stopband = test::real_of<R>(c.stopband);
  } else {
    req.chebyshev = true;
  }
  const ApproxDesign design = approximate(req);
  SynthesisRequest sr;
  sr.data_fil = data_fil_text(design, req);
  BasicSpecification<R> spec;
  spec.NZ = static_cast<Count>(design.finite_zeros);
  for (std::size_t i = 0; i < design.z.size(); ++i) spec.ZEROS[i + 1] = design.z[i];
  spec.M = static_cast<Count>(design.zeros_at_infinity);
  spec.AMAX = req.ripple_db;
  spec.WP = R(1);
  sr.exact = spec;
  sr.precision = Precision::k113;
  sr.unit = "R";
  sr.impedance = "1";
  sr.termination = doubly ? Termination::kDouble : Termination::kSingle;
  const Synthesis z = synthesize(sr);
  const Network zn = prototype_network(z);
  const std::vector<long double> zv = prototype_values(z);

  GeneralLadderRequest g;
  g.tf = test::equal_ripple(design.z, design.zeros_at_infinity, test::ripple_eps(req.ripple_db));
  g.doubly_terminated = doubly;
  g.removal = z.removal;  // the file numbers the zeros in ascending frequency
  const GeneralLadder l = extract_ladder(g);

  const std::string what = "order " + std::to_string(c.order) + " ripple " + c.ripple_db +
                           (c.stopband ? std::string(" WS ") + c.stopband
                                       : c.zeros.empty() ? std::string(" Chebyshev") : std::string(" typed zeros")) +
                           (doubly ? " doubly" : " singly");
  ASSERT_EQ(l.values.size(), zv.size()) << what;
  ASSERT_EQ(l.network.branches.size(), zn.branches.size()) << what;
  for (std::size_t i = 0; i < zv.size(); ++i) {
    EXPECT_EQ(l.network.elements[i].name, zn.elements[i].name) << what;
    EXPECT_EQ(l.network.elements[i].kind, zn.elements[i].kind) << what;
    const long double got = test::ld(l.values[i]);
    EXPECT_NEAR(got / zv[i], 1.0L, 1e-12L) << what << " " << zn.elements[i].name;
  }
  EXPECT_EQ(l.network.far_end, zn.far_end) << what;
  if (doubly) {
    ASSERT_TRUE(z.load_ratio && l.load_ratio) << what;
    EXPECT_NEAR(test::ld(*l.load_ratio) / *z.load_ratio, 1.0L, 1e-12L) << what;
  }
}

TEST(EqualRippleAgainstZDomain, ChebyshevLaddersAgree) {
  const Case cases[] = {{2, "0.1", nullptr},  {3, "0.5", nullptr}, {4, "1", nullptr},
                        {5, "0.01", nullptr}, {6, "0.25", nullptr}, {7, "3", nullptr},
                        {8, "0.1", nullptr},  {9, "0.5", nullptr}, {11, "0.2", nullptr},
                        {12, "1", nullptr},   {13, "0.1", nullptr}, {15, "0.5", nullptr}};
  for (const Case& c : cases) {
    expect_same_ladder(c, true);
    expect_same_ladder(c, false);
  }
}

TEST(EqualRippleAgainstZDomain, EllipticLaddersAgree) {
  const Case cases[] = {{3, "0.5", "1.5"}, {4, "0.1", "2"},   {5, "0.5", "2"},
                        {6, "0.2", "1.3"}, {7, "0.1", "1.2"}, {8, "1", "1.5"},
                        {9, "0.1", "1.1"}, {11, "0.5", "1.05"}, {13, "0.1", "1.2"}};
  for (const Case& c : cases) {
    expect_same_ladder(c, true);
    expect_same_ladder(c, false);
  }
}

// Zeros on round frequencies, where the ladder's own check looks too: the
// tanks resonate there, and the check steps aside.
TEST(EqualRippleAgainstZDomain, TypedZerosOnRoundFrequencies) {
  const Case cases[] = {{5, "0.5", nullptr, {2, 3}}, {7, "0.1", nullptr, {3, 5, 10}}};
  for (const Case& c : cases) {
    expect_same_ladder(c, true);
    expect_same_ladder(c, false);
  }
}

}  // namespace
}  // namespace zl
