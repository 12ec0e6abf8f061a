#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zl::test {

namespace {

double now_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

ProcessResult run(const std::filesystem::path& program,
                  const std::vector<std::string>& args,
                  const std::filesystem::path& dir, const std::string& input,
                  int timeout_seconds, bool output_closed) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
    throw std::runtime_error("pipe");
  }
  if (output_closed) {
    close(out[0]);  // no reader, before the program can write anything
    out[0] = -1;
  }
  // The argument vector is built before the fork: the child only execs.
  const std::string p = program.string();
  std::vector<char*> argv{const_cast<char*>(p.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      if (fd >= 0) close(fd);
    }
    // The parent ignores SIGPIPE; the program starts as from a shell.
    signal(SIGPIPE, SIG_DFL);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execv(p.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  signal(SIGPIPE, SIG_IGN);
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  ProcessResult r;
  std::size_t written = 0;
  if (input.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  const double deadline = now_seconds() + timeout_seconds;
  bool killed = false;
  // poll() passes over entries whose fd is negative: a closed stream is -1.
  int* const streams[2] = {&out[0], &err[0]};
  std::string* const sinks[2] = {&r.out, &r.err};
  while (out[0] >= 0 || err[0] >= 0) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0},
                     {in[1], POLLOUT, 0}};
    const int left_ms = static_cast<int>((deadline - now_seconds()) * 1000);
    if (left_ms <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    if (poll(fds, 3, left_ms) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[65536];
      const ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(*streams[i]);
        *streams[i] = -1;
      }
    }
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      const ssize_t w =
          write(in[1], input.data() + written, input.size() - written);
      if (w > 0) written += static_cast<std::size_t>(w);
      if ((w < 0 && errno != EAGAIN) || written >= input.size()) {
        close(in[1]);  // all given, or the program stopped reading
        in[1] = -1;
      }
    }
  }
  for (int fd : {in[1], out[0], err[0]}) {
    if (fd >= 0) close(fd);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  if (killed) {
    r.status = 128 + SIGKILL;
  } else if (WIFEXITED(st)) {
    r.status = WEXITSTATUS(st);
  } else if (WIFSIGNALED(st)) {
    r.status = 128 + WTERMSIG(st);
  }
  return r;
}

}  // namespace

ProcessResult run_program(const std::filesystem::path& program,
                          const std::vector<std::string>& args,
                          const std::filesystem::path& dir,
                          const std::string& input, int timeout_seconds) {
  return run(program, args, dir, input, timeout_seconds, false);
}

ProcessResult run_program_output_closed(const std::filesystem::path& program,
                                        const std::vector<std::string>& args,
                                        const std::filesystem::path& dir,
                                        const std::string& input,
                                        int timeout_seconds) {
  return run(program, args, dir, input, timeout_seconds, true);
}

std::filesystem::path bin(const std::string& name) {
  return std::filesystem::path(ZL_BIN_DIR) / name;
}

std::filesystem::path source(const std::string& relative) {
  return std::filesystem::path(ZL_SOURCE_DIR) / relative;
}

}  // namespace zl::test
