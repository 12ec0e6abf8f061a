// libzl_http.so: the HTTP/1.1 transport behind the C seam of
// server/http_module.h.
//
// One I/O thread owns every connection: it accepts, reads requests, writes
// what the workers could not write at once and keeps every deadline, on
// non-blocking sockets under epoll. Only whole requests go to the workers,
// and a worker writes its answer only as far as the socket takes it without
// waiting, so that a client that trickles its request, or reads its answer
// slowly, holds a connection slot and a few KiB, never a worker. What a connection may take is bounded by the
// config: its request's head and body within a deadline and above a
// minimum rate, its answer taken within a deadline, and the connections
// open at once, in all and per peer address.
//
// Memory: a request being read holds at most the head limit plus the body
// limit; one being answered at most max_answer (the handler refuses more).
// The answers held for their clients count against the workers in whole
// units of max_answer, so that the requests being answered and the answers
// being written together stay below workers + 1 times max_answer.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/http_module.h"
#include "server/http_module/request_reader.h"

namespace {

using Clock = std::chrono::steady_clock;
using zl::http::ReadState;
using zl::http::RequestReader;

void put_message(char* message, std::size_t size, const std::string& text) {
  if (message == nullptr || size == 0) return;
  std::snprintf(message, size, "%s", text.c_str());
}

const char kJson[] = "application/json";

// The JSON object of an error answer; `text` is the module's own, plain
// ASCII without quotes.
std::string error_body(const std::string& text) {
  return "{\"error\": \"" + text + "\"}";
}

const char* reason_of(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 417: return "Expectation Failed";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return status < 400 ? "OK" : status < 500 ? "Bad Request" : "Server Error";
  }
}

bool compressible(const std::string& type) {
  return type.rfind("text/", 0) == 0 || type.rfind("application/json", 0) == 0 ||
         type.rfind("image/svg+xml", 0) == 0 || type.rfind("application/javascript", 0) == 0;
}

// Answers shorter than this go as they are: a gzip frame would save
// little and cost a round of zlib.
constexpr std::size_t kMinCompressed = 1024;

