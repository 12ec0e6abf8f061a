// The texts of the files of a design, rendered apart from the design: the
// front end names the files it wants and writes the texts (all or none,
// common/file_writer.h); the design core never sees a path.
#ifndef ZLADDER_DESIGN_DESIGN_FILES_H_
#define ZLADDER_DESIGN_DESIGN_FILES_H_

#include <string>
#include <vector>

#include "common/file_writer.h"
#include "common/quantity_name.h"
#include "design/design.h"

namespace zl {

// The files wanted, each by the name it is to be written under ("" for
// none; kStandardOutputName, "-", is the standard output).
struct DesignFileNames {
  std::string data_fil;  // design only: its z-domain synthesis' DATA.FIL
  std::string netlist, schematic, ltspice, csv, plot, touchstone;
  std::string step_csv, impulse_csv;  // the time responses' tables
};

// The flags of a ladder request for the names: what the design's notes and
// checks depend on.
void ask_for_files(const DesignFileNames& names, LadderRequest& l);

// The texts of the files named, in this order: the DATA.FIL, the SPICE deck,
// the schematic's SVG, the LTspice schematic, the CSV table, the plot, the
// Touchstone file, the step and the impulse tables. `made_by` is the
// circuit files' "Made by" line (the
// command line); the quantities their comments name are spelled with
// `spell`. A DATA.FIL named for a result that has none (synth, the general
// synthesis) is left out. Refused (bad input) as the writers of export/
// refuse what they cannot write.
std::vector<FileText> design_files(const DesignResult& r, const DesignFileNames& names,
                                   const std::string& made_by, Spelling spell);

}  // namespace zl

#endif  // ZLADDER_DESIGN_DESIGN_FILES_H_
