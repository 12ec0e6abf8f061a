#include "common/decimal.h"

namespace zl {

Decimal round_digits(const Decimal& d, int keep) {
  const int n = static_cast<int>(d.digits.size());
  if (keep >= n) return d;
  Decimal r;
  r.negative = d.negative;
  if (keep < 0 || (keep == 0 && d.digits[0] < '5')) {
    return Decimal();  // rounds to zero
  }
  // The digits are exact, so half or more of the unit kept is the first
  // dropped digit being 5 or more.
  const bool up = d.digits[keep] >= '5';
  std::string kept = d.digits.substr(0, keep);
  int point = d.point();
  if (up) {
    int i = keep - 1;
    while (i >= 0 && kept[i] == '9') {
      kept[i] = '0';
      --i;
    }
    if (i < 0) {
      kept.insert(kept.begin(), '1');
      ++point;
    } else {
      ++kept[i];
    }
  }
  while (!kept.empty() && kept.back() == '0') kept.pop_back();
  if (kept.empty()) return Decimal();
  r.digits = kept;
  r.exp10 = point - static_cast<long>(kept.size());
  return r;
}

}  // namespace zl
