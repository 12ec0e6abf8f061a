// The wall time of a whole `zladder design` process printing a fifth-order
// table (0.5 dB to 1 MHz, 60 dB from 2 MHz), against /bin/true and against
// the same command run in process (run_zladder, through design_filter).
// Usage: startup_bench [runs [zladder]]; zladder defaults to the one beside
// this program. The process runs are interleaved with those of /bin/true so
// that a drift of the machine's load falls on both alike; the figures are
// medians (the first run in process is also shown).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/zladder_app.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::string> kDesign = {"design", "--ripple", "0.5", "--edge", "1e6",
                                          "--stopband", "2e6", "--loss", "60"};

// Runs the program to its end with its standard output drained through a
// pipe; the seconds it took, or a negative figure when it could not be run
// or did not succeed.
double run_process(const std::string& program, const std::vector<std::string>& args,
                   std::size_t* printed) {
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr,
                                  argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::size_t total = 0;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
  }
  ::close(fds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (printed) *printed = total;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  if (runs < 1 || runs > 100000) {
    std::fprintf(stderr, "startup_bench: runs must be 1..100000\n");
    return 2;
  }
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string zladder =
      argc > 2 ? argv[2] : (self.parent_path() / "zladder").string();

  std::vector<double> process, empty, in_process;
  std::size_t printed = 0;
  for (int k = 0; k < runs; ++k) {
    const double t = run_process(zladder, kDesign, &printed);
    const double e = run_process("/bin/true", {}, nullptr);
    if (t < 0 || e < 0) {
      std::fprintf(stderr, "startup_bench: %s or /bin/true failed\n", zladder.c_str());
      return 1;
    }
    process.push_back(t);
    empty.push_back(e);
  }
  std::vector<std::string> args = {"zladder"};
  args.insert(args.end(), kDesign.begin(), kDesign.end());
  std::size_t printed_in_process = 0;
  // The first run in this process pays what a process pays once (the
  // constants computed at first use, the code paged in); the later ones not.
  double first = 0;
  for (int k = 0; k < runs; ++k) {
    std::ostringstream out, err;
    const Clock::time_point start = Clock::now();
    const int status = zl::run_zladder(args, out, err);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (k == 0) first = seconds;
    in_process.push_back(seconds);
    if (status != 0) {
      std::fprintf(stderr, "startup_bench: in process: %s", err.str().c_str());
      return 1;
    }
    printed_in_process = out.str().size();
  }
  if (printed != printed_in_process) {
    std::fprintf(stderr, "startup_bench: the process printed %zu bytes, in process %zu\n",
                 printed, printed_in_process);
    return 1;
  }
  const double p = median(process), e = median(empty), i = median(in_process);
  std::printf("zladder design (fifth order, %zu bytes), %d runs, medians:\n", printed, runs);
  std::printf("  process     %8.3f ms\n", p * 1e3);
  std::printf("  /bin/true   %8.3f ms\n", e * 1e3);
  std::printf("  in process  %8.3f ms (the first run %.3f ms)\n", i * 1e3, first * 1e3);
  std::printf("  process / /bin/true   %6.2fx (target at most 3x)\n", p / e);
  std::printf("  process / in process  %6.2fx\n", p / i);
  return 0;
}
