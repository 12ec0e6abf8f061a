// The hand-over: the running program is replaced by the next one of the
// suite.
#ifndef ZLADDER_DIALOGUE_HAND_OVER_H_
#define ZLADDER_DIALOGUE_HAND_OVER_H_

#include <string>

namespace zl {

// The directory of the running executable (from /proc/self/exe); empty when
// it cannot be told.
std::string own_directory();

// Replaces the running process with the program file `name` installed beside
// the running executable. Never a program from the current directory or the
// PATH: the current directory holds the user's data files, and running a
// program found there would let any data folder run code. The standard
// output must have been flushed and every data file closed before. Raises
// "File not found" when there is no such executable file or it cannot be
// started.
[[noreturn]] void hand_over(const std::string& name);

}  // namespace zl

#endif  // ZLADDER_DIALOGUE_HAND_OVER_H_
