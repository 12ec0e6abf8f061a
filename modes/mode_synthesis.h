// The whole natural-mode computation of one specification: mode polynomial,
// its factors, the natural modes and the impedance polynomials, in that
// order. MODES and the non-interactive command both run it.
#ifndef ZLADDER_MODES_MODE_SYNTHESIS_H_
#define ZLADDER_MODES_MODE_SYNTHESIS_H_

#include <utility>

#include "modes/impedance.h"
#include "modes/intake.h"
#include "modes/mode_polynomial.h"
#include "modes/natural_modes.h"
#include "modes/root_finder.h"

namespace zl {

template <class T>
struct ModeSynthesis {
  ModePolynomial<T> mp;
  Factors<T> factors;
  NaturalModes<T> modes;
  ImpedancePolynomials<T> imp;
};

// Runs the steps for `spec`, whose zeros are already in removal order.
// `on_modes` is called with the natural modes as soon as they are known,
// before the impedance polynomials are built, so that a program can show
// them first; a failure of a later step then comes after what it showed.
template <class T, class OnModes>
ModeSynthesis<T> synthesize_modes(const BasicSpecification<T>& spec,
                                  OnModes&& on_modes) {
  ModeSynthesis<T> r;
  r.mp = build_mode_polynomial(spec.ZEROS, spec.NZ, spec.M, spec.AMAX);
  r.factors = find_factors(r.mp.MP, r.mp.ORDER);
  r.modes = convert_modes(r.factors, r.mp.ORDER);
  std::forward<OnModes>(on_modes)(std::as_const(r.modes));
  r.imp = build_impedance(r.mp, r.factors);
  return r;
}

}  // namespace zl

#endif  // ZLADDER_MODES_MODE_SYNTHESIS_H_
