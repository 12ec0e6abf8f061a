// The outermost frame of a program: a failure ends the run with its line.
#ifndef ZLADDER_COMMON_PROGRAM_H_
#define ZLADDER_COMMON_PROGRAM_H_

#include <cstdio>

#include "common/console.h"
#include "common/failure.h"

namespace zl {

// Runs the program body. A normal end gives the status 0. A Failure flushes
// the standard output (ending its current line), writes the failure's one
// line to the standard error and gives the status 1.
template <class Body>
int run_program(Console& console, Body&& body) {
  try {
    body();
    console.flush();
    return 0;
  } catch (const Failure& failure) {
    if (!console.at_line_start()) console.print_line();
    console.flush();
    std::fprintf(stderr, "%s\n", failure.line().c_str());
    std::fflush(stderr);
    return 1;
  }
}

}  // namespace zl

#endif  // ZLADDER_COMMON_PROGRAM_H_
