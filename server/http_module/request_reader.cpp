/*
 * Builds one HTTP request out of whatever pieces a connection delivers. feed() gathers bytes in
 * head_ until an empty line ends the head, has parse_head() turn that text into request_ and
 * body_length_, then appends body bytes until the length is reached. The state only moves forward,
 * from kHead by way of kBody or directly to kComplete, or to kRefused through refuse(). The first
 * check that fails decides the status and line of the refusal. The helpers at the top work on
 * views of the text and know nothing of the reader's state.
 */
#include "server/http_module/request_reader.h"

#include <algorithm>
#include <vector>

namespace zl::http {

namespace {

bool is_token_char(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // Setting bit 0x20 maps A-Z onto a-z, and no other byte lands in that range: '@' becomes 0x60
  // and '[' becomes 0x7b, just outside it.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) !=
         std::string_view::npos;
}

bool is_token(std::string_view s) {
  // An empty name is no token, so a header line that starts with its colon is refused; so is one
  // with a space before the colon.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return is_token_char(static_cast<unsigned char>(c));
  });
}

std::string lower(std::string_view s) {
  std::string l(s);
  for (char& c : l) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return l;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The comma-separated items of a field value, trimmed, empty ones left out.
std::vector<std::string_view> items_of(std::string_view value) {
  std::vector<std::string_view> items;
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    // Without a comma the count is npos, and substr() then takes all that is left.
    const std::string_view item = trimmed(value.substr(0, comma));
    if (!item.empty()) items.push_back(item);
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return items;
}

// Whether an Accept-Encoding value takes gzip: the coding (or "*") named
// without a weight of zero.
bool takes_gzip(std::string_view value) {
  for (std::string_view item : items_of(value)) {
    const std::size_t semi = item.find(';');
    const std::string name = lower(trimmed(item.substr(0, semi)));
    if (name != "gzip" && name != "x-gzip" && name != "*") continue;
    if (semi == std::string_view::npos) return true;
    const std::string params = lower(item.substr(semi + 1));
    const std::size_t q = params.find("q=");
    if (q == std::string::npos) return true;
    // q=0, q=0.0, q=0.00, q=0.000 refuse the coding; any other weight takes it.
    std::string_view w = trimmed(std::string_view(params).substr(q + 2));
    w = w.substr(0, w.find_first_of(" ;\t"));
    // For "0.5" the search starts after the point and finds the 5, so gzip is taken; for "0.000"
    // it finds nothing but zeros and the coding is refused. A plain "0" is searched from its end,
    // which also finds nothing.
    if (!(w.size() >= 1 && w[0] == '0' &&
          w.find_first_not_of("0", w.size() > 1 && w[1] == '.' ? 2 : 1) ==
              std::string_view::npos)) {
      return true;
    }
  }
  return false;
}

}  // namespace

void RequestReader::refuse(int status, std::string line) {
  state_ = ReadState::kRefused;
  status_ = status;
  line_ = std::move(line);
}

std::size_t RequestReader::feed(std::string_view bytes) {
  std::size_t used = 0;
  // Only while head_ is empty: later, a line end at the front of a piece may be part of the empty
  // line that closes the head.
  if (state_ == ReadState::kHead && head_.empty()) {
    // Line ends before a request line are taken and left out (RFC 9112,
    // 2.2), a few only.
    while (used < bytes.size() && (bytes[used] == '\r' || bytes[used] == '\n')) ++used;
    taken_ += used;
    bytes.remove_prefix(used);
    // taken_ adds up over calls, so line ends sent one at a time reach the limit too.
    if (taken_ > 64) {
      refuse(400, "the request has no request line");
      return used;
    }
    if (bytes.empty()) return used;
  }
  if (state_ == ReadState::kHead) {
    // The head ends at its first empty line (CRLF CRLF, or bare LFs).
    const std::size_t old = head_.size();
    // Cannot wrap: a head still open beyond kMaxHeadBytes was refused by the call that stored it,
    // so old is at most kMaxHeadBytes here.
    const std::size_t room = kMaxHeadBytes + 4 - old;
    head_.append(bytes.substr(0, std::min(bytes.size(), room)));
    const std::size_t from = old >= 3 ? old - 3 : 0;
    std::size_t end = std::string::npos;
    // The tests look back up to two bytes, into what earlier calls stored, so an end split as
    // "\r\n\r" and then "\n" is still found.
    for (std::size_t i = from; i < head_.size(); ++i) {
      if (head_[i] != '\n') continue;
      if (i >= 1 && head_[i - 1] == '\n') {
        end = i + 1;
        break;
      }
      if (i >= 2 && head_[i - 1] == '\r' && head_[i - 2] == '\n') {
        end = i + 1;
        break;
      }
    }
    if (end == std::string::npos) {
      used += head_.size() - old;
      taken_ += head_.size() - old;
      if (head_.size() > kMaxHeadBytes) {
        refuse(431, "the request head is longer than " +
                        std::to_string(kMaxHeadBytes / 1024) + " KiB");
      }
      return used;
    }
    // Only the bytes up to the end of the head count as taken. With 10 bytes stored, a piece of 30
    // and the end at 25, 15 are taken; the other 15 are cut from head_ and stay in bytes for the
    // body or the next request.
    used += end - old;
    taken_ += end - old;
    head_.resize(end);
    // The end may lie in the 4 bytes of room past the limit, so a finished head is measured as
    // well.
    if (end > kMaxHeadBytes) {
      refuse(431, "the request head is longer than " + std::to_string(kMaxHeadBytes / 1024) +
                      " KiB");
      return used;
    }
    parse_head();
    // parse_head() returns nothing; the state is the only sign that it refused.
    if (state_ == ReadState::kRefused) return used;
    state_ = body_length_ == 0 ? ReadState::kComplete : ReadState::kBody;
    bytes.remove_prefix(end - old);
  }
  if (state_ == ReadState::kBody) {
    // The body never grows past body_length_, so the subtraction cannot wrap and bytes of a
    // following request are left to the caller.
    const std::size_t n = std::min(bytes.size(), body_length_ - request_.body.size());
    request_.body.append(bytes.substr(0, n));
    used += n;
    taken_ += n;
    if (request_.body.size() == body_length_) state_ = ReadState::kComplete;
  }
  return used;
}