// `body` in a gzip frame; empty when zlib fails (the answer then goes
// uncompressed). Level 6 up to 1 MiB; beyond, level 1 (some 4 times as
// fast, a large table only a little larger).
std::string gzip(const std::string& body) {
  z_stream z{};
  const int level = body.size() <= (1u << 20) ? 6 : 1;
  if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out;
  out.resize(deflateBound(&z, static_cast<uLong>(body.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  z.avail_in = static_cast<uInt>(body.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int r = deflate(&z, Z_FINISH);
  const std::size_t made = out.size() - z.avail_out;
  deflateEnd(&z);
  if (r != Z_STREAM_END) return {};
  out.resize(made);
  return out;
}

// What a worker made: the status, type and body (compressed when the
// client takes it); the head is written by the I/O thread, which knows
// whether the connection stays open.
struct Answer {
  int status = 500;
  std::string content_type = kJson;
  std::string body;
  bool gzipped = false;
};

// The answer's bytes: its head, and its body unless the request was HEAD.
std::string answer_bytes(const Answer& a, bool close, bool head_only) {
  std::string out = "HTTP/1.1 " + std::to_string(a.status) + " " + reason_of(a.status) +
                    "\r\nContent-Type: " + a.content_type +
                    "\r\nContent-Length: " + std::to_string(a.body.size()) + "\r\n";
  if (a.gzipped) out += "Content-Encoding: gzip\r\n";
  if (compressible(a.content_type)) out += "Vary: Accept-Encoding\r\n";
  if (a.status == 503) out += "Retry-After: 1\r\n";
  out += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
  if (!head_only) out += a.body;
  return out;
}

// A whole request for a worker. The worker writes the answer to `fd` as
// far as the socket takes it at once (most answers whole, without waiting
// for the I/O thread), and hands the rest back. The I/O thread closes no
// connection whose request is with the workers, so `fd` stays its own.
struct Job {
  std::uint64_t id;
  int fd;
  std::string method, path, body;
  bool accepts_gzip, close_after, head_only;
};

struct Done {
  std::uint64_t id;
  std::string out;        // the answer's bytes
  std::size_t sent = 0;   // written by the worker
  std::size_t held = 0;   // body bytes counted with the workers
  bool failed = false;    // the socket refused them: the client is gone
};

struct Sink {
  Answer* answer;
  bool answered = false;
};

extern "C" void respond_to(void* sink, int status, const char* content_type,
                           const char* body, std::size_t body_size) {
  Sink* s = static_cast<Sink*>(sink);
  try {
    s->answer->status = status;
    s->answer->content_type = content_type ? content_type : kJson;
    s->answer->body.assign(body, body_size);
    s->answered = true;
  } catch (...) {
    s->answered = false;
  }
}

class HttpServer;

// The workers: they take whole requests from a queue and hand the answers
// back to the I/O thread. A worker starts a request only while the
// workers running and the answers held for their clients (in units of
// max_answer) leave a slot.
class Workers {
 public:
  Workers(int workers, int queue, std::size_t max_answer,
          std::function<void(Done&&)> done, ZlHttpHandler handler, void* context,
          const std::atomic<bool>* stopping)
      : stopping_(stopping),
        workers_(static_cast<std::size_t>(workers)),
        queue_(static_cast<std::size_t>(queue)),
        max_answer_(max_answer),
        done_(std::move(done)),
        handler_(handler),
        context_(context) {
    for (int k = 0; k < workers; ++k) threads_.emplace_back([this] { work(); });
  }
  ~Workers() { join(); }

  // Whether the job was taken: false when the queue is full.
  bool push(Job&& job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const std::size_t free_slots = workers_ - std::min(workers_, slots_taken());
      if (jobs_.size() >= queue_ + free_slots) return false;
      jobs_.push_back(std::move(job));
    }
    cond_.notify_one();
    return true;
  }

  // The jobs not begun, taken back (a stop answers them 503).
  std::vector<std::uint64_t> take_back() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::uint64_t> ids;
    for (const Job& j : jobs_) ids.push_back(j.id);
    jobs_.clear();
    return ids;
  }

  // Answer bytes taken into, or released from, the memory held for clients.
  void hold(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ += bytes;
  }
  void release(std::size_t bytes) {
    bool freed = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const std::size_t before = held_ / max_answer_;
      held_ -= std::min(held_, bytes);
      // Only a whole unit let go frees a worker's slot: the small answers
      // wake nobody.
      freed = held_ / max_answer_ < before;
    }
    if (freed) cond_.notify_all();
  }

  bool idle() {
    std::lock_guard<std::mutex> lock(mutex_);
    return busy_ == 0 && jobs_.empty();
  }

  void join() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
    }
    cond_.notify_all();
    for (std::thread& t : threads_) {
      if (t.joinable()) t.join();
    }
  }

 private:
  // Called with mutex_ held. Whole units only: the small answers of many
  // slow readers take no worker, and what is held stays below one more
  // max_answer than the units counted.
  std::size_t slots_taken() const { return busy_ + held_ / max_answer_; }

  void work() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        cond_.wait(lock, [&] {
          return ending_ || (!jobs_.empty() && slots_taken() < workers_);
        });
        if (ending_) return;  // what is left has no connection any more
        job = std::move(jobs_.front());
        jobs_.pop_front();
        ++busy_;
      }
      Done d;
      d.id = job.id;
      {
        Answer a = answer(job);
        d.held = a.body.size();
        {
          // Free again before the answer goes out: a client that sends
          // its next request the moment it has the answer finds the slot.
          std::lock_guard<std::mutex> lock(mutex_);
          held_ += d.held;
          --busy_;
        }
        try {
          d.out = answer_bytes(a, job.close_after || stopping_->load(), job.head_only);
        } catch (...) {
          d.failed = true;  // no memory for the bytes: the connection is dropped
        }
      }
      while (!d.failed && d.sent < d.out.size()) {
        const ssize_t n = ::send(job.fd, d.out.data() + d.sent, d.out.size() - d.sent,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
          d.sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
          continue;
        } else {
          d.failed = !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
          break;  // the rest goes when the socket takes it, from the I/O thread
        }
      }
      done_(std::move(d));
    }
  }

  Answer answer(const Job& job) {
    Answer a;
    Sink sink{&a};
    ZlHttpRequest r;
    r.method = job.method.c_str();
    r.path = job.path.c_str();
    r.body = job.body.data();
    r.body_size = job.body.size();
    r.respond = respond_to;
    r.sink = &sink;
    try {
      handler_(context_, &r);
    } catch (...) {
      sink.answered = false;
    }
    if (!sink.answered) {
      a = Answer{};
      a.body = error_body("no answer");
      return a;
    }
    if (job.accepts_gzip && a.body.size() >= kMinCompressed && compressible(a.content_type)) {
      try {
        std::string z = gzip(a.body);
        if (!z.empty()) {
          a.body = std::move(z);
          a.gzipped = true;
        }
      } catch (...) {
        // no memory for the frame: the answer goes as it is
      }
    }
    return a;
  }

  const std::atomic<bool>* stopping_;
  const std::size_t workers_, queue_, max_answer_;
  std::function<void(Done&&)> done_;
  ZlHttpHandler handler_;
  void* context_;
  std::mutex mutex_;
  std::condition_variable cond_;
  std::deque<Job> jobs_;
  std::size_t busy_ = 0;
  std::size_t held_ = 0;  // answer bytes made and not yet written
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

