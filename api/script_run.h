// The subcommands run for a script (the Python module, the page server):
// a JSON object of keys in, the object that `--json` prints and the texts
// of the files asked for out, nothing written.
#ifndef ZLADDER_API_SCRIPT_RUN_H_
#define ZLADDER_API_SCRIPT_RUN_H_

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace zl {

// Every refusal of a script's run: what() is one short printable line that
// names the keys as they are (a byte outside printable ASCII shown as '?',
// a long line cut with "...").
class ScriptRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raises the ScriptRefusal of `message` (for a front end's own refusals).
[[noreturn]] void raise_script_refusal(const std::string& message);

// `message` made one short printable line: every byte outside printable
// ASCII as '?', cut after kRefusalLength characters with "...".
inline constexpr std::size_t kRefusalLength = 151;
std::string refusal_text(const std::string& message);

// One file the run asked for, not written.
struct ScriptFile {
  std::string key;   // "netlist", "plot", "csv", "output", "touchstone", ...
  std::string path;  // the name given; for `true`, the name the file's own
                     // references use (zladder.netlist, ...)
  bool named = false;  // given a name (a string), not `true`
  std::string text;
};

struct ScriptResult {
  nlohmann::ordered_json json;    // what --json prints, key for key
  std::vector<ScriptFile> files;  // in the order the core made them
};

// Runs `command` ("design", "synth", "approx", "explore") with the keys of
// `keys` (api/key_texts.h). For synth, "data_fil" holds the text of the
// DATA.FIL (it is required); explore takes it in place of the
// requirements. approx of an equal-ripple function always gives its
// DATA.FIL text (key "output"). Raises ScriptRefusal for every refusal;
// any other exception (out of memory) is passed on.
ScriptResult run_script(const std::string& command, const nlohmann::json& keys);

}  // namespace zl

#endif  // ZLADDER_API_SCRIPT_RUN_H_
