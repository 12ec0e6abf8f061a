// The frequencies a designer reads (the table's centre, bandwidth, zeros,
// edges and the drawings' titles) are in the command's unit, or with an SI
// prefix when the command named none: each figure shown, read back in its
// unit, is the JSON's hertz to the digits shown.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/cli/zladder_harness.h"

namespace zl::test {
namespace {

double hertz_of(const std::string& unit) {
  static const std::map<std::string, double> per = {
      {"Hz", 1}, {"kHz", 1e3}, {"MHz", 1e6}, {"GHz", 1e9}};
  const auto it = per.find(unit);
  EXPECT_NE(it, per.end()) << unit;
  return it == per.end() ? 0 : it->second;
}

// Every "<number> <unit>" of `text` for a unit of hertz, in hertz, with the
// unit it was shown in.
struct Shown {
  double hz;
  std::string unit;
};
std::vector<Shown> frequencies_in(const std::string& text) {
  static const std::regex figure(R"(([0-9.]+(?:e[-+][0-9]+)?) ([kMG]?Hz)\b)");
  std::vector<Shown> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), figure);
       it != std::sregex_iterator(); ++it) {
    out.push_back({std::stod((*it)[1]) * hertz_of((*it)[2]), (*it)[2]});
  }
  return out;
}

// The unit of hertz whose prefix leaves 1 <= figure < 1000.
std::string prefixed_unit(double hz) {
  return hz < 1e3 ? "Hz" : hz < 1e6 ? "kHz" : hz < 1e9 ? "MHz" : "GHz";
}

// `unit` "": the prefix of hertz that fits the figure.
void expect_shown(const Shown& s, double hz, const std::string& unit, const std::string& what) {
  EXPECT_EQ(s.unit, unit.empty() ? prefixed_unit(hz) : unit) << what;
  EXPECT_NEAR(s.hz / hz, 1, 6e-9) << what << ": " << s.hz << " Hz shown for " << hz;
}

std::string line_starting(const std::string& text, const std::string& start) {
  const std::size_t at = text.find(start);
  if (at == std::string::npos) return "";
  return text.substr(at, text.find('\n', at) - at);
}

struct UnitCase {
  Args args;          // after "design"
  std::string unit;   // in which the figures are shown; "": each with its prefix
};

TEST(ZladderShownUnitsTest, BandFiguresAreInTheCommandsUnit) {
  const Args bp = {"--type", "bandpass", "--ripple", "0.5", "--loss", "40"};
  const Args bs = {"--type", "bandstop", "--ripple", "0.5", "--loss", "30"};
  auto with = [](Args a, const Args& more) {
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  const UnitCase cases[] = {
      // The edge's unit, --unit over it, and the prefix of bare hertz.
      {with(bp, {"--edge", "2.4GHz,2.5GHz", "--stopband", "2.3GHz,2.6GHz"}), "GHz"},
      {with(bp, {"--edge", "2.4GHz,2.5GHz", "--stopband", "2.3GHz,2.6GHz", "--unit", "MHz"}),
       "MHz"},
      {with(bp, {"--edge", "2.4e9,2.5e9", "--stopband", "2.3e9,2.6e9"}), ""},
      {with(bs, {"--edge", "70000000,135000000", "--stopband", "80000000,120000000"}), ""},
      {with(bs, {"--edge", "70MHz,135MHz", "--stopband", "80MHz,120MHz", "--unit", "kHz"}),
       "kHz"},
  };
  for (const UnitCase& c : cases) {
    std::string what = "design";
    for (const std::string& a : c.args) what += " " + a;
    SCOPED_TRACE(what);
    WorkFolder work;
    const ProcessResult table = run_zladder_in(work.path(), with(with({"design"}, c.args),
                                                                 {"--schematic", "s.svg"}));
    ASSERT_EQ(table.status, 0) << table.err;
    const ProcessResult json = run_zladder_in(work.path(), with(with({"design"}, c.args),
                                                                {"--json"}));
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json j = parsed_json(json.out);

    const std::vector<Shown> head = frequencies_in(line_starting(table.out, "Type "));
    ASSERT_EQ(head.size(), 2u) << table.out;
    expect_shown(head[0], j["center_hz"].get<double>(), c.unit, "centre");
    expect_shown(head[1], j["bandwidth_hz"].get<double>(), c.unit, "bandwidth");

    const std::vector<Shown> zeros =
        frequencies_in(line_starting(table.out, "Transmission zeros: "));
    ASSERT_EQ(zeros.size(), j["zeros"].size()) << table.out;
    for (std::size_t i = 0; i < zeros.size(); ++i) {
      expect_shown(zeros[i], j["zeros"][i]["frequency"].get<double>(), c.unit, "zero");
    }
    // The drawing's title: the pass-band edges.
    const std::string svg = read_file(work.path() / "s.svg");
    const std::size_t t = svg.find("<title>");
    ASSERT_NE(t, std::string::npos);
    const std::vector<Shown> edges =
        frequencies_in(svg.substr(t, svg.find("</title>", t) - t));
    ASSERT_EQ(edges.size(), 2u) << svg.substr(t, 200);
    for (std::size_t i = 0; i < 2; ++i) {
      expect_shown(edges[i], j["edge"][i].get<double>(), c.unit, "edge");
    }
    EXPECT_EQ(table.out.find("e+0"), std::string::npos) << table.out;
  }
}

TEST(ZladderShownUnitsTest, LowPassShowsItsOwnUnitOrThePrefixOfHertz) {
  struct Case {
    Args args;
    std::string edge, stop;  // as the table's first and loss lines show them
  };
  const Case cases[] = {
      {{"--edge", "14.35MHz", "--stopband", "28MHz"}, "edge 14.35 MHz", "from 28 MHz"},
      {{"--edge", "14350", "--stopband", "28000", "--unit", "kHz"}, "edge 14350 kHz",
       "from 28000 kHz"},
      {{"--edge", "14350000", "--stopband", "28000000"}, "edge 14.35 MHz", "from 28 MHz"},
      {{"--edge", "1000", "--stopband", "2000", "--unit", "rad/s"}, "edge 1000 rad/s",
       "from 2000 rad/s"},
  };
  for (const Case& c : cases) {
    Args args = {"design", "--ripple", "0.5", "--loss", "50"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.edge);
    WorkFolder work;
    const ProcessResult r = run_zladder_in(work.path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(line_starting(r.out, "Order ").find(", " + c.edge + ","), std::string::npos)
        << r.out;
    EXPECT_NE(line_starting(r.out, "Least stop-band loss").find(c.stop), std::string::npos)
        << r.out;
  }
}

}  // namespace
}  // namespace zl::test
