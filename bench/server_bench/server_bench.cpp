// The page server's speed: the time of one design request at the server
// (the routing, the keyword run, the JSON written) for orders 3 to 11, and
// the requests per second of `zladder serve` for an order-7 design, pinned
// to 2 cores and to all of them, driven over loopback by clients with
// kept-alive connections on the other cores. A plain program that prints its
// figures:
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

// Requests per second of the server at `port` from `clients` connections
// on `cores`, for `seconds`. A connection that the server closes (its
// keep-alive limit) is opened again.
double throughput(int port, int clients, const std::vector<int>& cores, double seconds,
                  long& failures) {
  const std::string body = design_body(7);
  const std::string raw = "POST /api/design HTTP/1.1\r\nHost: localhost\r\n"
                          "Content-Type: application/json\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body;
  std::atomic<long> done{0}, failed{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int k = 0; k < clients; ++k) {
    threads.emplace_back([&] {
      pin(0, cores);
      auto client = std::make_unique<Client>(port);
      while (!stop) {
        if (client->request(raw)) {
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
  failures = failed;
  return n / elapsed;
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
  };
  const std::vector<int> rest(cores.begin() + 2, cores.end());
  const Run runs[] = {
      {"2 cores (2,3)", {cores[0], cores[1]}, rest},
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
    long failures = 0;
    const double rps = throughput(port, clients, r.clients, seconds, failures);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    close(output);
    std::printf("  server on %-14s %2d clients: %8.0f requests/s (%ld reconnects)\n", r.name,
                clients, rps, failures);
  }
  return 0;
}
