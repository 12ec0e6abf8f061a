// Frequencies typed with their units: a value that names its unit gives the
// ladder of the same value typed bare in that unit, --unit is the unit of
// the bare values (the CSV's --frequencies too) and of the table, the JSON
// gives every frequency in hertz, and a unit the command cannot read is
// refused in one line before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/zladder_harness.h"

namespace zl::test {
namespace {

Args with(Args base, const Args& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

ProcessResult run_of(const Args& args) {
  WorkFolder work;
  work.write("DATA.FIL", read_file(source("examples/elliptic5/DATA.FIL")));
  const ProcessResult r = run_zladder_in(work.path(), args);
  EXPECT_EQ(r.status, 0) << r.err;
  return r;
}

nlohmann::json json_of(const Args& args) { return parsed_json(run_of(with(args, {"--json"})).out); }

// The element values of two runs, in their order, as a ratio first/second.
void expect_same_elements(const nlohmann::json& a, const nlohmann::json& b,
                          double ratio, double tolerance, const std::string& what) {
  ASSERT_TRUE(a.contains("elements") && b.contains("elements")) << what;
  ASSERT_EQ(a["elements"].size(), b["elements"].size()) << what;
  ASSERT_FALSE(a["elements"].empty()) << what;
  for (std::size_t i = 0; i < a["elements"].size(); ++i) {
    const nlohmann::json& x = a["elements"][i];
    const nlohmann::json& y = b["elements"][i];
    EXPECT_EQ(x["name"], y["name"]) << what;
    const double vx = x["value"].get<double>(), vy = y["value"].get<double>();
    if (tolerance == 0) {
      EXPECT_EQ(vx, vy * ratio) << what << " " << x["name"];
    } else {
      EXPECT_NEAR(vx / (vy * ratio), 1, tolerance) << what << " " << x["name"];
    }
  }
}

const Args kLowpass = {"design", "--ripple", "0.5", "--loss", "60"};

// Values that name their units, against the same values typed bare in the
// unit of the edge: the same ladder. Exactly the same when the design's
// unit is the same (the decimal point of the text is moved, never a
// rounded product); within the last digits of 56 bits for GHz against MHz,
// whose unit factors differ (10^9 against 10^6, the edge 2.4 against 2400).
TEST(ZladderUnitsTest, SuffixedValuesGiveTheLadderOfThePlainValues) {
  struct Case {
    Args suffixed, plain;
    const char* edge;  // as the table shows it, in the table's unit
    double edge_hz;    // as the JSON gives it
    double tolerance;  // 0: bit for bit
  };
  const Case cases[] = {
      {with(kLowpass, {"--edge", "2.4GHz", "--stopband", "4.8GHz"}),
       with(kLowpass, {"--edge", "2400", "--stopband", "4800", "--unit", "MHz"}),
       "edge 2.4 GHz", 2.4e9, 1e-15},
      {with(kLowpass, {"--edge", "2.4", "--stopband", "4.8", "--unit", "GHz"}),
       with(kLowpass, {"--edge", "2400", "--stopband", "4800", "--unit", "M"}),
       "edge 2.4 GHz", 2.4e9, 1e-15},
      // Mixed units, converted to the edge's.
      {with(kLowpass, {"--edge", "1MHz", "--stopband", "2000kHz"}),
       with(kLowpass, {"--edge", "1", "--stopband", "2", "--unit", "MHz"}),
       "edge 1 MHz", 1e6, 0},
      {with(kLowpass, {"--edge", "1 MHz", "--stopband", "2.2e6Hz"}),
       with(kLowpass, {"--edge", "1", "--stopband", "2.2", "--unit", "MHz"}),
       "edge 1 MHz", 1e6, 0},
      // --unit names the table's unit; the values' own units are converted.
      {with(kLowpass, {"--edge", "1e6Hz", "--stopband", "0.002GHz", "--unit", "kHz"}),
       with(kLowpass, {"--edge", "1000", "--stopband", "2000", "--unit", "kHz"}),
       "edge 1000 kHz", 1e6, 0},
      // Typed zeros, with their own unit, or bare in --unit beside an edge
      // that names its own.
      {{"design", "--ripple", "0.1", "--edge", "100kHz", "--zeros", "0.15MHz,250kHz"},
       {"design", "--ripple", "0.1", "--edge", "100", "--zeros", "150,250", "--unit", "kHz"},
       "edge 100 kHz", 1e5, 0},
      {{"design", "--ripple", "0.1", "--edge", "100kHz", "--zeros", "150,250", "--unit", "kHz"},
       {"design", "--ripple", "0.1", "--edge", "100", "--zeros", "150,250", "--unit", "kHz"},
       "edge 100 kHz", 1e5, 0},
  };
  for (const Case& c : cases) {
    const nlohmann::json a = json_of(c.suffixed), b = json_of(c.plain);
    const std::string what = c.suffixed[3] + " " + c.suffixed[4];
    EXPECT_EQ(a["unit"], "Hz") << what;
    EXPECT_EQ(a["edge"], c.edge_hz) << what;
    EXPECT_NE(run_of(c.suffixed).out.find(c.edge), std::string::npos) << what;
    expect_same_elements(a, b, 1, c.tolerance, what);
  }
}

TEST(ZladderUnitsTest, BandTypesTakeTheirEdgesInAnyUnit) {
  const Args bp = {"design", "--type", "bandpass", "--ripple", "0.1", "--loss", "40"};
  const nlohmann::json hz =
      json_of(with(bp, {"--edge", "1.8e9,2.2e9", "--stopband", "1.6e9,2.5e9"}));
  for (const Args& more : {Args{"--edge", "1.8GHz,2.2GHz", "--stopband", "1.6GHz,2500MHz"},
                           Args{"--edge", "1.8,2.2", "--stopband", "1.6,2.5", "--unit", "GHz"},
                           Args{"--edge", "1800,2200", "--stopband", "1.6GHz,2.5GHz",
                                "--unit", "MHz"}}) {
    const nlohmann::json j = json_of(with(bp, more));
    expect_same_elements(j, hz, 1, 0, more[1]);
    EXPECT_EQ(j["center_hz"], hz["center_hz"]) << more[1];
  }
}

// synth: --unit is the unit of the file's edge. In GHz the capacitors and
// inductors are those in MHz over 1000, within the last digits of 56 bits.
TEST(ZladderUnitsTest, SynthTakesTheEdgeInGigahertz) {
  const Args synth = {"synth", "DATA.FIL", "--removal", "1,2"};
  const nlohmann::json g = json_of(with(synth, {"--unit", "GHz"}));
  const nlohmann::json m = json_of(with(synth, {"--unit", "MHz"}));
  EXPECT_EQ(g["unit"], "Hz");
  EXPECT_EQ(g["edge"], 1e3 * m["edge"].get<double>());
  expect_same_elements(g, m, 1e-3, 1e-15, "synth --unit GHz");
}

// --q-at, like every frequency: in --unit when bare; bare beside an edge
// that names its unit it is refused.
TEST(ZladderUnitsTest, LossFrequencyIsInTheUnitOfTheCommand) {
  const Args lossy = {"design", "--ripple", "0.5", "--loss", "60", "--q-inductor", "50"};
  struct Case {
    Args more;
    double hz;
  };
  const Case cases[] = {
      {{"--edge", "1GHz", "--stopband", "2GHz", "--q-at", "1.5", "--unit", "GHz"}, 1.5e9},
      {{"--edge", "1GHz", "--stopband", "2GHz", "--q-at", "1500MHz"}, 1.5e9},
      {{"--edge", "1", "--stopband", "2", "--unit", "kHz", "--q-at", "0.5"}, 500},
      {{"--edge", "1000Hz", "--stopband", "2000Hz", "--q-at", "0.5kHz"}, 500},
  };
  for (const Case& c : cases) {
    const nlohmann::json j = json_of(with(lossy, c.more));
    EXPECT_EQ(j["analysis"]["q"]["q_at_hz"], c.hz) << c.more.back();
  }
}

std::vector<std::string> csv_frequencies(const std::string& csv) {
  std::vector<std::string> f;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) f.push_back(line.substr(0, line.find(',')));
  return f;
}

// --frequencies are in --unit unless every value names its own; the table's
// rows are in hertz whatever the unit.
TEST(ZladderUnitsTest, FrequenciesAreInTheUnitOfTheCommand) {
  const Args synth = {"synth", "DATA.FIL", "--removal", "1,2", "--csv", "-"};
  struct Case {
    Args more;
    std::vector<std::string> hz;
  };
  const Case cases[] = {
      {{"--unit", "kHz", "--frequencies", "1,2.5,0.125"}, {"1000", "2500", "125"}},
      {{"--unit", "kHz", "--frequencies", "1000Hz,2.5kHz,0.000125MHz"},
       {"1000", "2500", "125"}},
      {{"--unit", "GHz", "--frequencies", "0.001,0.0025"}, {"1000000", "2500000"}},
      {{"--frequencies", "1000,2500"}, {"1000", "2500"}},
  };
  std::string first_rows;
  for (const Case& c : cases) {
    WorkFolder work;
    work.write("DATA.FIL", read_file(source("examples/elliptic5/DATA.FIL")));
    const ProcessResult r = run_zladder_in(work.path(), with(synth, c.more));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> f = csv_frequencies(r.out);
    ASSERT_EQ(f.size(), c.hz.size()) << r.out;
    for (std::size_t i = 0; i < f.size(); ++i) {
      EXPECT_DOUBLE_EQ(std::stod(f[i]), std::stod(c.hz[i])) << c.more[1] << " " << c.more.back();
    }
  }
  // The same frequencies typed in kHz and in Hz give the same rows (the
  // ladder of --unit kHz, each row at the same frequency).
  WorkFolder work;
  work.write("DATA.FIL", read_file(source("examples/elliptic5/DATA.FIL")));
  const ProcessResult a = run_zladder_in(
      work.path(), with(synth, {"--unit", "kHz", "--frequencies", "1,2.5"}));
  const ProcessResult b = run_zladder_in(
      work.path(), with(synth, {"--unit", "kHz", "--frequencies", "1000Hz,2500Hz"}));
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.out, b.out);
}

std::map<std::string, std::string> folder_files(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    files[e.path().filename().string()] = read_file(e.path());
  }
  return files;
}

