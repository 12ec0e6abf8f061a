// One piece of work on several threads: the caller's thread takes share 0,
// a new thread each of the shares 1 to threads - 1, and all are joined
// before it returns.
#ifndef ZLADDER_ANALYSIS_THREAD_RUN_H_
#define ZLADDER_ANALYSIS_THREAD_RUN_H_

#include <cstddef>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "common/failure.h"

namespace zl {

// Runs work(0) .. work(threads - 1) at once (threads at least 1). A failure
// of a share is raised once every share has ended (the first share's in
// order). When no thread can be started, `on_refusal` runs (to tell the
// started ones to end), those started are joined, and the run fails as bad
// input, "Cannot start the threads of <what>: ...".
template <class Work, class Refusal>
void run_on_threads(std::size_t threads, const std::string& what, Work work,
                    Refusal on_refusal) {
  std::vector<std::exception_ptr> failures(threads);
  auto share = [&](std::size_t k) {
    try {
      work(k);
    } catch (...) {
      failures[k] = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  try {
    for (std::size_t k = 1; k < threads; ++k) pool.emplace_back(share, k);
  } catch (const std::system_error& e) {
    on_refusal();
    for (std::thread& th : pool) th.join();
    raise_bad_input("Cannot start the threads of " + what + ": " + e.what());
  }
  share(0);
  for (std::thread& th : pool) th.join();
  for (const std::exception_ptr& f : failures) {
    if (f) std::rethrow_exception(f);
  }
}

template <class Work>
void run_on_threads(std::size_t threads, const std::string& what, Work work) {
  run_on_threads(threads, what, work, [] {});
}

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_THREAD_RUN_H_
