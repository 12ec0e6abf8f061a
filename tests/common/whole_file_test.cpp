#include "common/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/failure.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/process.h"

namespace zl {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// The failure of writing `text` to `path`.
Failure failure_of(const fs::path& path, const std::string& text) {
  try {
    write_whole_file(path, text);
  } catch (const Failure& f) {
    return f;
  }
  ADD_FAILURE() << path << ": written";
  return Failure(FailureKind::kBadInput, "");
}

TEST(WholeFileTest, WritesNewFilesAndReplacesOldOnesLeavingNothingElse) {
  test::WorkFolder work;
  const fs::path p = work.path() / "x.txt";
  write_whole_file(p, "first\n");
  EXPECT_EQ(test::read_file(p), "first\n");
  ::chmod(p.c_str(), 0640);
  std::string big(3 << 20, 'a');
  big[12345] = '\0';  // any bytes
  write_whole_file(p, big);
  EXPECT_EQ(test::read_file(p), big);
  write_whole_file(p, "");
  EXPECT_EQ(test::read_file(p), "");
  struct stat st;
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions kept
  EXPECT_EQ(names_in(work.path()), std::vector<std::string>{"x.txt"});
}

TEST(WholeFileTest, WritersInSeveralThreadsEachLeaveOneWholeText) {
  test::WorkFolder work;
  const fs::path p = work.path() / "shared.txt";
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < 20; ++k) {
        write_whole_file(p, std::string(10000 + t, static_cast<char>('a' + t)));
      }
    });
  }
  for (auto& th : threads) th.join();
  const std::string text = test::read_file(p);
  ASSERT_GE(text.size(), 10000u);
  const std::size_t t = text.size() - 10000;
  EXPECT_EQ(text, std::string(10000 + t, static_cast<char>('a' + t)));
  EXPECT_EQ(names_in(work.path()), std::vector<std::string>{"shared.txt"});
}

TEST(WholeFileTest, FailuresNameThePathAndReasonAndKeepTheOldFile) {
  test::WorkFolder work;
  const fs::path missing = work.path() / "no" / "x.cir";
  Failure f = failure_of(missing, "text");
  EXPECT_EQ(f.kind(), FailureKind::kBadInput);
  EXPECT_EQ(f.line(), "Cannot write \"" + missing.string() +
                          "\": No such file or directory");

  // A folder in place of the file: refused before a temporary is written.
  fs::create_directory(work.path() / "dir");
  fs::create_directory(work.path() / "dir" / "inner");
  f = failure_of(work.path() / "dir" / "inner", "text");
  EXPECT_EQ(f.line(), "Cannot write \"" + (work.path() / "dir" / "inner").string() +
                          "\": Is a directory");
  EXPECT_EQ(names_in(work.path() / "dir"), std::vector<std::string>{"inner"});

  f = failure_of(work.path() / "", "text");
  EXPECT_NE(f.line().find("Not a file name"), std::string::npos) << f.line();

}

TEST(WholeFileTest, ReadsEveryByteAndNothingOfAFolderOrAMissingFile) {
  test::WorkFolder work;
  std::string bytes = "a\r\nb";
  bytes += '\0';
  bytes += std::string(10000, '\x1a');  // past the reader's buffer
  const fs::path p = work.path() / "x.bin";
  write_whole_file(p, bytes);
  EXPECT_EQ(read_whole_file(p), bytes);
  write_whole_file(p, "");
  EXPECT_EQ(read_whole_file(p), std::string());
  EXPECT_EQ(read_whole_file(work.path() / "missing"), std::nullopt);
  EXPECT_EQ(read_whole_file(work.path()), std::nullopt);
}

// A folder among the targets of a set: refused before any rename, so the
// files before it are not written either, and no temporary stays.
TEST(WholeFileTest, AFolderAmongTheTargetsLeavesEveryFileAsItWas) {
  test::WorkFolder work;
  const fs::path old = work.path() / "old.txt";
  write_whole_file(old, "old text");
  fs::create_directory(work.path() / "dir");
  const fs::path fresh = work.path() / "new.txt";
  const auto e = try_write_whole_files(
      {{old, "new text"}, {fresh, "new file"}, {work.path() / "dir", "deck"}});
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->stage, WholeFileError::Stage::kReplace);
  EXPECT_EQ(e->error, EISDIR);
  EXPECT_EQ(e->path, work.path() / "dir");
  EXPECT_EQ(test::read_file(old), "old text");
  std::vector<std::string> names = names_in(work.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dir", "old.txt"}));
  EXPECT_TRUE(fs::is_empty(work.path() / "dir"));
}

// A write that fails halfway (the file size limit, which binds root too):
// the old file stays as it was and the temporary goes.
TEST(WholeFileTest, AWriteThatFailsHalfwayKeepsTheOldFile) {
  test::WorkFolder work;
  const fs::path old = work.path() / "old.txt";
  write_whole_file(old, "old text");
  Failure f(FailureKind::kBadInput);
  test::with_file_size_limit(4096, [&] {
    f = failure_of(old, std::string(100000, 'x'));
  });
  EXPECT_EQ(f.line(), "Cannot write \"" + old.string() + "\": File too large");
  EXPECT_EQ(test::read_file(old), "old text");
  EXPECT_EQ(names_in(work.path()), std::vector<std::string>{"old.txt"});
}

// A folder that the writer may not write into (not for root, who may).
TEST(WholeFileTest, AReadOnlyFolderKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  test::WorkFolder work;
  Failure f(FailureKind::kBadInput);
  const fs::path locked = work.path() / "locked";
  fs::create_directory(locked);
  const fs::path old = locked / "old.txt";
  write_whole_file(old, "old text");
  ::chmod(locked.c_str(), 0555);
  f = failure_of(old, "new text");
  ::chmod(locked.c_str(), 0755);
  EXPECT_EQ(f.line(), "Cannot write \"" + old.string() + "\": Permission denied");
  EXPECT_EQ(test::read_file(old), "old text");
  EXPECT_EQ(names_in(locked), std::vector<std::string>{"old.txt"});
}

}  // namespace
}  // namespace zl
