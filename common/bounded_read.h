// Files read whole, up to a bound.
//
// Every input file of the system is small (a data file holds a few dozen
// values), but its path may name anything: a file grown without end, a FIFO
// fed forever, a device such as /dev/zero. The reader here takes at most
// limit + 1 bytes from whatever the path names, never more, so that an
// oversized input is refused after a bounded amount of work and memory.
#ifndef ZLADDER_COMMON_BOUNDED_READ_H_
#define ZLADDER_COMMON_BOUNDED_READ_H_

#include <cstddef>
#include <filesystem>
#include <string>

namespace zl {

// What read_bounded found.
struct BoundedText {
  enum class Status {
    kRead,        // `text` is the whole content, at most `limit` bytes
    kCannotOpen,  // missing, not permitted, ...: `error` is errno
    kFolder,      // the path names a folder
    kReadFailed,  // a read failed partway: `error` is errno
    kTooLarge,    // more than `limit` bytes are there to read
  };
  Status status = Status::kRead;
  int error = 0;
  std::string text;  // empty unless status is kRead
};

// The whole content of the file at `path`, byte for byte, when it holds at
// most `limit` bytes. Reads sequentially from a regular file, a FIFO, a
// character device or anything else that can be opened for reading, and
// stops as soon as limit + 1 bytes have arrived (kTooLarge): the memory for
// the text stays within twice limit + 1 bytes, whatever the path names.
// Opening a FIFO waits for its writer, as any reader of a FIFO does.
BoundedText read_bounded(const std::filesystem::path& path, std::size_t limit);

// A size as a message shows it: "1 MiB", "64 KiB", "1000 bytes", "1 byte".
std::string size_text(std::size_t bytes);

// The one-line refusal of a read that did not give the text (status other
// than kRead), naming the path and, for kTooLarge, the limit:
//   Cannot read "<path>": <strerror>          (kCannotOpen, kReadFailed)
//   Cannot read "<path>": Is a directory      (kFolder)
//   "<path>" is larger than <size_text>       (kTooLarge)
std::string refusal_text(const std::filesystem::path& path, std::size_t limit,
                         const BoundedText& read);

// read_bounded's text, or the kBadInput failure of refusal_text.
std::string read_bounded_or_refuse(const std::filesystem::path& path,
                                   std::size_t limit);

}  // namespace zl

#endif  // ZLADDER_COMMON_BOUNDED_READ_H_
