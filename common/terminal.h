// The text screen and keyboard, behind an interface that tests can drive.
#ifndef ZLADDER_COMMON_TERMINAL_H_
#define ZLADDER_COMMON_TERMINAL_H_

#include <cstddef>
#include <string>
#include <string_view>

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
  // The number of rows of the output terminal.
  virtual int rows() const { return 25; }
};

// Standard input and output of the process. Input is read one byte at a
// time and never past the end of the current line, so that a program started
// in place of this one (the hand-over) finds the rest of a piped input.
class ProcessTerminal : public Terminal {
 public:
  // Longest line kept; the rest of a longer line is read and dropped.
  static constexpr std::size_t kMaxLine = 65536;

  ProcessTerminal();
  bool read_line(std::string& line) override;
  void write(std::string_view text) override;
  void flush() override;
  bool input_is_terminal() const override { return input_tty_; }
  bool output_is_terminal() const override { return output_tty_; }
  int rows() const override;

 private:
  bool input_tty_;
  bool output_tty_;
  std::string out_;  // written to standard output at flush and before reads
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

#endif  // ZLADDER_COMMON_TERMINAL_H_