enum class Phase {
  kReading,   // a request (or the wait for one)
  kQueued,    // a whole request is with the workers (waiting, or being answered)
  kWriting,   // the answer goes out
  kDraining,  // written and shut for writing: the client's rest is read and dropped
};

struct Connection {
  int fd = -1;
  std::uint64_t id = 0;
  std::string peer;
  Phase phase = Phase::kReading;
  std::unique_ptr<RequestReader> reader;
  std::string in;  // bytes read and not yet given to the reader
  Clock::time_point opened, started, last_progress, write_deadline, drain_deadline;
  bool started_request = false;  // a byte of the current request came
  bool peer_closed = false;      // the client shut its side
  bool close_after = false;      // closed once the answer is written
  bool continue_sent = false;
  bool head_only = false;        // a HEAD request: no body is written
  int served = 0;
  std::string out;
  std::size_t out_sent = 0;
  std::size_t held = 0;  // answer bytes counted with the workers
  std::size_t drained = 0;
  std::uint32_t events = 0;
  bool watched = false;  // added to the epoll set
  bool gone = false;     // the client went while its request was with the workers
};

// Bytes read and dropped from a client after its answer, at most, and how
// long: enough for the rest of a refused request to arrive, so that the
// close does not reset the answer before the client reads it.
constexpr std::size_t kMaxDrained = 1 << 20;
constexpr auto kDrainTime = std::chrono::seconds(2);
// How often the deadlines are swept: they are kept to this.
constexpr auto kSweep = std::chrono::milliseconds(100);
// File descriptors kept for everything else of the process (PLplot's
// files, the program's own).
constexpr int kReservedDescriptors = 64;
constexpr int kBacklog = 1024;

class HttpServer {
 public:
  HttpServer(const ZlHttpConfig& c, ZlHttpHandler handler, void* context)
      : config_(c), host_(c.host), handler_(handler), context_(context) {
    config_.host = host_.c_str();
  }
  ~HttpServer() {
    if (listener_ >= 0) ::close(listener_);
    if (wake_ >= 0) ::close(wake_);
    if (epoll_ >= 0) ::close(epoll_);
    if (spare_ >= 0) ::close(spare_);
  }

  int bind(std::string& why);
  int listen();
  void stop() {
    stop_requested_.store(true);
    wake();
  }

