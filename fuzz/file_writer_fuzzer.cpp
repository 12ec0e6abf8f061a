// Fuzz target: the writer of every file (common/file_writer.h) on sets of
// targets of fuzz-chosen kinds and texts, in a fresh folder of the work
// folder for each input.
//
// The input is a list of files, each three bytes and its text: the kind of
// its entry (a new name, an old file, a read-only file, a link to a file, a
// dangling link, a chain of two links, a folder, a FIFO with a reader, a
// link into a missing folder, the standard output), a byte that may make it
// name an earlier entry or that entry's final file instead (so that one
// file is named twice, also through its links), the text's length, and the
// text.
//
// What the writer must do is worked out here independently, from the
// kinds: refused when any target is a folder, read-only, in a missing
// folder, or the same file as another target; else written. A refused set
// leaves every name of the folder as it was (kind and bytes) and nothing
// in any FIFO; a written one leaves every final file holding its text, the
// links links, the FIFO's reader holding its text, the standard output
// holding its text, and the other names as they were. No temporary is ever
// left. A refusal names one of the paths in one line. Anything else is a
// finding (std::logic_error).
//
// Defining ZLADDER_FUZZ_NO_ENTRY before including this file leaves out the
// libFuzzer entry, so that a test can run inputs through the same function.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_writer.h"
#include "fuzz/fuzz_support.h"

