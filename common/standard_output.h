// The standard output of a process, written whole or with the reason it
// could not be: for the programs' dialogues and the files written to "-".
#ifndef ZLADDER_COMMON_STANDARD_OUTPUT_H_
#define ZLADDER_COMMON_STANDARD_OUTPUT_H_

#include <streambuf>
#include <string>
#include <string_view>

namespace zl {

// Writes to the standard output of the process, whole: each text is written
// with write(2) until all of it is out. The first write that fails is kept
// with its reason (errno), and nothing is written after it, so that what the
// output shows is always a beginning of what the program meant to write.
class StandardOutput {
 public:
  // True when all of `text` was written, now and before.
  bool write_all(std::string_view text);
  // 0 while every write has succeeded; else the errno of the first failure.
  int error() const { return error_; }

 private:
  int error_ = 0;
};

// The standard output could not be written: the programs end on it with
// output_failure_line. Deliberately not a std::exception, so that no handler
// that turns library exceptions into the system's failures can take it for
// one of those.
struct OutputFailure {
  int error;  // errno of the failed write
};

// The one line that ends a run whose standard output failed:
// "cannot write standard output: " and the system's reason for `error`.
std::string output_failure_line(int error);

// Ignores SIGPIPE for the rest of the process (and, through exec, for the
// program of a hand-over): a write to a pipe that nobody reads then fails
// with EPIPE, which the program reports and ends on with status 1, instead
// of being killed without a word. Every program calls it first.
void report_closed_output();

// A stream buffer over the standard output, for the command's std::ostream:
// 4096 bytes are gathered before a write. After a failed write the stream
// goes bad (every later write fails too) and error() tells why.
class StandardOutputBuffer : public std::streambuf {
 public:
  StandardOutputBuffer();
  int error() const { return out_.error(); }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool drain();
  char buf_[4096];
  StandardOutput out_;
};

}  // namespace zl

#endif  // ZLADDER_COMMON_STANDARD_OUTPUT_H_
