/*
 * Sends text to descriptor 1 until all of it is out or a write fails, and remembers the first
 * failure; the stream buffer hands its gathered characters over when it fills or is flushed.
 */
#include "common/standard_output.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace zl {

bool StandardOutput::write_all(std::string_view text) {
  std::size_t done = 0;
  while (error_ == 0 && done < text.size()) {
    const ssize_t n =
        ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    // A signal that arrives before any byte was taken is no failure: the same remainder is tried
    // again.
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
  // The buffer is emptied after a failure too; the kept error makes each later drain fail, even
  // with nothing gathered.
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

}  // namespace zl
