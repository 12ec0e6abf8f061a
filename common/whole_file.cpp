#include "common/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/failure.h"

namespace zl {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void raise_cannot_write(const fs::path& path,
                                     const std::string& reason) {
  raise_bad_input("Cannot write \"" + path.string() + "\": " + reason);
}

// Longest part of the target's name kept in the temporary's name, so that
// the pid and counter added to it stay within every file system's name limit
// (255 bytes).
constexpr std::size_t kMaxNameStem = 200;

// A name in the target's folder that no other writer, in this process or
// another, uses at the same time.
fs::path temporary_beside(const fs::path& path) {
  static std::atomic<unsigned long> counter{0};
  std::string stem = path.filename().string();
  if (stem.size() > kMaxNameStem) stem.resize(kMaxNameStem);
  const std::string name = "." + stem + "." + std::to_string(::getpid()) +
                           "." + std::to_string(counter++) + ".tmp";
  return path.parent_path() / name;
}

// Writes all of text to fd; errno is left set when false.
bool write_all(int fd, std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// The permission bits of an existing regular file at path, so that the new
// file keeps them; 0666 (less the umask) for a new file.
bool existing_mode(const fs::path& path, mode_t& mode) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  mode = st.st_mode & 07777;
  return true;
}

// Writes the text into a new temporary beside `path`; the temporary's name
// in `temp`. Returns the failure (the temporary removed) or nothing. A folder
// at `path` is refused here, before anything is written, since no rename can
// replace it.
std::optional<WholeFileError> stage_file(const fs::path& path,
                                         std::string_view text, fs::path& temp) {
  using Stage = WholeFileError::Stage;
  if (path.empty() || !path.has_filename()) {
    return WholeFileError{Stage::kCreate, EISDIR, path};
  }
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return WholeFileError{Stage::kReplace, EISDIR, path};
  }
  temp = temporary_beside(path);
  const int fd =
      ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return WholeFileError{Stage::kCreate, errno, path};
  mode_t mode = 0;
  bool ok = write_all(fd, text);
  if (ok && existing_mode(path, mode)) ok = ::fchmod(fd, mode) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok) return std::nullopt;
  ::unlink(temp.c_str());
  return WholeFileError{Stage::kWrite, saved, path};
}

[[noreturn]] void raise_error(const WholeFileError& e) {
  if (e.stage == WholeFileError::Stage::kCreate && e.error == EISDIR &&
      (e.path.empty() || !e.path.has_filename())) {
    raise_cannot_write(e.path, "Not a file name");
  }
  raise_cannot_write(e.path, std::strerror(e.error));
}

}  // namespace

std::optional<std::string> read_whole_file(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return std::nullopt;
  std::string text;
  char buffer[4096];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  return text;
}

std::optional<WholeFileError> try_write_whole_files(
    const std::vector<FileText>& files) {
  std::vector<fs::path> temps;
  for (const FileText& f : files) {
    fs::path temp;
    if (auto e = stage_file(f.path, f.text, temp)) {
      for (const fs::path& t : temps) ::unlink(t.c_str());
      return e;
    }
    temps.push_back(temp);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (::rename(temps[i].c_str(), files[i].path.c_str()) != 0) {
      const int saved = errno;
      for (std::size_t j = i; j < temps.size(); ++j) ::unlink(temps[j].c_str());
      return WholeFileError{WholeFileError::Stage::kReplace, saved,
                            files[i].path};
    }
  }
  return std::nullopt;
}

void write_whole_files(const std::vector<FileText>& files) {
  if (auto e = try_write_whole_files(files)) raise_error(*e);
}

void write_whole_file(const fs::path& path, std::string_view text) {
  write_whole_files({FileText{path, std::string(text)}});
}

}  // namespace zl
