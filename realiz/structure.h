// The structure line: the typed list of section codes, its validation, and
// the codes of the second pass of a doubly terminated ladder.
//
// Codes: 1 = shunt capacitor followed by a series resonant branch (one finite
// zero), 2 = shunt capacitor, 3 = series inductor.
#ifndef ZLADDER_REALIZ_STRUCTURE_H_
#define ZLADDER_REALIZ_STRUCTURE_H_

#include <array>
#include <string_view>

#include "common/real.h"
#include "realiz/extraction.h"

namespace zl {

struct Structure {
  std::array<Real, kCodeSize + 1> CODE{};  // CODE(1..items); 0 beyond
  int items = 0;                           // 0..32
};

// Splits the line into items at commas and blanks, any run of them being one
// separator, so that leading and trailing separators make no item. The value
// of an item is its longest leading part that forms a number ("2.0" is 2,
// "2x" is 2), 0 when it does not begin with one ("A"). Only the first 32
// items are kept. An item too large for a Real has the value 0.
Structure parse_codes(std::string_view line);

// True when NSEC lies in 1..32, the line has at least NSEC items, each of the
// first NSEC codes is exactly 1, 2 or 3, exactly NZ of them are 1, and among
// them every 2 that has a successor is followed by a 3 and every 1 or 3 that
// has one by a 1 or a 2. Codes after the NSEC-th are not looked at.
bool valid_structure(const Structure& s, Count NSEC, Count NZ);

// The codes of the second pass, which starts from the load end: 1, 2 when
// NSEC >= 2 and CODE(NSEC-1) is 1 (the last section is a code-1 section with
// its capacitor), otherwise the single code CODE(NSEC). Every other entry is
// 0. NSEC outside 1..32 raises a bad-input failure.
std::array<Real, kCodeSize + 1> second_pass_codes(const Structure& s,
                                                  Count NSEC);

}  // namespace zl

#endif  // ZLADDER_REALIZ_STRUCTURE_H_
