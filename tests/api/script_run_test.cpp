// Script runs against the command: the same object and the same file texts
// as `zladder ... --json` with the same digits, nothing written, and every
// refusal one line that names the key.
#include "api/script_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>

#include "api/key_texts.h"
#include "cli/zladder_app.h"
#include "tests/support/json_compare.h"
#include "tests/support/key_spelling.h"
#include "tests/support/process.h"

namespace zl {
namespace {

using nlohmann::json;
using test::WorkFolder;

// Runs in `dir` while it lives (the keyword run and the command write
// relative to the current folder).
class InFolder {
 public:
  // The old folder is saved in the initializer, before the body changes it. The current folder
  // belongs to the whole process, so two of these may nest but must not overlap on different
  // threads.
  explicit InFolder(const std::filesystem::path& dir)
      : here_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InFolder() { std::filesystem::current_path(here_); }

 private:
  std::filesystem::path here_;
};

// The command run in process in `dir` with the arguments that the keyword
// run parses, --json added; its printed object.
// The command's object, in the keys' spelling.
nlohmann::ordered_json command_json(const std::vector<std::string>& args,
                                    const std::filesystem::path& dir) {
  std::vector<std::string> a = args;
  a.push_back("--json");
  // Relative names such as f.cir land in dir, and the old folder comes back when the function
  // returns.
  InFolder in(dir);
  std::ostringstream out, err;
  const int status = run_zladder(a, out, err);
  // A failed run is reported with its error text here, before the output is parsed.
  EXPECT_EQ(status, 0) << err.str();
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(out.str());
  test::key_spell_strings(j);
  return j;
}

// Drops the lines that hold "Made by: ", which differ between the two ways of running. Every kept
// line is ended with a newline, so a missing newline at the end of one text does not count as a
// difference.
std::string without_made_by(const std::string& text) {
  std::istringstream in(text);
  std::string out, line;
  while (std::getline(in, line)) {
    if (line.find("Made by: ") == std::string::npos) out += line + "\n";
  }
  return out;
}

// Counts what lies directly in dir; a subfolder counts as one entry and is not entered.
std::size_t entries(const std::filesystem::path& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

// Both sides must state the same request: a JSON number is hertz, so 2e6 is typed as 2e+06Hz,
// while a string such as "1MHz" is typed as it stands.
struct Case {
  const char* command;
  const char* options;  // JSON
  std::vector<std::string> args;  // the command typed with the same digits
};

// Design runs also ask for the netlist "f.cir" and the CSV text.
const Case kCases[] = {
    {"design", R"({"ripple": 0.5, "edge": "1MHz", "stopband": 2e6, "loss": 60,
                   "impedance": 50})",
     {"--ripple", "0.5", "--edge", "1MHz", "--stopband", "2e+06Hz", "--loss", "60",
      "--impedance", "50"}},
    {"design", R"({"ripple": 0.1, "edge": 1000, "order": 6, "infinity": 2,
                   "zeros": [2500, 4000]})",
     {"--ripple", "0.1", "--edge", "1000Hz", "--order", "6", "--infinity", "2", "--zeros",
      "2500Hz,4000Hz"}},
    {"design", R"({"type": "bandpass", "edge": ["1.8GHz", "2.2GHz"],
                   "stopband": "1.6GHz,2.5GHz", "ripple": 0.1, "loss": 40,
                   "q_inductor": 80, "eseries": "E24"})",
     {"--type", "bandpass", "--edge", "1.8GHz,2.2GHz", "--stopband", "1.6GHz,2.5GHz",
      "--ripple", "0.1", "--loss", "40", "--q-inductor", "80", "--eseries", "E24"}},
    {"design", R"({"type": "highpass", "edge": 1e6, "stopband": 5e5, "loss": 40,
                   "ripple": 0.25, "termination": "single", "chebyshev": false})",
     {"--type", "highpass", "--edge", "1e6Hz", "--stopband", "5e5Hz", "--loss", "40",
      "--ripple", "0.25", "--termination", "single"}},
    {"design", R"({"type": "bandstop", "edge": [1e6, 3e6], "stopband": [1.6e6, 1.9e6],
                   "ripple": 0.5, "loss": 30, "tolerance": 2, "trials": 50})",
     {"--type", "bandstop", "--edge", "1e6Hz,3e6Hz", "--stopband", "1.6e6Hz,1.9e6Hz",
      "--ripple", "0.5", "--loss", "30", "--tolerance", "2", "--trials", "50"}},
    {"design", R"({"ripple": 1, "edge": 1e3, "stopband": 3e3, "loss": 40,
                   "chebyshev": true, "precision": 113, "unit": "kHz"})",
     {"--ripple", "1", "--edge", "1kHz", "--stopband", "3kHz", "--loss", "40", "--chebyshev",
      "--precision", "113", "--unit", "kHz"}},
    {"approx", R"({"ripple": 0.5, "edge": 1, "stopband": 2, "loss": 60})",
     {"--ripple", "0.5", "--edge", "1Hz", "--stopband", "2Hz", "--loss", "60"}},
};

