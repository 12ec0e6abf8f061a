// The memory of an API request, estimated from its body before any work,
// so that a request that would pass kMaxRequestBytes is refused (413)
// instead of made: its answer's tables and plot grow with the points
// (--points, or the --frequencies given), the rest is a few KiB, and making
// the answer takes some times its size.
#ifndef ZLADDER_SERVER_ANSWER_SIZE_H_
#define ZLADDER_SERVER_ANSWER_SIZE_H_

#include <cstddef>
#include <optional>
#include <string>

namespace zl {

// An upper estimate of the memory, in bytes, that answering `body` posted
// to /api/<command> takes at its peak; none when the body is no JSON
// object (the API refuses it then).
std::optional<double> estimated_request_bytes(const std::string& command,
                                              const std::string& body);

// The refusal line of a request whose estimate passes `limit` bytes,
// naming the key to lower ("points" or "frequencies", or the outputs);
// none when it fits.
std::optional<std::string> answer_size_refusal(const std::string& command,
                                               const std::string& body,
                                               std::size_t limit);

}  // namespace zl

#endif  // ZLADDER_SERVER_ANSWER_SIZE_H_
