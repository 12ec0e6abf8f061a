// Script runs one after the other on one thread against the same runs each
// on a new thread: every value an earlier run gave (a Q, a series, a flag,
// a file, a refused run's values) must be gone in the next one, whatever
// the core keeps per thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "api/script_run.h"

namespace zl {
namespace {

using nlohmann::json;

// What a run gives, as text: the object and the files, or the refusal.
std::string outcome(const std::string& command, const json& options) {
  try {
    const ScriptResult r = run_script(command, options);
    std::string text = r.json.dump();
    for (const ScriptFile& f : r.files) {
      text += "\n--- " + f.key + " " + f.path + (f.named ? " named\n" : "\n") + f.text;
    }
    return text;
  } catch (const ScriptRefusal& e) {
    return std::string("refused: ") + e.what();
  }
}

std::string outcome_on_new_thread(const std::string& command, const json& options) {
  std::string text;
  std::thread t([&] { text = outcome(command, options); });
  t.join();
  return text;
}

struct ScriptRun {
  const char* command;
  const char* options;  // JSON; "DATA" in data_fil stands for approx's file
  bool refused;
};

// Each run leaves out what the one before gave; the refused ones fail after
// some options were read (no --edge, a bad Q, a bad structure).
const ScriptRun kRuns[] = {
    {"design", R"({"ripple": 0.5, "edge": "1MHz", "stopband": 2e6, "loss": 40,
                   "q_inductor": 60, "q_capacitor": 400, "q_at": "1MHz", "eseries": "E24",
                   "form": "tee", "impedance": 75, "termination": "single",
                   "points": 11, "netlist": true, "csv": true, "touchstone": true})", false},
    {"design", R"({"ripple": 0.5, "edge": 1e6, "order": 5, "stopband": 2e6})", false},
    {"design", R"({"ripple": 0.5, "order": 5, "q_inductor": 50, "chebyshev": true})", true},
    {"design", R"({"ripple": 0.5, "edge": 1e6, "order": 5, "stopband": 2e6})", false},
    {"design", R"({"reflection": 10, "edge": 1e3, "order": 4, "chebyshev": true, "unit": "kHz",
                   "tolerance": 1, "trials": 20, "seed": 7, "precision": 113})", false},
    {"design", R"({"ripple": 0.5, "edge": 1e6, "order": 5, "stopband": 2e6,
                   "q_inductor": "abc"})", true},
    {"design", R"({"ripple": 0.5, "edge": 1e6, "order": 5, "stopband": 2e6})", false},
    {"approx", R"({"ripple": 0.5, "edge": 1, "stopband": 2, "loss": 60, "output": "A.FIL"})", false},
    {"approx", R"({"ripple": 0.1, "edge": 1, "stopband": 1.5, "order": 6, "infinity": 2})", false},
    {"synth", R"({"data_fil": "DATA", "removal": [2, 1], "structure": "1,1,2",
                  "impedance": 50, "netlist": "f.cir"})", false},
    {"synth", R"({"data_fil": "DATA", "structure": "9"})", true},
    {"synth", R"({"data_fil": "DATA"})", false},
};

TEST(ScriptReuse, EachRunAsOnATableOfItsOwn) {
  const std::string data_fil =
      run_script("approx", json::parse(R"({"ripple": 0.5, "edge": 1,
                                                    "stopband": 2, "loss": 60})"))
          .files.at(0)
          .text;
  for (int pass = 0; pass < 2; ++pass) {  // the second pass starts on used tables
    for (const ScriptRun& run : kRuns) {
      SCOPED_TRACE(run.options);
      json options = json::parse(run.options);
      if (options.contains("data_fil")) options["data_fil"] = data_fil;
      const std::string fresh = outcome_on_new_thread(run.command, options);
      EXPECT_EQ(outcome(run.command, options), fresh);
      EXPECT_EQ(fresh.rfind("refused: ", 0) == 0, run.refused) << fresh.substr(0, 200);
    }
  }
}

}  // namespace
}  // namespace zl
