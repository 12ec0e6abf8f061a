// libzl_http.so: Debian's cpp-httplib behind the C seam of
// server/http_module.h. Every request goes to the program's one handler
// (routing is the program's), on a bounded pool of workers; a connection
// that finds the pool and its queue full is answered 503 at once by a
// separate refusing thread and closed, so that an overload never grows a
// queue.
#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/http_module.h"

namespace {

void put_message(char* message, std::size_t size, const std::string& text) {
  if (message == nullptr || size == 0) return;
  std::snprintf(message, size, "%s", text.c_str());
}

// Set on the refusing thread: every request it reads is answered 503.
thread_local bool t_refusing = false;

// A pool of `workers` threads with room for `queue` waiting connections
// beyond the idle workers. A connection beyond that goes to one refusing
// thread (its own queue bounded by kRefusalQueue); beyond that too the
// accepting thread refuses it itself. httplib hands the task queue a
// closure that reads, answers and closes one connection; a closure is
// always run, so that no socket is left open.
class BoundedPool : public httplib::TaskQueue {
 public:
  // Connections waiting for the refusing thread. Each is answered within
  // the read timeout (the refusal reads the request's head first).
  static constexpr std::size_t kRefusalQueue = 256;

  BoundedPool(int workers, int queue)
      : workers_(static_cast<std::size_t>(workers)),
        capacity_(static_cast<std::size_t>(queue)) {
    for (int k = 0; k < workers; ++k) {
      threads_.emplace_back([this] { work(); });
    }
    refuser_ = std::thread([this] { refuse(); });
  }

  void enqueue(std::function<void()> fn) override {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Counted from the jobs taken, not from the workers waiting: a
      // worker that has not started yet is free all the same.
      if (jobs_.size() + busy_ < workers_ + capacity_) {
        jobs_.push_back(std::move(fn));
        lock.unlock();
        cond_.notify_one();
        return;
      }
      if (refusals_.size() < kRefusalQueue) {
        refusals_.push_back(std::move(fn));
        lock.unlock();
        refusal_cond_.notify_one();
        return;
      }
    }
    t_refusing = true;
    fn();
    t_refusing = false;
  }

  void shutdown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      shutdown_ = true;
    }
    cond_.notify_all();
    refusal_cond_.notify_all();
    for (std::thread& t : threads_) t.join();
    refuser_.join();
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        cond_.wait(lock, [&] { return !jobs_.empty() || shutdown_; });
        if (jobs_.empty()) return;  // shut down, nothing left
        fn = std::move(jobs_.front());
        jobs_.pop_front();
        ++busy_;
      }
      fn();
      std::lock_guard<std::mutex> lock(mutex_);
      --busy_;
    }
  }

  void refuse() {
    t_refusing = true;
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        refusal_cond_.wait(lock, [&] { return !refusals_.empty() || shutdown_; });
        if (refusals_.empty()) return;
        fn = std::move(refusals_.front());
        refusals_.pop_front();
      }
      fn();
    }
  }

  const std::size_t workers_, capacity_;
  std::mutex mutex_;
  std::condition_variable cond_, refusal_cond_;
  std::deque<std::function<void()>> jobs_, refusals_;
  std::size_t busy_ = 0;  // workers running a job
  bool shutdown_ = false;
  std::vector<std::thread> threads_;
  std::thread refuser_;
};

struct HttpServer {
  ZlHttpConfig config;
  int socket = -1;  // the listening socket, once bound
  std::string host;
  ZlHttpHandler handler = nullptr;
  void* context = nullptr;
  httplib::Server server;
};

const char kJson[] = "application/json";

// Connections the kernel holds for the accepting thread.
constexpr int kBacklog = 1024;

// The JSON object of an error answer; `text` is the module's own, plain
// ASCII without quotes.
std::string error_body(const char* text) {
  return std::string("{\"error\": \"") + text + "\"}";
}

struct Sink {
  httplib::Response* response;
  bool answered = false;
};

extern "C" void respond_to(void* sink, int status, const char* content_type,
                           const char* body, std::size_t body_size) {
  Sink* s = static_cast<Sink*>(sink);
  s->response->status = status;
  s->response->set_content(body, body_size, content_type);
  s->answered = true;
}

void handle(HttpServer& h, const httplib::Request& req, httplib::Response& res) {
  Sink sink{&res};
  ZlHttpRequest r;
  r.method = req.method.c_str();
  r.path = req.path.c_str();
  r.body = req.body.data();
  r.body_size = req.body.size();
  r.respond = respond_to;
  r.sink = &sink;
  h.handler(h.context, &r);
  if (!sink.answered) {
    res.status = 500;
    res.set_content(error_body("no answer"), kJson);
  }
}

