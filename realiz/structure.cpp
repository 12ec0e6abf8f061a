#include "realiz/structure.h"

#include <cstddef>
#include <optional>

#include "common/failure.h"
#include "common/number_text.h"

namespace zl {

namespace {

bool is_separator(char c) { return c == ',' || c == ' '; }

// A number too large for a Real is no code either: it reads as 0, so that
// the line is refused and asked again like any other wrong code.
Real item_value(std::string_view item) {
  Decimal n;
  if (scan_number(item, n) == 0) return Real(0);
  return to_real<Real>(n).value_or(Real(0));
}

bool is_code(const Real& c) {
  return c == Real(1) || c == Real(2) || c == Real(3);
}

}  // namespace

Structure parse_codes(std::string_view line) {
  Structure s;
  std::size_t i = 0;
  while (i < line.size() && s.items < kCodeSize) {
    while (i < line.size() && is_separator(line[i])) ++i;
    if (i == line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && !is_separator(line[i])) ++i;
    ++s.items;
    s.CODE[s.items] = item_value(line.substr(start, i - start));
  }
  return s;
}

bool valid_structure(const Structure& s, Count NSEC, Count NZ) {
  if (NSEC < 1 || NSEC > kCodeSize) return false;
  if (s.items < NSEC) return false;
  int ones = 0;
  for (int j = 1; j <= NSEC; ++j) {
    const Real& c = s.CODE[j];
    if (!is_code(c)) return false;
    if (c == Real(1)) ++ones;
    if (j == NSEC) continue;
    const Real& next = s.CODE[j + 1];
    if (c == Real(2) && next != Real(3)) return false;
    if (c != Real(2) && next != Real(1) && next != Real(2)) return false;
  }
  return ones == NZ;
}

std::array<Real, kCodeSize + 1> second_pass_codes(const Structure& s,
                                                  Count NSEC) {
  if (NSEC < 1 || NSEC > kCodeSize) {
    raise_bad_input("Number of sections outside 1 to 32");
  }
  std::array<Real, kCodeSize + 1> code{};
  if (NSEC >= 2 && s.CODE[NSEC - 1] == Real(1)) {
    code[1] = Real(1);
    code[2] = Real(2);
  } else {
    code[1] = s.CODE[NSEC];
  }
  return code;
}

}  // namespace zl
