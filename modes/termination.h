// The file that MODES hands to REALIZ after the termination question.
#ifndef ZLADDER_MODES_TERMINATION_H_
#define ZLADDER_MODES_TERMINATION_H_

#include <filesystem>
#include <string>

#include "common/real.h"
#include "modes/impedance.h"
#include "modes/intake.h"

namespace zl {

// The text of "DAT1.FIL" (CR LF lines): NQ, TERM, EVEN, NZ, the pairs P(i),
// Q(i) for i = 0..NQ (every Q(i) written as 0 unless TERM is 2), R(0..NQ-1)
// for an even order or R(0..NQ) for an odd one, the zeros in removal order,
// M, WP and AMAX.
std::string dat1_text(const ImpedancePolynomials<Real>& imp, Count TERM,
                      const Specification& spec);

// Creates "DAT1.FIL" in `dir` (replacing an older one) with that text.
void write_dat1(const std::filesystem::path& dir,
                const ImpedancePolynomials<Real>& imp, Count TERM,
                const Specification& spec);

}  // namespace zl

#endif  // ZLADDER_MODES_TERMINATION_H_
