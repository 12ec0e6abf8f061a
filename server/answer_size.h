// The size of an API answer, estimated from its request before any work,
// so that a request whose answer would pass kMaxAnswerBytes is refused
// (413) instead of made: the tables and the plot grow with the points
// (--points, or the --frequencies given), the rest is a few KiB.
#ifndef ZLADDER_SERVER_ANSWER_SIZE_H_
#define ZLADDER_SERVER_ANSWER_SIZE_H_

#include <cstddef>
#include <optional>
#include <string>

namespace zl {

// An upper estimate of the answer's bytes to `body` posted to /api/<command>;
// none when the body is no JSON object (the API refuses it then).
std::optional<double> estimated_answer_bytes(const std::string& command,
                                             const std::string& body);

// The refusal line of an answer over `limit` bytes, naming the key to lower
// ("points" or "frequencies", or "outputs"); none when it fits.
std::optional<std::string> answer_size_refusal(const std::string& command,
                                               const std::string& body,
                                               std::size_t limit);

}  // namespace zl

#endif  // ZLADDER_SERVER_ANSWER_SIZE_H_
