// The impedance level and frequency unit that REALIZ asks for, and its
// element report.
#ifndef ZLADDER_DIALOGUE_REALIZ_REPORT_H_
#define ZLADDER_DIALOGUE_REALIZ_REPORT_H_

#include <optional>

#include "common/real.h"
#include "dialogue/console.h"
#include "realiz/report.h"

namespace zl {

// Asks for the input impedance (asked again until it is above 0) and the
// frequency unit (asked again until it is one of the eight letters).
Denormalization ask_denormalization(Console& console, const Real& WP);

// Prints five empty lines, the header and one row per slot: a capacitor
// where LSAVE(k) = 0, an inductor where CSAVE(k) = 0, otherwise a resonant
// branch with the zero frequency of the next zero in order; then an empty
// line and the termination: "NETWORK IS SINGLY TERMINATED" when RLOAD is
// empty, else the load impedance.
void print_element_report(Console& console, const ElementReport& r,
                          const Denormalization& d,
                          const std::optional<Real>& RLOAD);

}  // namespace zl

#endif  // ZLADDER_DIALOGUE_REALIZ_REPORT_H_
