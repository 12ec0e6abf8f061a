// A write that stops halfway, as on a full disk: the process's file-size
// limit (which binds root too) for the length of one call.
#ifndef ZLADDER_TESTS_SUPPORT_FILE_SIZE_LIMIT_H_
#define ZLADDER_TESTS_SUPPORT_FILE_SIZE_LIMIT_H_

#include <sys/resource.h>

#include <csignal>
#include <cstddef>
#include <stdexcept>

namespace zl::test {

// Runs f() with no file allowed to grow past `bytes` (a write beyond fails
// with EFBIG instead of raising SIGXFSZ), then restores the limit and the
// signal's handling, also when f throws.
template <class F>
void with_file_size_limit(std::size_t bytes, F&& f) {
  struct rlimit saved;
  if (::getrlimit(RLIMIT_FSIZE, &saved) != 0) {
    throw std::runtime_error("getrlimit");
  }
  struct rlimit small = saved;
  small.rlim_cur = bytes;
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  if (::setrlimit(RLIMIT_FSIZE, &small) != 0) {
    std::signal(SIGXFSZ, previous);
    throw std::runtime_error("setrlimit");
  }
  struct Restore {
    struct rlimit limit;
    void (*handler)(int);
    ~Restore() {
      ::setrlimit(RLIMIT_FSIZE, &limit);
      std::signal(SIGXFSZ, handler);
    }
  } restore{saved, previous};
  f();
}

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SUPPORT_FILE_SIZE_LIMIT_H_
