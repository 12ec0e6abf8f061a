// Fuzz target: the page server's request reader
// (server/http_module/request_reader.h) on fuzzed connection bytes.
//
// The first byte picks the body limit; the next four give the sizes of the
// pieces the bytes arrive in (cycled; a zero byte sends the rest at once).
// The rest is what the client sends. Every piece is fed from a buffer of
// its own, exactly its size, so that a read past the bytes given is an
// AddressSanitizer report. The pieces are taken as the server takes them:
// the unread bytes kept, the next piece appended, fed until the reader
// takes nothing more; a complete request hands the rest to a fresh reader,
// as a kept-alive connection does.
//
// Checks, each a finding when broken (std::logic_error):
//  - a feed takes no more than it is given, and everything it is given
//    while the request is still being read (head or body);
//  - taken() is the sum of what the feeds took;
//  - the body held is never over the limit, and a reader that has not
//    refused has taken no more than the line ends before a head, the head
//    limit and the body limit;
//  - a complete or refused reader takes nothing more and stays as it is;
//  - a refusal has one of the statuses the reader gives (400, 411, 413,
//    417, 431, 505) and one short printable line;
//  - a complete request: its body is no longer than the limit, nor than
//    the bytes taken, and is the last bytes taken; its method is a token,
//    its target begins with '/' and holds only URL bytes, its version is
//    1.0 or 1.1; it waits for a 100 Continue only with a body; the head
//    taken is within the head limit (and the few line ends before it);
//  - the outcome does not depend on the pieces: the bytes the reader took,
//    fed at once to a fresh reader, give the same state, status, line,
//    count and request.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "server/http_module/request_reader.h"

