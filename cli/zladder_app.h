// The `zladder` command: its subcommands and options, and the outermost
// frame that turns every refusal into one line and the status 1.
#ifndef ZLADDER_CLI_ZLADDER_APP_H_
#define ZLADDER_CLI_ZLADDER_APP_H_

#include <ostream>
#include <string>
#include <vector>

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

}  // namespace zl

#endif  // ZLADDER_CLI_ZLADDER_APP_H_
