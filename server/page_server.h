// The design page's server (`zladder serve`): the page and its scripts from
// the program itself, and the API (server/api.h) on a bounded pool of
// threads. It keeps no state between requests and writes nothing on its
// disk, so any number of them may serve behind one load balancer.
#ifndef ZLADDER_SERVER_PAGE_SERVER_H_
#define ZLADDER_SERVER_PAGE_SERVER_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>

namespace zl {

// What one connection and the whole server may take. The connections are
// read and written by one thread of their own: a slow client holds a
// connection slot and its few KiB, never a worker.
struct ServerLimits {
  int workers = 0;  // threads answering requests; 0: one per core, at least 4
  // Requests read that may wait for a worker; one more is answered 503 at
  // once. Room for the bursts of a page and a few scripts, not a backlog.
  int queue = 256;
  // Connections open at once, and from one address (a page's browser opens
  // six; a load test from one machine a few hundred); one more is answered
  // 503 and closed at once. The total is kept below the descriptors the
  // process may open.
  int max_connections = 1024;
  int max_connections_per_peer = 256;
  // A request's head and body come within this time of its first byte (of
  // the connection's opening for its first request), else 408...
  int request_deadline_ms = 10000;
  // ...and, after the grace, at 1 KiB a second on average at least (a
  // whole request is a few hundred bytes: only a trickle is that slow).
  int min_rate_bytes_per_s = 1024;
  int rate_grace_ms = 2000;
  // An answer whose client takes none of it for this long is dropped, and
  // one not taken within this plus its size at the write rate.
  int write_timeout_ms = 5000;
  int min_write_rate_bytes_per_s = 256 * 1024;
  int keep_alive_timeout_s = 2;  // an idle connection is closed then
  int keep_alive_max = 100;      // requests on one connection
  // After SIGTERM or stop(): the runs in hand end within the 10 s that
  // bound a run, and their answers have the rest of this to be written.
  int shutdown_grace_ms = 20000;
};

// The largest request body taken (413 beyond): a DATA.FIL and every option
// fit in a small part of it.
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;

// The most memory one request may take: a request whose estimate passes it
// (server/answer_size.h, before any work: its answer, and the 6.5 times
// that making it takes) is answered 413 naming the key to lower. The
// answers held for slow readers count against the workers in units of
// it, so that the server's peak stays below (workers + 1) times this plus
// its base (some 7 MB).
inline constexpr std::size_t kMaxRequestBytes = 64 * 1024 * 1024;

struct HttpAnswer {
  int status = 200;
  std::string content_type;
  std::string body;
};

// The answer to one request, without the network: GET (and HEAD) of the
// page and its assets, POST of the API paths (server/api.h); 404 for a path
// that is neither, 405 for a method the path does not take, 413 for a body
// over kMaxBodyBytes. Never throws: a failure is a 500 with its line.
HttpAnswer answer_request(const std::string& method, const std::string& path,
                          const std::string& body);

// A server bound to host:port (0: a free port), answering once run() is
// called. Refused (zl::Failure, one line) when the transport module cannot
// be loaded or the address cannot be bound.
class PageServer {
 public:
  PageServer(const std::string& host, int port, const ServerLimits& limits = {});
  ~PageServer();  // stops; run() must have returned (or never been called)
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  int port() const { return port_; }
  // Answers until stop(); at most once.
  void run();
  // From any thread but a signal handler: no connection is taken after
  // it; the requests being answered are finished, those read and not
  // begun (and those half read) are answered 503 with Connection: close,
  // and run() returns once the answers are written (or the grace passed).
  void stop();
  // The same stop, without the wait.
  void request_stop();

 private:
  void* handle_ = nullptr;
  int port_ = 0;
  std::atomic<bool> stop_requested_{false};
  std::atomic<int> phase_{0};  // 0 before run(), 1 in it, 2 after it
  std::mutex mutex_;
  std::condition_variable ended_;
};

// `zladder serve`: serves until SIGINT or SIGTERM, printing the page's
// address to `out` once it is bound; a refusal is one line on `err`, 1.
// The first signal stops as stop() does (within the grace, 20 s, and
// status 0); a second one ends the process at once, by that signal.
int serve_pages(const std::string& host, int port, std::ostream& out,
                std::ostream& err);

}  // namespace zl

#endif  // ZLADDER_SERVER_PAGE_SERVER_H_