void RequestReader::parse_head() {
  // These views point into head_, which must not change while they are in use; what outlives the
  // parsing is copied into request_.
  std::vector<std::string_view> lines;
  std::string_view rest(head_);
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
  }
  const std::size_t first = 0;  // (line ends before it were left out)
  const std::string_view start = lines[first];
  const std::size_t sp1 = start.find(' ');
  const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : start.find(' ', sp1 + 1);
  // Exactly two spaces are allowed. In "GET /a HTTP/1.1" they stand at 3 and 6, which gives a
  // target of 6 - 3 - 1 = 2 characters.
  if (sp2 == std::string_view::npos || start.find(' ', sp2 + 1) != std::string_view::npos) {
    return refuse(400, "the request line is not METHOD PATH HTTP/1.1");
  }
  const std::string_view method = start.substr(0, sp1);
  const std::string_view target = start.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string_view version = start.substr(sp2 + 1);
  if (!is_token(method)) return refuse(400, "the request's method is not a word");
  if (target.empty() || target[0] != '/') return refuse(400, "the request's path does not start with /");
  for (char c : target) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f) return refuse(400, "the request's path holds a byte that is no URL character");
  }
  if (version == "HTTP/1.1") {
    request_.minor_version = 1;
  } else if (version == "HTTP/1.0") {
    request_.minor_version = 0;
    // The version is settled before the fields are read, because the Connection and Expect
    // branches depend on it.
    request_.keep_alive = false;
  } else if (version.substr(0, 5) == "HTTP/") {
    // "HTTP/2.0" ends here with 505, while "http/1.1" does not match the prefix and gets 400.
    return refuse(505, "only HTTP/1.0 and HTTP/1.1 are served");
  } else {
    return refuse(400, "the request line is not METHOD PATH HTTP/1.1");
  }
  request_.method = std::string(method);
  request_.target = std::string(target);

  bool length_seen = false;
  std::size_t fields = 0;
  for (std::size_t k = first + 1; k < lines.size(); ++k) {
    const std::string_view line = lines[k];
    if (line.empty()) break;
    if (++fields > kMaxHeaderFields) {
      return refuse(431, "the request has more than " + std::to_string(kMaxHeaderFields) +
                             " header fields");
    }
    if (line[0] == ' ' || line[0] == '\t') return refuse(400, "a header field is folded over lines");
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !is_token(line.substr(0, colon))) {
      return refuse(400, "a header line is not NAME: VALUE");
    }
    const std::string name = lower(line.substr(0, colon));
    const std::string_view value = trimmed(line.substr(colon + 1));
    for (char c : value) {
      const auto u = static_cast<unsigned char>(c);
      // Compared as unsigned, bytes from 0x80 up pass; a signed char would make them negative and
      // refuse them as control characters.
      if ((u < 0x20 && u != '\t') || u == 0x7f) {
        return refuse(400, "a header field holds a control character");
      }
    }
    if (name == "content-length") {
      // A repeat is refused even if both values agree.
      if (length_seen) return refuse(400, "the request has two Content-Length fields");
      length_seen = true;
      // At most 18 digits: no overflow, and far beyond any limit.
      if (value.empty() || value.size() > 18 ||
          value.find_first_not_of("0123456789") != std::string_view::npos) {
        return refuse(400, "Content-Length is not a number of bytes");
      }
      body_length_ = 0;
      for (char c : value) body_length_ = body_length_ * 10 + static_cast<std::size_t>(c - '0');
    } else if (name == "transfer-encoding") {
      return refuse(411, "a body needs a Content-Length (no transfer coding is taken)");
    } else if (name == "connection") {
      for (std::string_view item : items_of(value)) {
        const std::string option = lower(item);
        if (option == "close") request_.keep_alive = false;
        if (option == "keep-alive" && request_.minor_version == 0) request_.keep_alive = true;
      }
    } else if (name == "accept-encoding") {
      request_.accepts_gzip = request_.accepts_gzip || takes_gzip(value);
    } else if (name == "expect") {
      if (lower(value) != "100-continue") return refuse(417, "only Expect: 100-continue is taken");
      // An HTTP/1.0 request with this field is accepted, but its expectation is not recorded.
      request_.expects_continue = request_.minor_version == 1;
    }
  }
  // Checked after all fields, so a fault in any of them is reported first. A body of exactly
  // max_body_ bytes is still taken.
  if (body_length_ > max_body_) {
    return refuse(413, "the body is larger than " + std::to_string(max_body_ / 1024) + " KiB");
  }
  // Once the body is here there is nothing to wait for.
  if (body_length_ == 0) request_.expects_continue = false;
}

}  // namespace zl::http
