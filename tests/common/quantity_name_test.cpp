#include "common/quantity_name.h"

#include <gtest/gtest.h>

#include <string>

#include "common/failure.h"

namespace zl {
namespace {

std::string dashes(std::string_view key) { return "--" + std::string(key); }

// Marked keys are spelled; marks that frame no key (typed text, a cut
// line) are left byte for byte, whatever they hold or where they end.
TEST(QuantityName, OnlyWellFormedMarksAreSpelled) {
  const std::string open(1, kQuantityOpen), close(1, kQuantityClose);
  struct Case {
    std::string text, spelled;
  } cases[] = {
      {quantity("impedance") + ": -50 is not above 0", "--impedance: -50 is not above 0"},
      {"use " + quantity("q_at") + " or " + quantity("q_inductor"), "use --q_at or --q_inductor"},
      {"no marks at all", "no marks at all"},
      {"", ""},
      {open, open},
      {"cut " + open + "impedan", "cut " + open + "impedan"},
      {open + close, open + close},
      {open + "Not-a-key" + close, open + "Not-a-key" + close},
      {open + std::string(41, 'k') + close, open + std::string(41, 'k') + close},
      {open + std::string(40, 'k') + close, "--" + std::string(40, 'k')},
      {open + open + "load" + close, open + "--load"},
      {close + "load" + close, close + "load" + close},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spelled(c.text, dashes), c.spelled);
    EXPECT_EQ(names_quantity(c.text), c.spelled != c.text);
  }
  EXPECT_EQ(plain_text("give " + quantity("structure") + " 1,1,2"), "give structure 1,1,2");
}

// A failure shows its keys as they are, in a spelling asked for, and keeps
// its marks for a message that quotes it; its step follows either way.
TEST(QuantityName, FailuresKeepTheirMarks) {
  Failure f(FailureKind::kBadInput, quantity("load") + ": 0 is not above 0");
  f.set_step("DESIGN");
  EXPECT_EQ(f.line(), "load: 0 is not above 0 in DESIGN");
  EXPECT_EQ(std::string(f.what()), "load: 0 is not above 0");
  EXPECT_EQ(f.line(dashes), "--load: 0 is not above 0 in DESIGN");
  const Failure quoting(FailureKind::kBadInput, "could not be had: " + f.marked_line());
  EXPECT_EQ(quoting.line(dashes), "could not be had: --load: 0 is not above 0 in DESIGN");
}

}  // namespace
}  // namespace zl
