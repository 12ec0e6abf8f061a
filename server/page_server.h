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

// What one connection and the whole server may take.
struct ServerLimits {
  int workers = 0;  // threads answering requests; 0: one per core, at least 4
  // Connections that may wait for a worker; one more is answered 503 at
  // once. Room for the bursts of a page and a few scripts, not a backlog.
  int queue = 256;
  int read_timeout_ms = 5000;   // a client that stalls in a request is dropped
  int write_timeout_ms = 5000;  // and one that does not read its answer
  int keep_alive_timeout_s = 2;  // an idle connection holds a worker this long
  int keep_alive_max = 100;      // requests on one connection
};

// The largest request body taken (413 beyond): a DATA.FIL and every option
// fit in a small part of it.
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;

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
  // From any thread but a signal handler; run() returns soon after (the
  // requests being answered are finished first).
  void stop();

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
int serve_pages(const std::string& host, int port, std::ostream& out,
                std::ostream& err);

}  // namespace zl

#endif  // ZLADDER_SERVER_PAGE_SERVER_H_
