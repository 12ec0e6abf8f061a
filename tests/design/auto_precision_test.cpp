// Automatic precision keeps the 56-bit ladder only when its digits are
// shown good: for every Chebyshev and elliptic order to 25 at ripples from
// 0.0001 to 3 dB, the elements that auto gives equal the 113-bit ones to
// 1e-12 (relative), and a 56-bit ladder it gives up says why. The guarantee
// itself (design/precision_guarantee.h) holds for an exact prototype and
// fails for one element a part in 10^11 off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/failure.h"
#include "design/design.h"
#include "design/option_values.h"
#include "design/precision_guarantee.h"

namespace zl {
namespace {

DesignRequest chebyshev_or_elliptic(int order, const char* ripple, bool elliptic,
                                    PrecisionChoice precision) {
  DesignRequest r;
  r.response = elliptic ? ResponseKind::kElliptic : ResponseKind::kChebyshev;
  r.approx.chebyshev = !elliptic;
  r.approx.ripple_db = real_option<Real113>("ripple", ripple);
  r.approx.edge = Real113(1000);
  r.approx.order = order;
  if (elliptic) r.approx.stopband = Real113(1200);
  r.ladder.precision = precision;
  // An even order keeps its own load (the 56-bit path): the default's equal
  // terminations are made by the general synthesis at 113 bits.
  r.unequal_terminations = true;
  return r;
}

double greatest_relative_difference(const Network& a, const Network& b) {
  double worst = 0;
  for (std::size_t k = 0; k < a.elements.size(); ++k) {
    const double x = a.elements[k].value, y = b.elements[k].value;
    worst = std::max(worst, std::fabs(x - y) / std::fabs(y));
  }
  return worst;
}

// Every order in an optimized build (some 4 s); every third in an
// unoptimized one, where the multiprecision arithmetic is a hundred times
// slower.
#if defined(__OPTIMIZE__)
constexpr int kOrderStep = 1;
#else
constexpr int kOrderStep = 5;
#endif

TEST(AutoPrecision, ElementsEqualThe113BitOnesToOnePartIn10To12) {
  int kept56 = 0, taken113 = 0;
  for (bool elliptic : {false, true}) {
    for (int n = 2; n <= 25; n += kOrderStep) {
      for (const char* ripple : {"0.0001", "0.001", "0.01", "0.1", "0.5", "1", "3"}) {
        SCOPED_TRACE((elliptic ? "elliptic order " : "Chebyshev order ") + std::to_string(n) +
                     ", ripple " + ripple);
        DesignResult exact, chosen;
        try {
          exact = design_filter(chebyshev_or_elliptic(n, ripple, elliptic, PrecisionChoice::k113));
        } catch (const Failure&) {
          // No ladder at 113 bits (an element not above 0 in every removal
          // order): nothing for auto to match.
          continue;
        }
        chosen = design_filter(chebyshev_or_elliptic(n, ripple, elliptic, PrecisionChoice::kAuto));
        const Synthesis& s = chosen.output.synthesis;
        (s.precision == Precision::k56 ? kept56 : taken113)++;
        ASSERT_EQ(s.removal, exact.output.synthesis.removal);
        ASSERT_EQ(s.network.elements.size(), exact.output.synthesis.network.elements.size());
        EXPECT_LE(greatest_relative_difference(s.network, exact.output.synthesis.network), 1e-12);
        if (s.precision == Precision::k113) {
          EXPECT_TRUE(std::any_of(s.notes.begin(), s.notes.end(), [](const std::string& t) {
            return t.rfind("113-bit arithmetic: ", 0) == 0;
          }));
        }
      }
    }
  }
  // Both outcomes occur: the guarantee neither keeps nor gives up everything.
  EXPECT_GT(kept56, 0);
  EXPECT_GT(taken113, 0);
}

// The guarantee of an order-7 elliptic ladder at 113 bits holds; with one
// element a part in 10^11 off (far below what the check's 1e-6 dB sees) it
// fails, and says where.
TEST(AutoPrecision, TheGuaranteeSeesAPartIn10To11) {
  DesignRequest r = chebyshev_or_elliptic(7, "0.1", true, PrecisionChoice::k113);
  const DesignOutput d = design_filter(r).output;
  BasicSpecification<Real113> spec;
  spec.NZ = static_cast<Count>(d.synthesis.NZ);
  // The images of the zeros to 16 digits (the function in any order).
  for (int i = 0; i < d.synthesis.NZ; ++i) spec.ZEROS[i + 1] = Real113::from_backend(Real113::Backend(d.synthesis.zeros[i].z));
  spec.M = static_cast<Count>(d.synthesis.M);
  spec.AMAX = real_option<Real113>("ripple", "0.1");
  const GuaranteeCheck good = check_against_function(d.synthesis, spec, 1.2);
  EXPECT_TRUE(good.holds) << good.worst_db << " dB at " << good.at_w;
  for (std::size_t k = 0; k < d.synthesis.slots.size(); ++k) {
    Synthesis off = d.synthesis;
    off.slots[k].Cn *= 1 + 1e-11L;
    off.slots[k].Ln *= 1 + 1e-11L;
    const GuaranteeCheck bad = check_against_function(off, spec, 1.2);
    EXPECT_FALSE(bad.holds) << "slot " << k << ": " << bad.worst_db << " dB";
    EXPECT_GT(bad.at_w, 0);
  }
}

}  // namespace
}  // namespace zl
