/*
 * Wraps keys in a pair of mark bytes and later replaces each well-formed marked key by a
 * caller-chosen spelling; replacing and detecting both rely on key_length, so they agree on what
 * counts as a marked key.
 */
#include "common/quantity_name.h"

namespace zl {

namespace {

// Longest key: far more than any option's name.
constexpr std::size_t kMaxKey = 40;

bool is_key_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// The length of the marked key at text[at] (an open mark), or 0 when no
// key and closing mark follow it.
std::size_t key_length(std::string_view text, std::size_t at) {
  // The count can reach kMaxKey + 1, so a run of 41 characters is told apart from a full 40 and
  // refused below.
  std::size_t n = 0;
  while (at + 1 + n < text.size() && n <= kMaxKey && is_key_char(text[at + 1 + n])) ++n;
  if (n == 0 || n > kMaxKey || at + 1 + n >= text.size() || text[at + 1 + n] != kQuantityClose) {
    return 0;
  }
  return n;
}

}  // namespace

std::string quantity(std::string_view key) {
  std::string q(1, kQuantityOpen);
  q += key;
  q += kQuantityClose;
  return q;
}

std::string key_spelling(std::string_view key) { return std::string(key); }

std::string spelled(std::string_view text, Spelling spell) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find(kQuantityOpen, i);
    if (open == std::string_view::npos) break;
    out.append(text, i, open - i);
    const std::size_t n = key_length(text, open);
    if (n == 0) {
      // Only the mark itself is copied and the scan resumes right after it, so a valid key further
      // on is still found.
      out += kQuantityOpen;
      i = open + 1;
      continue;
    }
    out += spell(text.substr(open + 1, n));
    // Steps over the key and both marks: open 3 with n 2 continues at 7.
    i = open + n + 2;
  }
  out.append(text, i, std::string_view::npos);
  return out;
}

std::string plain_text(std::string_view text) { return spelled(text, key_spelling); }

bool names_quantity(std::string_view text) {
  for (std::size_t at = text.find(kQuantityOpen); at != std::string_view::npos;
       at = text.find(kQuantityOpen, at + 1)) {
    if (key_length(text, at) > 0) return true;
  }
  return false;
}

}  // namespace zl
