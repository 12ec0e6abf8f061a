// Fuzz target: the APPROX dialogue on fuzzed typed lines.
//
// The input is the typed text itself, one answer per line. The dialogue runs
// in a work folder of this process with any earlier "DATA.FIL" removed.
//
// A zl::Failure (the typed input ending, a numeric refusal) is the expected
// end of an unfinished dialogue. Anything else is a finding: a sanitizer
// report, a crash, another exception, a hang, or one of these checks, which
// throw std::logic_error:
//   - every Failure ends the run with one short printable line;
//   - whatever APPROX writes into "DATA.FIL", MODES's intake reads.
//
// Defining ZLADDER_FUZZ_NO_ENTRY before including this file leaves out the
// libFuzzer entry, so that a test can run inputs through the same function.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/data_file.h"
#include "dialogue/approx_program.h"
#include "dialogue/console.h"
#include "dialogue/terminal.h"
#include "fuzz/fuzz_support.h"
#include "modes/intake.h"

namespace zl::fuzz_approx {

using fuzz::work_folder;

inline void check_failure_line(const Failure& f) {
  fuzz::check_failure_line("approx_fuzzer", f);
}

// Runs one dialogue. Returns the kind of the Failure that ended it, or
// nothing when it wrote DATA.FIL.
inline std::optional<FailureKind> run_input(std::string_view input) {
  const std::filesystem::path& dir = work_folder();
  std::error_code ec;
  std::filesystem::remove(dir / "DATA.FIL", ec);
  ScriptTerminal terminal{std::string(input)};
  try {
    Console console(terminal);
    run_approx(console, dir);
  } catch (const Failure& f) {
    check_failure_line(f);
    return f.kind();
  }
  try {
    DataReader back("DATA.FIL", fuzz::read_file(dir / "DATA.FIL"));
    read_specification(back);
  } catch (const Failure& f) {
    throw std::logic_error("approx_fuzzer: MODES cannot read what APPROX wrote (" +
                           f.line() + ") after\n" + std::string(input));
  }
  return std::nullopt;
}

}  // namespace zl::fuzz_approx

#ifndef ZLADDER_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  zl::fuzz_approx::run_input(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
#endif