bool check_config(const ZlHttpConfig& c, std::string& why) {
  if (c.host == nullptr || *c.host == '\0') why = "no host";
  else if (c.port < 0 || c.port > 65535) why = "port outside 0 to 65535";
  else if (c.workers < 1 || c.workers > 1024) why = "workers outside 1 to 1024";
  else if (c.queue < 0 || c.queue > 65536) why = "queue outside 0 to 65536";
  else if (c.read_timeout_ms < 1 || c.write_timeout_ms < 1) why = "timeouts below 1 ms";
  else if (c.keep_alive_timeout_s < 1 || c.keep_alive_max < 1) why = "keep-alive limits below 1";
  else if (c.max_body < 1) why = "body limit below 1 byte";
  return why.empty();
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int zl_http_interface() {
  return zl::kHttpInterface;
}

__attribute__((visibility("default"))) void* zl_http_create(
    const ZlHttpConfig* config, ZlHttpHandler handler, void* context,
    char* message, std::size_t message_size) {
  std::string why;
  if (config == nullptr || handler == nullptr) {
    put_message(message, message_size, "no configuration or handler");
    return nullptr;
  }
  if (!check_config(*config, why)) {
    put_message(message, message_size, why);
    return nullptr;
  }
  try {
    auto h = std::make_unique<HttpServer>();
    h->config = *config;
    h->host = config->host;
    h->config.host = h->host.c_str();
    h->handler = handler;
    h->context = context;
    HttpServer* raw = h.get();
    httplib::Server& s = h->server;
    const int workers = config->workers;
    const int queue = config->queue;
    s.new_task_queue = [workers, queue] { return new BoundedPool(workers, queue); };
    s.set_read_timeout(config->read_timeout_ms / 1000,
                       (config->read_timeout_ms % 1000) * 1000);
    s.set_write_timeout(config->write_timeout_ms / 1000,
                        (config->write_timeout_ms % 1000) * 1000);
    s.set_keep_alive_timeout(config->keep_alive_timeout_s);
    s.set_keep_alive_max_count(static_cast<std::size_t>(config->keep_alive_max));
    s.set_payload_max_length(config->max_body);
    // An answer goes out in two writes (head, body): with Nagle's rule and
    // the client's delayed ACK the second would wait some 40 ms.
    s.set_tcp_nodelay(true);
    // httplib's default also sets SO_REUSEPORT, with which a second server
    // on the same port would silently share its connections: only
    // SO_REUSEADDR here (a restart may bind while old connections linger).
    s.set_socket_options([raw](socket_t sock) {
      int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      raw->socket = sock;
    });
    s.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
      // httplib compresses an answer in the best encoding the client takes:
      // brotli, at a cost of some 300 ms for the 300 KB of a design with
      // its outputs. The request is httplib's own object (const here only
      // by the handler's type): its Accept-Encoding is cut down to gzip,
      // a few milliseconds for the same answer.
      auto& headers = const_cast<httplib::Request&>(req).headers;
      const auto accepts = headers.find("Accept-Encoding");
      if (accepts != headers.end()) {
        const bool gzip = accepts->second.find("gzip") != std::string::npos;
        headers.erase(accepts);
        if (gzip) headers.emplace("Accept-Encoding", "gzip");
      }
      if (!t_refusing) return httplib::Server::HandlerResponse::Unhandled;
      res.status = 503;
      res.set_header("Connection", "close");
      res.set_header("Retry-After", "1");
      res.set_content(error_body("the server is busy; try again"), kJson);
      return httplib::Server::HandlerResponse::Handled;
    });
    const auto route = [raw](const httplib::Request& req, httplib::Response& res) {
      handle(*raw, req, res);
    };
    s.Get(".*", route);
    s.Post(".*", route);
    s.Put(".*", route);
    s.Patch(".*", route);
    s.Delete(".*", route);
    s.Options(".*", route);
    // What httplib answers itself (413, a request it cannot parse) gets
    // the same JSON shape as the program's refusals.
    s.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& res) {
      if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
      const char* text = res.status == 413   ? "the body is larger than the limit"
                         : res.status == 414 ? "the address is too long"
                         : res.status == 503 ? "the server is busy; try again"
                                             : "bad request";
      res.set_content(error_body(text), kJson);
      return httplib::Server::HandlerResponse::Handled;
    }));
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res,
                               std::exception_ptr) {
      res.status = 500;
      res.set_content(error_body("internal failure"), kJson);
    });
    return h.release();
  } catch (const std::exception& e) {
    put_message(message, message_size, e.what());
    return nullptr;
  }
}

__attribute__((visibility("default"))) int zl_http_bind(void* server, char* message,
                                                        std::size_t message_size) {
  HttpServer& h = *static_cast<HttpServer*>(server);
  int port = -1;
  if (h.config.port == 0) {
    port = h.server.bind_to_any_port(h.host);
  } else if (h.server.bind_to_port(h.host, h.config.port)) {
    port = h.config.port;
  }
  // httplib listens with a backlog of 5: a burst of connections (a page
  // and its scripts from several users, a load test) would wait for SYN
  // retries of a second or more. Listening again on the bound socket
  // raises it.
  if (port > 0 && h.socket >= 0) ::listen(h.socket, kBacklog);
  if (port <= 0) {
    put_message(message, message_size,
                "cannot listen on " + h.host + " port " + std::to_string(h.config.port) +
                    ": " + std::strerror(errno));
    return -1;
  }
  return port;
}

__attribute__((visibility("default"))) int zl_http_listen(void* server) {
  HttpServer& h = *static_cast<HttpServer*>(server);
  return h.server.listen_after_bind() ? 0 : -1;
}

__attribute__((visibility("default"))) void zl_http_stop(void* server) {
  static_cast<HttpServer*>(server)->server.stop();
}

__attribute__((visibility("default"))) void zl_http_destroy(void* server) {
  delete static_cast<HttpServer*>(server);
}

}  // extern "C"
