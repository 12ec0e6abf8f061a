// The prediction of auto's precision never costs a ladder that auto would
// keep: at every point of the grid it was measured on (elliptic odd orders 3
// to 19 over ten stop-band edges and thirteen ripples, Chebyshev odd orders
// 3 to 25 over fifteen ripples) where it says 113 bits, auto without it
// falls back to 113 bits too, with the same ladder; and between the grid's
// points it takes no threshold lower than a corner's.
#include "design/precision_prediction.h"

#include <gtest/gtest.h>

#include <string>

#include "common/failure.h"
#include "design/design.h"
#include "design/option_values.h"
#include "tests/support/unoptimized.h"

namespace zl {
namespace {

DesignRequest low_pass(int order, const std::string& ripple, const std::string& edge_ratio,
                       bool predict) {
  DesignRequest r;
  const bool elliptic = !edge_ratio.empty();
  r.response = elliptic ? ResponseKind::kElliptic : ResponseKind::kChebyshev;
  r.approx.chebyshev = !elliptic;
  r.approx.ripple_db = real_option<Real113>("ripple", ripple);
  r.approx.edge = Real113(1000);
  r.approx.order = order;
  if (elliptic) r.approx.stopband = real_option<Real113>("stopband", edge_ratio) * Real113(1000);
  r.ladder.precision = PrecisionChoice::kAuto;
  r.ladder.predict_precision = predict;
  return r;
}

bool has_note(const Synthesis& s, const std::string& start) {
  for (const std::string& n : s.notes) {
    if (n.rfind(start, 0) == 0) return true;
  }
  return false;
}

// Where the prediction says 113 bits: the design with it equals the design
// without it, which tried 56 bits and gave them up.
void expect_fallback_where_predicted(int order, const std::string& ripple,
                                     const std::string& edge_ratio) {
  PrecisionQuery q;
  q.order = order;
  q.ripple_db = std::stod(ripple);
  if (!edge_ratio.empty()) q.edge_ratio = std::stod(edge_ratio);
  if (!predicts_113_bits(q)) return;
  SCOPED_TRACE("order " + std::to_string(order) + ", ripple " + ripple + ", WS/WP " +
               (edge_ratio.empty() ? "none" : edge_ratio));
  // A point without a ladder at 113 bits (an element not above 0 in every
  // removal order) is left out: auto refuses it with or without the
  // prediction, since a 56-bit ladder that its guarantee keeps is the
  // function's to 5e-12 dB, which the 113-bit synthesis would realize too;
  // and each such point costs the whole removal search twice.
  DesignResult with;
  try {
    with = design_filter(low_pass(order, ripple, edge_ratio, true));
  } catch (const Failure&) {
    return;
  }
  const DesignResult without = design_filter(low_pass(order, ripple, edge_ratio, false));
  const Synthesis& a = with.output.synthesis;
  const Synthesis& b = without.output.synthesis;
  EXPECT_EQ(b.precision, Precision::k113) << "auto kept the 56-bit ladder";
  EXPECT_EQ(a.precision, Precision::k113);
  EXPECT_TRUE(has_note(a, "113-bit arithmetic: 56-bit ladders of order"));
  ASSERT_EQ(a.network.elements.size(), b.network.elements.size());
  for (std::size_t k = 0; k < a.network.elements.size(); ++k) {
    EXPECT_EQ(a.network.elements[k].value, b.network.elements[k].value) << "element " << k;
  }
  EXPECT_EQ(a.removal, b.removal);
}

// Every third point of the tables (the refusals among them cost a whole
// removal search each: some 13 s); unoptimized, every thirtieth.
TEST(PrecisionPrediction, PredictsOnlyWhereAutoFallsBackOnTheGrid) {
  const int step = test::sample_size(3, 30);
  int k = 0;
  for (int n = 3; n <= 19; n += 2) {
    for (const char* ws : {"1.0001", "1.001", "1.003", "1.01", "1.02", "1.05", "1.1", "1.2",
                           "1.3", "1.5"}) {
      for (const char* r : {"0.00001", "0.0001", "0.0003", "0.001", "0.003", "0.01", "0.03",
                            "0.1", "0.2", "0.5", "1", "2", "3"}) {
        if (k++ % step == 0) expect_fallback_where_predicted(n, r, ws);
      }
    }
  }
  for (int n = 3; n <= 25; n += 2) {
    for (const char* r : {"0.000001", "0.00001", "0.00003", "0.0001", "0.0003", "0.001", "0.003",
                          "0.01", "0.03", "0.1", "0.2", "0.5", "1", "2", "3"}) {
      if (k++ % step == 0) expect_fallback_where_predicted(n, r, "");
    }
  }
}

// Between the points: the largest threshold of the corners, none where a
// corner has none, none outside the grid or for an even order.
TEST(PrecisionPrediction, TakesTheLargestCornerBetweenThePoints) {
  struct Case {
    int order;
    double ripple;
    double ws;  // 0: Chebyshev
    bool predicted;
  };
  for (const Case& c : {
           // on the grid; between 0.01 dB (11 at 1.01, 13 at 1.003) and 0.03
           // dB (9 at 1.01, 13 at 1.003) the larger
           Case{9, 0.01, 1.05, true}, Case{7, 0.01, 1.05, false},
           Case{9, 0.02, 1.01, false}, Case{11, 0.02, 1.01, true},
           Case{13, 0.02, 1.005, true}, Case{11, 0.02, 1.005, false},
           // 0.2 dB at 1.3 has none: nor has anything around it
           Case{19, 0.15, 1.25, false}, Case{19, 0.25, 1.4, false},
           Case{19, 0.1, 1.05, true}, Case{19, 0.1, 1.6, false},  // above the grid
           Case{19, 4.0, 1.05, false}, Case{19, 1e-6, 1.05, false},
           Case{18, 0.1, 1.05, false},  // even
           Case{19, 0.1, 0, true}, Case{17, 0.1, 0, false}, Case{25, 0.15, 0, true},
           Case{23, 0.15, 0, false}, Case{25, 0.3, 0, false}}) {
    PrecisionQuery q;
    q.order = c.order;
    q.ripple_db = c.ripple;
    if (c.ws > 0) q.edge_ratio = c.ws;
    EXPECT_EQ(predicts_113_bits(q), c.predicted)
        << "order " << c.order << " ripple " << c.ripple << " ws " << c.ws;
  }
}

// What the prediction does not read is left to the 56-bit attempt: a load,
// one termination, a band type, a removal order asked.
TEST(PrecisionPrediction, OnlyTheDefaultsItWasMeasuredOn) {
  DesignRequest r = low_pass(11, "0.1", "1.05", true);
  EXPECT_TRUE(has_note(design_filter(r).output.synthesis,
                       "113-bit arithmetic: 56-bit ladders of order 11"));
  r.ladder.termination = Termination::kSingle;
  EXPECT_FALSE(has_note(design_filter(r).output.synthesis,
                        "113-bit arithmetic: 56-bit ladders"));
}

}  // namespace
}  // namespace zl
