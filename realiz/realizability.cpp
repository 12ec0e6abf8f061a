#include "realiz/realizability.h"

#include <cstddef>

namespace zl {

namespace {

// A structure is echoed in a refusal up to this many codes, so that a line
// of thousands of codes still gives a line one can read.
constexpr std::size_t kEchoedCodes = 40;

std::string joined(const std::vector<int>& codes, std::size_t limit) {
  std::string s;
  for (std::size_t i = 0; i < codes.size() && i < limit; ++i) {
    if (i > 0) s += ',';
    s += std::to_string(codes[i]);
  }
  if (codes.size() > limit) s += ",... (" + std::to_string(codes.size()) + " codes)";
  return s;
}

std::string count_of(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool is_code(int c) { return c == 1 || c == 2 || c == 3; }

}  // namespace

std::optional<std::string> function_refusal(int NZ, int M,
                                            bool doubly_terminated) {
  if (NZ < 0 || M < 0 || static_cast<long>(NZ) + M == 0) {
    return "A function of " + std::to_string(NZ) + " finite zeros and " +
           std::to_string(M) + " zeros at infinity has no ladder";
  }
  if (doubly_terminated && M == 0) {
    return "A doubly terminated ladder cannot realize an even order with no "
           "zero at infinity: every section is then a code-1 one, and the "
           "last one's shunt capacitor, with only the load beyond its tank, "
           "puts a zero at infinity that the function does not have; use "
           "--termination single, or design it with --infinity 1 or 2";
  }
  return std::nullopt;
}

std::vector<int> default_codes(int NZ, int M) {
  std::vector<int> codes;
  if (NZ < 0 || M < 0) return codes;
  codes.assign(static_cast<std::size_t>(NZ), 1);
  for (int i = 0; i < M; ++i) codes.push_back(i % 2 == 0 ? 2 : 3);
  return codes;
}

std::optional<std::string> structure_refusal(int NZ, int M,
                                             bool doubly_terminated,
                                             const std::vector<int>& codes) {
  if (auto refusal = function_refusal(NZ, M, doubly_terminated)) {
    return refusal;
  }
  const std::string head = "--structure " + joined(codes, kEchoedCodes) + ": ";
  const std::string instead =
      "; give e.g. " + joined(default_codes(NZ, M), kEchoedCodes);
  const long sections = static_cast<long>(NZ) + M;

  if (codes.size() != static_cast<std::size_t>(sections)) {
    return head + "this function needs " +
           count_of(sections, "code", "codes") + ", a 1 for each of its " +
           count_of(NZ, "finite zero", "finite zeros") +
           " and a 2 or 3 for each of its " +
           count_of(M, "zero at infinity", "zeros at infinity") + instead;
  }
  int ones = 0;
  for (std::size_t j = 0; j < codes.size(); ++j) {
    if (!is_code(codes[j])) {
      return head + "code " + std::to_string(codes[j]) + " (section " +
             std::to_string(j + 1) +
             ") is none of 1 (shunt capacitor and series tank), 2 (shunt "
             "capacitor) and 3 (series inductor)" +
             instead;
    }
    if (codes[j] == 1) ++ones;
  }
  if (ones != NZ) {
    return head + "it has " +
           count_of(ones, "code-1 section", "code-1 sections") +
           ", but the function has " +
           count_of(NZ, "finite zero", "finite zeros") +
           ", each realized by one code-1 section" + instead;
  }
  for (std::size_t j = 0; j + 1 < codes.size(); ++j) {
    const std::string section = " of section " + std::to_string(j + 1);
    if (codes[j] == 2 && codes[j + 1] != 3) {
      return head + "the shunt capacitor" + section +
             " (code 2) must be followed by a series inductor (code 3), not "
             "by a section that begins with another shunt capacitor (code " +
             std::to_string(codes[j + 1]) + ")" + instead;
    }
    if (codes[j] != 2 && codes[j + 1] == 3) {
      return head + "the series " +
             (codes[j] == 1 ? "tank" : "inductor") + section + " (code " +
             std::to_string(codes[j]) +
             ") must be followed by a shunt capacitor (code 1 or 2), not by "
             "another series inductor (code 3)" +
             instead;
    }
  }
  if (doubly_terminated && codes.back() == 1) {
    return head +
           "a doubly terminated ladder cannot end with a code-1 section: its "
           "shunt capacitor, with only the load beyond its tank, puts a zero "
           "at infinity that the function does not have, whatever the "
           "precision; end it with a 2 or 3 (e.g. " +
           joined(default_codes(NZ, M), kEchoedCodes) +
           ") or use --termination single";
  }
  return std::nullopt;
}

}  // namespace zl
