#include "dialogue/terminal.h"

#include <errno.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "common/failure.h"

namespace zl {

ProcessTerminal::ProcessTerminal()
    : input_tty_(isatty(STDIN_FILENO) == 1),
      output_tty_(isatty(STDOUT_FILENO) == 1) {}

bool ProcessTerminal::read_line(std::string& line) {
  flush();
  line.clear();
  bool any = false;
  std::size_t length = 0;
  for (;;) {
    char c = 0;
    const ssize_t n = read(STDIN_FILENO, &c, 1);
    // A signal that interrupts the read is not the end of the input, so the read is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of input, or an input that cannot be read
    any = true;
    if (c == '\n') break;
    if (++length > kMaxLineRead) {
      raise_bad_input("Typed line longer than " + std::to_string(kMaxLineRead) +
                      " characters");
    }
    // Bytes past kMaxLine are still consumed, so the next call starts on a new line.
    if (line.size() < kMaxLine) line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // An empty line ("\n" alone) gives true with no text, as does a last line without a line end its
  // text; false means that no byte came.
  return any;
}

void ProcessTerminal::write(std::string_view text) {
  out_.append(text.data(), text.size());
  // A long report can therefore throw OutputFailure from a write, not just from a flush.
  if (out_.size() >= 4096) flush();
}

void ProcessTerminal::flush() {
  const bool ok = stdout_.write_all(out_);
  // Cleared even after a failure, so the same text is not sent twice.
  out_.clear();
  if (!ok && !failure_thrown_) {
    // Set before the throw, so that later flushes on the way out do not throw again.
    failure_thrown_ = true;
    throw OutputFailure{stdout_.error()};
  }
}

int ProcessTerminal::rows() const {
  winsize ws{};
  if (output_tty_ && ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 &&
      ws.ws_row > 0) {
    return ws.ws_row;
  }
  return 25;
}

bool ScriptTerminal::read_line(std::string& line) {
  line.clear();
  // Input "a\nb" gives "a", "b", then false; a closing "\n" adds no empty line.
  if (pos_ >= input_.size()) return false;
  const std::size_t end = input_.find('\n', pos_);
  if (end == std::string::npos) {
    line = input_.substr(pos_);
    pos_ = input_.size();
  } else {
    line = input_.substr(pos_, end - pos_);
    pos_ = end + 1;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace zl
