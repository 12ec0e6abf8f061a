/*
 * Asks for the figures that turn the normalized ladder into real component values, and prints the
 * component table. The Denormalization filled by the questions is what the table's rows are later
 * computed with, so the questions must come first.
 */
#include "dialogue/realiz_report.h"

#include "common/numeric_template.h"

namespace zl {

namespace {

// L(##) starts at column 24 here and in the inductor row; the dashes of the other two rows fill
// the column of the element that is absent.
constexpr const char* kResonantRow =
    "C(##)=.######^^^^      L(##)=.######^^^^     ######.###    ";
constexpr const char* kCapacitorRow = "C(##)=.######^^^^           - - - -";
constexpr const char* kInductorRow = "     - - - -           L(##)=.######^^^^";
constexpr const char* kLoadLine = "LOAD IMPEDANCE =#.####^^^^ OHMS";

}  // namespace

Denormalization ask_denormalization(Console& console, const Real& WP) {
  Denormalization d;
  console.print_line();
  console.print_line("WHAT IS THE INPUT IMPEDANCE (OHMS)");
  d.RIN = console.read_number("");
  // read_number has already asked again for text that is no number; this loop adds the range, so 0
  // and -50 are refused too.
  while (d.RIN <= Real(0)) {
    console.print_line("?Redo from start");
    d.RIN = console.read_number("");
  }
  console.print_line();
  console.print_line("ENTER THE FREQUENCY UNITS");
  console.print_line("      R  -- RADIANS PER SECOND");
  console.print_line("      H  -- HEBTZ");
  console.print_line("      K  -- KILO-HERTZ");
  console.print_line("      M  -- MEGA-HERTZ");
  // The empty prompt leaves just "? " on the line. read_word stops at a comma, so "K,5" is looked
  // up as "K".
  std::optional<Real> uf = unit_factor(console.read_word(""));
  while (!uf) {
    console.print_line("?Redo from start");
    uf = unit_factor(console.read_word(""));
  }
  d.UF = *uf;
  // The edge depends on the unit, so UF must be set before this.
  d.W0 = edge_radians(WP, d.UF, single_pi<Real>());
  return d;
}

void print_element_report(Console& console, const ElementReport& r,
                          const Denormalization& d,
                          const std::optional<Real>& RLOAD) {
  for (int i = 0; i < 5; ++i) console.print_line();
  console.print_line(
      "   CAP(FARADS)          IND(HENRIES)            ZERO FREQ.");
  for (const ElementRow<Real>& row : element_rows(r, d)) {
    const int k = row.k;
    switch (row.form) {
      case SlotForm::kCapacitor:
        console.print_line(render_template(kCapacitorRow, {k, row.C}));
        break;
      case SlotForm::kInductor:
        console.print_line(render_template(kInductorRow, {k, row.L}));
        break;
      case SlotForm::kResonant:
        // The slot number is passed twice because the template numbers both the C and the L.
        console.print_line(
            render_template(kResonantRow, {k, row.C, k, row.L, row.ZF}));
        break;
    }
  }
  console.print_line();
  // Tests whether a load is present, not its value: a load of 0 would still print the impedance
  // line.
  if (RLOAD) {
    console.print_line(render_template(kLoadLine, {*RLOAD}));
  } else {
    console.print_line("NETWORK IS SINGLY TERMINATED");
  }
}

}  // namespace zl
