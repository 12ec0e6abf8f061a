// A request of named keys: the value of each key given, as text, checked
// against the key table (api/key_table.h). The command puts in what was
// typed; a script's JSON object is turned into the same texts here, so that
// a script and the command with the same digits make the same request:
//   - a string: as it is ("1MHz", "E24", "2,1");
//   - a whole number: its decimal digits;
//   - a floating-point number: the shortest text that reads back to the same
//     double (at most 17 significant digits), so that 0.5 is "0.5";
//   - a number for a frequency is in hertz, whatever the unit of the edge or
//     `unit` (a script's numbers are hertz, as in every RF library): "Hz" is
//     written after it;
//   - a list of strings and numbers: the items so written, joined by commas;
//   - a boolean: a flag given when true, left out when false; for a file key
//     true asks for the text without naming a file, false for nothing.
// Refused, with a line that names the key: a key that the command has not
// (and "json", "help": the result is always the object), a null, an object,
// a nested list, a boolean for a key that takes a value, anything but a
// boolean for a flag, "-" for a file, two file keys that name one file.
#ifndef ZLADDER_API_KEY_TEXTS_H_
#define ZLADDER_API_KEY_TEXTS_H_

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/key_table.h"

namespace zl {

class KeyTexts {
 public:
  explicit KeyTexts(Command command) : command_(command) {}

  Command command() const { return command_; }

  // The value of `key` as given ("" for a text given empty); its default
  // when not given, else "". A key the command has not is a fault of the
  // caller (std::logic_error).
  const std::string& text(std::string_view key) const;
  bool given(std::string_view key) const;
  // A flag: given (true) or not.
  bool flag(std::string_view key) const;

  // Sets a key of the command (std::logic_error for one it has not); a flag
  // is set by set_flag.
  void set(std::string_view key, std::string text);
  void set_flag(std::string_view key);

  // Every key given with its text, by key.
  const std::map<std::string, std::string, std::less<>>& given_texts() const { return texts_; }

 private:
  const KeySpec& spec(std::string_view key) const;

  Command command_;
  std::map<std::string, std::string, std::less<>> texts_;
};

// A file asked for by a script, with the key that asked for it.
struct KeyFile {
  std::string key;   // "netlist", "plot", "csv", "output", ...
  std::string path;  // the name given; for `true`, the name the files use
                     // for their own references ("zladder.netlist")
  bool named = false;  // given a name (a string), not `true`
};

// A script's request: the texts, the files asked for, and (synth and
// explore) the text of the DATA.FIL under "data_fil".
struct ScriptRequest {
  KeyTexts texts;
  std::vector<KeyFile> files;
  std::optional<std::string> data_fil;
};

// The request of a script's JSON object `keys` for `command`; refused (bad
// input naming the key) as the top of this file says. Keys typed with '-'
// are taken too, as the command spells them.
ScriptRequest script_request(Command command, const nlohmann::json& keys);

// The shortest text of x that reads back to x (at most 17 significant
// digits): "0.5", "1e+06", "50".
std::string shortest_number_text(double x);

}  // namespace zl

#endif  // ZLADDER_API_KEY_TEXTS_H_
