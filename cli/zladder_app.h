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
int run_zladder(const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err);

}  // namespace zl

#endif  // ZLADDER_CLI_ZLADDER_APP_H_
