// The text screen and keyboard, behind an interface that tests can drive.
#ifndef ZLADDER_DIALOGUE_TERMINAL_H_
#define ZLADDER_DIALOGUE_TERMINAL_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "common/standard_output.h"

namespace zl {

class Terminal {
 public:
  virtual ~Terminal() = default;
  // One typed line without its line end (a CR before the LF is dropped too);
  // false when the input has ended before any character of a line.
  virtual bool read_line(std::string& line) = 0;
  virtual void write(std::string_view text) = 0;
  virtual void flush() {}
  // A terminal echoes what is typed; other input is echoed by the console.
  virtual bool input_is_terminal() const = 0;
  // Cursor positioning is only sent to a terminal.
  virtual bool output_is_terminal() const = 0;
  // 0 while everything written has reached the output, else the errno of
  // the first write that failed.
  virtual int output_error() const { return 0; }
  // The number of rows of the output terminal.
  virtual int rows() const { return 25; }
};

// Standard input and output of the process. Input is read one byte at a
// time and never past the end of the current line, so that a program started
// in place of this one (the hand-over) finds the rest of a piped input.
// A line that runs on past kMaxLineRead bytes (an endless input without a
// line end, such as a device of zeros) ends the run with a kBadInput failure
// instead of being read for ever.
// Output is gathered and written at flush (and before every read); the first
// flush whose write fails (a closed pipe, a full disk) throws OutputFailure,
// and from then on output is dropped and flush does nothing.
class ProcessTerminal : public Terminal {
 public:
  // Longest line kept; the rest of a longer line is read and dropped.
  static constexpr std::size_t kMaxLine = 65536;
  // Longest line read at all. Far beyond any answer a person or a script
  // types, and small enough that reading it a byte at a time takes a
  // fraction of a second.
  static constexpr std::size_t kMaxLineRead = 1 << 20;

  ProcessTerminal();
  bool read_line(std::string& line) override;
  void write(std::string_view text) override;
  void flush() override;
  bool input_is_terminal() const override { return input_tty_; }
  bool output_is_terminal() const override { return output_tty_; }
  int rows() const override;
  int output_error() const override { return stdout_.error(); }

 private:
  bool input_tty_;
  bool output_tty_;
  std::string out_;  // written to standard output at flush and before reads
  StandardOutput stdout_;
  bool failure_thrown_ = false;
};

// Input from a text, output into a text: for tests and fuzzing.
class ScriptTerminal : public Terminal {
 public:
  explicit ScriptTerminal(std::string input, bool tty = false, int rows = 25)
      : input_(std::move(input)), tty_(tty), rows_(rows) {}
  bool read_line(std::string& line) override;
  void write(std::string_view text) override { output_ += text; }
  bool input_is_terminal() const override { return tty_; }
  bool output_is_terminal() const override { return tty_; }
  int rows() const override { return rows_; }
  const std::string& output() const { return output_; }

 private:
  std::string input_;
  std::size_t pos_ = 0;
  bool tty_;
  int rows_;
  std::string output_;
};

}  // namespace zl

#endif  // ZLADDER_DIALOGUE_TERMINAL_H_
