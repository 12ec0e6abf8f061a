#include "realiz/report.h"

namespace zl {

namespace {

// The fault of one printed value, or nothing when it is above 0.
void add_fault(std::vector<std::string>& faults, const std::string& name,
               const Real& value) {
  if (value.is_zero()) {
    faults.push_back(name + " is zero");
  } else if (value.is_negative()) {
    faults.push_back(name + " is negative");
  }
}

}  // namespace

std::optional<Real> unit_factor(const std::string& UNIT) {
  return unit_factor_with(UNIT, single_pi<Real>());
}

std::vector<std::string> element_faults(const ElementReport& r,
                                        const Denormalization& d,
                                        const std::optional<Real>& RLOAD) {
  std::vector<std::string> faults;
  for (const ElementRow<Real>& row : element_rows(r, d)) {
    const std::string k = std::to_string(row.k);
    if (row.form != SlotForm::kInductor) add_fault(faults, "C" + k, row.C);
    if (row.form != SlotForm::kCapacitor) add_fault(faults, "L" + k, row.L);
  }
  if (RLOAD) add_fault(faults, "the load impedance", *RLOAD);
  return faults;
}

}  // namespace zl
