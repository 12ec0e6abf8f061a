#include "realiz/report.h"

#include "common/numeric_template.h"

namespace zl {

namespace {

constexpr const char* kResonantRow =
    "C(##)=.######^^^^      L(##)=.######^^^^     ######.###    ";
constexpr const char* kCapacitorRow = "C(##)=.######^^^^           - - - -";
constexpr const char* kInductorRow = "     - - - -           L(##)=.######^^^^";
constexpr const char* kLoadLine = "LOAD IMPEDANCE =#.####^^^^ OHMS";

}  // namespace

std::optional<Real> unit_factor(const std::string& UNIT) {
  if (UNIT == "R" || UNIT == "r") return Real(1) / 2 / single_pi<Real>();
  if (UNIT == "H" || UNIT == "h") return Real(1);
  if (UNIT == "K" || UNIT == "k") return Real(1000);
  if (UNIT == "M" || UNIT == "m") return Real(1000000);
  return std::nullopt;
}

Denormalization ask_denormalization(Console& console, const Real& WP) {
  Denormalization d;
  console.print_line();
  console.print_line("WHAT IS THE INPUT IMPEDANCE (OHMS)");
  d.RIN = console.read_number("");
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
  std::optional<Real> uf = unit_factor(console.read_word(""));
  while (!uf) {
    console.print_line("?Redo from start");
    uf = unit_factor(console.read_word(""));
  }
  d.UF = *uf;
  d.W0 = ((WP * 2) * single_pi<Real>()) * d.UF;
  return d;
}

void print_element_report(Console& console, const ElementReport& r,
                          const Denormalization& d,
                          const std::optional<Real>& RLOAD) {
  for (int i = 0; i < 5; ++i) console.print_line();
  console.print_line(
      "   CAP(FARADS)          IND(HENRIES)            ZERO FREQ.");
  int m = 0;
  for (int k = 1; k <= r.NROWS && k <= kSlotSize; ++k) {
    const Real C = r.CSAVE[k] / (d.RIN * d.W0);
    const Real L = (r.LSAVE[k] * d.RIN) / d.W0;
    if (r.LSAVE[k].is_zero()) {
      console.print_line(render_template(kCapacitorRow, {k, C}));
    } else if (r.CSAVE[k].is_zero()) {
      console.print_line(render_template(kInductorRow, {k, L}));
    } else {
      ++m;
      // A zero beyond the list is 0, as in the removal list of a pass.
      const Real Z = (m <= r.NZ && m <= kZeroSize) ? r.ZEROS[m] : Real(0);
      const Real ZF = sqrt(((Z * Z) * (r.A * r.A) - 1) / ((Z * Z) - 1)) * r.WP;
      console.print_line(render_template(kResonantRow, {k, C, k, L, ZF}));
    }
  }
  console.print_line();
  if (RLOAD) {
    console.print_line(render_template(kLoadLine, {*RLOAD}));
  } else {
    console.print_line("NETWORK IS SINGLY TERMINATED");
  }
}

}  // namespace zl
