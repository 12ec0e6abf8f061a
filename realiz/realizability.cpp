/*
 * Decides from the counts and the codes alone whether a ladder structure can realize a function,
 * and words the refusal when it cannot. structure_refusal first asks function_refusal whether any
 * structure would do, and only then builds the default structure that its messages offer as the
 * cure. Its checks run from the length of the list to the neighbours of each code, and the first
 * one broken ends the search. Later checks lean on what the earlier ones have established, so
 * their order matters.
 */
#include "realiz/realizability.h"

#include <cstddef>

#include "common/data_file.h"
#include "common/quantity_name.h"

namespace zl {

namespace {

// A refusal is one line of at most this many characters, so that it fits
// the command's line (160 with its "zladder: "). The structure is echoed up
// to kEchoedCodes codes, and the structure offered as the cure is written
// out when the line holds it; otherwise the line says to leave the option
// out, which gives that structure (a Chebyshev order 25 has 25 codes).
constexpr std::size_t kMaxRefusal = 150;
constexpr std::size_t kEchoedCodes = 6;

std::string joined(const std::vector<int>& codes, std::size_t limit) {
  if (codes.size() <= limit) return comma_list(codes);
  // The list is longer than limit here, so begin() + limit stays inside it; 8 codes with a limit
  // of 6 show the first six and then ",...".
  return comma_list(std::vector<int>(codes.begin(), codes.begin() + limit)) + ",...";
}

bool is_code(int c) { return c == 1 || c == 2 || c == 3; }

// "1 code 1", "2 codes 1".
std::string codes_of(long n, const char* which) {
  return std::to_string(n) + (n == 1 ? " code " : " codes ") + which;
}

// "structure <codes>: <cause>; <cure>", the key marked (common/quantity_name.h).
std::string refusal_of(const std::vector<int>& codes, const std::string& cause,
                       const std::vector<int>& cure) {
  const std::string head =
      quantity("structure") + " " + joined(codes, kEchoedCodes) + ": " + cause + "; ";
  // A limit equal to the cure's own size means that the cure is never cut short: it is given whole
  // or not at all.
  const std::string full = head + "give e.g. " + joined(cure, cure.size());
  if (full.size() <= kMaxRefusal) return full;
  return head + "omit " + quantity("structure") + " for the default";
}

}  // namespace

std::optional<std::string> function_refusal(int NZ, int M,
                                            bool doubly_terminated) {
  // The sum is formed in long, so that two large int counts are widened before they are added.
  if (NZ < 0 || M < 0 || static_cast<long>(NZ) + M == 0) {
    return "No ladder has " + std::to_string(NZ) + " finite zeros and " +
           std::to_string(M) + " zeros at infinity";
  }
  // Every section would be a code 1 here, so the ladder could not end in the 2 or 3 that a load
  // resistor needs.
  if (doubly_terminated && M == 0) {
    return "An even order with no zero at infinity has no doubly terminated "
           "ladder (its last shunt C adds one): use " +
           quantity("termination") + " single, or " + quantity("infinity") + " 1 or 2";
  }
  return std::nullopt;
}

std::vector<int> default_codes(int NZ, int M) {
  std::vector<int> codes;
  if (NZ < 0 || M < 0) return codes;
  codes.assign(static_cast<std::size_t>(NZ), 1);
  // Starting with 2 keeps the sequence legal after a code 1, and alternating keeps it legal after
  // that: NZ = 2, M = 3 gives 1, 1, 2, 3, 2.
  for (int i = 0; i < M; ++i) codes.push_back(i % 2 == 0 ? 2 : 3);
  return codes;
}

std::optional<std::string> structure_refusal(int NZ, int M,
                                             bool doubly_terminated,
                                             const std::vector<int>& codes) {
  // This must come before the cure is built: with M = 0 and double termination the default would
  // itself end in a code 1.
  if (auto refusal = function_refusal(NZ, M, doubly_terminated)) {
    return refusal;
  }
  const std::vector<int> cure = default_codes(NZ, M);
  const long sections = static_cast<long>(NZ) + M;

  // With the length settled, the list has at least one code, which the use of codes.back() below
  // relies on.
  if (codes.size() != static_cast<std::size_t>(sections)) {
    return refusal_of(codes,
                      std::to_string(codes.size()) + " codes for " +
                          std::to_string(sections) + " sections (" +
                          codes_of(NZ, "1") + " for the finite zeros, " +
                          codes_of(M, "2 or 3") + ")",
                      cure);
  }
  int ones = 0;
  for (std::size_t j = 0; j < codes.size(); ++j) {
    if (!is_code(codes[j])) {
      return refusal_of(codes,
                        "code " + std::to_string(codes[j]) + " (section " +
                            std::to_string(j + 1) + ") is none of 1, 2, 3",
                        cure);
    }
    if (codes[j] == 1) ++ones;
  }
  // The list has NZ + M codes, all of them 1, 2 or 3, so once the ones number NZ the remaining M
  // are single elements.
  if (ones != NZ) {
    return refusal_of(codes,
                      codes_of(ones, "1") + ", but the function has " +
                          std::to_string(NZ) +
                          " finite zeros, one code-1 section each",
                      cure);
  }
  // The last code has no successor and is left out. The two tests cover every forbidden pair: 2
  // before 1 or 2, and 1 or 3 before 3. For 3, 3 the second test names section 1 as ending in a
  // series L.
  for (std::size_t j = 0; j + 1 < codes.size(); ++j) {
    const std::string section = std::to_string(j + 1);
    if (codes[j] == 2 && codes[j + 1] != 3) {
      return refusal_of(codes,
                        "the shunt C of section " + section +
                            " (code 2) must be followed by a series L (code 3)",
                        cure);
    }
    if (codes[j] != 2 && codes[j + 1] == 3) {
      return refusal_of(codes,
                        "section " + section + " ends in a series " +
                            (codes[j] == 1 ? "tank" : "L") +
                            ": the next must begin with a shunt C (1 or 2)",
                        cure);
    }
  }
  // M is at least 1 by now, so the default offered as the cure ends in a 2 or 3.
  if (doubly_terminated && codes.back() == 1) {
    return refusal_of(codes,
                      "doubly terminated it must end in 2 or 3 (a last code 1 "
                      "adds a zero at infinity)",
                      cure);
  }
  return std::nullopt;
}

}  // namespace zl
