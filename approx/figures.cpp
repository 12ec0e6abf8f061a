#include "approx/figures.h"

#include <cstddef>

#include "common/data_file.h"
#include "common/decimal.h"

namespace zl {

std::string figure_text(const Real113& x) { return trimmed_real_text(x); }

std::string fixed_text(const Real113& x, int decimals) {
  const Decimal d = round_decimals(exact_decimal(x), decimals);
  // All digits from the first integer position to the last decimal one.
  const int lead = d.point() > 0 ? 0 : 1 - d.point();  // zeros before the digits
  std::string all(static_cast<std::size_t>(lead), '0');
  all += d.digits;
  const int integer = d.point() > 0 ? d.point() : 1;
  const std::size_t total = static_cast<std::size_t>(integer + decimals);
  if (all.size() < total) all.append(total - all.size(), '0');
  std::string out = d.negative && !d.digits.empty() ? "-" : "";
  out += all.substr(0, static_cast<std::size_t>(integer));
  if (decimals > 0) {
    out += "." + all.substr(static_cast<std::size_t>(integer),
                            static_cast<std::size_t>(decimals));
  }
  return out;
}

}  // namespace zl
