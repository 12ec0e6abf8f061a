#include "common/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <string>
#include <thread>

#include "common/failure.h"
#include "tests/support/process.h"

namespace zl {
namespace {

namespace fs = std::filesystem;
using Status = BoundedText::Status;

constexpr std::size_t kLimit = 4096;

// Bytes that show a misplaced or repeated block: each position differs from
// its neighbours and from the position one block further.
std::string pattern_bytes(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) {
    s[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  }
  return s;
}

TEST(BoundedReadTest, RegularFilesUpToTheLimitReadWholeAndNoFurther) {
  test::WorkFolder work;
  const struct Case {
    std::size_t size;
    bool read;
  } cases[] = {{0, true},          {1, true},           {kLimit - 1, true},
               {kLimit, true},     {kLimit + 1, false}, {3 * kLimit, false},
               {65536 * 3, false}};
  for (const Case& c : cases) {
    const std::string bytes = pattern_bytes(c.size);
    work.write("f", bytes);
    const BoundedText r = read_bounded(work.path() / "f", kLimit);
    if (c.read) {
      EXPECT_EQ(r.status, Status::kRead) << c.size;
      EXPECT_EQ(r.text, bytes) << c.size;
    } else {
      EXPECT_EQ(r.status, Status::kTooLarge) << c.size;
      EXPECT_EQ(r.text, "") << c.size;
    }
  }
  // Through a link, the target is read.
  work.write("f", "12 34\r\n");
  fs::create_symlink(work.path() / "f", work.path() / "link");
  EXPECT_EQ(read_bounded(work.path() / "link", kLimit).text, "12 34\r\n");
}

TEST(BoundedReadTest, AHugeSparseFileIsRefusedWithoutReadingIt) {
  test::WorkFolder work;
  const fs::path p = work.path() / "sparse";
  work.write("sparse", "");
  fs::resize_file(p, std::uintmax_t{1} << 34);  // 16 GiB, no block written
  const BoundedText r = read_bounded(p, std::size_t{1} << 20);
  EXPECT_EQ(r.status, Status::kTooLarge);
  EXPECT_EQ(r.text, "");
  const std::string line = refusal_text(p, std::size_t{1} << 20, r);
  const std::string end = "\" is larger than 1 MiB";
  ASSERT_GT(line.size(), end.size());
  EXPECT_EQ(line.substr(line.size() - end.size()), end) << line;
}

// A FIFO whose writer, on a thread, sends `total` bytes (0: without end,
// until the reader has gone), and counts what the pipe took.
class FifoFeeder {
 public:
  FifoFeeder(const fs::path& fifo, std::size_t total)
      : fifo_(fifo), thread_([this, total] { feed(total); }) {}
  // Lets a writer still waiting for a reader go, then waits for it.
  std::size_t finish() {
    const int fd = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    thread_.join();
    return written_;
  }
  // The bytes the pipe holds unread; known once finish() has returned.
  std::size_t capacity() const { return capacity_; }

 private:
  void feed(std::size_t total) {
    const int fd = ::open(fifo_.c_str(), O_WRONLY);
    if (fd < 0) return;
    const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
    capacity_ = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
    const std::string block = pattern_bytes(65536);
    for (;;) {
      std::size_t ask = block.size();
      if (total != 0) ask = std::min(ask, total - written_);
      if (ask == 0) break;
      const ssize_t n = ::write(fd, block.data(), ask);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // EPIPE: the reader has closed its end
      written_ += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }

  fs::path fifo_;
  std::atomic<std::size_t> written_{0};
  std::size_t capacity_ = 0;
  std::thread thread_;
};

class FifoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A write after the reader has gone fails with EPIPE instead of ending
    // the test process.
    previous_ = std::signal(SIGPIPE, SIG_IGN);
    fifo_ = work_.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  }
  void TearDown() override { std::signal(SIGPIPE, previous_); }

