/*
 * Carries the REALIZ dialogue from DAT1.FIL to the printed element report. The counts in the file
 * come first, because the typed structure is checked against them before any extraction begins.
 * The first pass then yields the element slots, and the units answer supplies the scale for them.
 * When the filter is doubly terminated, a short pass from the load end also gives the load
 * impedance.
 */
#include "realiz/realiz_program.h"

#include <optional>
#include <string>

#include "common/data_file.h"
#include "realiz/extraction.h"
#include "realiz/intake.h"
#include "realiz/report.h"
#include "realiz/structure.h"

namespace zl {

namespace {

Dat1 read_dat1_fil(const std::filesystem::path& dir) {
  return in_step("DAT1.FIL", [&] {
    DataReader in = DataReader::open(dir, "DAT1.FIL");
    return read_dat1(in);
  });
}

// Shows the section codes and reads structure lines until one describes a
// ladder of NSEC sections with NZ code-1 sections.
Structure ask_structure(Console& console, Count NSEC, Count NZ) {
  return in_step("STRUCTURE", [&] {
    console.print_line(
        "CODE #1 -- Shunt capacitor followed by a parallel combination of a");
    console.print_line(
        "           capacitor and inductor in series (must be followed by "
        "code #2)");
    console.print_line("CODE #2 -- Shunt capacitor");
    console.print_line("CODE #3 -- Series inductor");
    console.print_line();
    for (;;) {
      console.print_line("ENTER THE CODES FOR THE FILTER STRUCTURE");
      const Structure s = parse_codes(console.read_line());
      if (valid_structure(s, NSEC, NZ)) return s;
      console.print_line("?Redo from start");
    }
  });
}

}  // namespace

void run_realiz(Console& console, const std::filesystem::path& dir) {
  const Dat1 first = read_dat1_fil(dir);
  const Count NTERM = termination_of(first);
  // A code-1 section takes two slots and the others one: NZ = 2 and M = 3 give 5 sections but 2*2
  // + 3 = 7 slots.
  const Count NSEC = static_cast<Count>(first.M + first.NZ);
  const Count NROWS = static_cast<Count>(2 * first.NZ + first.M);

  const Structure structure = ask_structure(console, NSEC, first.NZ);
  Ladder<Real> pass = start_pass(first, /*reversed=*/false);
  extract(pass, structure.CODE, NSEC);
  clean_slots(pass.CN, pass.LN, NROWS);

  const Denormalization d = in_step("UNITS", [&] {
    return ask_denormalization(console, first.WP);
  });

  ElementReport report;
  report.NROWS = NROWS;
  report.CSAVE = pass.CN;
  report.LSAVE = pass.LN;
  report.ZEROS = first.ZEROS;
  report.NZ = first.NZ;
  report.WP = first.WP;
  report.A = pass.A;

  // Stays empty when every Q is 0, and goes to the report that way.
  std::optional<Real> RLOAD;
  if (NTERM == 2) {
    // The second pass starts again from the file, at the load end: the last
    // section or two, with the zeros in reverse order.
    const Dat1 again = read_dat1_fil(dir);
    Ladder<Real> back = start_pass(again, /*reversed=*/true);
    // The count is 2 even when second_pass_codes returns a single code; entry 2 is then 0.
    extract(back, second_pass_codes(structure, NSEC), 2);
    clean_slots(back.CN, back.LN, NROWS);
    const Real RATIO = in_step("LOAD", [&] {
      // Slots count from 1, so index NROWS is the last element of the first pass, the one next to
      // the load.
      return load_ratio(report.CSAVE[NROWS], report.LSAVE[NROWS], back.CN,
                        back.LN);
    });
    RLOAD = in_step("LOAD", [&] { return d.RIN * RATIO; });
  }
  in_step("REPORT", [&] { print_element_report(console, report, d, RLOAD); });
}

}  // namespace zl