 private:
  void wake() {
    if (wake_ < 0) return;
    const std::uint64_t one = 1;
    const ssize_t n = ::write(wake_, &one, sizeof one);
    (void)n;
  }
  void watch(Connection& c, std::uint32_t events);
  void unwatch(Connection& c);
  void accept_all();
  void refuse_connection(int fd, const std::string& line);
  void on_event(Connection& c, std::uint32_t events);
  void read_from(Connection& c);
  void take_input(Connection& c);
  void dispatch(Connection& c);
  void answer_now(Connection& c, int status, const std::string& line);
  void start_writing(Connection& c, Answer&& a);
  void written_out(Connection& c);  // c.out from c.out_sent on goes out
  void write_to(Connection& c);
  void written(Connection& c);
  void close(Connection& c);
  void finish_done();
  void sweep(Clock::time_point now);
  void begin_stop(Clock::time_point now);
  std::size_t per_peer(const std::string& peer) const {
    const auto it = peers_.find(peer);
    return it == peers_.end() ? 0 : it->second;
  }

  ZlHttpConfig config_;
  std::string host_;
  ZlHttpHandler handler_;
  void* context_;
  int listener_ = -1, wake_ = -1, epoll_ = -1, spare_ = -1;
  std::size_t max_connections_ = 0;
  std::atomic<bool> stop_requested_{false};
  bool stopping_ = false;
  std::atomic<bool> stopping_flag_{false};  // stopping_, for the workers
  Clock::time_point stop_deadline_;
  std::uint64_t next_id_ = 1;
  std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections_;
  std::map<std::string, std::size_t> peers_;
  std::unique_ptr<Workers> workers_;
  std::mutex done_mutex_;
  std::vector<Done> done_;  // under done_mutex_
};

int HttpServer::bind(std::string& why) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(config_.port);
  const std::string where = "cannot listen on " + host_ + " port " + port + ": ";
  const int g = ::getaddrinfo(host_.c_str(), port.c_str(), &hints, &found);
  if (g != 0) {
    why = where + ::gai_strerror(g);
    return -1;
  }
  int error = 0;
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            a->ai_protocol);
    if (fd < 0) {
      error = errno;
      continue;
    }
    // SO_REUSEADDR only (a restart may bind while old connections linger):
    // with SO_REUSEPORT a second server on the port would silently share
    // its connections.
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (a->ai_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, kBacklog) == 0) {
      listener_ = fd;
      break;
    }
    error = errno;
    ::close(fd);
  }
  ::freeaddrinfo(found);
  if (listener_ < 0) {
    why = where + std::strerror(error);
    return -1;
  }
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &size);
  const int p = bound.ss_family == AF_INET6
                    ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                    : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  if (wake_ < 0 || epoll_ < 0) {
    why = std::string("cannot start the server: ") + std::strerror(errno);
    return -1;
  }
  // The connections, within the descriptors the process may open.
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  const long room = files.rlim_cur == RLIM_INFINITY ? 1 << 20
                                                    : static_cast<long>(files.rlim_cur);
  max_connections_ = static_cast<std::size_t>(std::max<long>(
      1, std::min<long>(config_.max_connections, room - kReservedDescriptors)));
  // One descriptor kept spare: when the process has none left, it is let go
  // to accept and close a connection (else the listener would stay ready
  // and the loop spin).
  spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  return p;
}

void HttpServer::unwatch(Connection& c) {
  if (!c.watched) return;
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
  c.watched = false;
  c.events = 0;
}

void HttpServer::watch(Connection& c, std::uint32_t events) {
  if (c.watched && c.events == events) return;
  epoll_event e{};
  e.events = events;
  e.data.u64 = c.id;
  ::epoll_ctl(epoll_, c.watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd, &e);
  c.watched = true;
  c.events = events;
}

std::string peer_of(const sockaddr_storage& a) {
  char text[INET6_ADDRSTRLEN] = "";
  if (a.ss_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&a)->sin_addr, text, sizeof text);
  } else if (a.ss_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&a)->sin6_addr, text,
                sizeof text);
  }
  return text;
}

