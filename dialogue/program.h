// The outermost frame of a program: a failure ends the run with its line.
#ifndef ZLADDER_DIALOGUE_PROGRAM_H_
#define ZLADDER_DIALOGUE_PROGRAM_H_

#include <cstdio>
#include <string>
#include <type_traits>

#include "common/failure.h"
#include "dialogue/console.h"
#include "dialogue/terminal.h"

namespace zl {

// Runs the program body, which returns nothing (a normal end is the status
// 0) or the status itself. A Failure ends the current line of the standard
// output, flushes it and writes the failure's one line to the standard
// error: the status 1. A standard output that cannot be written (a closed
// pipe, a full disk), whether at a flush in the run or at the final one,
// writes output_failure_line to the standard error, after any failure line:
// the status 1 too.
template <class Body>
int run_program(Console& console, Body&& body) {
  int status = 0;
  std::string failure_line;
  std::string output_line;
  try {
    try {
      if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
        body();
      } else {
        status = body();
      }
    } catch (const Failure& failure) {
      failure_line = failure.line();
      status = 1;
      if (!console.at_line_start()) console.print_line();
    }
    console.flush();
  } catch (const OutputFailure& output) {
    output_line = output_failure_line(output.error);
  }
  // A failed write that a flush did not report (a terminal that does not
  // throw) still decides the status.
  if (output_line.empty() && console.output_error() != 0) {
    output_line = output_failure_line(console.output_error());
  }
  if (!failure_line.empty()) std::fprintf(stderr, "%s\n", failure_line.c_str());
  if (!output_line.empty()) {
    std::fprintf(stderr, "%s\n", output_line.c_str());
    status = 1;
  }
  std::fflush(stderr);
  return status;
}

}  // namespace zl

#endif  // ZLADDER_DIALOGUE_PROGRAM_H_