// "zladder COMMAND ARGS..." with the file options of a design run.
std::vector<std::string> command_args(const Case& c) {
  std::vector<std::string> a = {"zladder", c.command};
  a.insert(a.end(), c.args.begin(), c.args.end());
  if (std::string(c.command) == "design") {
    // The script asks for the CSV with true and gives no name, so the command is told zladder.csv,
    // the path under which the script's text is looked up later.
    a.insert(a.end(), {"--netlist", "f.cir", "--csv", "zladder.csv"});
  }
  return a;
}

TEST(ScriptRun, SameObjectAndFilesAsTheCommand) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options);
    json options = json::parse(c.options);
    if (std::string(c.command) == "design") {
      options["netlist"] = "f.cir";
      options["csv"] = true;
    }
    // Separate folders, so that the files the command writes cannot be counted as the script's.
    WorkFolder keyword_dir, command_dir;
    // The lambda ends the stay in keyword_dir as soon as the run is over, before the entries are
    // counted and the command runs in its own folder.
    const ScriptResult r = [&] {
      InFolder in(keyword_dir.path());
      return run_script(c.command, options);
    }();
    EXPECT_EQ(entries(keyword_dir.path()), 0u) << "a script run wrote a file";

    EXPECT_TRUE(test::same_json(command_json(command_args(c), command_dir.path()), r.json));
    // Without this an empty list would skip the loop and pass with no file compared.
    ASSERT_FALSE(r.files.empty());
    for (const ScriptFile& f : r.files) {
      SCOPED_TRACE(f.key);
      // Stops the test before a missing file would be read.
      ASSERT_TRUE(command_dir.exists(f.path));
      // The deck names the command line that made it, --json there too.
      EXPECT_EQ(without_made_by(f.text), without_made_by(command_dir.read(f.path)));
      // Of the files asked for, the netlist alone was given a name by the options; the CSV came
      // from true and approx's file from no option at all.
      EXPECT_EQ(f.named, f.key == "netlist");
    }
  }
}

// One approx text goes two ways: written to DATA.FIL, which the command reads by name, and handed
// to the script run as the value of data_fil. Equal objects show that the text itself stands in
// for the file.
TEST(ScriptRun, SynthOfAText) {
  WorkFolder dir;
  const ScriptResult a =
      run_script("approx", json::parse(R"({"ripple": 0.5, "edge": 1,
                                                    "stopband": 2, "loss": 60})"));
  // Guards the uses of files[0] below.
  ASSERT_EQ(a.files.size(), 1u);
  EXPECT_EQ(a.files[0].key, "output");
  EXPECT_FALSE(a.files[0].named);
  dir.write("DATA.FIL", a.files[0].text);
  json options = {{"removal", {2, 1}}, {"structure", "1,1,2"}, {"impedance", 50}};
  // DATA.FIL is a relative name and is found because command_json enters dir for the run.
  const std::vector<std::string> args = {"zladder",     "synth", "--removal",   "2,1",
                                         "--structure", "1,1,2", "--impedance", "50",
                                         "DATA.FIL"};
  options["data_fil"] = a.files[0].text;
  EXPECT_TRUE(test::same_json(command_json(args, dir.path()),
                              run_script("synth", options).json));
}

TEST(ScriptRun, NumbersKeepTheirShortestDigits) {
  EXPECT_EQ(shortest_number_text(0.5), "0.5");
  EXPECT_EQ(shortest_number_text(0.1), "0.1");
  EXPECT_EQ(shortest_number_text(50.0), "50");
  EXPECT_EQ(shortest_number_text(1e6), "1e+06");
  EXPECT_EQ(shortest_number_text(1.0 / 3), "0.3333333333333333");
  EXPECT_EQ(shortest_number_text(0.1 + 0.2), "0.30000000000000004");
  // Exact equality, not nearness, down to the smallest subnormal, 5e-324, and up to the largest
  // finite double.
  for (double x : {0.1 + 0.2, 1.0 / 3, 6.02214076e23, 5e-324, 1.7976931348623157e308}) {
    EXPECT_EQ(std::strtod(shortest_number_text(x).c_str(), nullptr), x);
  }
}

