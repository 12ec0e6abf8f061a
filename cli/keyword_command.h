// The subcommands of `zladder` called with keywords instead of an argument
// list: the entry point of the Python module and of the server.
//
// The keys are the subcommand's long options with '_' for '-' ("q_inductor"
// for --q-inductor); each value is turned into the text the command would be
// typed with, and the argument list is parsed by the command's own option
// table (cli/zladder_app.h), so that a keyword run and the command with the
// same digits give the same ladder:
//   - a string: as it is ("1MHz", "E24", "2,1");
//   - a whole number: its decimal digits;
//   - a floating-point number: the shortest text that reads back to the same
//     double (at most 17 significant digits), so that 0.5 is "0.5" and
//     REALIZ reads the digits the user typed;
//   - a list of strings and numbers: the items so written, joined by commas;
//   - a boolean: a flag (--chebyshev) given when true, left out when false;
//     for a file option (--netlist, --plot, --csv, --output, ...) true asks
//     for the text without naming a file, false for nothing.
// Refused, with a line that names the key: a key that is no option of the
// subcommand (and "json", "help": the result is always the object), a
// null, an object, a nested list, a boolean for an option that takes a
// value, anything but a boolean for a flag, "-" for a file, two file
// options that name one file.
//
// Nothing is written: the texts of the files asked for come back with the
// object, and the caller decides whether to write them (the Python module
// writes those given a name; the server never writes).
#ifndef ZLADDER_CLI_KEYWORD_COMMAND_H_
#define ZLADDER_CLI_KEYWORD_COMMAND_H_

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace zl {

// Every refusal of a keyword run: what() is the command's one-line message
// (without "zladder: " and the line end).
class KeywordRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raises the KeywordRefusal of `message`, made one short printable line as
// the command prints it (for front ends that refuse on their own).
[[noreturn]] void raise_keyword_refusal(const std::string& message);

// That line: `message` as the command prints it after "zladder: ", every
// byte outside printable ASCII shown as '?', a long one cut with "...".
std::string keyword_refusal_text(const std::string& message);

// One file the run asked for, not written.
struct KeywordFile {
  std::string key;   // "netlist", "plot", "csv", "output", "touchstone", ...
  std::string path;  // the name given; for `true`, the name the command uses
                     // for the file's own references (zladder.cir, ...)
  bool named = false;  // given a name (a string), not `true`
  std::string text;
};

struct KeywordResult {
  nlohmann::ordered_json json;      // what --json prints, key for key
  std::vector<KeywordFile> files;   // in the order the core made them
};

// Runs `command` ("design", "synth", "approx", "explore") with `options`, a
// JSON object. For synth, the key "data_fil" holds the text of the DATA.FIL
// (it is required, and no file is read); explore takes it in place of the
// requirements. approx always gives its DATA.FIL text
// (key "output"). Raises KeywordRefusal for every refusal; any other
// exception (out of memory) is passed on.
KeywordResult run_keyword_command(const std::string& command,
                                  const nlohmann::json& options);

// The argument list a keyword run parses, args[0] "zladder" (for the
// benchmarks and the tests that run the command with the same digits).
// Raises KeywordRefusal as run_keyword_command does.
std::vector<std::string> keyword_arguments(const std::string& command,
                                           const nlohmann::json& options);

// The shortest text of x that reads back to x (at most 17 significant
// digits): "0.5", "1e+06", "50".
std::string shortest_number_text(double x);

// The text of a DATA.FIL read from `path` as synth reads its FILE (at most
// the size of the largest data file; KeywordRefusal with the command's line
// otherwise).
std::string read_specification_file(const std::string& path);

}  // namespace zl

#endif  // ZLADDER_CLI_KEYWORD_COMMAND_H_
