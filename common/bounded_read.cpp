#include "common/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/data_file.h"
#include "common/failure.h"

namespace zl {

namespace {

// Bytes asked of one read(2); the string grows by at most this much beyond
// what has arrived.
constexpr std::size_t kChunk = 65536;

// Closes the descriptor on every way out of read_bounded.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

BoundedText refused(BoundedText::Status status, int error) {
  BoundedText r;
  r.status = status;
  r.error = error;
  return r;
}

}  // namespace

BoundedText read_bounded(const std::filesystem::path& path, std::size_t limit) {
  using Status = BoundedText::Status;
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return refused(Status::kCannotOpen, errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return refused(Status::kReadFailed, errno);
  if (S_ISDIR(st.st_mode)) return refused(Status::kFolder, EISDIR);

  // One byte beyond the limit tells that the content is larger. The wanted
  // count cannot wrap: a limit of SIZE_MAX could never be held anyway.
  const std::size_t wanted = limit == SIZE_MAX ? limit : limit + 1;
  BoundedText r;
  // A regular file's size is a hint for the first allocation only: it may
  // grow or shrink while it is read.
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    r.text.reserve(std::min<std::size_t>(
        static_cast<std::size_t>(st.st_size), wanted));
  }
  std::size_t have = 0;
  while (have < wanted) {
    const std::size_t ask = std::min(kChunk, wanted - have);
    // The string grows by doubling from what has arrived, asked for no more
    // than `wanted`.
    if (r.text.capacity() < have + ask) {
      r.text.reserve(std::min(wanted, std::max(have + ask, 2 * have)));
    }
    r.text.resize(have + ask);
    const ssize_t n = ::read(fd.get(), &r.text[have], ask);
    if (n < 0) {
      if (errno == EINTR) continue;
      return refused(Status::kReadFailed, errno);
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  r.text.resize(have);
  if (have > limit) return refused(Status::kTooLarge, 0);
  return r;
}

std::string size_text(std::size_t bytes) {
  constexpr std::size_t kKiB = 1024;
  constexpr std::size_t kMiB = kKiB * kKiB;
  if (bytes >= kMiB && bytes % kMiB == 0) {
    return std::to_string(bytes / kMiB) + " MiB";
  }
  if (bytes >= kKiB && bytes % kKiB == 0) {
    return std::to_string(bytes / kKiB) + " KiB";
  }
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string refusal_text(const std::filesystem::path& path, std::size_t limit,
                         const BoundedText& read) {
  const std::string shown = quoted_text(path.string());
  switch (read.status) {
    case BoundedText::Status::kTooLarge:
      return shown + " is larger than " + size_text(limit);
    case BoundedText::Status::kFolder:
    case BoundedText::Status::kCannotOpen:
    case BoundedText::Status::kReadFailed:
    case BoundedText::Status::kRead:
      break;
  }
  return "Cannot read " + shown + ": " + std::strerror(read.error);
}

std::string read_bounded_or_refuse(const std::filesystem::path& path,
                                   std::size_t limit) {
  BoundedText read = read_bounded(path, limit);
  if (read.status != BoundedText::Status::kRead) {
    raise_bad_input(refusal_text(path, limit, read));
  }
  return std::move(read.text);
}

}  // namespace zl
