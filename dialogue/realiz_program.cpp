/*
 * Turns DAT1.FIL and the typed answers into the printed element list. The structure is settled
 * first, because the first pass extracts the elements by it; impedance level and units are asked
 * only afterwards and scale the result. A doubly terminated ladder needs a second pass for its
 * load, which starts from the file again.
 */
#include "dialogue/realiz_program.h"

#include <optional>
#include <string>

#include "common/data_file.h"
#include "dialogue/realiz_report.h"
#include "realiz/extraction.h"
#include "realiz/intake.h"
#include "realiz/realization.h"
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
      // The end of the input raises from read_line, so this loop cannot go on asking once the
      // answers have run out.
      const Structure s = parse_codes(console.read_line());
      if (valid_structure(s, NSEC, NZ)) return s;
      console.print_line("?Redo from start");
    }
  });
}

}  // namespace

std::vector<std::string> run_realiz(Console& console,
                                    const std::filesystem::path& dir) {
  const Dat1 first = read_dat1_fil(dir);
  const Structure structure =
      ask_structure(console, section_count(first), first.NZ);
  const Ladder<Real> pass = realize_first_pass(first, structure);

  const Denormalization d = in_step("UNITS", [&] {
    return ask_denormalization(console, first.WP);
  });

  const ElementReport report = element_report_of(first, pass);

  // Stays empty unless the termination is 2, and the report tells the two cases apart by that
  // alone.
  std::optional<Real> RLOAD;
  if (termination_of(first) == 2) {
    // The file is opened and read a second time, after the questions, so it must still be in place
    // and unchanged. The structure and the first pass are reused.
    const Real RATIO = realize_load_ratio(read_dat1_fil(dir), structure, pass);
    // The ratio is relative to the input impedance: with RIN = 50 and a ratio of 2 the load is 100
    // ohms.
    RLOAD = in_step("LOAD", [&] { return d.RIN * RATIO; });
  }
  in_step("REPORT", [&] { print_element_report(console, report, d, RLOAD); });
  return element_faults(report, d, RLOAD);
}

}  // namespace zl
