// Fuzz target: arbitrary bytes as "DAT1.FIL".
//
// The bytes are written as "DAT1.FIL" into a work folder of this process.
// They go through the bounded reader's check (fuzz/bounded_read_check.h),
// the DAT1.FIL intake on the file read as REALIZ reads it, and then a whole
// REALIZ run on the file. The
// answers are fixed but for the structure line, which is made from the
// file's own counts so that it is valid and the extraction runs: NZ codes 1
// and M codes 2 or 3 in an order the fuzzed TERM picks (REALIZ reads TERM
// and does not use it), an impedance of 50 ohms and the unit H.
//
// A zl::Failure is the expected end of a bad input. Anything else is a
// finding: a sanitizer report, a crash, another exception, a hang, or one of
// the checks below, which throw std::logic_error:
//   - every Failure ends the run with one short printable line;
//   - the bounded reader gives the bytes back within its limit and refuses
//     them beyond it;
//   - a REALIZ run on the file ends as the intake of the same bytes does:
//     with the same failure kind when the intake refuses them, and never
//     for want of typed answers or of the file when it accepts them (the
//     structure line made here is always valid);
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
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/data_file.h"
#include "common/failure.h"
#include "dialogue/console.h"
#include "dialogue/realiz_program.h"
#include "dialogue/terminal.h"
#include "fuzz/bounded_read_check.h"
#include "fuzz/fuzz_support.h"
#include "realiz/intake.h"

namespace zl::fuzz_dat1 {

inline void expect(bool ok, const std::string& what) {
  fuzz::expect("dat1_fuzzer", ok, what);
}
inline void check_failure_line(const Failure& f) {
  fuzz::check_failure_line("dat1_fuzzer", f);
}
using fuzz::read_file;
using fuzz::structure_line;
using fuzz::work_folder;
using fuzz::write_file;


// Runs the bytes as "DAT1.FIL" through the intake and a whole REALIZ run.
// Returns the kind of the Failure that ended the run, or nothing when it
// ran through.
inline std::optional<FailureKind> run_input(std::string_view bytes) {
  const std::filesystem::path& dir = work_folder();
  write_file(dir / "DAT1.FIL", bytes);
  fuzz::check_bounded_read("dat1_fuzzer", dir / "DAT1.FIL", bytes);
  std::optional<FailureKind> intake;
  std::string answers = "50\nH\n";
  try {
    DataReader in = DataReader::open(dir, "DAT1.FIL");
    const Dat1 d = in_step("DAT1.FIL", [&] { return read_dat1(in); });
    answers = structure_line(d.NZ, d.M, static_cast<std::uint16_t>(d.TERM)) +
              "\n" + answers;
  } catch (const Failure& f) {
    check_failure_line(f);
    intake = f.kind();
  }

  ScriptTerminal terminal(answers);
  Console console(terminal);
  try {
    run_realiz(console, dir);
  } catch (const Failure& f) {
    check_failure_line(f);
    expect(!intake || *intake == f.kind(),
           "REALIZ ends with \"" + f.line() +
               "\" where the intake failed otherwise");
    expect(intake || (f.kind() != FailureKind::kEndOfInput &&
                      f.kind() != FailureKind::kFileNotFound &&
                      f.kind() != FailureKind::kInputPastEnd),
           "REALIZ ends with \"" + f.line() + "\" on an accepted file");
    return f.kind();
  }
  expect(!intake, "REALIZ ran through a file the intake refused");
  fuzz::expect_termination_line("dat1_fuzzer", terminal.output());
  return std::nullopt;
}

}  // namespace zl::fuzz_dat1

#ifndef ZLADDER_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  zl::fuzz_dat1::run_input(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
#endif
