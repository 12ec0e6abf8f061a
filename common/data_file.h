// The text form of the data files.
//
// Reader form: a file is a sequence of values separated by line ends (CR,
// LF), commas or blanks (a tab counts as a blank). Before a value, blanks and
// line ends are skipped; a value ends at a blank, a comma, a CR or an LF;
// after a value, blanks and at most one comma are taken as its separator, so
// that "1,,2" holds an empty second item. Every item must be exactly one
// number of the reader form of common/number_text.h (E, D, e or d exponents).
// A byte 1A hex, the end-of-file mark that some editors append to a text
// file, ends the text.
//
// Writer form: every value on a line of its own, ended by CR LF; a value is a
// sign position (a blank, or "-" for a negative value), the number and one
// trailing blank.
//
// Every failure of a read or a write names the file as its step, so that the
// one line that ends the run reads, e.g., "Input past end in DAT1.FIL".
#ifndef ZLADDER_COMMON_DATA_FILE_H_
#define ZLADDER_COMMON_DATA_FILE_H_

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/real.h"

namespace zl {

// Reads the values of one data file, in order, from its whole text.
//
// Failures (zl::Failure, step = the file name):
//   no value left                                   kInputPastEnd
//   "Bad number \"<item>\"": an item that is not exactly one number (one
//     longer than kMaxNumberLength characters is none), or a number beyond
//     the range of the type read                    kBadInput
//   "Bad count \"<item>\"": a number read as a Count that is not whole or
//     does not fit 16 bits                          kBadInput
// The item is quoted as quoted_text shows it, so that the message is one
// short printable line whatever the file holds.
class DataReader {
 public:
  DataReader(std::string file_name, std::string text);

  // Longest data file read. A valid file holds at most some fifty values of
  // at most 25 characters each, well under 4 KiB; the bound is far above
  // that so that no file the programs write comes near it, and small enough
  // that reading an endless input (a FIFO, /dev/zero) ends at once.
  static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

  // The whole file dir / file_name, read through common/bounded_read.h so
  // that at most kMaxFileBytes + 1 bytes are taken from whatever it is.
  // Raises kFileNotFound (step = file_name) when it cannot be opened and
  // read: missing, a directory, unreadable; and the kBadInput failure
  // "File larger than 1 MiB" (step = file_name) when it holds more than
  // kMaxFileBytes.
  static DataReader open(const std::filesystem::path& dir,
                         const std::string& file_name);

  // The next value as a Real of type T (Real or Real113), correctly rounded
  // from its decimal text; a value too small for T reads as 0.
  template <class T>
  T read_real();
  // The next value as a Count: a whole number in any notation (2, 2.0, 2E0,
  // 20D-1) within the signed 16-bit range.
  Count read_count();

  const std::string& file_name() const { return file_name_; }

 private:
  // The next item, the separator after it consumed; raises kInputPastEnd
  // when only blanks and line ends are left.
  std::string_view next_item();
  [[noreturn]] void raise_bad(const char* what, std::string_view item) const;

  std::string file_name_;
  std::string text_;
  std::size_t pos_ = 0;
};

// Collects the text of one data file in the writer form and saves it.
class DataWriter {
 public:
  void write_count(Count c);
  // T = Real or Real113: the 16-digit form of real_text.
  template <class T>
  void write_real(const T& x);

  const std::string& text() const { return text_; }

  // Writes the text to dir / file_name whole or not at all, through the
  // writer of every file (common/file_writer.h): a regular file is replaced
  // by a complete temporary renamed over it, so that an old file stays as
  // it was on any failure; a link's target is written, a device or FIFO
  // written through. Raises kDiskFull (step = file_name) when the disk or
  // the file-size limit stops the text halfway, and otherwise the kBadInput
  // failure `Cannot write "<path>": <reason>` (step = file_name), the path
  // without the folder when that is ".", for a file that may not be
  // written (read-only, a folder of that name, a missing folder).
  void save(const std::filesystem::path& dir,
            const std::string& file_name) const;

 private:
  std::string text_;
};

// The writer form of one value, without the line end.
// count_text: sign position and the whole number (5 -> " 5 ", -1 -> "-1 ").
std::string count_text(Count c);
// real_text: the exact binary value rounded to 16 significant digits, ties
// away from zero, trailing zeros dropped. Plain form when at most 16 digits
// stand before the point and at most 16 positions after it (the zeros
// between the point and the first digit included): the integer digits, then
// the point and the remaining digits if any, with no 0 before the point of a
// value below 1 (" .25 ", "-1234.5 ", " 3 ", " 0 "). Otherwise the first
// digit, the point and the other digits if there are any, "D", the exponent
// sign and at least two exponent digits (" 1.234567890123457D-20 ",
// " 1D+20 ").
std::string real_text(const Real& x);
// The same form for a 113-bit value, rounded once from its exact value.
std::string real_text(const Real113& x);

// real_text without the sign position's blank and the trailing blank ("2",
// ".5", "-1.5", "1D+20"): a value as a message shows it.
std::string trimmed_real_text(const Real& x);
std::string trimmed_real_text(const Real113& x);

// `text` in double quotes for a one-line message: cut to its first 40
// characters followed by "..." when longer, and with every byte outside
// printable ASCII shown as '?'.
std::string quoted_text(std::string_view text);

// Whole numbers as a message lists them: "5,3,1,2,4" (no blanks).
std::string comma_list(const std::vector<int>& numbers);

}  // namespace zl

#endif  // ZLADDER_COMMON_DATA_FILE_H_
