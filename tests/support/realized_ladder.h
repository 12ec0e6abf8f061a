// The ladders of the tests as networks of the analysis library: REALIZ's
// element slots as the report reads them, and the alternating ladders of the
// closed-form prototypes (prototype.h).
#ifndef ZLADDER_TESTS_SUPPORT_REALIZED_LADDER_H_
#define ZLADDER_TESTS_SUPPORT_REALIZED_LADDER_H_

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysis/network.h"
#include "common/failure.h"
#include "realiz/extraction.h"
#include "tests/support/prototype.h"

namespace zl::test {

// Slots 1..NROWS of REALIZ after slot clean-up, read as the report reads
// them: LN(k) = 0 a shunt capacitor "C<k>" of CN(k), else CN(k) = 0 a series
// inductor "L<k>" of LN(k), else a series tank of both in parallel. With a
// load ratio (RLOAD/RIN) the far end is that load resistor; without one it
// is the natural far end of a singly terminated ladder. Source resistance 1;
// the values are not checked here (the analysis refuses a value not above
// 0). NROWS outside 0..32 is refused (bad input).
template <class T>
Network network_from_slots(const std::array<T, kSlotSize + 1>& CN,
                           const std::array<T, kSlotSize + 1>& LN, int NROWS,
                           const std::optional<T>& load_ratio) {
  if (NROWS < 0 || NROWS > kSlotSize) {
    raise_bad_input("A ladder of " + std::to_string(NROWS) +
                    " slots is outside 0 to 32");
  }
  using prototype_math::to_long_double;
  Network net;
  for (int k = 1; k <= NROWS; ++k) {
    const std::string number = std::to_string(k);
    const auto c = static_cast<double>(to_long_double(CN[k]));
    const auto l = static_cast<double>(to_long_double(LN[k]));
    if (LN[k] == T(0)) {
      net.branches.push_back(
          {Place::kShunt,
           Arm::of(add_element(net, "C" + number, ElementKind::kCapacitor, c))});
    } else if (CN[k] == T(0)) {
      net.branches.push_back(
          {Place::kSeries,
           Arm::of(add_element(net, "L" + number, ElementKind::kInductor, l))});
    } else {
      const std::size_t ci =
          add_element(net, "C" + number, ElementKind::kCapacitor, c);
      const std::size_t li =
          add_element(net, "L" + number, ElementKind::kInductor, l);
      net.branches.push_back(
          {Place::kSeries, Arm::parallel({Arm::of(ci), Arm::of(li)})});
    }
  }
  if (load_ratio) {
    net.far_end = FarEnd::kLoad;
    net.load_ohms = static_cast<double>(to_long_double(*load_ratio));
  } else {
    net.far_end = natural_far_end(net);
  }
  return net;
}

// The alternating ladder g[1..n] of a prototype's value list (g[0] the
// source, as in prototype.h), shunt capacitor first when shunt_first, else
// series inductor first; far end a 1-ohm load, which the caller changes.
template <class T>
Network prototype_network(const std::vector<T>& g, int n, bool shunt_first) {
  if (n < 0 || static_cast<std::size_t>(n) >= g.size()) {
    raise_bad_input("A ladder of " + std::to_string(n) +
                    " elements from a list of " + std::to_string(g.size()));
  }
  std::vector<double> values;
  for (int k = 1; k <= n; ++k) {
    values.push_back(static_cast<double>(prototype_math::to_long_double(g[k])));
  }
  return alternating_ladder(values, shunt_first);
}

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SUPPORT_REALIZED_LADDER_H_