void HttpServer::refuse_connection(int fd, const std::string& line) {
  // What the client sent already is read first, so that the close does not
  // reset the answer.
  char buf[16384];
  while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
  }
  // Written at once as far as the socket takes it: the connection is
  // never watched.
  Answer refusal;
  refusal.status = 503;
  refusal.body = error_body(line);
  const std::string a = answer_bytes(refusal, true, false);
  const ssize_t n = ::send(fd, a.data(), a.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  (void)n;
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

void HttpServer::accept_all() {
  for (;;) {
    sockaddr_storage addr{};
    socklen_t size = sizeof addr;
    const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&addr), &size,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if ((errno == EMFILE || errno == ENFILE) && spare_ >= 0) {
        ::close(spare_);
        const int extra = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (extra >= 0) refuse_connection(extra, "the server has no room for a connection");
        spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        continue;
      }
      return;  // EAGAIN: none left
    }
    const std::string peer = peer_of(addr);
    if (connections_.size() >= max_connections_) {
      refuse_connection(fd, "the server has too many connections; try again");
      continue;
    }
    if (per_peer(peer) >= static_cast<std::size_t>(config_.max_connections_per_peer)) {
      refuse_connection(fd, "too many connections from one address; try again");
      continue;
    }
    int yes = 1;
    // An answer goes out in two writes at most (head, body): without
    // TCP_NODELAY the second could wait for the client's delayed ACK.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    c->id = next_id_++;
    c->peer = peer;
    c->opened = c->started = c->last_progress = Clock::now();
    c->reader = std::make_unique<RequestReader>(config_.max_body);
    ++peers_[peer];
    Connection& ref = *c;
    connections_.emplace(c->id, std::move(c));
    watch(ref, EPOLLIN | EPOLLRDHUP);
  }
}

void HttpServer::on_event(Connection& c, std::uint32_t events) {
  if (c.phase == Phase::kReading || c.phase == Phase::kDraining) {
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) read_from(c);
    return;
  }
  // Gone altogether: nothing can be written to it. A connection whose
  // request is with the workers is closed once its answer comes back (a
  // worker may be writing to it).
  if (events & (EPOLLHUP | EPOLLERR)) {
    if (c.phase == Phase::kWriting) return close(c);
    c.gone = true;
    unwatch(c);
    return;
  }
  if (events & EPOLLRDHUP) {
    // Shut for writing only (a half-closed client): its answer is still
    // written; the shut is no longer watched (it would be reported again
    // and again).
    c.peer_closed = true;
    watch(c, c.phase == Phase::kWriting ? std::uint32_t{EPOLLOUT} : 0u);
  }
  if ((events & EPOLLOUT) && c.phase == Phase::kWriting) write_to(c);
}

void HttpServer::read_from(Connection& c) {
  char buf[16384];
  // At most 64 KiB a turn, so that one fast client does not starve the rest.
  for (int turn = 0; turn < 4; ++turn) {
    const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n > 0) {
      if (c.phase == Phase::kDraining) {
        c.drained += static_cast<std::size_t>(n);
        if (c.drained > kMaxDrained) return close(c);
        continue;
      }
      if (!c.started_request) {
        c.started_request = true;
        if (c.served > 0) c.started = Clock::now();
      }
      c.in.append(buf, static_cast<std::size_t>(n));
      take_input(c);
      if (c.phase != Phase::kReading) return;
      continue;
    }
    if (n == 0) {
      // The client shut its side. A request it finished has gone to a
      // worker already and is answered (the read stops at a whole
      // request); a half one will never be finished.
      return close(c);
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return close(c);
    return;
  }
}

void HttpServer::take_input(Connection& c) {
  while (c.phase == Phase::kReading && !c.in.empty()) {
    const std::size_t used = c.reader->feed(c.in);
    c.in.erase(0, used);
    switch (c.reader->state()) {
      case ReadState::kComplete:
        return dispatch(c);
      case ReadState::kRefused:
        return answer_now(c, c.reader->refusal_status(), c.reader->refusal_line());
      case ReadState::kBody:
        if (c.reader->request().expects_continue && !c.continue_sent) {
          static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
          const ssize_t n =
              ::send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
          (void)n;  // a client that gets none sends its body after a wait
          c.continue_sent = true;
        }
        break;
      case ReadState::kHead:
        break;
    }
    if (used == 0) break;
  }
}

