/*
 * Checks the reading and writing of data files made of plain decimal text. DataReader cases hand
 * text straight to a reader and compare each value, or the exact line of the Failure raised,
 * through the helpers R and expect_failure. DataWriter cases check the text built in memory and
 * then read it back, so writer and reader are held to one format. The last group works on real
 * files in a folder of its own, where opening, size limits and saves that must leave the old file
 * intact are tested.
 */
#include "common/data_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/process.h"

namespace zl {
namespace {

namespace fs = std::filesystem;

// Parses text to a Decimal and rounds that once to T, so expected values take no detour through a
// binary literal. The optional from to_real is dereferenced unchecked, so text must be a number
// within T's range.
template <class T = Real>
T R(const char* text) {
  Decimal n;
  EXPECT_TRUE(parse_whole_text(text, n)) << text;
  return *to_real<T>(n);
}

// Runs op and checks that it raises the failure of `kind` whose line is
// `line`.
void expect_failure(const std::function<void()>& op, FailureKind kind,
                    const std::string& line, const std::string& what) {
  try {
    op();
    // Reached only when op returns normally. ADD_FAILURE records the miss and lets the test go on;
    // an exception of another type than Failure is not caught here and fails the whole test.
    ADD_FAILURE() << what << ": no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind(), kind) << what << ": " << f.line();
    EXPECT_EQ(f.line(), line) << what;
  }
}

// Binary mode keeps each \r\n as written, so comparisons see the exact bytes. A file that cannot
// be opened gives an empty string, not an error.
std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A comma together with the blanks and line ends around it is one separator, so "1,\r\n2" holds
// two values. A lone \r separates too, and the comma ending "7," starts no further item.
TEST(DataReaderTest, ValuesAreSeparatedByBlanksCommasAndLineEnds) {
  struct Case {
    const char* text;
    std::vector<const char*> values;
  } cases[] = {
      {"1,2 3\r\n4\t5\n\n  6\r7", {"1", "2", "3", "4", "5", "6", "7"}},
      {" 1 , 2 ,3", {"1", "2", "3"}},
      {"1,\r\n2", {"1", "2"}},
      {"\r\n\r\n  .5 \r\n", {"0.5"}},
      {"1D-3 1E-3 .001 1d-3 1e-3",
       {"0.001", "0.001", "0.001", "0.001", "0.001"}},
      {"+2. -.5 -0 1.5D+2 7,", {"2", "-0.5", "0", "150", "7"}},
      {"1E-50", {"0"}},  // below the range: 0
      // The end-of-file mark ends the text.
      {"1\r\n\x1a 2\r\n", {"1"}},
  };
  for (const Case& c : cases) {
    DataReader reader("DATA.FIL", c.text);
    for (const char* v : c.values) {
      EXPECT_EQ(reader.read_real<Real>(), R(v)) << c.text;
    }
    // One read beyond the listed values must fail as past the end, which proves that trailing
    // separators, or text after the end-of-file mark, yield no extra item.
    expect_failure([&] { reader.read_real<Real>(); },
                   FailureKind::kInputPastEnd, "Input past end in DATA.FIL",
                   c.text);
  }
}

TEST(DataReaderTest, TwoCommasHoldAnEmptyItem) {
  // Blanks or a line end between two commas do not fill the gap: "1,\r\n,2" has an empty second
  // item, while "1,\r\n2" has none. The 1 is still read first, because the failure is raised by
  // the read that meets the empty item.
  for (const char* text : {"1,,2", "1, ,2", "1 ,,2", "1,\r\n,2"}) {
    DataReader reader("DATA.FIL", text);
    EXPECT_EQ(reader.read_real<Real>(), R("1")) << text;
    expect_failure([&] { reader.read_real<Real>(); }, FailureKind::kBadInput,
                   "Bad number \"\" in DATA.FIL", text);
  }
}

TEST(DataReaderTest, ItemsThatAreNotOneNumberAreQuoted) {
  // Fifty characters exceed the 40 that a message shows, so the item is cut and "..." added.
  // Unprintable bytes appear as "?", inner quotes stay as they are, and in the case of 45 x's the
  // control byte lies beyond the cut and leaves no trace.
  const std::string long_item(50, '7');
  struct Case {
    std::string text;
    std::string line;
  } cases[] = {
      {"abc", "Bad number \"abc\" in DAT1.FIL"},
      {"1.2.3", "Bad number \"1.2.3\" in DAT1.FIL"},
      {"1-2", "Bad number \"1-2\" in DAT1.FIL"},
      {"1e", "Bad number \"1e\" in DAT1.FIL"},
      {"--1", "Bad number \"--1\" in DAT1.FIL"},
      {"1;2", "Bad number \"1;2\" in DAT1.FIL"},
      {"1e39", "Bad number \"1e39\" in DAT1.FIL"},  // beyond the range
      {"\"5\"", "Bad number \"\"5\"\" in DAT1.FIL"},
      {long_item,
       "Bad number \"" + long_item.substr(0, 40) + "...\" in DAT1.FIL"},
      {std::string{'\x01', '\xff', '5', '\x7f'},
       "Bad number \"??5?\" in DAT1.FIL"},
      {std::string(45, 'x') + "\x01",
       "Bad number \"" + std::string(40, 'x') + "...\" in DAT1.FIL"},
  };
  for (const Case& c : cases) {
    DataReader reader("DAT1.FIL", c.text);
    expect_failure([&] { reader.read_real<Real>(); }, FailureKind::kBadInput,
                   c.line, c.text);
  }
}

TEST(DataReaderTest, CountsAreWholeSixteenBitNumbers) {
  // Acceptance goes by value, not spelling: "20D-1" is 20 times 10^-1, the whole number 2.
  struct Good {
    const char* text;
    Count value;
  } good[] = {{"5", 5},         {"2.0", 2}, {"20D-1", 2}, {"-32768", -32768},
              {"32767", 32767}, {"0", 0},   {"+7.", 7},   {"1e2", 100}};
  for (const Good& g : good) {
    DataReader reader("DATA.FIL", g.text);
    EXPECT_EQ(reader.read_count(), g.value) << g.text;
  }
  // There are two stages of refusal. Text that is no number gives "Bad number", while a number
  // that is not whole or lies outside -32768 to 32767 gives "Bad count", as 1E5 = 100000 does.
  struct Bad {
    const char* text;
    FailureKind kind;
    const char* line;
  } bad[] = {
      {"2.5", FailureKind::kBadInput, "Bad count \"2.5\" in DATA.FIL"},
      {"32768", FailureKind::kBadInput, "Bad count \"32768\" in DATA.FIL"},
      {"-32769", FailureKind::kBadInput, "Bad count \"-32769\" in DATA.FIL"},
      {"1E5", FailureKind::kBadInput, "Bad count \"1E5\" in DATA.FIL"},
      {"abc", FailureKind::kBadInput, "Bad number \"abc\" in DATA.FIL"},
      {" \r\n", FailureKind::kInputPastEnd, "Input past end in DATA.FIL"},
  };
  for (const Bad& b : bad) {
    DataReader reader("DATA.FIL", b.text);
    expect_failure([&] { reader.read_count(); }, b.kind, b.line, b.text);
  }
}

TEST(DataReaderTest, NumbersAreReadUpToTheLengthBound) {
  // The lengths below are built from n so that each good text has exactly n characters. In the
  // last one, 1 + (n - 7) + 2 leaves four characters for the exponent, so n - 7 must have four
  // digits; its value is 10^(n-7) times 10^-(n-7), which is 1.
  const std::size_t n = kMaxNumberLength;
  const std::string thirds = "0." + std::string(n - 2, '3');
  const std::string longest_thirds = "." + std::string(n - 1, '3');
  struct Good {
    std::string text;
    Real value;
  } good[] = {
      {std::string(n - 4, '0') + "1.25", R("1.25")},
      {"-" + std::string(n - 5, '0') + "1.25", R("-1.25")},
      // So many threes leave the value within 10^-4000 of 1/3, which is
      // nowhere near a midpoint of the Real: it rounds as 1/3 does.
      {thirds, Real(1) / Real(3)},
      {longest_thirds, Real(1) / Real(3)},
      {"1" + std::string(n - 7, '0') + "D-" + std::to_string(n - 7), R("1")},
  };
  for (const Good& g : good) {
    // Guards the arithmetic above: if kMaxNumberLength changes so that a text misses the bound,
    // the test stops here instead of checking some other length.
    ASSERT_EQ(g.text.size(), n);
    DataReader reader("DATA.FIL", g.text);
    EXPECT_EQ(reader.read_real<Real>(), g.value) << g.text.substr(0, 20);
  }
  DataReader count("DATA.FIL", std::string(n - 1, '0') + "7");
  EXPECT_EQ(count.read_count(), 7);
  // One character more, or a million digits: no number.
  const std::string bad[] = {
      std::string(n - 3, '0') + "1.25",
      "-" + std::string(n - 4, '0') + "1.25",
      "0" + thirds,
      thirds + "3",
      "1" + std::string(n - 6, '0') + "D-" + std::to_string(n - 6),
      std::string(1000000, '9'),
  };
  // Leading zeros count towards the length, so even a text worth 1.25 is refused at n + 1
  // characters.
  for (const std::string& text : bad) {
    DataReader reader("DATA.FIL", text);
    expect_failure([&] { reader.read_real<Real>(); }, FailureKind::kBadInput,
                   "Bad number " + quoted_text(text) + " in DATA.FIL",
                   text.substr(0, 20));
    // A fresh reader makes this check independent of what the failed read left behind. The line
    // says "Bad number", not "Bad count", since the length is refused before the value is judged
    // as a count.
    DataReader as_count("DATA.FIL", text);
    expect_failure([&] { as_count.read_count(); }, FailureKind::kBadInput,
                   "Bad number " + quoted_text(text) + " in DATA.FIL",
                   text.substr(0, 20));
  }
}

TEST(DataReaderTest, ReferenceRealsAreReadAtTheirOwnPrecision) {
  DataReader reader("DAT1.FIL", "0.1 0.1");
  const Real113 wide = reader.read_real<Real113>();
  EXPECT_EQ(wide, R<Real113>("0.1"));
  // Rounding 0.1 to Real first and widening it afterwards gives a different value, so this fails
  // if the reader goes through the narrower type.
  EXPECT_NE(wide, Real113::rounded_from(R("0.1")));
  EXPECT_EQ(reader.read_real<Real>(), R("0.1"));
}

TEST(DataFileTest, CountsAreWrittenWithASignPosition) {
  // The first character is a minus or a blank and a blank follows the digits, so neighbouring
  // values cannot run together.
  struct Case {
    Count value;
    const char* text;
  } cases[] = {{5, " 5 "},
               {-1, "-1 "},
               {0, " 0 "},
               {32767, " 32767 "},
               {-32768, "-32768 "}};
  for (const Case& c : cases) EXPECT_EQ(count_text(c.value), c.text);
}

TEST(DataFileTest, RealsAreWrittenWithSixteenDigits) {
  // The value is rounded to 16 digits and loses its trailing zeros before the form is chosen. So
  // 1.5e-15 ends at the 16th place and stays plain, while 1.25e-15 needs a 17th and takes the D
  // form.
  struct Case {
    const char* value;
    const char* text;
  } cases[] = {
      {"0.25", " .25 "},
      {"0.5", " .5 "},
      {"0.0001234", " .0001234 "},
      {"-0.0001234", "-.0001234 "},
      {"-1234.5", "-1234.5 "},
      {"3", " 3 "},
      {"100", " 100 "},
      {"0", " 0 "},
      {"0.1", " .1 "},
      {"0.33333333333333333333", " .3333333333333333 "},
      {"0.66666666666666666667", " .6666666666666667 "},
      {"123.45678901234567890", " 123.4567890123457 "},
      {"9.99999999999999999", " 10 "},  // the carry adds a digit
      {"1.234567890123457e-20", " 1.234567890123457D-20 "},
      {"1e20", " 1D+20 "},
      {"1.7e38", " 1.7D+38 "},
      {"3e-39", " 3D-39 "},
      // 16 digits before the point are plain, 17 are not.
      {"1234567890123456", " 1234567890123456 "},
      {"1e15", " 1000000000000000 "},
      {"1e16", " 1D+16 "},
      // An exact 17-digit tie rounds away from zero.
      {"12345678901234565", " 1.234567890123457D+16 "},
      {"-12345678901234565", "-1.234567890123457D+16 "},
      // 16 positions after the point are plain, 17 are not.
      {"1e-16", " .0000000000000001 "},
      {"1.5e-15", " .0000000000000015 "},
      {"1.25e-15", " 1.25D-15 "},
      {"1e-17", " 1D-17 "},
      {"123456789012345.6", " 123456789012345.6 "},
  };
  for (const Case& c : cases) EXPECT_EQ(real_text(R(c.value)), c.text);
  // A negated zero must still get the blank sign position, not a minus.
  EXPECT_EQ(real_text(-Real(0)), " 0 ");
}

TEST(DataFileTest, WrittenValuesReadBackToSixteenDigits) {
  DataWriter writer;
  writer.write_count(2);
  writer.write_real(R("0.5"));
  writer.write_real(R("-1234.5"));
  EXPECT_EQ(writer.text(), " 2 \r\n .5 \r\n-1234.5 \r\n");

  // The quotients have no finite decimal form, so writing them must round. The set covers both
  // signs and both the plain and the D form.
  const Real values[] = {Real(1) / Real(3),
                         Real(-2) / Real(3),
                         single_pi<Real>(),
                         R("1e-20") / Real(7),
                         R("-1e30") / Real(7),
                         R("12345678901234565"),
                         R("1e-17")};
  // These are appended to the three values already written, so the reader below must take those
  // three first and then these in the same order.
  for (const Real& x : values) writer.write_real(x);
  DataReader reader("DAT1.FIL", writer.text());
  EXPECT_EQ(reader.read_count(), 2);
  EXPECT_EQ(reader.read_real<Real>(), R("0.5"));
  EXPECT_EQ(reader.read_real<Real>(), R("-1234.5"));
  // 16 digits keep the value to half a unit of the 16th digit, at most
  // 5e-16 of it; reading it back rounds once more, by at most 2^-56.
  const Real bound = R("5.2e-16");
  // The bound is relative, so it suits tiny and huge values alike. 2^-56 is about 1.4e-17, and
  // 5e-16 plus that is 5.14e-16, just under 5.2e-16.
  for (const Real& x : values) {
    const Real back = reader.read_real<Real>();
    EXPECT_LE(abs(back - x), abs(x) * bound) << real_text(x);
  }
}

class DataFileOnDiskTest : public ::testing::Test {
 protected:
  // Must stay declared before dir_: members are initialised in declaration order, and dir_ is
  // taken from this folder. Each test gets a new fixture and so its own folder.
  test::WorkFolder folder_;
  const fs::path& dir_ = folder_.path();
};

TEST_F(DataFileOnDiskTest, SavedTextReplacesTheOldFileAndReadsBack) {
  // The old file's 200 characters are far more than the 12 bytes saved over it, so any tail left
  // from it would show in the comparison.
  std::ofstream(dir_ / "DAT1.FIL") << std::string(200, '9');
  DataWriter writer;
  writer.write_count(3);
  writer.write_real(R("-0.25"));
  writer.save(dir_, "DAT1.FIL");
  EXPECT_EQ(file_bytes(dir_ / "DAT1.FIL"), " 3 \r\n-.25 \r\n");

  DataReader reader = DataReader::open(dir_, "DAT1.FIL");
  // The reader keeps the bare name without the folder, and its failure lines end in that name.
  EXPECT_EQ(reader.file_name(), "DAT1.FIL");
  EXPECT_EQ(reader.read_count(), 3);
  EXPECT_EQ(reader.read_real<Real>(), R("-0.25"));
  expect_failure([&] { reader.read_real<Real>(); }, FailureKind::kInputPastEnd,
                 "Input past end in DAT1.FIL", "after the last value");
}

TEST_F(DataFileOnDiskTest, FilesThatCannotBeOpenedAreNotFound) {
  // A folder bearing the file's name does exist, yet it must be reported just like a missing file.
  fs::create_directories(dir_ / "DATA.FIL");
  expect_failure([&] { DataReader::open(dir_, "DAT1.FIL"); },
                 FailureKind::kFileNotFound, "File not found in DAT1.FIL",
                 "missing file");
  expect_failure([&] { DataReader::open(dir_, "DATA.FIL"); },
                 FailureKind::kFileNotFound, "File not found in DATA.FIL",
                 "directory");
  expect_failure([&] { DataReader::open(dir_ / "none", "DATA.FIL"); },
                 FailureKind::kFileNotFound, "File not found in DATA.FIL",
                 "missing directory");
}

TEST_F(DataFileOnDiskTest, FilesAreReadUpToOneMebibyte) {
  const std::size_t limit = DataReader::kMaxFileBytes;
  // Pins the limit to 1048576 bytes, because the failure lines below spell it out as 1 MiB.
  ASSERT_EQ(limit, std::size_t{1} << 20);
  // The values first, then blanks and line ends up to the size.
  const std::string values = " 3 \r\n-.25 \r\n";
  // The values take 12 bytes and the final line end 2, so the padding brings the text to exactly
  // the limit, which is still accepted.
  std::string text = values + std::string(limit - values.size() - 2, ' ');
  text += "\r\n";
  std::ofstream(dir_ / "DATA.FIL", std::ios::binary) << text;
  DataReader reader = DataReader::open(dir_, "DATA.FIL");
  EXPECT_EQ(reader.read_count(), 3);
  EXPECT_EQ(reader.read_real<Real>(), R("-0.25"));
  expect_failure([&] { reader.read_real<Real>(); }, FailureKind::kInputPastEnd,
                 "Input past end in DATA.FIL", "after the last value");

  // Reopening truncates the file, so it now holds limit + 1 bytes. The extra byte is a mere blank,
  // but size alone decides, and open itself fails before any value is read.
  std::ofstream(dir_ / "DATA.FIL", std::ios::binary) << text << ' ';
  expect_failure([&] { DataReader::open(dir_, "DATA.FIL"); },
                 FailureKind::kBadInput, "File larger than 1 MiB in DATA.FIL",
                 "one byte over");
  // A huge sparse file is refused after reading one byte more than the limit.
  std::ofstream(dir_ / "DAT1.FIL", std::ios::binary) << "";
  // Growing the file by resize writes no data, so the test needs no 16 GiB of content. resize_file
  // works on an existing file, hence the empty one made first.
  fs::resize_file(dir_ / "DAT1.FIL", std::uintmax_t{1} << 34);
  expect_failure([&] { DataReader::open(dir_, "DAT1.FIL"); },
                 FailureKind::kBadInput, "File larger than 1 MiB in DAT1.FIL",
                 "16 GiB sparse file");
}

TEST_F(DataFileOnDiskTest, SaveFailures) {
  DataWriter writer;
  writer.write_count(1);
  // This folder takes the place of the file in the second case below; the first case fails
  // earlier, on the missing parent folder.
  fs::create_directories(dir_ / "DAT1.FIL");
  expect_failure([&] { writer.save(dir_ / "none", "DAT1.FIL"); },
                 FailureKind::kBadInput,
                 "Cannot write \"" + (dir_ / "none" / "DAT1.FIL").string() +
                     "\": No such file or directory in DAT1.FIL",
                 "missing directory");
  expect_failure([&] { writer.save(dir_, "DAT1.FIL"); }, FailureKind::kBadInput,
                 "Cannot write \"" + (dir_ / "DAT1.FIL").string() +
                     "\": Is a directory in DAT1.FIL",
                 "name of a directory");
  // Write-protected (refused for root too): the old file stays.
  const fs::path locked = dir_ / "LOCKED.FIL";
  std::ofstream(locked, std::ios::binary) << "locked";
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read |
                              fs::perms::others_read);
  expect_failure([&] { writer.save(dir_, "LOCKED.FIL"); }, FailureKind::kBadInput,
                 "Cannot write \"" + locked.string() +
                     "\": Permission denied in LOCKED.FIL",
                 "read-only file");
  EXPECT_EQ(test::read_file(locked), "locked");
  // Removed so that the count of regular files at the end sees only OLD.FIL and a possible
  // temporary.
  fs::remove(locked);
  // A write that stops halfway (the file-size limit binds root too): the old
  // file stays as it was, and no temporary is left beside it.
  const fs::path old = dir_ / "OLD.FIL";
  std::ofstream(old, std::ios::binary) << "old";
  DataWriter big;
  // Each count is written as " 1000 \r\n", 8 bytes, so the text is 16000 bytes and passes the 4096
  // limit partway through the write.
  for (int i = 0; i < 2000; ++i) big.write_count(1000);
  test::with_file_size_limit(4096, [&] {
    // Running out of room has its own kind and a short line without path or reason, unlike the
    // refusals above.
    expect_failure([&] { big.save(dir_, "OLD.FIL"); }, FailureKind::kDiskFull,
                   "Disk full in OLD.FIL", "file size limit");
  });
  EXPECT_EQ(test::read_file(old), "old");
  std::size_t files = 0;
  // The folder DAT1.FIL is not a regular file and adds nothing, so a count of 1 means OLD.FIL
  // alone.
  for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u) << "a temporary was left";
}

}  // namespace
}  // namespace zl
