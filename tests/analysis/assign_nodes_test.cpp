#include "analysis/assign_nodes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "common/failure.h"

namespace zl {
namespace {

using Nodes = std::pair<std::string, std::string>;

Nodes nodes_of(const Network& net, std::size_t k) {
  return {net.elements[k].from, net.elements[k].to};
}

TEST(AssignNodes, AlternatingLadderRunsFromInToOut) {
  const Network net = alternating_ladder({1, 2, 3, 4, 5}, true);
  ASSERT_EQ(net.elements.size(), 5u);
  EXPECT_EQ(net.elements[1].name, "L2");
  EXPECT_EQ(nodes_of(net, 0), Nodes("in", "0"));
  EXPECT_EQ(nodes_of(net, 1), Nodes("in", "n1"));
  EXPECT_EQ(nodes_of(net, 2), Nodes("n1", "0"));
  EXPECT_EQ(nodes_of(net, 3), Nodes("n1", "out"));
  EXPECT_EQ(nodes_of(net, 4), Nodes("out", "0"));
  EXPECT_EQ(line_nodes(net), (std::vector<std::string>{"in", "n1", "out"}));
  // Series first; a lone shunt arm has one line node, both input and output.
  const Network dual = alternating_ladder({1, 2}, false);
  EXPECT_EQ(nodes_of(dual, 0), Nodes("in", "out"));
  EXPECT_EQ(nodes_of(dual, 1), Nodes("out", "0"));
  EXPECT_EQ(line_nodes(alternating_ladder({1}, true)), std::vector<std::string>{"in"});
}

// Four-element arms: the parts of a series combination are chained through
// their own nodes, parallel parts share theirs; all names SPICE-safe and,
// apart from the line nodes they join, distinct.
TEST(AssignNodes, ArmsWithInnerNodes) {
  Network net;
  auto e = [&](const char* name, ElementKind k) { return Arm::of(add_element(net, name, k, 1)); };
  const auto L = ElementKind::kInductor, C = ElementKind::kCapacitor;
  // Series arm: (L1 in series with C1) in parallel with (L2 || C2), then a
  // shunt arm: L3 - C3 - (L4 || C4) in series to ground.
  net.branches.push_back(
      {Place::kSeries,
       Arm::parallel({Arm::series({e("L1", L), e("C1", C)}), e("L2", L), e("C2", C)})});
  net.branches.push_back(
      {Place::kShunt,
       Arm::series({e("L3", L), e("C3", C), Arm::parallel({e("L4", L), e("C4", C)})})});
  assign_nodes(net);
  EXPECT_EQ(nodes_of(net, 0), Nodes("in", "b1_1"));
  EXPECT_EQ(nodes_of(net, 1), Nodes("b1_1", "out"));
  EXPECT_EQ(nodes_of(net, 2), Nodes("in", "out"));
  EXPECT_EQ(nodes_of(net, 3), Nodes("in", "out"));
  EXPECT_EQ(nodes_of(net, 4), Nodes("out", "b2_1"));
  EXPECT_EQ(nodes_of(net, 5), Nodes("b2_1", "b2_2"));
  EXPECT_EQ(nodes_of(net, 6), Nodes("b2_2", "0"));
  EXPECT_EQ(nodes_of(net, 7), Nodes("b2_2", "0"));
  for (const Element& x : net.elements) {
    for (const std::string& n : {x.from, x.to}) {
      ASSERT_FALSE(n.empty());
      for (char c : n) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_') << n;
    }
    EXPECT_NE(x.from, x.to);
  }
}

TEST(AssignNodes, RefusesABrokenNetwork) {
  Network net = alternating_ladder({1, 2}, true);
  net.branches[1].arm.element = 5;
  EXPECT_THROW(assign_nodes(net), Failure);
  EXPECT_THROW(alternating_ladder({1, -2}, true), Failure);
}

}  // namespace
}  // namespace zl
