// What the data-file targets check of the bounded reader (common/
// bounded_read.h): the fuzzed bytes, written as a file, read back through it
// at limits just below, at and above their length and at a small fixed
// limit. Within the limit the text must be the bytes exactly; beyond it the
// read must be refused as too large, with no text.
#ifndef ZLADDER_FUZZ_BOUNDED_READ_CHECK_H_
#define ZLADDER_FUZZ_BOUNDED_READ_CHECK_H_

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/bounded_read.h"
#include "fuzz/fuzz_support.h"

namespace zl::fuzz {

// A limit that most fuzzed inputs exceed and some do not.
constexpr std::size_t kSmallReadLimit = 64;

inline void check_bounded_read(const char* target,
                               const std::filesystem::path& path,
                               std::string_view bytes) {
  const std::size_t n = bytes.size();
  const std::size_t limits[] = {n == 0 ? 0 : n - 1, n, n + 1, kSmallReadLimit};
  for (const std::size_t limit : limits) {
    const BoundedText r = read_bounded(path, limit);
    const std::string at = " at the limit " + std::to_string(limit) +
                           " for " + std::to_string(n) + " bytes";
    if (n <= limit) {
      expect(target, r.status == BoundedText::Status::kRead && r.text == bytes,
             "the bounded read differs from the file" + at);
    } else {
      expect(target,
             r.status == BoundedText::Status::kTooLarge && r.text.empty(),
             "the bounded read does not refuse a file too large" + at);
    }
  }
}

}  // namespace zl::fuzz

#endif  // ZLADDER_FUZZ_BOUNDED_READ_CHECK_H_
