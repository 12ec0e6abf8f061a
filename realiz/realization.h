// The two passes of the ladder extraction: REALIZ and the non-interactive
// command both realize a ladder through these.
#ifndef ZLADDER_REALIZ_REALIZATION_H_
#define ZLADDER_REALIZ_REALIZATION_H_

#include "common/failure.h"
#include "realiz/report.h"
#include "realiz/extraction.h"
#include "realiz/intake.h"
#include "realiz/structure.h"

namespace zl {

// The sections of the ladder of `d` (M + NZ) and its element slots
// (2*NZ + M).
template <class T>
Count section_count(const BasicDat1<T>& d) {
  return static_cast<Count>(d.M + d.NZ);
}
template <class T>
Count slot_count(const BasicDat1<T>& d) {
  return static_cast<Count>(2 * d.NZ + d.M);
}

// The first pass: every section of `structure` from the input end, the
// slots cleaned up. `structure` must have passed valid_structure for `d`.
template <class T>
Ladder<T> realize_first_pass(const BasicDat1<T>& d, const Structure& structure) {
  Ladder<T> pass = start_pass(d, /*reversed=*/false);
  extract(pass, structure.CODE, section_count(d));
  clean_slots(pass.CN, pass.LN, slot_count(d));
  return pass;
}

// The second pass of a doubly terminated ladder, from a fresh copy `again`
// of what the first started from: the last section or two from the load
// end, with the zeros in reverse order. Returns RLOAD/RIN, the ratio of the
// last element of the first pass to its like in this one (step "LOAD").
template <class T>
T realize_load_ratio(const BasicDat1<T>& again, const Structure& structure,
                     const Ladder<T>& first) {
  const Count NSEC = section_count(again);
  const Count NROWS = slot_count(again);
  Ladder<T> back = start_pass(again, /*reversed=*/true);
  extract(back, second_pass_codes(structure, NSEC), 2);
  clean_slots(back.CN, back.LN, NROWS);
  return in_step("LOAD", [&] {
    return load_ratio(first.CN[NROWS], first.LN[NROWS], back.CN, back.LN);
  });
}

// The report of a finished first pass of `d`: its slots, the zeros and the
// scale.
template <class T>
BasicElementReport<T> element_report_of(const BasicDat1<T>& d,
                                        const Ladder<T>& pass) {
  BasicElementReport<T> report;
  report.NROWS = slot_count(d);
  report.CSAVE = pass.CN;
  report.LSAVE = pass.LN;
  report.ZEROS = d.ZEROS;
  report.NZ = d.NZ;
  report.WP = d.WP;
  report.A = pass.A;
  return report;
}

}  // namespace zl

#endif  // ZLADDER_REALIZ_REALIZATION_H_