void HttpServer::dispatch(Connection& c) {
  zl::http::Request& r = c.reader->request();
  c.close_after = !r.keep_alive || c.served + 1 >= config_.keep_alive_max;
  c.head_only = r.method == "HEAD";
  if (stopping_) return answer_now(c, 503, "the server is stopping");
  Job job;
  job.id = c.id;
  job.fd = c.fd;
  job.close_after = c.close_after;
  job.head_only = c.head_only;
  job.method = std::move(r.method);
  job.path = r.target.substr(0, r.target.find('?'));
  job.body = std::move(r.body);
  job.accepts_gzip = r.accepts_gzip;
  if (!workers_->push(std::move(job))) {
    c.close_after = true;
    return answer_now(c, 503, "the server is busy; try again");
  }
  c.phase = Phase::kQueued;
  // Nothing more is read until the answer is written (pipelined requests
  // wait in the socket): the connection holds one request at a time.
  watch(c, EPOLLRDHUP);
  if (c.peer_closed) watch(c, 0);
}

void HttpServer::answer_now(Connection& c, int status, const std::string& line) {
  Answer a;
  a.status = status;
  a.body = error_body(line);
  c.close_after = true;
  workers_->hold(a.body.size());
  start_writing(c, std::move(a));
}

void HttpServer::start_writing(Connection& c, Answer&& a) {
  if (stopping_) c.close_after = true;
  c.held = a.body.size();
  c.out = answer_bytes(a, c.close_after, c.head_only);
  c.out_sent = 0;
  written_out(c);
}

void HttpServer::written_out(Connection& c) {
  if (stopping_) c.close_after = true;
  c.phase = Phase::kWriting;
  const auto now = Clock::now();
  c.last_progress = now;
  c.write_deadline =
      now + std::chrono::milliseconds(config_.write_timeout_ms) +
      std::chrono::milliseconds(static_cast<long long>(
          1000.0 * static_cast<double>(c.out.size()) / config_.min_write_rate_bytes_per_s));
  write_to(c);
}

void HttpServer::write_to(Connection& c) {
  while (c.out_sent < c.out.size()) {
    const ssize_t n = ::send(c.fd, c.out.data() + c.out_sent, c.out.size() - c.out_sent,
                             MSG_NOSIGNAL);
    if (n > 0) {
      c.out_sent += static_cast<std::size_t>(n);
      c.last_progress = Clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      watch(c, std::uint32_t{EPOLLOUT} | (c.peer_closed ? 0u : std::uint32_t{EPOLLRDHUP}));
      return;
    }
    return close(c);  // the client is gone
  }
  written(c);
}

void HttpServer::written(Connection& c) {
  workers_->release(c.held);
  c.held = 0;
  c.out.clear();
  c.out.shrink_to_fit();
  ++c.served;
  if (c.close_after || c.peer_closed) {
    if (c.peer_closed) return close(c);
    // Shut for writing, then the client's rest is read and dropped until
    // it closes: a close with unread bytes would reset the connection and
    // could take the answer with it.
    ::shutdown(c.fd, SHUT_WR);
    c.phase = Phase::kDraining;
    c.drain_deadline = Clock::now() + kDrainTime;
    c.in.clear();
    watch(c, EPOLLIN | EPOLLRDHUP);
    return;
  }
  c.phase = Phase::kReading;
  c.reader = std::make_unique<RequestReader>(config_.max_body);
  c.continue_sent = false;
  c.head_only = false;
  c.started = c.last_progress = Clock::now();
  c.started_request = !c.in.empty();
  watch(c, EPOLLIN | EPOLLRDHUP);
  take_input(c);  // a pipelined request already read
}

