#include "dialogue/console.h"

#include <algorithm>

#include "common/number_text.h"

namespace zl {

void Console::print_line(std::string_view text) {
  terminal_.write(text);
  terminal_.write("\n");
  column_ = 0;
}

void Console::print_text(std::string_view text) {
  terminal_.write(text);
  const std::size_t nl = text.rfind('\n');
  column_ = nl == std::string_view::npos
                ? column_ + static_cast<int>(text.size())
                : static_cast<int>(text.size() - nl - 1);
}

void Console::move_cursor(int row, int column) {
  if (!terminal_.output_is_terminal()) {
    if (column_ != 0) print_line();
    return;
  }
  // The screen's rows are the bottom rows of a taller terminal.
  const int rows = terminal_.rows();
  const int actual = std::max(1, row + std::max(0, rows - kScreenRows));
  terminal_.write("\x1b[" + std::to_string(actual) + ";" +
                  std::to_string(column) + "H");
  column_ = column - 1;
}

std::string Console::read_echoed_line() {
  std::string line;
  if (!terminal_.read_line(line)) raise(FailureKind::kEndOfInput);
  // A terminal shows the typed line and the Enter itself.
  if (!terminal_.input_is_terminal()) terminal_.write(line + "\n");
  column_ = 0;
  return line;
}

std::string Console::read_line() { return read_echoed_line(); }

void Console::redo() { print_line("?Redo from start"); }

template <class V, class Convert>
V Console::read_value(std::string_view prompt, bool with_mark,
                      Convert convert) {
  for (;;) {
    print_text(prompt);
    if (with_mark) print_text("? ");
    Decimal n;
    const std::string line = read_echoed_line();
    // A line as long as the terminal keeps may have lost its end, so it is
    // no number whatever its first part holds.
    if (line.size() < ProcessTerminal::kMaxLine &&
        parse_whole_text(trim_blanks(line), n)) {
      if (const std::optional<V> value = convert(n)) return *value;
    }
    redo();
  }
}

Real Console::read_number(std::string_view prompt) {
  return read_value<Real>(prompt, true, to_real<Real>);
}

Real Console::read_number_bare(std::string_view prompt) {
  return read_value<Real>(prompt, false, to_real<Real>);
}

Count Console::read_count(std::string_view prompt, bool with_mark) {
  return read_value<Count>(prompt, with_mark, to_count);
}

std::string Console::read_word(std::string_view prompt) {
  print_text(prompt);
  print_text("? ");
  const std::string line = read_echoed_line();
  return std::string(trim_blanks(std::string_view(line).substr(
      0, std::min(line.find(','), line.size()))));
}

}  // namespace zl
