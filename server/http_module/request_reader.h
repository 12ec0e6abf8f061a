// One HTTP/1.x request read from the bytes of a connection as they come:
// its head (request line and header fields) and a body of Content-Length
// bytes. The reader never holds more than the head limit plus the body
// limit; it refuses at once what it can refuse from the head (a malformed
// or repeated Content-Length, a transfer coding, a body over the limit),
// before a byte of the body is waited for.
#ifndef ZLADDER_SERVER_HTTP_MODULE_REQUEST_READER_H_
#define ZLADDER_SERVER_HTTP_MODULE_REQUEST_READER_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace zl::http {

// The longest head taken (431 beyond): a browser's request head is some
// 500 bytes, with cookies of other pages on the same host a few KiB.
inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;
// Header fields taken in one head.
inline constexpr std::size_t kMaxHeaderFields = 100;

struct Request {
  std::string method;
  std::string target;  // as sent: the path and any "?query"
  std::string body;
  int minor_version = 1;  // HTTP/1.minor
  bool keep_alive = true;  // by the version and the Connection field
  bool accepts_gzip = false;
  bool expects_continue = false;  // "Expect: 100-continue"
};

enum class ReadState {
  kHead,      // the head is not complete yet
  kBody,      // the head is read; body bytes are awaited
  kComplete,  // request() holds a whole request
  kRefused,   // refusal_status() and refusal_line() say why
};

class RequestReader {
 public:
  explicit RequestReader(std::size_t max_body) : max_body_(max_body) {}

  // Takes bytes from the front of `bytes` and says how many it took: none
  // once the request is complete or refused (the rest belongs to the next
  // request of the connection, or is discarded).
  std::size_t feed(std::string_view bytes);

  ReadState state() const { return state_; }
  // Bytes taken for this request so far.
  std::size_t taken() const { return taken_; }
  const Request& request() const { return request_; }
  Request& request() { return request_; }
  int refusal_status() const { return status_; }
  const std::string& refusal_line() const { return line_; }

 private:
  void refuse(int status, std::string line);
  void parse_head();  // head_ holds the head up to its empty line

  std::size_t max_body_;
  ReadState state_ = ReadState::kHead;
  std::string head_;
  std::size_t body_length_ = 0;
  std::size_t taken_ = 0;
  Request request_;
  int status_ = 0;
  std::string line_;
};

}  // namespace zl::http

#endif  // ZLADDER_SERVER_HTTP_MODULE_REQUEST_READER_H_
