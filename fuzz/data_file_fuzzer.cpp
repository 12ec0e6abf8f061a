// Fuzz target: arbitrary bytes as "DATA.FIL".
//
// The bytes are written as "DATA.FIL" into a work folder of this process
// and read back as MODES reads it, through the bounded reader (whose own
// check, fuzz/bounded_read_check.h, runs on the file first). They go
// through the specification intake and, when that accepts
// them, through the whole numeric part of MODES: mode polynomial, root
// searches, natural modes and impedance polynomials, then the text of
// "DAT1.FIL" that MODES would write, read back the way REALIZ reads it.
//
// A zl::Failure is the expected end of a bad input. Anything else is a
// finding: a sanitizer report, a crash, another exception, a hang, or one of
// the checks below, which throw std::logic_error:
//   - every Failure ends the run with one short printable line;
//   - the bounded reader gives the bytes back within its limit and refuses
//     them beyond it;
//   - an accepted specification has NZ in 0..9 and an order in 2..25;
//   - once the specification is accepted, only the arithmetic failures and
//     "No convergence" may end the run: the capacity checks of the numeric
//     steps must never refuse what the intake has let through;
//   - whatever MODES writes into "DAT1.FIL", REALIZ reads without a failure,
//     with the same counts, and every Real comes back within the rounding
//     of the 16 digits written.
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
#include "common/failure.h"
#include "fuzz/bounded_read_check.h"
#include "fuzz/fuzz_support.h"
#include "common/real.h"
#include "modes/impedance.h"
#include "modes/intake.h"
#include "modes/mode_polynomial.h"
#include "modes/natural_modes.h"
#include "modes/root_finder.h"
#include "modes/termination.h"
#include "realiz/intake.h"

namespace zl::fuzz_data_file {

inline void expect(bool ok, const std::string& what) {
  fuzz::expect("data_file_fuzzer", ok, what);
}
inline void check_failure_line(const Failure& f) {
  fuzz::check_failure_line("data_file_fuzzer", f);
}
using fuzz::read_file;
using fuzz::structure_line;
using fuzz::work_folder;
using fuzz::write_file;


// Longest failure line accepted as "one short line".
// A Real written with 16 significant digits and read back differs from the
// original by at most half a unit in the 16th digit (5E-16 of it) plus the
// rounding of the reader (2^-56, below 1.4E-17).
inline bool same_after_text(const Real& back, const Real& x) {
  static const Real kRel = *Real::from_decimal(false, "52", -17);
  return abs(back - x) <= abs(x) * kRel;
}

// The failures that the numeric steps raise themselves.
inline bool is_numeric_failure(FailureKind kind) {
  return kind == FailureKind::kIllegalFunctionCall ||
         kind == FailureKind::kOverflow ||
         kind == FailureKind::kDivisionByZero ||
         kind == FailureKind::kNoConvergence;
}

// Runs the bytes as "DATA.FIL" through MODES's numerics. Returns the kind of
// the Failure that ended the run, or nothing when it ran through.
inline std::optional<FailureKind> run_input(std::string_view bytes) {
  const std::filesystem::path& dir = work_folder();
  write_file(dir / "DATA.FIL", bytes);
  fuzz::check_bounded_read("data_file_fuzzer", dir / "DATA.FIL", bytes);
  bool accepted = false;
  try {
    DataReader in = DataReader::open(dir, "DATA.FIL");
    const Specification spec =
        in_step("DATA.FIL", [&] { return read_specification(in); });
    accepted = true;
    expect(spec.NZ >= 0 && spec.NZ <= kMaxFiniteZeros,
           "accepted NZ = " + std::to_string(spec.NZ));
    const int order = 2 * spec.NZ + spec.M;
    expect(order >= 2 && order <= kModesSize - 1,
           "accepted order " + std::to_string(order));

    const auto mp =
        build_mode_polynomial(spec.ZEROS, spec.NZ, spec.M, spec.AMAX);
    const auto factors = find_factors(mp.MP, mp.ORDER);
    convert_modes(factors, mp.ORDER);
    const auto imp = build_impedance(mp, factors);

    // The doubly terminated file carries every polynomial.
    const std::string text = dat1_text(imp, /*TERM=*/2, spec);
    Dat1 d;
    try {
      DataReader back("DAT1.FIL", text);
      d = read_dat1(back);
    } catch (const Failure& f) {
      throw std::logic_error(
          "data_file_fuzzer: REALIZ cannot read what MODES wrote (" + f.line() +
          "):\n" + text);
    }
    expect(d.NQ == order / 2 && d.EVEN == 1 - order % 2 && d.NZ == spec.NZ &&
               d.M == spec.M && d.TERM == 2,
           "DAT1.FIL read back with other counts:\n" + text);
    bool same =
        same_after_text(d.WP, spec.WP) && same_after_text(d.AMAX, spec.AMAX);
    for (int i = 0; i <= d.NQ; ++i) {
      same = same && same_after_text(d.P[i], imp.P[i]) &&
             same_after_text(d.Q[i], imp.Q[i]);
    }
    for (int i = 0; i <= (d.EVEN != 0 ? d.NQ - 1 : d.NQ); ++i) {
      same = same && same_after_text(d.R[i], imp.R[i]);
    }
    for (int k = 1; k <= d.NZ; ++k) {
      same = same && same_after_text(d.ZEROS[k], spec.ZEROS[k]);
    }
    expect(same, "DAT1.FIL read back with other values:\n" + text);
    return std::nullopt;
  } catch (const Failure& f) {
    check_failure_line(f);
    expect(!accepted || is_numeric_failure(f.kind()),
           "an accepted specification ends with \"" + f.line() + "\"");
    return f.kind();
  }
}

}  // namespace zl::fuzz_data_file

#ifndef ZLADDER_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  zl::fuzz_data_file::run_input(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
#endif
