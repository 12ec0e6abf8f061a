// The seam between zladder and its HTTP transport, the module libzl_http.so
// that zladder loads from its own folder only when it serves pages (with
// zlib for compressed answers, which a command run never loads). Only C
// types cross: the module and the program need not share a C++ runtime.
#ifndef ZLADDER_SERVER_HTTP_MODULE_H_
#define ZLADDER_SERVER_HTTP_MODULE_H_

#include <cstddef>

extern "C" {

// The limits of the transport. Every figure is checked by the module.
struct ZlHttpConfig {
  const char* host;          // the address to bind
  int port;                  // 0: a free port
  int workers;               // threads that answer requests
  int queue;                 // requests read that may wait for a worker
  // Connections open at once, and from one peer address; one more is
  // answered 503 and closed at once.
  int max_connections;
  int max_connections_per_peer;
  // A request's head and body must come within this time of its first
  // byte (of the connection's opening, for its first request)...
  int request_deadline_ms;
  // ...and, once rate_grace_ms have passed, at this many bytes a second
  // on average at least.
  int min_rate_bytes_per_s;
  int rate_grace_ms;
  // An answer is dropped when its client takes none of it for this long,
  // or has not taken all of it within this time plus its size at
  // min_write_rate_bytes_per_s.
  int write_timeout_ms;
  int min_write_rate_bytes_per_s;
  int keep_alive_timeout_s;  // an idle kept-alive connection is closed then
  int keep_alive_max;        // requests on one connection
  std::size_t max_body;      // larger bodies are answered 413 from the head
  // The most memory one request takes (the handler refuses more): the
  // answers held for their clients count against the workers in units of
  // it, so that the requests being answered and the answers being written
  // together hold less than workers + 1 times this.
  std::size_t max_answer;
  // After a stop, the runs in hand and the writing of their answers get
  // this long; then every connection is closed.
  int shutdown_grace_ms;
};

// One request, and where its answer goes: `respond` copies the answer (the
// handler calls it once; a handler that does not gets a 500). `path` is
// the request's path as sent, escapes and all, without its query.
struct ZlHttpRequest {
  const char* method;
  const char* path;
  const char* body;
  std::size_t body_size;
  void (*respond)(void* sink, int status, const char* content_type,
                  const char* body, std::size_t body_size);
  void* sink;
};

// Called on the module's worker threads, concurrently. Must not throw.
typedef void (*ZlHttpHandler)(void* context, const ZlHttpRequest* request);

}  // extern "C"

namespace zl {

// The module's file name, beside the programs.
inline constexpr const char kHttpModuleFile[] = "libzl_http.so";

// Its entry points (extern "C", default visibility), and the version of
// this seam that both sides must have been built with.
inline constexpr const char kHttpInterfaceSymbol[] = "zl_http_interface";
inline constexpr const char kHttpCreateSymbol[] = "zl_http_create";
inline constexpr const char kHttpBindSymbol[] = "zl_http_bind";
inline constexpr const char kHttpListenSymbol[] = "zl_http_listen";
inline constexpr const char kHttpStopSymbol[] = "zl_http_stop";
inline constexpr const char kHttpDestroySymbol[] = "zl_http_destroy";
inline constexpr int kHttpInterface = 2;

using HttpInterfaceFunction = int (*)();
// A server with the limits, or null with the reason in `message`.
using HttpCreateFunction = void* (*)(const ZlHttpConfig* config,
                                     ZlHttpHandler handler, void* context,
                                     char* message, std::size_t message_size);
// Binds; the port bound, or -1 with the reason.
using HttpBindFunction = int (*)(void* server, char* message,
                                 std::size_t message_size);
// Answers until stopped; 0, or -1 when listening failed. After a stop it
// accepts no connection, answers every request in hand (503 with
// Connection: close to those read but not begun, and to those half read),
// and returns once their answers are written or shutdown_grace_ms passed.
using HttpListenFunction = int (*)(void* server);
// From any thread, a signal handler included: listen returns soon after.
using HttpStopFunction = void (*)(void* server);
using HttpDestroyFunction = void (*)(void* server);

}  // namespace zl

#endif  // ZLADDER_SERVER_HTTP_MODULE_H_
