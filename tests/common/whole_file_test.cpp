// Whole-file reads. The writes are tested in file_writer_test.cpp.
#include "common/whole_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/file_writer.h"
#include "tests/support/process.h"

namespace zl {
namespace {

namespace fs = std::filesystem;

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

}  // namespace
}  // namespace zl