TEST(ScriptRun, NumbersForFrequenciesAreHertzWhateverTheEdgesUnit) {
  // A script's numbers are hertz beside an edge typed in MHz, and beside
  // --unit; strings keep the command's reading.
  WorkFolder dir;
  // In the second case the number 1e6 beside unit MHz must equal a typed 1MHz, not a million
  // megahertz; in the third the string "1" does take the unit and is 1 MHz as well.
  const struct {
    json options;
    std::vector<std::string> command;
  } cases[] = {
      {{{"ripple", 0.5}, {"edge", "1MHz"}, {"stopband", 2e6}, {"loss", 60}},
       {"zladder", "design", "--ripple", "0.5", "--edge", "1MHz", "--stopband", "2MHz",
        "--loss", "60"}},
      {{{"ripple", 0.5}, {"edge", 1e6}, {"stopband", 2e6}, {"loss", 60}, {"unit", "MHz"}},
       {"zladder", "design", "--ripple", "0.5", "--edge", "1MHz", "--stopband", "2MHz",
        "--loss", "60", "--unit", "MHz"}},
      {{{"ripple", 0.5}, {"edge", "1"}, {"stopband", "2"}, {"loss", 60}, {"unit", "MHz"}},
       {"zladder", "design", "--ripple", "0.5", "--edge", "1", "--stopband", "2",
        "--loss", "60", "--unit", "MHz"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.dump());
    const ScriptResult r = [&] {
      InFolder in(dir.path());
      return run_script("design", c.options);
    }();
    EXPECT_TRUE(test::same_json(command_json(c.command, dir.path()), r.json));
  }
}

TEST(ScriptRun, RefusalsNameTheKey) {
  // Each part is looked for anywhere in the line, so a bare key such as "edge" checks only that
  // the refusal names it, while the longer parts fix the wording too.
  const struct {
    const char* command;
    json options;
    const char* part;  // of the line
  } cases[] = {
      {"design", {{"ripple", 0.5}, {"edge", 1e6}, {"order", 5}, {"colour", 1}}, "colour"},
      {"design", {{"ripple", "abc"}, {"edge", 1e6}, {"order", 5}}, "ripple: \"abc\" is not a number"},
      {"design", {{"ripple", 0.5}, {"edge", 1e6}, {"order", 2.5}},
       "order: \"2.5\" is not a whole number from 0 to 99"},
      {"design", {{"ripple", 0.5}, {"edge", nullptr}, {"order", 5}}, "edge"},
      {"design", {{"ripple", 0.5}, {"edge", 1e6}, {"order", 5}, {"chebyshev", 1}}, "chebyshev"},
      {"design", {{"ripple", true}, {"edge", 1e6}, {"order", 5}}, "ripple"},
      {"design", {{"ripple", 0.5}, {"edge", {{"a", 1}}}, {"order", 5}}, "edge"},
      {"design", {{"ripple", 0.5}, {"edge", {1e6, {1}}}, {"order", 5}}, "edge"},
      {"design", {{"ripple", 0.5}, {"edge", 1e6}, {"order", 5}, {"netlist", "-"}}, "netlist"},
      {"design", {{"ripple", 0.5}, {"edge", 1e6}, {"order", 5}, {"netlist", 3}}, "netlist"},
      {"design",
       {{"ripple", 0.5}, {"edge", 1e6}, {"order", 5}, {"netlist", "a"}, {"csv", "a"}},
       "same file"},
      {"design", {{"ripple", 0.5}, {"edge", 1e6}, {"order", 5}, {"json", true}}, "json"},
      {"design", {{"ripple", 0.5}, {"edge", 1e6}, {"order", 5}, {"help", true}}, "help"},
      {"design", {{"ripple", 0.5}, {"order", 5}}, "edge is required"},
      {"approx", {{"ripple", 0.5}, {"order", 5}}, "edge is required"},
      {"design", json::array({1, 2}), "mapping"},
      {"synth", {{"impedance", 50}}, "data_fil"},
      {"synth", {{"data_fil", "3\r\n"}}, "DATA.FIL"},
      {"synth", {{"data_fil", 3}}, "data_fil"},
      {"approx", {{"ripple", 0.5}, {"edge", 1}, {"order", 3}, {"impedance", 50}}, "impedance"},
      {"sing", json::object(), "sing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.dump());
    // A new folder for each case, so the count at the end concerns this run alone.
    WorkFolder dir;
    // Stays empty when the run is not refused; the search for the part then fails, so an accepted
    // request cannot pass.
    std::string line;
    try {
      // Declared inside the try, so the old folder is restored while the exception unwinds, before
      // the checks run and before the work folder goes away.
      InFolder in(dir.path());
      run_script(c.command, c.options);
    } catch (const ScriptRefusal& e) {
      line = e.what();
    }
    EXPECT_NE(line.find(c.part), std::string::npos) << line;
    // A script names the keys, never the command's options.
    EXPECT_EQ(line.find("--"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Keeps a refusal short enough to show as one message, even when it quotes the value it
    // refuses.
    EXPECT_LE(line.size(), 160u);
    // A refused run must leave nothing behind either, also where a netlist or CSV name was given.
    EXPECT_EQ(entries(dir.path()), 0u);
  }
}

}  // namespace
}  // namespace zl
