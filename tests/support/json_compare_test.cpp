// The tests' JSON comparer: equal values pass, and each kind of difference
// fails naming its place.
#include "tests/support/json_compare.h"

#include <gtest/gtest.h>

#include <string>

namespace zl::test {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

TEST(SameJson, EqualValuesPassAndEachDifferenceIsNamed) {
  const char* const base =
      R"({"order": 5, "edge": 1.0, "unit": "kHz", "zeros": [{"z": 0.878}, {"z": 0.951}],
          "load": null, "warnings": []})";
  struct Case {
    const char* got;
    const char* says;  // nullptr: the same value
  };
  const Case cases[] = {
      {R"({"warnings": [], "load": null, "zeros": [{"z": 0.878}, {"z": 0.951}],
           "unit": "kHz", "edge": 1.0, "order": 5})",
       nullptr},
      {R"({"order": 5, "edge": 1, "unit": "kHz", "zeros": [{"z": 0.878}, {"z": 0.951}],
           "load": null, "warnings": []})",
       "edge: 1.0 expected, 1 found"},
      {R"({"order": 5, "edge": 1.0000000000000002, "unit": "kHz",
           "zeros": [{"z": 0.878}, {"z": 0.951}], "load": null, "warnings": []})",
       "edge: 1.0 expected, 1.0000000000000002 found"},
      {R"({"order": 5, "edge": 1.0, "unit": "kHz", "zeros": [{"z": 0.878}, {"z": 0.95}],
           "load": null, "warnings": []})",
       "zeros[1].z: 0.951 expected, 0.95 found"},
      {R"({"order": 5, "edge": 1.0, "unit": "kHz", "zeros": [{"z": 0.878}],
           "load": null, "warnings": []})",
       "zeros: 2 elements expected, 1 found"},
      {R"({"order": 5, "edge": 1.0, "unit": "kHz", "zeros": [{"z": 0.878}, {"z": 0.951}],
           "warnings": []})",
       "load: expected, missing"},
      {R"({"order": 5, "edge": 1.0, "unit": "kHz", "zeros": [{"z": 0.878}, {"z": 0.951}],
           "load": null, "warnings": [], "extra": 1})",
       "extra: not expected, found 1"},
      {R"({"order": "5", "edge": 1.0, "unit": "kHz", "zeros": [{"z": 0.878}, {"z": 0.951}],
           "load": null, "warnings": []})",
       "order: 5 expected, \"5\" found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.got);
    const ::testing::AssertionResult r = same_json(json::parse(base), json::parse(c.got));
    EXPECT_EQ(static_cast<bool>(r), c.says == nullptr) << r.message();
    if (c.says != nullptr) {
      EXPECT_EQ(r.message(), std::string("JSON differs at ") + c.says);
    }
  }
  // An integer read as unsigned and one made signed are the same number.
  EXPECT_TRUE(same_json(json::parse(R"({"order": 5})"), json{{"order", 5}}));
}

// The keys of an ordered object are printed in its order: a reordering is
// a difference there, and none in an unordered object.
TEST(SameJson, OrderedObjectsCompareTheirKeysOrder) {
  const ::testing::AssertionResult r = same_json(ordered_json::parse(R"({"a": 1, "b": 2})"),
                                                 ordered_json::parse(R"({"b": 2, "a": 1})"));
  EXPECT_FALSE(r);
  EXPECT_EQ(r.message(), std::string("JSON differs at (the whole value): key a expected where b is"));
  EXPECT_TRUE(same_json(json::parse(R"({"a": 1, "b": 2})"), json::parse(R"({"b": 2, "a": 1})")));
}

}  // namespace
}  // namespace zl::test