void HttpServer::close(Connection& c) {
  if (c.held > 0) workers_->release(c.held);
  ::close(c.fd);
  const auto p = peers_.find(c.peer);
  if (p != peers_.end() && --p->second == 0) peers_.erase(p);
  connections_.erase(c.id);  // c is gone
}

void HttpServer::finish_done() {
  std::vector<Done> done;
  {
    std::lock_guard<std::mutex> lock(done_mutex_);
    done.swap(done_);
  }
  for (Done& d : done) {
    const auto it = connections_.find(d.id);
    if (it == connections_.end()) {
      workers_->release(d.held);
      continue;
    }
    Connection& c = *it->second;
    c.held = d.held;
    if (c.gone || d.failed) {
      close(c);
      continue;
    }
    c.out = std::move(d.out);
    c.out_sent = d.sent;
    written_out(c);
  }
}

void HttpServer::sweep(Clock::time_point now) {
  using std::chrono::milliseconds;
  std::vector<std::uint64_t> ids;
  ids.reserve(connections_.size());
  for (const auto& entry : connections_) ids.push_back(entry.first);
  for (std::uint64_t id : ids) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) continue;
    Connection& c = *it->second;
    switch (c.phase) {
      case Phase::kReading: {
        if (!c.started_request && c.served > 0) {
          // Idle between requests.
          if (now - c.last_progress > std::chrono::seconds(config_.keep_alive_timeout_s)) close(c);
          break;
        }
        const auto elapsed = now - c.started;
        if (elapsed > milliseconds(config_.request_deadline_ms)) {
          answer_now(c, 408, "the request did not come within " +
                                 std::to_string(config_.request_deadline_ms / 1000) + " s");
        } else if (elapsed > milliseconds(config_.rate_grace_ms)) {
          const double seconds = std::chrono::duration<double>(elapsed).count();
          if (static_cast<double>(c.reader->taken()) <
              config_.min_rate_bytes_per_s * seconds) {
            if (c.reader->taken() == 0 && c.served == 0) {
              close(c);  // a connection that never sent a byte
            } else {
              answer_now(c, 408, "the request came slower than " +
                                     std::to_string(config_.min_rate_bytes_per_s) +
                                     " bytes a second");
            }
          }
        }
        break;
      }
      case Phase::kWriting:
        if (now > c.write_deadline ||
            now - c.last_progress > milliseconds(config_.write_timeout_ms)) {
          close(c);
        }
        break;
      case Phase::kDraining:
        if (now > c.drain_deadline) close(c);
        break;
      case Phase::kQueued:
        break;  // the run's own work bound ends it
    }
  }
}

void HttpServer::begin_stop(Clock::time_point now) {
  stopping_ = true;
  stopping_flag_.store(true);
  stop_deadline_ = now + std::chrono::milliseconds(config_.shutdown_grace_ms);
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, listener_, nullptr);
  ::close(listener_);
  listener_ = -1;
  // Those read and not begun: 503, closed.
  for (std::uint64_t id : workers_->take_back()) {
    const auto it = connections_.find(id);
    if (it != connections_.end()) answer_now(*it->second, 503, "the server is stopping");
  }
  std::vector<std::uint64_t> ids;
  for (const auto& entry : connections_) ids.push_back(entry.first);
  for (std::uint64_t id : ids) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) continue;
    Connection& c = *it->second;
    if (c.phase != Phase::kReading) {
      c.close_after = true;  // its answer is written, then it closes
    } else if (c.started_request || c.reader->taken() > 0) {
      answer_now(c, 503, "the server is stopping");  // half read
    } else {
      close(c);  // idle: nothing asked
    }
  }
}

