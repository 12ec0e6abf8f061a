// The dialogue operations both programs use: printed lines, cursor moves,
// typed lines, numbers and words.
//
// Lines end with "\n". When the input is not a terminal, every line read is
// echoed right after its prompt, followed by a line end, so that a piped run
// reads like the screen. The screen is 25 rows by 80 columns; on a terminal
// with more rows it is the bottom 25 rows.
#ifndef ZLADDER_DIALOGUE_CONSOLE_H_
#define ZLADDER_DIALOGUE_CONSOLE_H_

#include <string>
#include <string_view>

#include "common/real.h"
#include "dialogue/terminal.h"

namespace zl {

class Console {
 public:
  static constexpr int kScreenRows = 25;

  explicit Console(Terminal& terminal) : terminal_(terminal) {}

  // Writes the text and ends the line.
  void print_line(std::string_view text = {});
  // Writes the text and leaves the cursor after it.
  void print_text(std::string_view text);
  // Places the cursor at (row, column) of the 25-row screen, numbered from 1.
  // Off a terminal there is no cursor: the current line is ended when it is
  // not empty, and nothing is written otherwise.
  void move_cursor(int row, int column);

  // A whole typed line, nothing printed before it. Raises "End of input" when
  // the input has ended.
  std::string read_line();
  // Prints the prompt and "? ", then reads one number: the typed text, blanks
  // around it ignored, must be exactly one number of at most
  // kMaxNumberLength characters within the range of a Real, on a line
  // shorter than ProcessTerminal::kMaxLine (a longer one may have been cut).
  // Anything else prints "?Redo from start" and asks again.
  Real read_number(std::string_view prompt);
  // As read_number, but the prompt is printed as it stands, with no "? ".
  Real read_number_bare(std::string_view prompt);
  // As read_number (with_mark) or read_number_bare, for a Count: a whole
  // value in any notation (2, 2.0, 2E0) within the signed 16-bit range.
  Count read_count(std::string_view prompt, bool with_mark);
  // Prints "? " and reads one word: the text up to the first comma or the
  // end of the line, blanks around it removed.
  std::string read_word(std::string_view prompt);

  // True when nothing stands on the current line after the cursor's start.
  bool at_line_start() const { return column_ == 0; }
  // Writes out what is gathered; see the terminal's flush for a failed
  // write (a ProcessTerminal throws OutputFailure).
  void flush() { terminal_.flush(); }
  // 0 while everything written has reached the output, else the errno of
  // the first write that failed.
  int output_error() const { return terminal_.output_error(); }

 private:
  std::string read_echoed_line();
  void redo();
  // Prompt, typed line, conversion; "?Redo from start" until it converts.
  template <class V, class Convert>
  V read_value(std::string_view prompt, bool with_mark, Convert convert);

  Terminal& terminal_;
  int column_ = 0;  // characters written on the current line
};

}  // namespace zl

#endif  // ZLADDER_DIALOGUE_CONSOLE_H_
