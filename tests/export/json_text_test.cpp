#include "export/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/failure.h"

namespace zl {
namespace {

using Json = nlohmann::ordered_json;

std::uint64_t bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Doubles that stress the 17-digit form: the extremes of the range,
// subnormals, values on either side of the switch to the exponent form,
// whole numbers that %.17g prints without point or exponent, negative zero,
// and random bit patterns.
std::vector<double> hard_doubles() {
  using L = std::numeric_limits<double>;
  std::vector<double> v = {0.0,        -0.0,       1.0,         -1.0,
                           0.1,        1.0 / 3,    2.0 / 3,     1e16,
                           1e17,       123456789012345678.0,    9007199254740993.0,
                           L::max(),   -L::max(),  L::min(),    L::denorm_min(),
                           L::epsilon(), 5e-324,   1e-5,        1e-4,
                           1e21,       1e22,       4.35e-11,    2.45e9};
  std::mt19937_64 rng(12345);
  while (v.size() < 2000) {
    const std::uint64_t b = rng();
    double x;
    std::memcpy(&x, &b, sizeof x);
    if (std::isfinite(x)) v.push_back(x);
  }
  return v;
}

TEST(JsonTextTest, EveryDoubleReadsBackBitForBit) {
  const std::vector<double> values = hard_doubles();
  Json doc;
  doc["values"] = values;
  const std::string text = json_text(doc);
  const nlohmann::json back = nlohmann::json::parse(text);
  ASSERT_EQ(back["values"].size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const nlohmann::json& x = back["values"][i];
    EXPECT_TRUE(x.is_number_float()) << i << ": " << x.dump();
    EXPECT_EQ(bits(x.get<double>()), bits(values[i])) << i << ": " << x.dump();
  }
}

TEST(JsonTextTest, LayoutOrderIntegersStringsAndNonFiniteNumbers) {
  Json doc;
  doc["zeta"] = 1;  // insertion order, not sorted
  doc["alpha"] = {{"edge_hz", 1000.0}, {"order", 5}, {"empty", Json::object()}};
  doc["list"] = {1.5, -7, true, nullptr, Json::array()};
  doc["inf"] = std::numeric_limits<double>::infinity();
  doc["nan"] = std::nan("");
  doc["big"] = std::uint64_t{18446744073709551615u};
  doc["text"] = "quote \" back \\ tab \t line\n ctrl \x01 é";
  doc["bad utf8"] = std::string("a\xff" "b");
  const std::string text = json_text(doc);
  EXPECT_EQ(text,
            "{\n"
            "  \"zeta\": 1,\n"
            "  \"alpha\": {\n"
            "    \"edge_hz\": 1000.0,\n"
            "    \"order\": 5,\n"
            "    \"empty\": {}\n"
            "  },\n"
            "  \"list\": [\n"
            "    1.5,\n"
            "    -7,\n"
            "    true,\n"
            "    null,\n"
            "    []\n"
            "  ],\n"
            "  \"inf\": null,\n"
            "  \"nan\": null,\n"
            "  \"big\": 18446744073709551615,\n"
            "  \"text\": \"quote \\\" back \\\\ tab \\t line\\n ctrl \\u0001 é\",\n"
            "  \"bad utf8\": \"a\xEF\xBF\xBD" "b\"\n"
            "}\n");
  const nlohmann::json back = nlohmann::json::parse(text);
  EXPECT_EQ(back["text"].get<std::string>(), doc["text"].get<std::string>());
  EXPECT_TRUE(back["alpha"]["order"].is_number_integer());
  EXPECT_EQ(json_text(Json::object()), "{}\n");
}

TEST(JsonTextTest, RefusesNestingBeyondItsDepth) {
  Json deep = 1;
  for (int k = 0; k < kMaxJsonDepth; ++k) deep = Json::array({deep});
  EXPECT_NO_THROW(json_text(deep));
  deep = Json::array({deep});
  EXPECT_THROW(json_text(deep), Failure);
}

}  // namespace
}  // namespace zl
