/*
 * Runs one named subcommand on a JSON object of keys and hands back its JSON and file texts in
 * memory. run_script resolves the name, and run_request branches by command to build both; a
 * common tail then respells the JSON strings and matches each text with the key that asked for it.
 * A Failure raised on the way leaves as a ScriptRefusal with a short printable line.
 */
#include "api/script_run.h"

#include <map>
#include <optional>
#include <utility>

#include "api/approx_json.h"
#include "api/explore_json.h"
#include "api/key_texts.h"
#include "api/ladder_json.h"
#include "api/requests.h"
#include "api/spelled_json.h"
#include "approx/data_fil.h"
#include "common/failure.h"

namespace zl {

namespace {

// The command line of the same run, for the "Made by" line of the files:
// the subcommand and its keys as given.
std::string made_by(const std::string& command, const KeyTexts& k) {
  std::string line = "zladder " + command;
  for (const auto& [key, text] : k.given_texts()) line += " " + key + "=" + text;
  return line;
}

ScriptResult run_request(Command c, const nlohmann::json& keys) {
  const std::string command = command_name(c);
  ScriptRequest r = script_request(c, keys);
  // A reference into r, so r must outlive every use of k.
  const KeyTexts& k = r.texts;
  ScriptResult result;
  std::vector<FileText> texts;
  if (c == Command::kApprox) {
    // A response that no DATA.FIL holds gives its object alone.
    const ApproxRun run = approx_run(k);
    if (!run.response.equal_ripple) {
      refuse_response_data_fil(k, run.response);
      result.json = response_design_json(run.response, run.requirements, run.unit);
    } else {
      result.json = approx_json(*run.response.equal_ripple, run.requirements, run.unit);
      texts.push_back({approx_target(k), data_fil_text(*run.response.equal_ripple,
                                                      run.requirements)});
    }
  } else if (c == Command::kExplore) {
    // Without data_fil spec stays empty and explore_run has the keys alone to go by.
    std::optional<SpecificationSource> spec;
    if (r.data_fil) spec = SpecificationSource{"", r.data_fil};
    const ExploreRun run = explore_run(k, spec);
    result.json = explore_json(run.result, run.top);
  } else {
    DesignResult ladder;
    if (c == Command::kSynth) {
      if (!r.data_fil) raise_bad_input("synth needs data_fil, the text of a DATA.FIL");
      ladder = synth_result(k, SpecificationSource{"", r.data_fil});
    } else {
      ladder = design_result(k);
    }
    // A ladder can come back carrying a refusal text instead of throwing; it has to be raised
    // before any JSON or file is made from it.
    if (!ladder.refusal.empty()) raise_bad_input(ladder.refusal);
    result.json = result_json(ladder);
    texts = design_files(ladder, file_names(k), made_by(command, k), key_spelling);
  }
  spell_strings(result.json, key_spelling);
  for (FileText& f : texts) {
    ScriptFile s;
    s.path = f.path.string();
    s.key = "output";  // approx's DATA.FIL without output: the file the command would write
    // A path that two keys share takes the key and the named flag of the later one, as the loop
    // runs to the end.
    for (const KeyFile& asked : r.files) {
      if (asked.path == s.path) {
        s.key = asked.key;
        s.named = asked.named;
      }
    }
    s.text = std::move(f.text);
    result.files.push_back(std::move(s));
  }
  return result;
}

}  // namespace

void raise_script_refusal(const std::string& message) {
  throw ScriptRefusal(refusal_text(message));
}

std::string refusal_text(const std::string& message) {
  std::string line;
  for (char c : message) {
    // Tested before each append, so a message of exactly kRefusalLength characters stays whole and
    // one longer is cut there, the dots coming on top: 152 characters become 151 plus "...".
    if (line.size() >= kRefusalLength) {
      line += "...";
      break;
    }
    line += (c >= ' ' && c <= '~') ? c : '?';
  }
  return line;
}

ScriptResult run_script(const std::string& command, const nlohmann::json& keys) {
  const std::optional<Command> c = command_named(command);
  // The raise does not return, so c holds a value from here on.
  if (!c) raise_script_refusal(quoted_text(command) + " is no subcommand with a keyword form");
  try {
    return run_request(*c, keys);
  } catch (const Failure& f) {
    raise_script_refusal(f.line());
  }
}

}  // namespace zl
