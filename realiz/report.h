// The impedance level, the frequency unit and the element report.
#ifndef ZLADDER_REALIZ_REPORT_H_
#define ZLADDER_REALIZ_REPORT_H_

#include <array>
#include <optional>
#include <string>

#include "common/console.h"
#include "common/real.h"
#include "realiz/extraction.h"

namespace zl {

// What the user typed for the denormalization.
struct Denormalization {
  Real RIN;  // input impedance in ohms, above 0
  Real UF;   // unit factor of WP
  Real W0;   // pass-band edge in radians per second: ((WP*2)*PI)*UF
};

// The unit factor of a unit letter: "R"/"r" 0.5/PI (WP in radians per
// second), "H"/"h" 1, "K"/"k" 1000, "M"/"m" 1000000; empty for any other
// text. The comparison is exact.
std::optional<Real> unit_factor(const std::string& UNIT);

// Asks for the input impedance (asked again until it is above 0) and the
// frequency unit (asked again until it is one of the eight letters).
Denormalization ask_denormalization(Console& console, const Real& WP);

// The element slots of a finished pass, denormalized and printed.
struct ElementReport {
  Count NROWS = 0;
  std::array<Real, kSlotSize + 1> CSAVE{}, LSAVE{};  // 1..NROWS
  std::array<Real, kZeroSize + 1> ZEROS{};           // 1..NZ, file order
  Count NZ = 0;
  Real WP;
  Real A;  // transformation parameter, 0
};

// Prints five empty lines, the header and one row per slot: a capacitor
// where LSAVE(k) = 0, an inductor where CSAVE(k) = 0, otherwise a resonant
// branch with the zero frequency of the next zero in order; then an empty
// line and the termination: "NETWORK IS SINGLY TERMINATED" when RLOAD is
// empty, else the load impedance.
void print_element_report(Console& console, const ElementReport& r,
                          const Denormalization& d,
                          const std::optional<Real>& RLOAD);

}  // namespace zl

#endif  // ZLADDER_REALIZ_REPORT_H_
