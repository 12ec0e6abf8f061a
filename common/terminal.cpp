#include "common/terminal.h"

#include <errno.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "common/failure.h"

namespace zl {

bool StandardOutput::write_all(std::string_view text) {
  std::size_t done = 0;
  while (error_ == 0 && done < text.size()) {
    const ssize_t n =
        ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = errno != 0 ? errno : EIO;
    } else if (n == 0) {
      error_ = EIO;  // a write that takes nothing would never end
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  return error_ == 0;
}

std::string output_failure_line(int error) {
  return std::string("cannot write standard output: ") + std::strerror(error);
}

void report_closed_output() { signal(SIGPIPE, SIG_IGN); }

StandardOutputBuffer::StandardOutputBuffer() {
  setp(buf_, buf_ + sizeof buf_);
}

bool StandardOutputBuffer::drain() {
  const bool ok = out_.write_all(
      std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())));
  setp(buf_, buf_ + sizeof buf_);
  return ok;
}

StandardOutputBuffer::int_type StandardOutputBuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return traits_type::not_eof(c);
  }
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int StandardOutputBuffer::sync() { return drain() ? 0 : -1; }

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
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of input, or an input that cannot be read
    any = true;
    if (c == '\n') break;
    if (++length > kMaxLineRead) {
      raise_bad_input("Typed line longer than " + std::to_string(kMaxLineRead) +
                      " characters");
    }
    if (line.size() < kMaxLine) line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

void ProcessTerminal::write(std::string_view text) {
  out_.append(text.data(), text.size());
  if (out_.size() >= 4096) flush();
}

void ProcessTerminal::flush() {
  const bool ok = stdout_.write_all(out_);
  out_.clear();
  if (!ok && !failure_thrown_) {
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
