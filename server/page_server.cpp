#include "server/page_server.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "common/failure.h"
#include "server/answer_size.h"
#include "server/api.h"
#include "server/assets.h"
#include "server/http_module.h"

namespace zl {

namespace {

namespace fs = std::filesystem;

const char kJson[] = "application/json";

HttpAnswer error_answer(int status, const std::string& line) {
  return {status, kJson, api_error_body(line)};
}

const Asset* find_asset(const std::string& path) {
  const std::string p = path == "/index.html" ? "/" : path;
  for (std::size_t k = 0; k < kAssetCount; ++k) {
    if (p == kAssets[k].path) return &kAssets[k];
  }
  return nullptr;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path with its %XX escapes decoded; none when an escape is not two
// hex digits or stands for a NUL or another control byte, which no page
// or API path holds (so "/app.js%00.html" names nothing, not app.js).
std::optional<std::string> decoded_path(const std::string& path) {
  std::string p;
  p.reserve(path.size());
  for (std::size_t k = 0; k < path.size(); ++k) {
    if (path[k] != '%') {
      p += path[k];
      continue;
    }
    if (k + 2 >= path.size()) return std::nullopt;
    const int hi = hex_digit(path[k + 1]), lo = hex_digit(path[k + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    const int byte = hi * 16 + lo;
    if (byte < 0x20 || byte == 0x7f) return std::nullopt;
    p += static_cast<char>(byte);
    k += 2;
  }
  return p;
}

// The transport module, loaded from the folder of the running program
// (never from the search path or the working folder) by the first server
// of the process, and kept.
struct HttpModule {
  HttpCreateFunction create = nullptr;
  HttpBindFunction bind = nullptr;
  HttpListenFunction listen = nullptr;
  HttpStopFunction stop = nullptr;
  HttpDestroyFunction destroy = nullptr;
};

std::mutex g_module_mutex;
std::optional<HttpModule> g_module;  // under g_module_mutex

const HttpModule& http_module() {
  std::lock_guard<std::mutex> lock(g_module_mutex);
  if (g_module) return *g_module;
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) raise_bad_input("cannot find the running program's folder: " + ec.message());
  const fs::path path = program.parent_path() / kHttpModuleFile;
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    raise_bad_input("cannot load the server module: " +
                    std::string(why ? why : path.c_str()));
  }
  const auto interface =
      reinterpret_cast<HttpInterfaceFunction>(::dlsym(handle, kHttpInterfaceSymbol));
  HttpModule m;
  m.create = reinterpret_cast<HttpCreateFunction>(::dlsym(handle, kHttpCreateSymbol));
  m.bind = reinterpret_cast<HttpBindFunction>(::dlsym(handle, kHttpBindSymbol));
  m.listen = reinterpret_cast<HttpListenFunction>(::dlsym(handle, kHttpListenSymbol));
  m.stop = reinterpret_cast<HttpStopFunction>(::dlsym(handle, kHttpStopSymbol));
  m.destroy = reinterpret_cast<HttpDestroyFunction>(::dlsym(handle, kHttpDestroySymbol));
  if (!interface || !m.create || !m.bind || !m.listen || !m.stop || !m.destroy ||
      interface() != kHttpInterface) {
    ::dlclose(handle);
    raise_bad_input("the server module " + path.string() +
                    " is not the one built with this program");
  }
  g_module = m;
  return *g_module;
}

extern "C" void handle_request(void*, const ZlHttpRequest* r) {
  HttpAnswer a;
  try {
    a = answer_request(r->method, r->path, std::string(r->body, r->body_size));
  } catch (...) {
    a = {500, kJson, "{\"error\": \"internal failure\"}"};
  }
  r->respond(r->sink, a.status, a.content_type.c_str(), a.body.data(), a.body.size());
}

int default_workers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::max(4u, std::min(cores, 256u)));
}

// The address as a URL shows it: an IPv6 one in brackets.
std::string url_of(const std::string& host, int port) {
  const std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return "http://" + h + ":" + std::to_string(port) + "/";
}

}  // namespace

