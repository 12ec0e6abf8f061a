// Fuzz target: a whole session, MODES then REALIZ, on a fuzzed
// specification and fuzzed answers.
//
// The input is read as
//   byte 0        NZ = byte % 10
//   byte 1        M: below 250, byte % (26 - 2*NZ), so that the order is at
//                 most 25; from 250 on, an order of 26 to 31 (refused)
//   2 bytes each  the NZ zeros (big-endian, see zero_text)
//   2 bytes       AMAX (amax_text)
//   1 byte        WP (wp_text)
//   1 byte        which answers are fuzzed: bit 0 the removal line, 1 the
//                 termination, 2 the structure line, 3 the impedance, 4 the
//                 unit; bit 5 picks 1 instead of 2 as the default
//                 termination; bit 6 makes the terminal a screen (echo by
//                 the terminal, cursor moves sent), bit 7 one of 50 rows
//   1 byte        the order of the default structure line
//   the rest      the fuzzed answers, one per line, in the order above
// Missing bytes read as 0; a fuzzed answer with no line left takes its
// default: the zeros in file order, 2, a valid structure line of the
// specification, 50 and H. So most inputs are well-formed specifications
// and sessions, and the fuzzing reaches the root searches, the impedance
// polynomials and the extraction.
//
// The session runs in a work folder of this process: "DATA.FIL" is written,
// any "DAT1.FIL" of an earlier input removed, MODES run, and when it has
// written "DAT1.FIL", REALIZ is run on the rest of the same typed input.
//
// A zl::Failure is the expected end of a bad session. Anything else is a
// finding: a sanitizer report, a crash, another exception, a hang, or one of
// the checks below, which throw std::logic_error:
//   - every Failure ends the run with one short printable line;
//   - whatever MODES writes into "DAT1.FIL", REALIZ's intake reads;
//   - a REALIZ run that goes through prints the termination of the network.
//
// Defining ZLADDER_FUZZ_NO_ENTRY before including this file leaves out the
// libFuzzer entry, so that a test can run inputs through the same function.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/data_file.h"
#include "common/failure.h"
#include "dialogue/console.h"
#include "dialogue/modes_program.h"
#include "dialogue/realiz_program.h"
#include "dialogue/terminal.h"
#include "fuzz/fuzz_support.h"
#include "realiz/intake.h"

namespace zl::fuzz_suite {

inline void expect(bool ok, const std::string& what) {
  fuzz::expect("suite_fuzzer", ok, what);
}
inline void check_failure_line(const Failure& f) {
  fuzz::check_failure_line("suite_fuzzer", f);
}
using fuzz::read_file;
using fuzz::structure_line;
using fuzz::work_folder;
using fuzz::write_file;


// The bytes of the input, front to back; 0 once they are used up.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  unsigned byte() {
    if (pos_ >= data_.size()) return 0;
    return static_cast<unsigned char>(data_[pos_++]);
  }
  unsigned word() {
    const unsigned hi = byte();
    return hi * 256 + byte();
  }
  std::string_view rest() const { return data_.substr(pos_); }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

inline std::string fixed_digits(unsigned value, int width) {
  std::string s = std::to_string(value);
  return std::string(static_cast<std::size_t>(width) - s.size(), '0') + s;
}

// A zero image: below 50000, w / 50000 in five decimals (0 to 0.99998, the
// images of real transmission zeros); above, one of the values at and
// beyond the edges of that range.
inline std::string zero_text(unsigned w) {
  static const char* const kEdges[] = {
      "1",    "-.5",  "1.5", "1D-30", "1E-45", ".9999999999999999", "1E30",
      "-1",   "2",    "0",   ".5",    "-0",    "1.000000000000001", ".99999",
      "1D38", "3E-20"};
  if (w < 50000) return "0." + fixed_digits(2 * w, 5);
  return kEdges[(w - 50000) % std::size(kEdges)];
}

