// The buildable range: its parsing, the elements a ladder has outside it,
// the impedance levels that bring them in, and what `design` says of them.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "analysis/element_range.h"
#include "common/failure.h"
#include "common/quantity_name.h"
#include "tests/cli/zladder_harness.h"

namespace zl::test {
namespace {

struct RangeText {
  std::string text;
  char unit;
  double lo, hi;
};

TEST(ElementRange, ReadsEveryPrefixAndUnit) {
  const RangeText cases[] = {
      {"0.5nH,1uH", 'H', 0.5e-9, 1e-6},
      {"0.1pF,1uF", 'F', 0.1e-12, 1e-6},
      {"100pH,2mH", 'H', 100e-12, 2e-3},
      {"1\xC2\xB5" "F,10mF", 'F', 1e-6, 10e-3},
      {"1e-3H,10H", 'H', 1e-3, 10},
      {"2.5E2nH,.5H", 'H', 250e-9, 0.5},
  };
  for (const RangeText& c : cases) {
    const auto [lo, hi] = parse_value_range("l_range", c.text, c.unit);
    EXPECT_NEAR(lo, c.lo, c.lo * 1e-15) << c.text;
    EXPECT_NEAR(hi, c.hi, c.hi * 1e-15) << c.text;
  }
}

TEST(ElementRange, RefusesWhatIsNoRangeNamingItsKey) {
  const char* refused[] = {"",        "1uH",          "1uH,",      ",1uH",     "1nH,1uH,1mH",
                           "1n,1u",   "1nF,1uF",      "-1nH,1uH",  "0nH,1uH",  "1uH,1nH",
                           "1uH,1uH", "1fH,1uH",      "1kH,2kH",   "nH,1uH",   "1e999H,2e999H",
                           "1 nH,1uH", "0x1p-3H,1H",  "inf H,1H",  "1nHH,1uH", "1e-400H,1H"};
  for (const char* text : refused) {
    try {
      parse_value_range("l_range", text, 'H');
      ADD_FAILURE() << "accepted \"" << text << "\"";
    } catch (const Failure& e) {
      const std::string line = plain_text(e.what());
      EXPECT_EQ(line.rfind("l_range: ", 0), 0u) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
  }
}

Network two_parts(double l, double c) {
  Network net;
  net.source_ohms = net.load_ohms = 50;
  for (const auto& [name, kind, value] : {std::tuple("L1", ElementKind::kInductor, l),
                                          std::tuple("C2", ElementKind::kCapacitor, c)}) {
    Element e;
    e.name = name;
    e.kind = kind;
    e.value = value;
    net.elements.push_back(e);
  }
  return net;
}

// Inductors of 1 nH to 1 uH, capacitors of 1 pF to 1 uF.
const ElementRange kRange = {1e-9, 1e-6, 1e-12, 1e-6};

TEST(ElementRange, NamesTheElementsOutsideAndTheLimitPassed) {
  const ElementRange r = kRange;
  // On the limits: inside.
  EXPECT_TRUE(outside_range(two_parts(1e-9, 1e-6), r).empty());
  const auto f = outside_range(two_parts(2e-6, 0.5e-12), r);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].name, "L1");
  EXPECT_FALSE(f[0].below);
  EXPECT_EQ(f[0].limit, 1e-6);
  EXPECT_EQ(f[1].name, "C2");
  EXPECT_TRUE(f[1].below);
  EXPECT_EQ(f[1].limit, 1e-12);
  EXPECT_EQ(fault_words(f[1]), "C2 = 500 fF is below the least capacitance 1 pF");
}

TEST(ElementRange, ImpedanceFactorsBringEveryElementInsideOrThereAreNone) {
  const ElementRange r = kRange;
  // L too small by 10, C large enough to be divided by up to 1000.
  const Network net = two_parts(1e-10, 1e-9);
  const auto k = impedance_factors(net, r);
  ASSERT_TRUE(k);
  EXPECT_DOUBLE_EQ(k->first, 10);
  EXPECT_DOUBLE_EQ(k->second, 1000);
  for (double factor : {k->first, std::sqrt(k->first * k->second), k->second}) {
    Network scaled = net;
    scaled.elements[0].value *= factor;
    scaled.elements[1].value /= factor;
    EXPECT_TRUE(outside_range(scaled, r).empty()) << factor;
  }
  // Both too small: raising the level shrinks the capacitor further.
  EXPECT_FALSE(impedance_factors(two_parts(1e-10, 1e-13), r));
}

// The 2.45 GHz band-pass 100 MHz wide: its smallest inductors and coupling
// capacitor are no parts.
const Args kNarrowBand = {"design",     "--type",   "bandpass", "--edge",   "2.4GHz,2.5GHz",
                          "--stopband", "2.3GHz,2.6GHz", "--ripple", "0.1", "--loss", "40",
                          "--impedance", "50"};

Args with_range(Args a) {
  a.insert(a.end(), {"--l-range", "0.5nH,1uH", "--c-range", "0.1pF,1uF"});
  return a;
}

TEST(ElementRange, DesignNamesEveryElementOutsideTheRangeInTableAndJson) {
  WorkFolder work;
  Args json = with_range(kNarrowBand);
  json.push_back("--json");
  const ProcessResult r = run_zladder_in(work.path(), json);
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = parsed_json(r.out);
  // The judge: every element's value against the limits, from the element list.
  std::set<std::string> expected;
  for (const auto& e : j.at("elements")) {
    const double v = e.at("value");
    const bool inductor = e.at("kind") == "L";
    const bool inside = inductor ? v >= 0.5e-9 && v <= 1e-6 : v >= 0.1e-12 && v <= 1e-6;
    if (!inside) expected.insert(e.at("name").get<std::string>());
  }
  std::set<std::string> named;
  for (const auto& f : j.at("outside_range")) {
    named.insert(f.at("name").get<std::string>());
    const double limit = f.at("limit");
    const double value = f.at("value");
    EXPECT_TRUE(f.at("bound") == "min" ? value < limit : value > limit) << f;
  }
  EXPECT_EQ(named, expected);
  for (const char* name : {"L1", "L3", "C2a"}) EXPECT_EQ(named.count(name), 1u) << name;
  EXPECT_FALSE(j.at("buildable").get<bool>());
  EXPECT_EQ(j.at("range").at("l_min_h").get<double>(), 0.5e-9);
  EXPECT_EQ(j.at("range").at("c_max_f").get<double>(), 1e-6);

  const ProcessResult t = run_zladder_in(work.path(), with_range(kNarrowBand));
  ASSERT_EQ(t.status, 0) << t.err;
  EXPECT_NE(t.out.find("Outside the buildable range (inductors 500 pH to 1 uH, "
                       "capacitors 100 fF to 1 uF):"),
            std::string::npos)
      << t.out;
  for (const std::string& name : named) {
    EXPECT_NE(t.out.find("\n  " + name + " = "), std::string::npos) << name;
  }
  // Small inductors want a higher level, the small coupling capacitor a lower one.
  EXPECT_NE(t.out.find("No impedance level brings every element inside"), std::string::npos);

  // Standard values are refused, naming the first element outside of the
  // very ladder shown (not of another function tried on the way).
  Args standard = with_range(kNarrowBand);
  standard.insert(standard.end(), {"--eseries", "E24", "--csv", "out.csv"});
  const ProcessResult e = run_zladder_in(work.path(), standard);
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.out, "");
  const std::string first = j.at("outside_range").at(0).at("name");
  EXPECT_EQ(e.err.rfind("zladder: --eseries: " + first + " = ", 0), 0u) << e.err;
  EXPECT_FALSE(std::filesystem::exists(work.path() / "out.csv"));
}

