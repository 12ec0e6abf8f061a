// Runs a built program as a user would: in a work folder of its own (the
// folders and files of the tests: work_folder.h), with a piped standard
// input, its standard output and error captured.
#ifndef ZLADDER_TESTS_SUPPORT_PROCESS_H_
#define ZLADDER_TESTS_SUPPORT_PROCESS_H_

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/work_folder.h"

namespace zl::test {

struct ProcessResult {
  int status = -1;  // exit status; 128 + signal number when killed
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `program` with the arguments `args` (after its own name), the current
// directory `dir` and `input` as its whole standard input. A run that has not
// ended after `timeout_seconds` is killed (and reports 128 + SIGKILL), so
// that a hang fails the test instead of stopping it.
ProcessResult run_program(const std::filesystem::path& program,
                          const std::vector<std::string>& args,
                          const std::filesystem::path& dir,
                          const std::string& input, int timeout_seconds = 60);

// As run_program, but the standard output is a pipe whose read end is
// closed before the program starts, as when the reader of a pipeline has
// gone: every write to it fails with EPIPE, or raises SIGPIPE in a program
// that does not ignore it (the program starts with SIGPIPE at its default,
// as from a shell). `out` stays empty.
ProcessResult run_program_output_closed(const std::filesystem::path& program,
                                        const std::vector<std::string>& args,
                                        const std::filesystem::path& dir,
                                        const std::string& input,
                                        int timeout_seconds = 60);

// The same, without arguments.
inline ProcessResult run_program(const std::filesystem::path& program,
                                 const std::filesystem::path& dir,
                                 const std::string& input,
                                 int timeout_seconds = 60) {
  return run_program(program, std::vector<std::string>{}, dir, input,
                     timeout_seconds);
}

// The built programs.
std::filesystem::path bin(const std::string& name);
// A file of the source tree (examples, fixtures).
std::filesystem::path source(const std::string& relative);

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SUPPORT_PROCESS_H_
