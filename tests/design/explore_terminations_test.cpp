// explore and --removal best with the terminations design gives: an even
// order's candidates are the removal orders of its transformed function
// (equal terminations by default), each the ladder of design --removal in
// that order; --terminations unequal, or a transformation that cannot be
// had, keeps the untransformed function's, with design's note.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/quantity_name.h"
#include "design/design.h"
#include "design/explore.h"
#include "tests/support/time_designs.h"

namespace zl {
namespace {

// Order 6, two finite zeros: its untransformed function ends in a load of
// its own, the transformed one in the source's.
DesignRequest even_order() { return test::elliptic_lowpass_request(6, 1400); }

ExploreRequest request_of(const DesignRequest& d) {
  ExploreRequest r;
  r.design = d;
  return r;
}

bool equal_ends(const Synthesis& s) {
  return s.load_ohms && std::fabs(*s.load_ohms - s.source_ohms) <= 1e-9 * s.source_ohms;
}

TEST(ExploreTerminations, CandidatesAreTheLaddersDesignMakesInEachOrder) {
  struct Case {
    const char* what;
    void (*set)(DesignRequest&);
    bool equal;         // the candidates' ends
    const char* note;   // the start of the run's note of the terminations
  };
  const Case cases[] = {
      {"by default", [](DesignRequest&) {}, true, "equal terminations by default: "},
      {"unequal asked", [](DesignRequest& r) { r.unequal_terminations = true; }, false, ""},
      {"56 bits: cannot be had",
       [](DesignRequest& r) { r.ladder.precision = PrecisionChoice::k56; }, false,
       "equal terminations by default could not be had: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DesignRequest d = even_order();
    c.set(d);
    const ExploreResult r = explore(request_of(d));
    EXPECT_EQ(plain_text(r.terminations_note).rfind(c.note, 0), 0u) << r.terminations_note;
    ASSERT_EQ(r.candidates.size(), 4u);
    for (const Candidate& cand : r.candidates) {
      DesignRequest one = d;
      one.ladder.removal = cand.removal;
      one.ladder.form = cand.form;
      const DesignResult made = design_filter(one);
      ASSERT_TRUE(cand.realizable) << comma_list(cand.removal);
      EXPECT_EQ(equal_ends(made.output.synthesis), c.equal) << comma_list(cand.removal);
      const CandidateFigures same = candidate_figures(
          made.output.synthesis.network, made.output.masks, made.output.synthesis.order);
      EXPECT_EQ(cand.figures->total_inductance, same.total_inductance) << comma_list(cand.removal);
      EXPECT_EQ(cand.figures->capacitance_spread, same.capacitance_spread)
          << comma_list(cand.removal);
    }
  }
}

TEST(ExploreTerminations, RemovalBestRealizesTheTransformedFunction) {
  const DesignResult best = realize_best(request_of(even_order()));
  EXPECT_TRUE(best.output.equal_terminations);
  EXPECT_TRUE(equal_ends(best.output.synthesis));
  bool noted = false;
  for (const std::string& n : best.output.synthesis.notes) {
    noted = noted || plain_text(n).rfind("equal terminations by default: ", 0) == 0;
  }
  EXPECT_TRUE(noted);
}

}  // namespace
}  // namespace zl