HttpAnswer answer_request(const std::string& method, const std::string& sent_path,
                          const std::string& body) {
  try {
    const std::optional<std::string> decoded = decoded_path(sent_path);
    if (!decoded) {
      return error_answer(404, "no such page: " + sent_path);
    }
    const std::string& path = *decoded;
    const bool reading = method == "GET" || method == "HEAD";
    if (const Asset* a = find_asset(path)) {
      if (!reading) return error_answer(405, path + " takes GET only");
      return {200, a->content_type,
              std::string(reinterpret_cast<const char*>(a->data), a->size)};
    }
    if (is_api_path(path)) {
      if (method != "POST") return error_answer(405, path + " takes POST only");
      if (body.size() > kMaxBodyBytes) {
        return error_answer(413, "the body is larger than 64 KiB");
      }
      if (const auto refusal = answer_size_refusal(path.substr(5), body, kMaxRequestBytes)) {
        return error_answer(413, *refusal);
      }
      const ApiAnswer api = answer_api(path, body);
      return {api.status, kJson, api.body};
    }
    return error_answer(404, "no such page: " + path);
  } catch (const std::exception& e) {
    return error_answer(500, e.what());
  }
}

PageServer::PageServer(const std::string& host, int port, const ServerLimits& limits) {
  const HttpModule& m = http_module();
  ZlHttpConfig c;
  c.host = host.c_str();
  c.port = port;
  c.workers = limits.workers > 0 ? limits.workers : default_workers();
  c.queue = limits.queue;
  c.max_connections = limits.max_connections;
  c.max_connections_per_peer = limits.max_connections_per_peer;
  c.request_deadline_ms = limits.request_deadline_ms;
  c.min_rate_bytes_per_s = limits.min_rate_bytes_per_s;
  c.rate_grace_ms = limits.rate_grace_ms;
  c.write_timeout_ms = limits.write_timeout_ms;
  c.min_write_rate_bytes_per_s = limits.min_write_rate_bytes_per_s;
  c.keep_alive_timeout_s = limits.keep_alive_timeout_s;
  c.keep_alive_max = limits.keep_alive_max;
  c.max_body = kMaxBodyBytes;
  c.max_answer = kMaxRequestBytes;
  c.shutdown_grace_ms = limits.shutdown_grace_ms;
  char message[512] = "";
  handle_ = m.create(&c, handle_request, nullptr, message, sizeof message);
  if (!handle_) raise_bad_input(std::string("cannot start the server: ") + message);
  port_ = m.bind(handle_, message, sizeof message);
  if (port_ <= 0) {
    m.destroy(handle_);
    handle_ = nullptr;
    raise_bad_input(message);
  }
}

PageServer::~PageServer() {
  stop();
  if (handle_) http_module().destroy(handle_);
}

void PageServer::run() {
  int idle = 0;
  if (!phase_.compare_exchange_strong(idle, 1)) return;
  // A stop() before this point has been seen (its flag is set before it
  // reads the phase), or it sees phase 1 and stops the listener.
  if (!stop_requested_) http_module().listen(handle_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    phase_ = 2;
  }
  ended_.notify_all();
}

void PageServer::request_stop() {
  stop_requested_ = true;
  // Kept by the transport: a stop before it listens ends its listening at
  // once.
  if (handle_) http_module().stop(handle_);
}

void PageServer::stop() {
  request_stop();
  std::unique_lock<std::mutex> lock(mutex_);
  ended_.wait(lock, [&] { return phase_ != 1; });
}

int serve_pages(const std::string& host, int port, std::ostream& out,
                std::ostream& err) {
  // SIGINT and SIGTERM held back in every thread (the server's inherit the
  // mask) and taken by one watcher thread with sigwait, which stops the
  // server outside any signal handler.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  sigset_t old_mask;
  pthread_sigmask(SIG_BLOCK, &stop_signals, &old_mask);
  int status = 0;
  try {
    PageServer server(host, port);
    std::atomic<bool> done{false};
    std::thread watcher([&] {
      int sig = 0;
      sigwait(&stop_signals, &sig);
      if (done) return;
      server.request_stop();
      // A second signal while the requests in hand are finished ends the
      // process at once, by that signal (its default action).
      sigwait(&stop_signals, &sig);
      if (done) return;
      ::signal(sig, SIG_DFL);
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, sig);
      pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
      ::raise(sig);
    });
    out << "zladder: the design page is at " << url_of(host, server.port())
        << " (Ctrl-C stops)" << std::endl;
    server.run();
    done = true;
    pthread_kill(watcher.native_handle(), SIGTERM);  // ends the wait if no signal came
    watcher.join();
    out << "zladder: stopped" << std::endl;
  } catch (const Failure& f) {
    err << "zladder: " << f.line() << "\n";
    status = 1;
  } catch (const std::exception& e) {
    err << "zladder: " << e.what() << "\n";
    status = 1;
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  return status;
}

}  // namespace zl
