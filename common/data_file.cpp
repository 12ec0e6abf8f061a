#include "common/data_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>

#include "common/bounded_read.h"
#include "common/decimal.h"
#include "common/file_writer.h"
#include "common/number_text.h"

namespace zl {

namespace {

// The end-of-file mark that some editors leave after the last line.
constexpr char kEndOfFileMark = '\x1a';

// A quoted text is cut to this many characters so that a message stays one
// short line.
constexpr std::size_t kQuotedLength = 40;

// Significant digits written for a Real, and the most digits before and the
// most positions after the point that the plain form may have; beyond them
// the exponent form is used.
constexpr int kWrittenDigits = 16;
constexpr int kPlainPositions = 16;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\r' || c == '\n'; }

[[noreturn]] void raise_in(FailureKind kind, const std::string& step) {
  Failure failure(kind);
  failure.set_step(step);
  throw failure;
}

}  // namespace

DataReader::DataReader(std::string file_name, std::string text)
    : file_name_(std::move(file_name)), text_(std::move(text)) {
  const std::size_t mark = text_.find(kEndOfFileMark);
  if (mark != std::string::npos) text_.resize(mark);
}

DataReader DataReader::open(const std::filesystem::path& dir,
                            const std::string& file_name) {
  BoundedText read = read_bounded(dir / file_name, kMaxFileBytes);
  switch (read.status) {
    case BoundedText::Status::kRead:
      break;
    case BoundedText::Status::kTooLarge: {
      Failure failure(FailureKind::kBadInput,
                      "File larger than " + size_text(kMaxFileBytes));
      failure.set_step(file_name);
      throw failure;
    }
    case BoundedText::Status::kCannotOpen:
    case BoundedText::Status::kFolder:
    case BoundedText::Status::kReadFailed:
      raise_in(FailureKind::kFileNotFound, file_name);
  }
  return DataReader(file_name, std::move(read.text));
}

std::string_view DataReader::next_item() {
  const std::size_t n = text_.size();
  while (pos_ < n && (is_blank(text_[pos_]) || is_line_end(text_[pos_]))) {
    ++pos_;
  }
  if (pos_ >= n) raise_in(FailureKind::kInputPastEnd, file_name_);
  const std::size_t start = pos_;
  while (pos_ < n && !is_blank(text_[pos_]) && !is_line_end(text_[pos_]) &&
         text_[pos_] != ',') {
    ++pos_;
  }
  const std::string_view item =
      std::string_view(text_).substr(start, pos_ - start);
  while (pos_ < n && is_blank(text_[pos_])) ++pos_;
  if (pos_ < n && text_[pos_] == ',') ++pos_;
  return item;
}

void DataReader::raise_bad(const char* what, std::string_view item) const {
  Failure failure(FailureKind::kBadInput,
                  std::string(what) + " " + quoted_text(item));
  failure.set_step(file_name_);
  throw failure;
}

template <class T>
T DataReader::read_real() {
  const std::string_view item = next_item();
  Decimal number;
  if (!parse_whole_text(item, number)) raise_bad("Bad number", item);
  const std::optional<T> value = to_real<T>(number);
  if (!value) raise_bad("Bad number", item);
  return *value;
}

template Real DataReader::read_real<Real>();
template Real113 DataReader::read_real<Real113>();

Count DataReader::read_count() {
  const std::string_view item = next_item();
  Decimal number;
  if (!parse_whole_text(item, number)) raise_bad("Bad number", item);
  const std::optional<Count> value = to_count(number);
  if (!value) raise_bad("Bad count", item);
  return *value;
}

std::string count_text(Count c) {
  const int v = c;
  return (v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v) + " ";
}

namespace {

// real_text for either precision.
template <class T>
std::string written_text(const T& x) {
  const Decimal d = round_significant(exact_decimal(x), kWrittenDigits);
  if (d.digits.empty()) return " 0 ";
  const std::string sign = d.negative ? "-" : " ";
  const int n = static_cast<int>(d.digits.size());
  const int point = d.point();  // 0.DIGITS * 10^point
  const int after = n > point ? n - point : 0;  // positions after the point
  std::string body;
  if (point <= kPlainPositions && after <= kPlainPositions) {
    if (point > 0) {
      body = d.digits.substr(0, static_cast<std::size_t>(std::min(point, n)));
      if (point > n) body.append(static_cast<std::size_t>(point - n), '0');
      if (n > point) {
        body += "." + d.digits.substr(static_cast<std::size_t>(point));
      }
    } else {
      body =
          "." + std::string(static_cast<std::size_t>(-point), '0') + d.digits;
    }
  } else {
    body = d.digits.substr(0, 1);
    if (n > 1) body += "." + d.digits.substr(1);
    const int e = point - 1;
    std::string digits = std::to_string(e < 0 ? -e : e);
    if (digits.size() < 2) digits.insert(digits.begin(), '0');
    body += std::string("D") + (e < 0 ? "-" : "+") + digits;
  }
  return sign + body + " ";
}

}  // namespace

std::string real_text(const Real& x) { return written_text(x); }
std::string real_text(const Real113& x) { return written_text(x); }

namespace {

std::string without_blanks(std::string t) {
  while (!t.empty() && t.back() == ' ') t.pop_back();
  if (!t.empty() && t.front() == ' ') t.erase(0, 1);
  return t;
}

}  // namespace

std::string trimmed_real_text(const Real& x) {
  return without_blanks(real_text(x));
}
std::string trimmed_real_text(const Real113& x) {
  return without_blanks(real_text(x));
}

std::string quoted_text(std::string_view text) {
  std::string shown(text.substr(0, kQuotedLength));
  for (char& c : shown) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7e) c = '?';
  }
  if (text.size() > kQuotedLength) shown += "...";
  return "\"" + shown + "\"";
}

std::string comma_list(const std::vector<int>& numbers) {
  std::string s;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) s += ',';
    s += std::to_string(numbers[i]);
  }
  return s;
}

void DataWriter::write_count(Count c) { text_ += count_text(c) + "\r\n"; }

template <class T>
void DataWriter::write_real(const T& x) {
  text_ += real_text(x) + "\r\n";
}

template void DataWriter::write_real<Real>(const Real&);
template void DataWriter::write_real<Real113>(const Real113&);

void DataWriter::save(const std::filesystem::path& dir,
                      const std::string& file_name) const {
  // The work folder "." of the programs is left out of the message.
  const std::filesystem::path path =
      dir.empty() || dir == "." ? std::filesystem::path(file_name) : dir / file_name;
  const auto error = try_write_whole_files({{path, text_}});
  if (!error) return;
  if (error->stage == WholeFileError::Stage::kWrite &&
      (error->error == ENOSPC || error->error == EFBIG ||
       error->error == EDQUOT)) {
    raise_in(FailureKind::kDiskFull, file_name);
  }
  Failure failure(FailureKind::kBadInput,
                  cannot_write_message(error->path, error->reason));
  failure.set_step(file_name);
  throw failure;
}

}  // namespace zl
