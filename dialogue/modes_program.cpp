/*
 * Runs the dialogue from DATA.FIL to DAT1.FIL. One Specification carries the data through: it is
 * read, its zeros may be put into the typed order, the synthesis works from it, and it is written
 * out with the impedance result and the termination. The reordering must come before the
 * synthesis, which takes the zeros as they then stand.
 */
#include "dialogue/modes_program.h"

#include <string>

#include "common/data_file.h"
#include "dialogue/mode_report.h"
#include "dialogue/modes_termination.h"
#include "modes/intake.h"
#include "modes/mode_synthesis.h"
#include "modes/termination.h"

namespace zl {

namespace {

Specification read_data_fil(const std::filesystem::path& dir) {
  return in_step("DATA.FIL", [&] {
    DataReader in = DataReader::open(dir, "DATA.FIL");
    return read_specification(in);
  });
}

// Asks until every position names one of the zeros, and puts the zeros into
// that order.
void ask_removal_sequence(Console& console, Specification& spec) {
  in_step("REMOVAL SEQUENCE", [&] {
    for (;;) {
      console.print_text("ENTER THE SEQUENCE OF ZERO REMOVAL  ");
      const std::string line = console.read_line();
      const auto ZSEQ = removal_sequence(line, spec.NZ);
      if (removal_names_zeros(ZSEQ, spec.NZ)) {
        // The zeros change only once a line has been accepted, so a refused line leaves the order
        // as it was read.
        spec.ZEROS = reorder_zeros(spec.ZEROS, ZSEQ, spec.NZ);
        return;
      }
      console.print_line("?Redo from start");
    }
  });
}

}  // namespace

void run_modes(Console& console, const std::filesystem::path& dir) {
  console.print_line();
  Specification spec = read_data_fil(dir);
  // With no zeros there is no order to choose, and the question is skipped.
  if (spec.NZ != 0) ask_removal_sequence(console, spec);
  // The table is printed from a callback, so it can appear before the synthesis returns.
  const auto synthesis = synthesize_modes(spec, [&](const auto& modes) {
    print_mode_report(console, modes);
  });
  const Count TERM =
      in_step("TERMINATION", [&] { return ask_termination(console); });
  in_step("DAT1.FIL", [&] { write_dat1(dir, synthesis.imp, TERM, spec); });
}

}  // namespace zl
