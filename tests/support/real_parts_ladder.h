// A small ladder for the tests of real parts: a 14 MHz pi of a shunt C1, a
// series tank L2 || C2 and a shunt C3, 50 ohm at both ends, nodes assigned,
// lossless and without parasitics.
#ifndef ZLADDER_TESTS_SUPPORT_REAL_PARTS_LADDER_H_
#define ZLADDER_TESTS_SUPPORT_REAL_PARTS_LADDER_H_

#include "analysis/assign_nodes.h"
#include "analysis/network.h"

namespace zl::test {

inline Network pi_with_tank() {
  Network net;
  const std::size_t c1 = add_element(net, "C1", ElementKind::kCapacitor, 214.6e-12);
  const std::size_t l2 = add_element(net, "L2", ElementKind::kInductor, 627.0e-9);
  const std::size_t c2 = add_element(net, "C2", ElementKind::kCapacitor, 47.25e-12);
  const std::size_t c3 = add_element(net, "C3", ElementKind::kCapacitor, 395.7e-12);
  net.branches.push_back({Place::kShunt, Arm::of(c1)});
  net.branches.push_back({Place::kSeries, Arm::parallel({Arm::of(l2), Arm::of(c2)})});
  net.branches.push_back({Place::kShunt, Arm::of(c3)});
  net.source_ohms = net.load_ohms = 50;
  assign_nodes(net);
  return net;
}

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SUPPORT_REAL_PARTS_LADDER_H_
