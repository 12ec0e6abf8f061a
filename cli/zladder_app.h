// The `zladder` command: its subcommands and options, and the outermost
// frame that turns every refusal into one line and the status 1.
#ifndef ZLADDER_CLI_ZLADDER_APP_H_
#define ZLADDER_CLI_ZLADDER_APP_H_

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/file_writer.h"

namespace zl {

// Runs `zladder` with args[0] the program name. The results go to `out`;
// a refusal or failure writes one short printable line "zladder: <message>"
// to `err` and gives 1;
// --help prints the usage and gives 0. Files are written relative to the
// current folder, each whole or not at all.
//
// `zladder serve` runs `serve` (the page server, server/page_server.h, which
// sits above this library and is handed down by the program that links
// it); without one it is refused.
using ServeFunction = int (*)(const std::string& host, int port, std::ostream& out,
                              std::ostream& err);
int run_zladder(const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err, ServeFunction serve = nullptr);

// "zladder: <message>" and a line end, as short printable text: every byte
// outside printable ASCII (a line end typed into an argument, say) shown as
// '?', and a line that quotes a long argument cut with "...".
std::string refusal_line(const std::string& message);

// What an option of a subcommand takes: nothing (a flag), a value, or the
// name of a file to write (the options whose CLI11 type name is
// kFileTypeName).
// kFrequency: a value option that takes frequencies (a number with its unit,
// or a list of them); kFile: one that names a file to write.
enum class OptionKind { kFlag, kValue, kFrequency, kFile };
inline constexpr const char* kFileTypeName = "FILE";
inline constexpr const char* kFrequencyTypeName = "FREQ";

// The long options of the subcommand `command` ("design"), "--ripple" and
// so on, each with its kind, from the command's own option table (--help
// left out); none for a name that is no subcommand.
const std::map<std::string, OptionKind>* zladder_options(const std::string& command);

// The kind of one long option (`option` "--ripple") of `command`; none when
// the subcommand has no such option.
std::optional<OptionKind> zladder_option_kind(const std::string& command,
                                              const std::string& option);

// One run of a subcommand that writes and prints nothing: the object that
// --json prints and the files asked for, as texts (approx: its DATA.FIL,
// under --output or "DATA.FIL").
struct QuietRun {
  nlohmann::ordered_json json;
  std::vector<FileText> files;
};

// Parses args (args[0] the program name, args[1] the subcommand) with the
// option table of run_zladder and runs the subcommand; `data_fil`, when
// given, is the text that synth reads instead of its FILE. Every refusal (a
// parse error, a ladder whose check disagrees) is raised as a Failure, its
// message as the command would print it after "zladder: ".
QuietRun run_zladder_quietly(const std::vector<std::string>& args,
                             const std::string* data_fil = nullptr);


}  // namespace zl

#endif  // ZLADDER_CLI_ZLADDER_APP_H_