namespace {

constexpr const char* kTarget = "request_reader_fuzzer";

using zl::fuzz::expect;
using zl::http::ReadState;
using zl::http::Request;
using zl::http::RequestReader;

// The line ends the reader passes over before a request line: up to 64.
constexpr std::size_t kMaxLeadingLineEnds = 64;

const char* name_of(ReadState s) {
  switch (s) {
    case ReadState::kHead: return "head";
    case ReadState::kBody: return "body";
    case ReadState::kComplete: return "complete";
    case ReadState::kRefused: return "refused";
  }
  return "?";
}

bool is_done(ReadState s) { return s == ReadState::kComplete || s == ReadState::kRefused; }

// Feeds `bytes` from a heap buffer of exactly their size to a reader with
// body limit `max_body`, checks what a single feed promises, and returns
// how many bytes were taken.
std::size_t checked_feed(RequestReader& r, std::size_t max_body, std::string_view bytes) {
  std::unique_ptr<char[]> exact(new char[std::max<std::size_t>(bytes.size(), 1)]);
  std::copy(bytes.begin(), bytes.end(), exact.get());
  const ReadState before = r.state();
  const std::size_t taken_before = r.taken();
  const std::size_t used = r.feed(std::string_view(exact.get(), bytes.size()));
  expect(kTarget, used <= bytes.size(),
         "feed took " + std::to_string(used) + " of " + std::to_string(bytes.size()));
  expect(kTarget, r.taken() == taken_before + used, "taken() is not the sum of the feeds");
  if (is_done(before)) {
    expect(kTarget, used == 0 && r.state() == before,
           std::string("a ") + name_of(before) + " reader took bytes or changed");
  }
  // What the reader holds stays within its limits: the body within the
  // body limit, and unless it refused, the bytes taken within the line
  // ends before the head, the head and the body.
  expect(kTarget, r.request().body.size() <= max_body,
         "holds a body of " + std::to_string(r.request().body.size()) + " bytes");
  expect(kTarget,
         r.state() == ReadState::kRefused ||
             r.taken() <= kMaxLeadingLineEnds + zl::http::kMaxHeadBytes + max_body,
         "took " + std::to_string(r.taken()) + " bytes and reads on");
  if (!is_done(r.state())) {
    expect(kTarget, used == bytes.size(),
           std::string("in state ") + name_of(r.state()) + " feed left " +
               std::to_string(bytes.size() - used) + " bytes");
  }
  return used;
}

bool is_token(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    const bool alnum = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    if (!alnum && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// What a finished reader says of the bytes it took, `consumed`.
void check_outcome(const RequestReader& r, std::string_view consumed, std::size_t max_body) {
  expect(kTarget, r.taken() == consumed.size(), "taken() differs from the bytes taken");
  if (r.state() == ReadState::kRefused) {
    const int s = r.refusal_status();
    expect(kTarget, s == 400 || s == 411 || s == 413 || s == 417 || s == 431 || s == 505,
           "refusal status " + std::to_string(s));
    zl::fuzz::check_short_line(kTarget, r.refusal_line(), zl::fuzz::kMaxFailureLine,
                               "refusal line");
    return;
  }
  if (r.state() != ReadState::kComplete) return;
  const Request& q = r.request();
  expect(kTarget, q.body.size() <= max_body,
         "body of " + std::to_string(q.body.size()) + " bytes over the limit");
  expect(kTarget, q.body.size() <= consumed.size(), "body longer than the bytes taken");
  expect(kTarget, consumed.substr(consumed.size() - q.body.size()) == q.body,
         "the body is not the last bytes taken");
  expect(kTarget, consumed.size() - q.body.size() <= zl::http::kMaxHeadBytes + kMaxLeadingLineEnds,
         "a head of " + std::to_string(consumed.size() - q.body.size()) + " bytes taken");
  expect(kTarget, is_token(q.method), "method is no token: " + q.method.substr(0, 80));
  expect(kTarget, !q.target.empty() && q.target[0] == '/', "target without its /");
  for (const char c : q.target) {
    const auto u = static_cast<unsigned char>(c);
    expect(kTarget, u > 0x20 && u < 0x7f, "target holds byte " + std::to_string(u));
  }
  expect(kTarget, q.minor_version == 0 || q.minor_version == 1,
         "HTTP/1." + std::to_string(q.minor_version));
  expect(kTarget, !q.expects_continue || (!q.body.empty() && q.minor_version == 1),
         "100 Continue expected without a body or on HTTP/1.0");
}

// The same bytes fed at once to a fresh reader end the same way.
void check_at_once(const RequestReader& pieces, std::string_view consumed, std::size_t max_body) {
  RequestReader once(max_body);
  const std::size_t used = checked_feed(once, max_body, consumed);
  expect(kTarget, used == consumed.size(),
         "fed at once, took " + std::to_string(used) + " of " + std::to_string(consumed.size()));
  expect(kTarget, once.state() == pieces.state(),
         std::string("in pieces ") + name_of(pieces.state()) + ", at once " +
             name_of(once.state()));
  if (once.state() == ReadState::kRefused) {
    expect(kTarget,
           once.refusal_status() == pieces.refusal_status() &&
               once.refusal_line() == pieces.refusal_line(),
           "refused " + std::to_string(pieces.refusal_status()) + " in pieces, " +
               std::to_string(once.refusal_status()) + " at once");
  }
  if (once.state() == ReadState::kComplete) {
    const Request& a = pieces.request();
    const Request& b = once.request();
    expect(kTarget,
           a.method == b.method && a.target == b.target && a.body == b.body &&
               a.minor_version == b.minor_version && a.keep_alive == b.keep_alive &&
               a.accepts_gzip == b.accepts_gzip && a.expects_continue == b.expects_continue,
           "the request read in pieces differs from the one read at once");
  }
}

void run_input(std::string_view input) {
  if (input.size() < 5) return;
  // Body limits: none, tiny, a few pieces' worth, the server's order.
  static const std::size_t kLimits[] = {1, 7, 300, 64 * 1024};
  const std::size_t max_body = kLimits[static_cast<unsigned char>(input[0]) % 4];
  std::vector<std::size_t> sizes;
  for (std::size_t k = 1; k < 5; ++k) sizes.push_back(static_cast<unsigned char>(input[k]));
  const std::string_view sent = input.substr(5);

  // The connection: `in` is what has arrived and is not read yet.
  std::string in;
  std::size_t next = 0;  // of `sent`
  std::size_t piece = 0;
  std::unique_ptr<RequestReader> reader = std::make_unique<RequestReader>(max_body);
  std::string consumed;  // by the current reader
  for (int requests = 0; requests < 64;) {
    if (in.empty()) {
      if (next == sent.size()) break;
      const std::size_t want = sizes[piece++ % sizes.size()];
      const std::size_t n = want == 0 ? sent.size() - next : std::min(want, sent.size() - next);
      in.append(sent.substr(next, n));
      next += n;
    }
    const std::size_t used = checked_feed(*reader, max_body, in);
    consumed.append(in, 0, used);
    in.erase(0, used);
    if (!is_done(reader->state())) continue;
    check_outcome(*reader, consumed, max_body);
    check_at_once(*reader, consumed, max_body);
    if (reader->state() == ReadState::kRefused) return;  // the connection is closed
    // A further feed changes nothing.
    checked_feed(*reader, max_body, in.empty() ? std::string_view("GET / HTTP/1.1\r\n\r\n") : in);
    reader = std::make_unique<RequestReader>(max_body);
    consumed.clear();
    ++requests;
  }
  // The bytes ran out mid-request: the reader is still waiting, and has
  // taken everything.
  if (!is_done(reader->state())) {
    expect(kTarget, reader->taken() == consumed.size(), "taken() differs from the bytes taken");
    RequestReader once(max_body);
    checked_feed(once, max_body, consumed);
    expect(kTarget, once.state() == reader->state() &&
                        once.request().body == reader->request().body,
           std::string("unfinished: in pieces ") + name_of(reader->state()) + ", at once " +
               name_of(once.state()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  run_input(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
