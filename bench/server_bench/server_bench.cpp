// The page server's speed: the time of one design request at the server
// (the routing, the keyword run, the JSON written) for orders 3 to 11, and
// the requests per second of `zladder serve` for an order-7 design and the
// 99th percentile of their times, pinned to 2 cores (alone, and with 200
// clients trickling a byte a second beside) and to all of them, driven
// over loopback by clients with kept-alive connections on the other cores.
// A plain program that prints its figures:
//   server_bench [SECONDS]        (default 3 s per throughput run)
// Cores 0 and 1 are left alone (kept free for timing elsewhere): the
// 2-core run puts the server on cores 2 and 3, its clients on the rest.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "server/page_server.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string design_body(int order) {
  return R"({"ripple": 0.5, "edge": "1MHz", "stopband": "1.3MHz", "order": )" +
         std::to_string(order) + R"(, "impedance": 50})";
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::vector<int> usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  sched_getaffinity(0, sizeof set, &set);
  std::vector<int> cores;
  for (int c = 2; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &set)) cores.push_back(c);
  }
  return cores;
}

void pin(pid_t pid, const std::vector<int>& cores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cores) CPU_SET(c, &set);
  sched_setaffinity(pid, sizeof set, &set);
}

// `zladder serve --port 0` on `cores`; its port (read from the line it
// prints), the child's pid in `pid`.
int start_server(const std::vector<int>& cores, pid_t& pid, int& output) {
  int out[2];
  if (pipe(out) != 0) return -1;
  pid = fork();
  if (pid == 0) {
    pin(0, cores);
    dup2(out[1], 1);
    close(out[0]);
    const std::string program = std::string(ZL_BIN_DIR) + "/zladder";
    execl(program.c_str(), program.c_str(), "serve", "--port", "0", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string line;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  output = out[0];  // open until the server has stopped (it prints then too)
  const std::size_t at = line.find("127.0.0.1:");
  return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 10);
}

// One kept-alive connection; request() sends the design and reads its
// answer whole (Content-Length), false when the connection failed.
class Client {
 public:
  explicit Client(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ok_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Client() { close(fd_); }
  bool request(const std::string& raw) {
    if (!ok_ || send(fd_, raw.data(), raw.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(raw.size())) {
      return false;
    }
    buffer_.clear();
    char buf[65536];
    for (;;) {
      const ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return false;
      buffer_.append(buf, static_cast<std::size_t>(n));
      const std::size_t head = buffer_.find("\r\n\r\n");
      if (head == std::string::npos) continue;
      const std::size_t at = buffer_.find("Content-Length: ");
      if (at == std::string::npos) return false;
      const std::size_t length = std::stoul(buffer_.substr(at + 16));
      if (buffer_.size() >= head + 4 + length) return buffer_.compare(9, 3, "200") == 0;
    }
  }

 private:
  int fd_;
  bool ok_ = false;
  std::string buffer_;
};

// 200 clients that each trickle a byte a second into a request that never
// ends, from one thread on `cores`, until stopped; one the server drops (it
// answers a trickle 408 after its 2 s grace) is opened again at once, so
// that 200 are trickling all along. `dropped` counts the drops.
class Tricklers {
 public:
  Tricklers(int port, int count, const std::vector<int>& cores)
      : thread_([this, port, count, cores] { run(port, count, cores); }) {}
  ~Tricklers() {
    stop_ = true;
    thread_.join();
  }
  long dropped() const { return dropped_; }

 private:
  static int connect_to(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
  }
  void run(int port, int count, const std::vector<int>& cores) {
    pin(0, cores);
    const std::string head = "POST /api/design HTTP/1.1\r\nHost: x\r\nContent-Length: 9999\r\n\r\n";
    std::vector<int> fds(static_cast<std::size_t>(count));
    std::vector<std::size_t> at(fds.size(), 0);
    for (int& fd : fds) fd = connect_to(port);
    while (!stop_) {
      for (std::size_t k = 0; k < fds.size(); ++k) {
        char buf[4096];
        const ssize_t got = recv(fds[k], buf, sizeof buf, MSG_DONTWAIT);
        const char c = at[k] < head.size() ? head[at[k]] : ' ';
        const bool waiting = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN);
        if (!waiting) {
          // Answered (408) or closed: a new one in its place.
          close(fds[k]);
          fds[k] = connect_to(port);
          at[k] = 0;
          ++dropped_;
          continue;
        }
        if (send(fds[k], &c, 1, MSG_NOSIGNAL) == 1) ++at[k];
      }
      for (int t = 0; t < 10 && !stop_; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (int fd : fds) close(fd);
  }

  std::atomic<bool> stop_{false};
  std::atomic<long> dropped_{0};
  std::thread thread_;
};

struct Load {
  double per_second = 0;
  double p99_ms = 0;
  long failures = 0;
};

// Requests per second of the server at `port` from `clients` connections
// on `cores`, for `seconds`, and the 99th percentile of their times. A
// connection that the server closes (its keep-alive limit) is opened again.
Load throughput(int port, int clients, const std::vector<int>& cores, double seconds) {
  const std::string body = design_body(7);
  const std::string raw = "POST /api/design HTTP/1.1\r\nHost: localhost\r\n"
                          "Content-Type: application/json\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body;
  std::atomic<long> done{0}, failed{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  std::vector<std::vector<double>> times(static_cast<std::size_t>(clients));
  for (int k = 0; k < clients; ++k) {
    threads.emplace_back([&, k] {
      pin(0, cores);
      auto client = std::make_unique<Client>(port);
      while (!stop) {
        const auto t0 = Clock::now();
        if (client->request(raw)) {
          times[static_cast<std::size_t>(k)].push_back(
              std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
          ++done;
        } else {
          ++failed;
          client = std::make_unique<Client>(port);
        }
      }
    });
  }
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  const long n = done;
  const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
  for (std::thread& t : threads) t.join();
  Load load;
  load.failures = failed;
  load.per_second = n / elapsed;
  std::vector<double> all;
  for (const auto& t : times) all.insert(all.end(), t.begin(), t.end());
  std::sort(all.begin(), all.end());
  if (!all.empty()) load.p99_ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
  return load;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  std::printf("Design request at the server, in process (median of 200):\n");
  for (int order = 3; order <= 11; order += 2) {
    std::vector<double> ms;
    for (int k = 0; k < 200; ++k) {
      const auto t0 = Clock::now();
      const zl::HttpAnswer a = zl::answer_request("POST", "/api/design", design_body(order));
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      if (a.status != 200) {
        std::printf("  order %d refused: %s\n", order, a.body.c_str());
        return 1;
      }
    }
    std::printf("  order %2d: %.3f ms\n", order, median(ms));
  }
  // What the page asks for with each design: the object with the response
  // arrays, the schematic, the deck and the CSV.
  std::printf("With the page's outputs (response, schematic_svg, netlist, csv; median of 50):\n");
  for (int order : {7, 11}) {
    std::string body = design_body(order);
    body.insert(body.size() - 1,
                R"(, "outputs": ["response", "schematic_svg", "netlist", "csv"])");
    std::vector<double> ms;
    for (int k = 0; k < 50; ++k) {
      const auto t0 = Clock::now();
      const zl::HttpAnswer a = zl::answer_request("POST", "/api/design", body);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      if (a.status != 200) {
        std::printf("  order %d refused: %s\n", order, a.body.c_str());
        return 1;
      }
    }
    std::printf("  order %2d: %.3f ms\n", order, median(ms));
  }

  const std::vector<int> cores = usable_cores();
  if (cores.size() < 3) {
    std::printf("Throughput: needs cores 2, 3 and one more\n");
    return 0;
  }
  struct Run {
    const char* name;
    std::vector<int> server, clients;
    int slow = 0;  // trickling clients beside the designs
  };
  const std::vector<int> rest(cores.begin() + 2, cores.end());
  const Run runs[] = {
      {"2 cores (2,3)", {cores[0], cores[1]}, rest},
      {"2 cores (2,3)", {cores[0], cores[1]}, rest, 200},
      {"all cores", cores, cores},
  };
  std::printf("Order-7 designs over loopback, kept-alive connections, %.1f s each:\n", seconds);
  for (const Run& r : runs) {
    pid_t pid = 0;
    int output = -1;
    const int port = start_server(r.server, pid, output);
    if (port <= 0) {
      std::printf("  %s: the server did not start\n", r.name);
      return 1;
    }
    const int clients = static_cast<int>(2 * r.server.size());
    std::unique_ptr<Tricklers> slow;
    if (r.slow > 0) {
      slow = std::make_unique<Tricklers>(port, r.slow, r.clients);
      std::this_thread::sleep_for(std::chrono::seconds(3));  // past the first drops
    }
    const Load load = throughput(port, clients, r.clients, seconds);
    const long dropped = slow ? slow->dropped() : 0;
    slow.reset();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    close(output);
    std::printf("  server on %-14s %2d clients: %8.0f requests/s, p99 %7.2f ms (%ld reconnects)",
                r.name, clients, load.per_second, load.p99_ms, load.failures);
    if (r.slow > 0) {
      std::printf(", beside %d clients trickling a byte a second (%ld dropped and reopened)",
                  r.slow, dropped);
    }
    std::printf("\n");
  }
  return 0;
}
