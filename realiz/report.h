// The impedance level, the frequency unit and the element report of REALIZ.
#ifndef ZLADDER_REALIZ_REPORT_H_
#define ZLADDER_REALIZ_REPORT_H_

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/real.h"
#include "realiz/extraction.h"

namespace zl {

// What the user typed for the denormalization, in Reals of type T.
template <class T>
struct BasicDenormalization {
  T RIN;  // input impedance in ohms, above 0
  T UF;   // unit factor of WP
  T W0;   // pass-band edge in radians per second: ((WP*2)*PI)*UF
};
using Denormalization = BasicDenormalization<Real>;

// The unit factor of a unit letter: "R"/"r" 0.5/PI (WP in radians per
// second), "H"/"h" 1, "K"/"k" 1000, "M"/"m" 1000000; empty for any other
// text. The comparison is exact.
template <class T>
std::optional<T> unit_factor_with(const std::string& UNIT, const T& PI) {
  if (UNIT == "R" || UNIT == "r") return T(1) / T(2) / PI;
  if (UNIT == "H" || UNIT == "h") return T(1);
  if (UNIT == "K" || UNIT == "k") return T(1000);
  if (UNIT == "M" || UNIT == "m") return T(1000000);
  return std::nullopt;
}
// REALIZ's own: with its single-precision PI.
std::optional<Real> unit_factor(const std::string& UNIT);

// The pass-band edge in radians per second, ((WP*2)*PI)*UF.
template <class T>
T edge_radians(const T& WP, const T& UF, const T& PI) {
  return ((WP * T(2)) * PI) * UF;
}

// The element slots of a finished pass, denormalized and printed.
template <class T>
struct BasicElementReport {
  Count NROWS = 0;
  std::array<T, kSlotSize + 1> CSAVE{}, LSAVE{};  // 1..NROWS
  std::array<T, kZeroSize + 1> ZEROS{};           // 1..NZ, file order
  Count NZ = 0;
  T WP;
  T A;  // transformation parameter, 0
};
using ElementReport = BasicElementReport<Real>;

// One slot of the report, denormalized: a capacitor where LSAVE(k) = 0, an
// inductor where CSAVE(k) = 0, otherwise a resonant branch whose zero
// frequency ZF is that of the next zero in order (0 beyond the list).
enum class SlotForm { kCapacitor, kInductor, kResonant };
template <class T>
struct ElementRow {
  int k = 0;  // slot, 1..NROWS
  SlotForm form = SlotForm::kCapacitor;
  T C, L;  // C = CSAVE(k)/(RIN*W0), L = (LSAVE(k)*RIN)/W0
  T ZF;    // kResonant: sqrt(((Z*Z)*(A*A) - 1)/((Z*Z) - 1)) * WP
};

// The rows of slots 1..NROWS (at most 32).
template <class T>
std::vector<ElementRow<T>> element_rows(const BasicElementReport<T>& r,
                                        const BasicDenormalization<T>& d) {
  std::vector<ElementRow<T>> rows;
  int m = 0;
  for (int k = 1; k <= r.NROWS && k <= kSlotSize; ++k) {
    ElementRow<T> row;
    row.k = k;
    row.C = r.CSAVE[k] / (d.RIN * d.W0);
    row.L = (r.LSAVE[k] * d.RIN) / d.W0;
    if (r.LSAVE[k].is_zero()) {
      row.form = SlotForm::kCapacitor;
    } else if (r.CSAVE[k].is_zero()) {
      row.form = SlotForm::kInductor;
    } else {
      row.form = SlotForm::kResonant;
      ++m;
      // A zero beyond the list is 0, as in the removal list of a pass.
      const T Z = (m <= r.NZ && m <= kZeroSize) ? r.ZEROS[m] : T(0);
      row.ZF = sqrt(((Z * Z) * (r.A * r.A) - T(1)) / ((Z * Z) - T(1))) * r.WP;
    }
    rows.push_back(row);
  }
  return rows;
}

// What no circuit can be built of among the printed values, one text per
// value in table order and the load last: "C1 is negative", "L2 is zero",
// "the load impedance is negative". A row is judged by what it prints: a
// capacitor row by its C, an inductor row by its L, a resonant row by both.
// Zero covers an element that the extraction left at 0 and one whose
// denormalized value fell below the smallest Real (about 2.9e-39) and so
// became 0. A Real is always finite (a value too large has already raised
// "Overflow"), so no value is reported as not finite. Empty when every value
// is above 0.
std::vector<std::string> element_faults(const ElementReport& r,
                                        const Denormalization& d,
                                        const std::optional<Real>& RLOAD);

}  // namespace zl

#endif  // ZLADDER_REALIZ_REPORT_H_