struct Refusal {
  Args args;
  std::string says;
};

// Every unit that cannot be read: one line naming the option, status 1,
// and no file written or changed.
TEST(ZladderUnitsTest, UnreadableUnitsAreRefusedInOneLine) {
  const Args lp = {"design", "--ripple", "0.5", "--loss", "40"};
  const Args bp = {"design", "--type", "bandpass", "--ripple", "0.5", "--loss", "40"};
  const std::string bare = "(a bare SI letter is not taken: SPICE reads M as milli)";
  const Refusal cases[] = {
      {with(lp, {"--edge", "2.4G", "--stopband", "4.8GHz"}),
       "--edge: \"2.4G\" has no unit: write 2.4GHz " + bare},
      {with(lp, {"--edge", "1M", "--stopband", "2M"}),
       "--edge: \"1M\" has no unit: write 1MHz " + bare},
      {with(lp, {"--edge", "1k", "--stopband", "2kHz"}), "write 1kHz"},
      {with(lp, {"--edge", "GHZ", "--stopband", "2"}), "--edge: \"GHZ\" is not a number"},
      {with(lp, {"--edge", "2.4GHZ", "--stopband", "5GHz"}),
       "--edge: \"2.4GHZ\" has the unit \"GHZ\": write 2.4GHz (the case as written)"},
      {with(lp, {"--edge", "1e6Hzz", "--stopband", "2e6Hz"}),
       "--edge: \"1e6Hzz\" has \"Hzz\" after the number, none of Hz, kHz, MHz, GHz, rad/s"},
      {with(lp, {"--edge", "", "--stopband", "2"}), "--edge: \"\" is not a number"},
      {with(lp, {"--edge", "1MHz", "--stopband", "2 G Hz"}), "--stopband: \"2 G Hz\" has"},
      {with(bp, {"--edge", "1.8GHz,2.2GHz", "--stopband", "1.6GHz,2.5"}),
       "--stopband: \"1.6GHz,2.5\" names the unit of some values only"},
      {with(bp, {"--edge", "1.8GHz,2.2G", "--stopband", "1.6GHz,2.5GHz"}),
       "--edge: \"2.2G\" has no unit: write 2.2GHz"},
      {{"design", "--ripple", "0.1", "--edge", "100kHz", "--zeros", "150kHz,250"},
       "--zeros: \"150kHz,250\" names the unit of some values only"},
      {with(lp, {"--edge", "1", "--stopband", "2", "--unit", "GHZ"}),
       "--unit \"GHZ\" is none of rad/s, Hz, kHz, MHz, GHz (or R, H, K, M, G)"},
      {with(lp, {"--edge", "1", "--stopband", "2", "--unit", "THz"}), "--unit \"THz\""},
      {with(lp, {"--edge", "1", "--stopband", "2", "--frequencies", "1kHz,2"}),
       "--frequencies: \"1kHz,2\" names the unit of some values only"},
      {with(lp, {"--edge", "1", "--stopband", "2", "--frequencies", "1,2mhz"}),
       "--frequencies: \"2mhz\" has the unit \"mhz\": write 2MHz"},
      {with(lp, {"--edge", "1GHz", "--stopband", "2GHz", "--q-inductor", "50", "--q-at",
                 "1.5G"}),
       "--q-at: \"1.5G\" has no unit: write 1.5GHz"},
      {with(lp, {"--edge", "1GHz", "--stopband", "2GHz", "--q-inductor", "50", "--q-at",
                 "1.5Ghz"}),
       "--q-at: \"1.5Ghz\" has the unit \"Ghz\": write 1.5GHz"},
      {{"synth", "DATA.FIL", "--frequencies", "5e3 Hz,1.2G"},
       "--frequencies: \"1.2G\" has no unit: write 1.2GHz"},
      {{"approx", "--ripple", "0.5", "--edge", "2.4G", "--stopband", "5GHz", "--loss", "40"},
       "--edge: \"2.4G\" has no unit"},
  };
  for (const Refusal& c : cases) {
    WorkFolder work;
    work.write("DATA.FIL", read_file(source("examples/elliptic5/DATA.FIL")));
    work.write("old.csv", "an older table\n");
    const auto before = folder_files(work.path());
    const Args args = with(c.args, {"--netlist", "new.cir", "--csv", "old.csv", "--plot",
                                    "new.svg"});
    const Args run = c.args[0] == "approx" ? with(c.args, {"--output", "NEW.FIL"}) : args;
    const ProcessResult r = run_zladder_in(work.path(), run);
    EXPECT_EQ(r.status, 1) << c.says;
    EXPECT_EQ(r.out, "") << c.says;
    EXPECT_EQ(r.err.rfind("zladder: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(folder_files(work.path()), before) << r.err;
  }
}

}  // namespace
}  // namespace zl::test
