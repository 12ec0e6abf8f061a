// The seam between zladder and the HTTP transport module libzl_http.so,
// which zladder loads from its own folder only when it serves pages: the
// module brings Debian's cpp-httplib (and through it OpenSSL, zlib and
// brotli), which a command run never loads. Only C types cross: the module
// and the program need not share a C++ runtime.
#ifndef ZLADDER_SERVER_HTTP_MODULE_H_
#define ZLADDER_SERVER_HTTP_MODULE_H_

#include <cstddef>

extern "C" {

// The limits of the transport. Every figure is checked by the module.
struct ZlHttpConfig {
  const char* host;          // the address to bind
  int port;                  // 0: a free port
  int workers;               // threads that answer requests
  int queue;                 // connections that may wait for a worker
  int read_timeout_ms;       // per read of a request (slow clients)
  int write_timeout_ms;      // per write of an answer
  int keep_alive_timeout_s;  // an idle kept-alive connection is closed then
  int keep_alive_max;        // requests on one connection
  std::size_t max_body;      // larger bodies are answered 413
};

// One request, and where its answer goes: `respond` copies the answer (the
// handler calls it once; a handler that does not gets a 500).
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
inline constexpr int kHttpInterface = 1;

using HttpInterfaceFunction = int (*)();
// A server with the limits, or null with the reason in `message`.
using HttpCreateFunction = void* (*)(const ZlHttpConfig* config,
                                     ZlHttpHandler handler, void* context,
                                     char* message, std::size_t message_size);
// Binds; the port bound, or -1 with the reason.
using HttpBindFunction = int (*)(void* server, char* message,
                                 std::size_t message_size);
// Answers until stopped; 0, or -1 when listening failed.
using HttpListenFunction = int (*)(void* server);
// From any thread (not from a signal handler): listen returns soon after.
using HttpStopFunction = void (*)(void* server);
using HttpDestroyFunction = void (*)(void* server);

}  // namespace zl

#endif  // ZLADDER_SERVER_HTTP_MODULE_H_
