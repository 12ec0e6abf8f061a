// The one unit rule of the frequencies: a value with its unit is read in
// it; a bare number is read in `unit` when given, else in hertz when no
// frequency of the request names a unit but hertz, else refused naming it
// and the units to write. Checked on the frequencies that reach the core's request,
// for every frequency key, typed as the command types them and as a script
// gives them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "api/key_texts.h"
#include "api/requests.h"
#include "common/failure.h"

namespace zl {
namespace {

// The frequencies of a request in hertz, by key (a list for every key).
using Frequencies = std::map<std::string, std::vector<double>>;

// Within the 4 ulps of EXPECT_DOUBLE_EQ of the value in hertz.
double hz(const Real113& value_in_unit, const EdgeUnit& unit) {
  return value_in_unit.to_double() * unit.hertz_per_unit;
}

Frequencies frequencies_of(const DesignRequest& r) {
  Frequencies f;
  const EdgeUnit& u = r.ladder.unit;
  if (r.type == FilterType::kLowPass) {
    f["edge"] = {hz(r.approx.edge, u)};
    if (r.approx.stopband) f["stopband"] = {hz(*r.approx.stopband, u)};
  } else {
    f["edge"] = r.edges_hz;
    if (!r.stop_edges_hz.empty()) f["stopband"] = r.stop_edges_hz;
  }
  for (const Real113& z : r.approx.zeros) f["zeros"].push_back(hz(z, u));
  const ResponseRequest& q = r.ladder.responses;
  if (!q.frequencies.empty()) f["frequencies"] = q.frequencies;
  if (q.sweep_hz) f["sweep"] = {q.sweep_hz->first, q.sweep_hz->second};
  if (q.q_at_hz) f["q_at"] = {*q.q_at_hz};
  return f;
}

KeyTexts typed(const std::map<std::string, std::string>& keys) {
  KeyTexts k(Command::kDesign);
  for (const auto& [key, text] : keys) k.set(key, text);
  return k;
}

// What the request gives: its frequencies, or the refusal as the command
// spells it.
struct Outcome {
  Frequencies frequencies;
  std::string refusal;
};

Outcome outcome(const KeyTexts& k) {
  try {
    return {frequencies_of(design_request(k)), ""};
  } catch (const Failure& f) {
    return {{}, f.line(+[](std::string_view key) {
              std::string o = "--" + std::string(key);
              for (char& c : o) c = c == '_' ? '-' : c;
              return o;
            })};
  }
}

const std::map<std::string, std::string> kLowpass = {{"ripple", "0.5"}, {"loss", "40"}};

std::map<std::string, std::string> with(std::map<std::string, std::string> keys) {
  keys.insert(kLowpass.begin(), kLowpass.end());
  return keys;
}

TEST(BareUnit, TheFrequenciesThatReachTheCore) {
  const struct {
    const char* name;
    std::map<std::string, std::string> keys;
    Frequencies expected;
  } cases[] = {
      {"every value bare: hertz",
       with({{"edge", "1000"}, {"stopband", "2000"}, {"zeros", "2500,4000"},
             {"frequencies", "100,200"}, {"q_at", "1500"}, {"q_inductor", "50"}}),
       {{"edge", {1000}}, {"stopband", {2000}}, {"zeros", {2500, 4000}},
        {"frequencies", {100, 200}}, {"q_at", {1500}}}},
      {"every value with its unit",
       with({{"edge", "14.35MHz"}, {"stopband", "28e6Hz"}, {"zeros", "30MHz,45MHz"},
             {"frequencies", "1e6Hz,2e6Hz"}, {"q_at", "14MHz"}, {"q_inductor", "50"}}),
       {{"edge", {14.35e6}}, {"stopband", {28e6}}, {"zeros", {30e6, 45e6}},
        {"frequencies", {1e6, 2e6}}, {"q_at", {14e6}}}},
      {"unit: the bare values in it, the others in their own",
       with({{"unit", "kHz"}, {"edge", "1"}, {"stopband", "2kHz"}, {"zeros", "2.5,4"},
             {"sweep", "0.1,10"}, {"q_at", "1500Hz"}, {"q_inductor", "50"}}),
       {{"edge", {1000}}, {"stopband", {2000}}, {"zeros", {2500, 4000}},
        {"sweep", {100, 10000}}, {"q_at", {1500}}}},
      {"unit beside an edge that names another",
       with({{"unit", "MHz"}, {"edge", "1kHz"}, {"stopband", "0.002"}}),
       {{"edge", {1000}}, {"stopband", {2000}}}},
      {"rad/s",
       with({{"unit", "rad/s"}, {"edge", "1"}, {"stopband", "2"}}),
       {{"edge", {0.15915494309189535}}, {"stopband", {0.3183098861837907}}}},
      {"band-pass lists in unit",
       with({{"type", "bandpass"}, {"unit", "MHz"}, {"edge", "1,2"}, {"stopband", "0.8,2.6"}}),
       {{"edge", {1e6, 2e6}}, {"stopband", {0.8e6, 2.6e6}}}},
      {"a unit of hertz beside bare values: hertz",
       with({{"edge", "1000"}, {"stopband", "2000Hz"}, {"q_at", "1500"}, {"q_inductor", "50"}}),
       {{"edge", {1000}}, {"stopband", {2000}}, {"q_at", {1500}}}},
      {"band-pass lists bare",
       with({{"type", "bandpass"}, {"edge", "1e6,2e6"}, {"stopband", "8e5,2.6e6"}}),
       {{"edge", {1e6, 2e6}}, {"stopband", {0.8e6, 2.6e6}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = outcome(typed(c.keys));
    ASSERT_EQ(o.refusal, "");
    ASSERT_EQ(o.frequencies.size(), c.expected.size());
    for (const auto& [key, values] : c.expected) {
      SCOPED_TRACE(key);
      ASSERT_EQ(o.frequencies.at(key).size(), values.size());
      for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_DOUBLE_EQ(o.frequencies.at(key)[i], values[i]);
      }
    }
  }
}

TEST(BareUnit, ABareNumberBesideAUnitIsRefusedNamingIt) {
  const struct {
    std::map<std::string, std::string> keys;
    const char* line;
  } cases[] = {
      {with({{"edge", "14.35MHz"}, {"stopband", "28e6"}}),
       "--stopband: 28e6 has no unit, and --edge 14.35MHz has one: write 28e6Hz or 28e6MHz, "
       "or give --unit"},
      {with({{"edge", "10MHz"}, {"order", "5"}, {"frequencies", "1e6,2e6"}}),
       "--frequencies: 1e6 has no unit, and --edge 10MHz has one: write 1e6Hz or 1e6MHz, or "
       "give --unit"},
      {with({{"edge", "1kHz"}, {"stopband", "2kHz"}, {"zeros", "2500"}}),
       "--zeros: 2500 has no unit, and --edge 1kHz has one: write 2500Hz or 2500kHz, or give "
       "--unit"},
      {with({{"edge", "1kHz"}, {"order", "5"}, {"sweep", "100,1e4"}}),
       "--sweep: 100 has no unit, and --edge 1kHz has one: write 100Hz or 100kHz, or give "
       "--unit"},
      {with({{"edge", "1kHz"}, {"order", "5"}, {"q_at", "1500"}, {"q_inductor", "50"}}),
       "--q-at: 1500 has no unit, and --edge 1kHz has one: write 1500Hz or 1500kHz, or give "
       "--unit"},
      // The first value that names a unit, whichever key it is: here a later
      // one than the bare edge.
      {with({{"edge", "1000"}, {"order", "5"}, {"frequencies", "1kHz,2kHz"}}),
       "--edge: 1000 has no unit, and --frequencies 1kHz has one: write 1000Hz or 1000kHz, or "
       "give --unit"},
      {with({{"type", "bandpass"}, {"edge", "1MHz,2MHz"}, {"stopband", "0.8,2.6"}}),
       "--stopband: 0.8 has no unit, and --edge 1MHz has one: write 0.8Hz or 0.8MHz, or give "
       "--unit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(outcome(typed(c.keys)).refusal, c.line);
  }
}

TEST(BareUnit, AScriptsNumbersAreHertz) {
  // The keywords of the module and the keys of the page: a number names no
  // unit and is hertz, beside a string with its unit or `unit`; a bare
  // string follows the command's rule.
  const auto script = [](const char* json) {
    return outcome(script_request(Command::kDesign, nlohmann::json::parse(json)).texts);
  };
  Outcome o = script(R"({"ripple": 0.5, "loss": 40, "edge": "14.35MHz", "stopband": 28e6,
                         "frequencies": [1e6, 2e6], "unit": "GHz"})");
  ASSERT_EQ(o.refusal, "");
  EXPECT_DOUBLE_EQ(o.frequencies.at("edge")[0], 14.35e6);
  EXPECT_DOUBLE_EQ(o.frequencies.at("stopband")[0], 28e6);
  EXPECT_EQ(o.frequencies.at("frequencies"), (std::vector<double>{1e6, 2e6}));
  // A bare string beside numbers is in hertz, as they are; beside a text
  // that names another unit it is refused.
  o = script(R"({"ripple": 0.5, "loss": 40, "edge": 14.35e6, "stopband": "28e6"})");
  ASSERT_EQ(o.refusal, "");
  EXPECT_DOUBLE_EQ(o.frequencies.at("stopband")[0], 28e6);
  o = script(R"({"ripple": 0.5, "loss": 40, "edge": "14.35MHz", "stopband": "28e6"})");
  EXPECT_EQ(o.refusal,
            "--stopband: 28e6 has no unit, and --edge 14.35MHz has one: write 28e6Hz or "
            "28e6MHz, or give --unit");
}

TEST(BareUnit, ApproxHasNoUnitToOffer) {
  KeyTexts k(Command::kApprox);
  for (const auto& [key, text] : with({{"edge", "1MHz"}, {"stopband", "2"}})) k.set(key, text);
  try {
    approx_run(k);
    FAIL() << "a bare stop-band edge beside a unit was taken";
  } catch (const Failure& f) {
    EXPECT_EQ(f.line(), "stopband: 2 has no unit, and edge 1MHz has one: write 2Hz or 2MHz");
  }
}

}  // namespace
}  // namespace zl