// A ripple in dB: below 60000, (w + 1) / 10000 (0.0001 to 6 dB); above,
// zero, negative and large ripples, some beyond the range of 10^(AMAX/10).
inline std::string amax_text(unsigned w) {
  static const char* const kEdges[] = {"0",    "-.1",   "100", "1000",
                                       "1E4",  "1E-30", "400", "380",
                                       "-400", "50",    "3",   "1E38"};
  if (w < 60000) {
    const unsigned v = w + 1;
    return std::to_string(v / 10000) + "." + fixed_digits(v % 10000, 4);
  }
  return kEdges[(w - 60000) % std::size(kEdges)];
}

// A pass-band edge: below 240, an ordinary one; above, zero, negative,
// huge and tiny edges.
inline std::string wp_text(unsigned b) {
  static const char* const kUsual[] = {"1000", "1",   "1E6",       ".001",
                                       "50",   "2.5", "12345.678", "1"};
  static const char* const kEdges[] = {"0",    "-1",    "1E30", "1E-30",
                                       "1E37", "-1000", "1D38", "3E-39"};
  if (b < 240) return kUsual[b % std::size(kUsual)];
  return kEdges[(b - 240) % std::size(kEdges)];
}

// The DATA.FIL text and the typed lines of one session.
struct Session {
  std::string data_fil;
  std::string typed;
  bool screen = false;
  int rows = 25;
};

inline Session make_session(std::string_view input) {
  Bytes in(input);
  const int NZ = static_cast<int>(in.byte() % 10);
  const unsigned mb = in.byte();
  const int room = 26 - 2 * NZ;
  const int M = mb < 250 ? static_cast<int>(mb) % room
                         : room + static_cast<int>(mb - 250);
  Session s;
  s.data_fil = std::to_string(NZ) + "\r\n";
  for (int i = 0; i < NZ; ++i) s.data_fil += zero_text(in.word()) + "\r\n";
  s.data_fil += std::to_string(M) + "\r\n";
  s.data_fil += amax_text(in.word()) + "\r\n";
  s.data_fil += wp_text(in.byte()) + "\r\n";

  const unsigned fuzzed = in.byte();
  const unsigned pick = in.byte();
  s.screen = (fuzzed & 64U) != 0;
  s.rows = (fuzzed & 128U) != 0 ? 50 : 25;
  std::istringstream lines{std::string(in.rest())};
  // The answer to question `bit`: the next fuzzed line when the flag is set
  // and a line is left, else the default.
  auto answer = [&](int bit, const std::string& fallback) {
    std::string line;
    if ((fuzzed >> bit & 1U) != 0 && std::getline(lines, line)) return line;
    return fallback;
  };
  if (NZ > 0) {
    std::string in_order;
    for (int i = 1; i <= NZ; ++i) {
      if (i > 1) in_order += ',';
      in_order += static_cast<char>('0' + i);
    }
    s.typed += answer(0, in_order) + "\n";
  }
  s.typed += answer(1, (fuzzed & 32U) != 0 ? "1" : "2") + "\n";
  s.typed += answer(2, structure_line(NZ, M, pick)) + "\n";
  s.typed += answer(3, "50") + "\n";
  s.typed += answer(4, "H") + "\n";
  return s;
}

// Runs one session. Returns the kind of the Failure that ended it, or
// nothing when REALIZ ran through.
inline std::optional<FailureKind> run_input(std::string_view input) {
  const Session s = make_session(input);
  const std::filesystem::path& dir = work_folder();
  std::error_code ec;
  std::filesystem::remove(dir / "DAT1.FIL", ec);
  write_file(dir / "DATA.FIL", s.data_fil);

  ScriptTerminal terminal(s.typed, s.screen, s.rows);
  try {
    {
      Console console(terminal);
      run_modes(console, dir);
    }
    try {
      DataReader back("DAT1.FIL", read_file(dir / "DAT1.FIL"));
      read_dat1(back);
    } catch (const Failure& f) {
      throw std::logic_error(
          "suite_fuzzer: REALIZ cannot read what MODES wrote (" + f.line() +
          ") from\n" + s.data_fil);
    }
    Console console(terminal);
    run_realiz(console, dir);
  } catch (const Failure& f) {
    check_failure_line(f);
    return f.kind();
  }
  fuzz::expect_termination_line("suite_fuzzer", terminal.output());
  return std::nullopt;
}

}  // namespace zl::fuzz_suite

#ifndef ZLADDER_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  zl::fuzz_suite::run_input(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
#endif
