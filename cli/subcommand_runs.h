// One run of each subcommand of `zladder` over the keys typed: the request
// built and run by api/, the table or the JSON object printed on `out`,
// the files written whole (all of them or none; "-" is `out`). A refusal
// is raised (a Failure) for the frame of run_zladder to show.
#ifndef ZLADDER_CLI_SUBCOMMAND_RUNS_H_
#define ZLADDER_CLI_SUBCOMMAND_RUNS_H_

#include <ostream>
#include <string>

#include "api/key_texts.h"

namespace zl {

void run_approx(const KeyTexts& k, std::ostream& out);

// synth of the DATA.FIL at `file`; `command_line` is the circuit files'
// "Made by" line. A ladder that the check finds off the design is shown
// (when no file option is "-") but written to no file, and the run then
// fails.
void run_synth(const KeyTexts& k, const std::string& file, const std::string& command_line,
               std::ostream& out);
void run_design(const KeyTexts& k, const std::string& command_line, std::ostream& out);

// explore of the requirements, or of the DATA.FIL at `file` ("": none).
void run_explore(const KeyTexts& k, const std::string& file, std::ostream& out);

}  // namespace zl

#endif  // ZLADDER_CLI_SUBCOMMAND_RUNS_H_