  test::WorkFolder work_;
  fs::path fifo_;
  void (*previous_)(int) = SIG_DFL;
};

TEST_F(FifoTest, AnEndlessFifoIsRefusedAfterTheLimitAndOneByte) {
  for (const std::size_t limit : {std::size_t{0}, kLimit, std::size_t{1} << 20}) {
    FifoFeeder feeder(fifo_, 0);
    const BoundedText r = read_bounded(fifo_, limit);
    const std::size_t written = feeder.finish();
    EXPECT_EQ(r.status, Status::kTooLarge) << limit;
    EXPECT_EQ(r.text, "") << limit;
    // The reader took at most limit + 1 bytes; the rest of what the writer
    // got rid of still stood in the pipe when the reader closed it.
    ASSERT_GT(feeder.capacity(), 0u);
    EXPECT_LE(written, limit + 1 + feeder.capacity()) << limit;
  }
}

TEST_F(FifoTest, AFifoThatEndsIsReadWholeUpToTheLimit) {
  const struct Case {
    std::size_t total;
    Status status;
  } cases[] = {{1, Status::kRead},
               {368, Status::kRead},
               {kLimit, Status::kRead},
               {kLimit + 1, Status::kTooLarge}};
  for (const Case& c : cases) {
    FifoFeeder feeder(fifo_, c.total);
    const BoundedText r = read_bounded(fifo_, kLimit);
    feeder.finish();
    EXPECT_EQ(r.status, c.status) << c.total;
    EXPECT_EQ(r.text, c.status == Status::kRead
                          ? pattern_bytes(65536).substr(0, c.total)
                          : "")
        << c.total;
  }
}

TEST(BoundedReadTest, WhatCannotBeReadIsRefusedNamingThePath) {
  test::WorkFolder work;
  fs::create_directories(work.path() / "folder");
  fs::create_symlink(work.path() / "folder", work.path() / "folder-link");
  const struct Case {
    std::string name;
    Status status;
    std::string line;
  } cases[] = {
      {"missing", Status::kCannotOpen, "No such file or directory"},
      {"none/inside", Status::kCannotOpen, "No such file or directory"},
      {"folder", Status::kFolder, "Is a directory"},
      {"folder-link", Status::kFolder, "Is a directory"},
  };
  for (const Case& c : cases) {
    const fs::path p = work.path() / c.name;
    const BoundedText r = read_bounded(p, kLimit);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.text, "") << c.name;
    try {
      read_bounded_or_refuse(p, kLimit);
      ADD_FAILURE() << c.name << ": no refusal";
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), FailureKind::kBadInput) << c.name;
      EXPECT_EQ(f.line(), refusal_text(p, kLimit, r)) << c.name;
    }
  }
  // A short relative path is shown whole, a long one cut, and a byte that
  // would break the line shown as '?'.
  BoundedText missing;
  missing.status = Status::kCannotOpen;
  missing.error = ENOENT;
  EXPECT_EQ(refusal_text("NONE.FIL", kLimit, missing),
            "Cannot read \"NONE.FIL\": No such file or directory");
  EXPECT_EQ(refusal_text("a\nb", kLimit, missing),
            "Cannot read \"a?b\": No such file or directory");
  EXPECT_EQ(refusal_text(std::string(50, 'x'), kLimit, missing),
            "Cannot read \"" + std::string(40, 'x') +
                "...\": No such file or directory");
  BoundedText large;
  large.status = Status::kTooLarge;
  EXPECT_EQ(refusal_text("DATA.FIL", kLimit, large),
            "\"DATA.FIL\" is larger than 4 KiB");
}

TEST(BoundedReadTest, SizesAreShownInTheirLargestWholeUnit) {
  const struct Case {
    std::size_t bytes;
    const char* text;
  } cases[] = {{0, "0 bytes"},          {1, "1 byte"},
               {1000, "1000 bytes"},    {1024, "1 KiB"},
               {1536, "1536 bytes"},    {65536, "64 KiB"},
               {1 << 20, "1 MiB"},      {(1 << 20) + 1024, "1025 KiB"},
               {std::size_t{3} << 30, "3072 MiB"}};
  for (const Case& c : cases) EXPECT_EQ(size_text(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace zl
