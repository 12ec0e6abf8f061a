// Equal terminations by default: the untransformed function is taken only
// when the transformation cannot be had, and says why; any other refusal
// of the equal ladder is the design's own, with that ladder's numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/failure.h"
#include "common/quantity_name.h"
#include "design/design.h"
#include "tests/support/time_designs.h"

namespace zl {
namespace {

// An order-6 elliptic low-pass at 1 kHz, doubly terminated: equal
// terminations by default.
DesignRequest even_order() { return test::elliptic_lowpass_request(6, 1400); }

std::string refusal_of(const DesignRequest& r) {
  try {
    design_filter(r);
  } catch (const Failure& f) {
    return f.line();
  }
  return "";
}

TEST(DefaultTerminations, RefusalOfTheEqualLadderIsTheDesignsOwn) {
  // No equalizer of 12 sections flattens either ladder's delay to 10 ns;
  // the figures of the refusal are those of the ladder the design makes.
  DesignRequest r = even_order();
  r.ladder.time.equalize_auto = true;
  r.ladder.time.delay_ripple_s = 1e-8;
  DesignRequest equal = r;
  equal.equal_terminations = true;
  DesignRequest unequal = r;
  unequal.unequal_terminations = true;
  const std::string by_default = refusal_of(r);
  ASSERT_NE(by_default, "");
  EXPECT_EQ(by_default, refusal_of(equal));
  EXPECT_NE(by_default, refusal_of(unequal));
}

TEST(DefaultTerminations, LadderOfTheDefaultIsTheEqualOne) {
  const DesignResult d = design_filter(even_order());
  const Synthesis& s = d.output.synthesis;
  EXPECT_TRUE(d.output.equal_terminations);
  EXPECT_EQ(d.output.equal_refusal, "");
  ASSERT_TRUE(s.load_ohms.has_value());
  EXPECT_NEAR(*s.load_ohms, s.source_ohms, 1e-9 * s.source_ohms);
}

TEST(DefaultTerminations, WhatCannotBeHadFallsBackWithItsReason) {
  struct Case {
    const char* what;
    void (*set)(DesignRequest&);
    const char* reason;  // the start of the refusal kept in the note
  };
  const Case cases[] = {
      {"56 bits", [](DesignRequest& r) { r.ladder.precision = PrecisionChoice::k56; },
       "precision 56: "},
      {"a structure", [](DesignRequest& r) { r.ladder.structure = {1, 1, 2, 3}; },
       "structure: "},
      {"the DATA.FIL", [](DesignRequest& r) { r.data_fil = true; }, "output: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DesignRequest r = even_order();
    c.set(r);
    const DesignResult d = design_filter(r);
    const Synthesis& s = d.output.synthesis;
    EXPECT_FALSE(d.output.equal_terminations);
    const std::string why = plain_text(d.output.equal_refusal);
    EXPECT_EQ(why.rfind(c.reason, 0), 0u) << why;
    ASSERT_TRUE(s.load_ohms.has_value());
    EXPECT_GT(std::abs(*s.load_ohms - s.source_ohms), 1e-3 * s.source_ohms);
    bool noted = false;
    for (const std::string& n : s.notes) {
      noted = noted || plain_text(n).rfind("equal terminations by default could not be had: ", 0) == 0;
    }
    EXPECT_TRUE(noted);
  }
}

}  // namespace
}  // namespace zl
