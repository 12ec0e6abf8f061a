// What the fuzz targets share: their checks, a work folder of the process,
// whole-file reads and writes, and valid structure lines.
#ifndef ZLADDER_FUZZ_FUZZ_SUPPORT_H_
#define ZLADDER_FUZZ_FUZZ_SUPPORT_H_

#include <stdlib.h>  // mkdtemp

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/failure.h"

namespace zl::fuzz {

// Longest failure line that still reads as one line on an 80-column screen
// with room to spare; a longer one is a finding.
constexpr std::size_t kMaxFailureLine = 160;

// A broken check of a target: a finding, reported by the escaping exception.
inline void expect(const char* target, bool ok, const std::string& what) {
  if (!ok) throw std::logic_error(std::string(target) + ": " + what);
}

// `line` (without its newline) is not empty, at most `max` bytes long and
// printable ASCII throughout; `what` names it in the finding.
inline void check_short_line(const char* target, std::string_view line,
                             std::size_t max, const std::string& what) {
  expect(target, !line.empty() && line.size() <= max,
         what + " of length " + std::to_string(line.size()));
  for (const char c : line) {
    expect(target, c >= ' ' && c <= '~',
           what + " with a byte outside printable ASCII: " + std::string(line));
  }
}

// Every failure ends the run with one short line of printable ASCII.
inline void check_failure_line(const char* target, const Failure& f) {
  check_short_line(target, f.line(), kMaxFailureLine, "failure line");
}

// A REALIZ run that went through ends with the termination of the network.
inline void expect_termination_line(const char* target,
                                    const std::string& out) {
  expect(target,
         out.find("NETWORK IS SINGLY TERMINATED") != std::string::npos ||
             out.find("LOAD IMPEDANCE =") != std::string::npos,
         "a finished run without its termination line:\n" + out);
}

// A folder of this process under the temporary folder, made at the first
// call and removed at exit. The path lives on the heap so that it outlives
// the exit handler that removes the folder.
inline const std::filesystem::path& work_folder() {
  static const std::filesystem::path* dir = [] {
    std::string name =
        (std::filesystem::temp_directory_path() / "zladder-fuzz-XXXXXX")
            .string();
    if (mkdtemp(name.data()) == nullptr) {
      std::perror("fuzz: mkdtemp");
      std::abort();
    }
    return new std::filesystem::path(name);
  }();
  static const bool removed_at_exit = [] {
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(*dir, ec);
    });
    return true;
  }();
  (void)removed_at_exit;
  return *dir;
}

inline void write_file(const std::filesystem::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  expect("fuzz", static_cast<bool>(out), "cannot write " + p.string());
}

// The whole file; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// A valid structure line of NZ codes 1 and M codes 2 or 3: a 2 is followed
// by a 3, a 1 or a 3 by a 1 or a 2. At each position `pick` chooses among
// the codes that still lead to a complete line (a 2 is never placed when no
// single section would be left for the 3 it needs and zeros remain).
inline std::string structure_line(int NZ, int M, unsigned pick) {
  std::string line;
  int ones = NZ;
  int singles = M;
  int prev = 0;
  while (ones + singles > 0) {
    int options[3];
    int n = 0;
    if (prev == 2) {
      options[n++] = 3;
    } else {
      if (ones > 0) options[n++] = 1;
      if (singles > 0 && !(singles == 1 && ones > 0)) options[n++] = 2;
      if (prev == 0 && singles > 0) options[n++] = 3;
    }
    expect("fuzz", n > 0, "no code fits the structure line " + line);
    const int code = options[pick % static_cast<unsigned>(n)];
    pick /= static_cast<unsigned>(n);
    if (code == 1) {
      --ones;
    } else {
      --singles;
    }
    if (!line.empty()) line += ',';
    line += static_cast<char>('0' + code);
    prev = code;
  }
  return line;
}

}  // namespace zl::fuzz

#endif  // ZLADDER_FUZZ_FUZZ_SUPPORT_H_