namespace zl::fuzz_file_writer {

namespace fs = std::filesystem;

constexpr const char* kTarget = "file_writer_fuzzer";

// Files of one set, at most; and the longest text, within what a pipe
// holds, so that the FIFO's write never waits for its reader.
constexpr std::size_t kMaxFiles = 6;
constexpr std::size_t kMaxText = 4096;

enum class Kind {
  kNew, kOld, kReadOnly, kLink, kDangling, kChain, kFolder, kFifo,
  kMissingFolder, kStandardOutput, kCount
};

// One entry of the folder, made for one file of the set.
struct Entry {
  Kind kind = Kind::kNew;
  std::string name;        // what the file names (relative to the folder)
  std::string final_name;  // the file the writer must replace or write
  bool refused = false;    // a folder, read-only or in a missing folder
};

Entry make_entry(const fs::path& d, std::size_t k, Kind kind) {
  const std::string n = std::to_string(k);
  Entry e;
  e.kind = kind;
  switch (kind) {
    case Kind::kNew:
      e.name = e.final_name = "new" + n;
      break;
    case Kind::kOld:
      e.name = e.final_name = "old" + n;
      fuzz::write_file(d / e.name, "old text " + n);
      break;
    case Kind::kReadOnly:
      e.name = e.final_name = "ro" + n;
      fuzz::write_file(d / e.name, "read-only " + n);
      ::chmod((d / e.name).c_str(), 0444);
      e.refused = true;
      break;
    case Kind::kLink:
      e.name = "link" + n;
      e.final_name = "linked" + n;
      fuzz::write_file(d / e.final_name, "linked " + n);
      fs::create_symlink(e.final_name, d / e.name);
      break;
    case Kind::kDangling:
      e.name = "dangling" + n;
      e.final_name = "made" + n;
      fs::create_symlink(e.final_name, d / e.name);
      break;
    case Kind::kChain:
      e.name = "chain" + n;
      e.final_name = "end" + n;
      fuzz::write_file(d / e.final_name, "end " + n);
      fs::create_directory(d / ("sub" + n));
      fs::create_symlink("../" + e.final_name, d / ("sub" + n) / "hop");
      fs::create_symlink("sub" + n + "/hop", d / e.name);
      break;
    case Kind::kFolder:
      e.name = e.final_name = "dir" + n;
      fs::create_directory(d / e.name);
      e.refused = true;
      break;
    case Kind::kFifo:
      e.name = e.final_name = "fifo" + n;
      fuzz::expect(kTarget, ::mkfifo((d / e.name).c_str(), 0644) == 0, "mkfifo");
      break;
    case Kind::kMissingFolder:
      e.name = "lost" + n;
      e.final_name = "none/x";
      fs::create_symlink(e.final_name, d / e.name);
      e.refused = true;
      break;
    case Kind::kStandardOutput:
    case Kind::kCount:
      e.name = e.final_name = "-";
      break;
  }
  return e;
}

// Every name under the folder: its kind and, for a regular file, bytes.
std::map<std::string, std::string> snapshot(const fs::path& d) {
  std::map<std::string, std::string> s;
  for (const auto& entry : fs::recursive_directory_iterator(d)) {
    const std::string rel = entry.path().lexically_relative(d).string();
    struct stat st;
    if (::lstat(entry.path().c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      s[rel] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (S_ISREG(st.st_mode)) {
      s[rel] = "file " + std::to_string(st.st_mode & 0777) + " " +
               fuzz::read_file(entry.path());
    } else if (S_ISFIFO(st.st_mode)) {
      s[rel] = "fifo";
    } else {
      s[rel] = "other";
    }
  }
  return s;
}

void expect_no_temporary(const fs::path& d) {
  for (const auto& entry : fs::recursive_directory_iterator(d)) {
    const std::string name = entry.path().filename().string();
    fuzz::expect(kTarget, name.find(".zladder-") == std::string::npos,
                 "a temporary was left: " + name);
  }
}

// Everything a FIFO's reader can take now.
std::string drain(int fd) {
  std::string got;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
  return got;
}

// Runs one input. Returns whether the set was written.
inline bool run_input(std::string_view input) {
  static unsigned long run = 0;
  const fs::path d = fuzz::work_folder() / ("set" + std::to_string(run++));
  fs::remove_all(d);
  fs::create_directories(d);

  std::vector<Entry> entries;
  std::vector<FileText> files;
  std::vector<std::string> finals;  // what each file names finally
  std::vector<bool> refused;
  std::map<std::string, int> readers;  // the FIFOs' readers, by name
  std::size_t pos = 0;
  while (pos + 3 <= input.size() && files.size() < kMaxFiles) {
    const auto kind = static_cast<Kind>(static_cast<unsigned char>(input[pos]) %
                                        static_cast<unsigned>(Kind::kCount));
    const unsigned alias = static_cast<unsigned char>(input[pos + 1]);
    const std::size_t length =
        std::min<std::size_t>(static_cast<unsigned char>(input[pos + 2]) * 16u, kMaxText);
    pos += 3;
    const std::size_t k = entries.size();
    entries.push_back(make_entry(d, k, kind));
    if (kind == Kind::kFifo) {
      const int fd = ::open((d / entries.back().name).c_str(), O_RDONLY | O_NONBLOCK);
      fuzz::expect(kTarget, fd >= 0, "FIFO reader");
      readers[entries.back().name] = fd;
    }
    // The name it is written to: its own entry's, or an earlier entry's
    // name or final file.
    const Entry& e = entries[alias % 4 < 2 && k > 0 ? (alias / 4) % k : k];
    const bool by_final = alias % 4 == 1 && e.kind != Kind::kStandardOutput;
    const std::string name = by_final ? e.final_name : e.name;
    std::string text(input.substr(pos, std::min(length, input.size() - pos)));
    pos += text.size();
    files.push_back({name == "-" ? fs::path("-") : d / name, text});
    finals.push_back(e.final_name);
    refused.push_back(e.refused);
  }
  if (files.empty()) return false;

  bool expect_refusal = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    expect_refusal = expect_refusal || refused[i];
    for (std::size_t j = 0; j < i; ++j) {
      expect_refusal = expect_refusal || finals[i] == finals[j];
    }
  }
  const auto before = snapshot(d);
  std::ostringstream out;
  const std::optional<WholeFileError> e = try_write_whole_files(files, &out);
  expect_no_temporary(d);
  std::map<std::string, std::string> fifo_got;
  for (const auto& [name, fd] : readers) {
    fifo_got[name] = drain(fd);
    ::close(fd);
  }
  if (expect_refusal) {
    fuzz::expect(kTarget, e.has_value(), "a set that must be refused was written");
    const std::string line = cannot_write_message(e->path, e->reason);
    fuzz::expect(kTarget, line.find('\n') == std::string::npos,
                 "a refusal of more than one line: " + line);
    bool named = false;
    for (const FileText& f : files) named = named || f.path == e->path;
    fuzz::expect(kTarget, named, "the refusal names no file of the set: " + line);
    fuzz::expect(kTarget, snapshot(d) == before, "a refused set changed the folder: " + line);
    for (const auto& [name, got] : fifo_got) {
      fuzz::expect(kTarget, got.empty(), "a refused set wrote into " + name);
    }
    fuzz::expect(kTarget, out.str().empty(), "a refused set wrote the standard output");
    fs::remove_all(d);
    return false;
  }
  fuzz::expect(kTarget, !e.has_value(),
               "refused: " + (e ? cannot_write_message(e->path, e->reason) : ""));
  auto after = snapshot(d);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& final_name = finals[i];
    if (final_name == "-") {
      fuzz::expect(kTarget, out.str() == files[i].text, "the standard output differs");
    } else if (readers.count(final_name) != 0) {
      fuzz::expect(kTarget, fifo_got[final_name] == files[i].text,
                   "the FIFO's reader got other bytes");
      fuzz::expect(kTarget, after[final_name] == "fifo", "the FIFO was replaced");
    } else {
      const std::string got = fuzz::read_file(d / final_name);
      fuzz::expect(kTarget, got == files[i].text, final_name + " holds other bytes");
      fuzz::expect(kTarget, after[final_name].rfind("file ", 0) == 0,
                   final_name + " is no regular file");
    }
    // What changed is accounted for: this file, now as written.
    after.erase(final_name);
  }
  // Every other name as it was (the links still links to the same names).
  for (const auto& [name, what] : after) {
    const auto old = before.find(name);
    fuzz::expect(kTarget, old != before.end() && old->second == what,
                 name + " changed or appeared");
  }
  fs::remove_all(d);
  return true;
}

}  // namespace zl::fuzz_file_writer

#ifndef ZLADDER_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zl::fuzz_file_writer::run_input(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
#endif