TEST(ElementRange, DefaultRangeSilentForABuildableDesignAndSuggestsALevelWhereOneWorks) {
  WorkFolder work;
  // An audio low-pass at 50 ohms: every part buildable, nothing said.
  const Args audio = {"design", "--ripple", "0.5", "--edge", "10kHz", "--stopband", "20kHz",
                      "--loss", "40", "--impedance", "50"};
  const ProcessResult a = run_zladder_in(work.path(), audio);
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out.find("buildable range"), std::string::npos) << a.out;
  Args audio_json = audio;
  audio_json.push_back("--json");
  const nlohmann::json ja = parsed_json(run_zladder_in(work.path(), audio_json).out);
  EXPECT_TRUE(ja.at("buildable").get<bool>());
  EXPECT_TRUE(ja.at("outside_range").empty());

  // Asked for inductors of 10 to 100 mH, its inductors (about a mH) come
  // in only at a higher level: the levels given do bring every element in.
  Args high = audio;
  high.insert(high.end(), {"--l-range", "10mH,100mH", "--json"});
  const nlohmann::json jh = parsed_json(run_zladder_in(work.path(), high).out);
  ASSERT_FALSE(jh.at("buildable").get<bool>());
  const double lo = jh.at("range_impedance_ohms").at(0), hi = jh.at("range_impedance_ohms").at(1);
  ASSERT_LT(lo, hi);
  for (const double ohms : {lo * 1.000001, hi / 1.000001}) {
    Args at = audio;
    at[at.size() - 1] = std::to_string(ohms);
    at.insert(at.end(), {"--l-range", "10mH,100mH", "--json"});
    const nlohmann::json js = parsed_json(run_zladder_in(work.path(), at).out);
    EXPECT_TRUE(js.at("buildable").get<bool>()) << ohms << " " << js.at("outside_range");
  }
}

}  // namespace
}  // namespace zl::test
