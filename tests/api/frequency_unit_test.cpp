/*
 * Checks how the text of a unit or of a frequency list becomes a unit letter, a value in hertz or
 * a refusal. Lists are first parsed by frequency_list, which keeps the unit each value names, and
 * only then turned into hertz with a fallback unit for the bare ones. Refusals are compared as
 * whole lines, so a change of wording has to be made here too.
 */
#include "api/frequency_unit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/quantity_name.h"

namespace zl {
namespace {

// An op that throws nothing gives a text that equals no expected line, so the caller's comparison
// fails instead of passing unnoticed.
std::string refusal(const std::function<void()>& op) {
  try {
    op();
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind(), FailureKind::kBadInput) << f.line();
    return f.marked_line();
  }
  return "(no refusal)";
}

TEST(FrequencyUnit, LettersNamesAndHertzOfEveryUnit) {
  struct Case {
    const char* option;
    const char* letter;
    const char* name;
    double hertz;
  };
  const Case cases[] = {
      {"rad/s", "R", "rad/s", 0.15915494309189535},
      {"Hz", "H", "Hz", 1},       {"h", "H", "Hz", 1},
      {"kHz", "K", "kHz", 1e3},   {"MHz", "M", "MHz", 1e6},
      {"m", "M", "MHz", 1e6},     {"GHz", "G", "GHz", 1e9},
      {"G", "G", "GHz", 1e9},     {"g", "G", "GHz", 1e9},
  };
  for (const Case& c : cases) {
    const std::string letter = unit_letter(c.option);
    EXPECT_EQ(letter, c.letter) << c.option;
    EXPECT_EQ(unit_name(letter), c.name) << c.option;
    EXPECT_DOUBLE_EQ(hertz_per_unit(letter), c.hertz) << c.option;
  }
  // Case counts in the full names though not in the single letters: g and G are both gigahertz,
  // yet ghz and GHZ are refused.
  for (const char* bad : {"THz", "ghz", "GHZ", "", "Mhz", "meg"}) {
    EXPECT_EQ(refusal([&] { unit_letter(bad); }),
              quantity("unit") + " \"" + bad +
                  "\" is none of rad/s, Hz, kHz, MHz, GHz (or R, H, K, M, G)");
  }
}

TEST(FrequencyUnit, ListsNameTheUnitOfEveryValueOrOfNone) {
  const auto named = frequency_list("--stopband", "30MHz, 45000kHz");
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(named_unit(named), FrequencyUnit::kMegahertz);
  // Each value is converted by its own unit, 45000kHz to 45e6, and the gigahertz passed here goes
  // unused; named_unit above gave the first value's unit.
  EXPECT_EQ(frequencies_hz("--stopband", named, FrequencyUnit::kGigahertz),
            (std::vector<double>{30e6, 45e6}));
  const auto bare = frequency_list("--frequencies", "1,2.5");
  EXPECT_FALSE(named_unit(bare));
  // With no unit in the list the one passed applies to every value, so 2.5 becomes 2.5e3.
  EXPECT_EQ(frequencies_hz("--frequencies", bare, FrequencyUnit::kKilohertz),
            (std::vector<double>{1e3, 2.5e3}));
  struct Case {
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {"30MHz,45", "--stopband: \"30MHz,45\" names the unit of some values only: "
                   "give it to every value or to none"},
      {"30,45MHz", "--stopband: \"30,45MHz\" names the unit of some values only: "
                   "give it to every value or to none"},
      {"30MHz,,45MHz", "--stopband: \"30MHz,,45MHz\" has an empty item"},
      {"2.4G", "--stopband: \"2.4G\" has no unit: write 2.4GHz (a bare SI letter "
               "is not taken: SPICE reads M as milli)"},
      {"30MHz,45 mhz", "--stopband: \"45 mhz\" has the unit \"mhz\": write 45MHz "
                       "(the case as written)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal([&] { frequency_list("--stopband", c.text); }), c.line);
  }
  // A 113-bit number ends near 1.19e4932, so 1e5000 overflows; parsing and conversion both run
  // inside the lambda, and either may refuse.
  EXPECT_EQ(refusal([&] {
              frequency_in_unit("--edge", frequency_option("--edge", "1e5000GHz"),
                                FrequencyUnit::kHertz, FrequencyUnit::kHertz);
            }),
            "--edge: a value is beyond the range of the 113-bit numbers");
}

}  // namespace
}  // namespace zl