int HttpServer::listen() {
  if (listener_ < 0 || epoll_ < 0) return -1;
  workers_ = std::make_unique<Workers>(
      config_.workers, config_.queue, config_.max_answer,
      [this](Done&& d) {
        {
          std::lock_guard<std::mutex> lock(done_mutex_);
          done_.push_back(std::move(d));
        }
        wake();
      },
      handler_, context_, &stopping_flag_);
  constexpr std::uint64_t kListener = 0;
  constexpr std::uint64_t kWake = ~std::uint64_t{0};
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.u64 = kListener;
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &e);
  e.data.u64 = kWake;
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &e);
  std::vector<epoll_event> events(256);
  Clock::time_point last_sweep = Clock::now();
  for (;;) {
    const int n = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()),
                               static_cast<int>(kSweep.count()));
    for (int k = 0; k < n; ++k) {
      const std::uint64_t id = events[k].data.u64;
      if (id == kListener) {
        if (listener_ >= 0) accept_all();
      } else if (id == kWake) {
        std::uint64_t count = 0;
        const ssize_t r = ::read(wake_, &count, sizeof count);
        (void)r;
      } else {
        const auto it = connections_.find(id);
        if (it != connections_.end()) on_event(*it->second, events[k].events);
      }
    }
    finish_done();
    const auto now = Clock::now();
    if (stop_requested_.load() && !stopping_) begin_stop(now);
    if (now - last_sweep >= kSweep) {
      sweep(now);
      last_sweep = now;
    }
    if (stopping_) {
      if (connections_.empty() && workers_->idle()) break;
      if (now > stop_deadline_) break;
    }
  }
  // Whatever is left after the grace is closed, once the workers have ended
  // their runs (a worker may be writing to its connection).
  workers_->join();
  std::vector<std::uint64_t> ids;
  for (const auto& entry : connections_) ids.push_back(entry.first);
  for (std::uint64_t id : ids) {
    const auto it = connections_.find(id);
    if (it != connections_.end()) close(*it->second);
  }
  {
    std::lock_guard<std::mutex> lock(done_mutex_);
    done_.clear();
  }
  workers_.reset();
  return 0;
}

bool check_config(const ZlHttpConfig& c, std::string& why) {
  if (c.host == nullptr || *c.host == '\0') why = "no host";
  else if (c.port < 0 || c.port > 65535) why = "port outside 0 to 65535";
  else if (c.workers < 1 || c.workers > 1024) why = "workers outside 1 to 1024";
  else if (c.queue < 0 || c.queue > 65536) why = "queue outside 0 to 65536";
  else if (c.max_connections < 1 || c.max_connections_per_peer < 1) why = "connection caps below 1";
  else if (c.request_deadline_ms < 1 || c.write_timeout_ms < 1) why = "deadlines below 1 ms";
  else if (c.min_rate_bytes_per_s < 0 || c.rate_grace_ms < 0) why = "negative rate limits";
  else if (c.min_write_rate_bytes_per_s < 1) why = "write rate below 1 byte a second";
  else if (c.keep_alive_timeout_s < 1 || c.keep_alive_max < 1) why = "keep-alive limits below 1";
  else if (c.max_body < 1 || c.max_answer < 1) why = "body or answer limit below 1 byte";
  else if (c.shutdown_grace_ms < 0) why = "negative shutdown grace";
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
    return new HttpServer(*config, handler, context);
  } catch (const std::exception& e) {
    put_message(message, message_size, e.what());
    return nullptr;
  }
}

__attribute__((visibility("default"))) int zl_http_bind(void* server, char* message,
                                                        std::size_t message_size) {
  std::string why;
  try {
    const int port = static_cast<HttpServer*>(server)->bind(why);
    if (port < 0) put_message(message, message_size, why);
    return port;
  } catch (const std::exception& e) {
    put_message(message, message_size, e.what());
    return -1;
  }
}

__attribute__((visibility("default"))) int zl_http_listen(void* server) {
  try {
    return static_cast<HttpServer*>(server)->listen();
  } catch (...) {
    return -1;
  }
}

__attribute__((visibility("default"))) void zl_http_stop(void* server) {
  static_cast<HttpServer*>(server)->stop();
}

__attribute__((visibility("default"))) void zl_http_destroy(void* server) {
  delete static_cast<HttpServer*>(server);
}

}  // extern "C"
