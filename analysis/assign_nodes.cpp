#include "analysis/assign_nodes.h"

#include <string>

namespace zl {
namespace {

std::size_t series_arm_count(const Network& net) {
  std::size_t n = 0;
  for (const Branch& b : net.branches) n += b.place == Place::kSeries;
  return n;
}

// Names the nodes of the arm between `from` and `to`; `prefix` + counter
// names the nodes inside series combinations.
void name_arm(Network& net, const Arm& arm, const std::string& from,
              const std::string& to, const std::string& prefix, int& counter) {
  switch (arm.form) {
    case Arm::Form::kElement:
      net.elements[arm.element].from = from;
      net.elements[arm.element].to = to;
      return;
    case Arm::Form::kParallel:
      for (const Arm& part : arm.parts) {
        name_arm(net, part, from, to, prefix, counter);
      }
      return;
    case Arm::Form::kSeries: {
      std::string left = from;
      for (std::size_t k = 0; k < arm.parts.size(); ++k) {
        const std::string right = k + 1 == arm.parts.size()
                                      ? to
                                      : prefix + std::to_string(++counter);
        name_arm(net, arm.parts[k], left, right, prefix, counter);
        left = right;
      }
      return;
    }
  }
}

}  // namespace

std::vector<std::string> line_nodes(const Network& net) {
  const std::size_t series = series_arm_count(net);
  std::vector<std::string> nodes{"in"};
  for (std::size_t k = 1; k < series; ++k) {
    nodes.push_back("n" + std::to_string(k));
  }
  if (series > 0) nodes.push_back("out");
  return nodes;
}

void assign_nodes(Network& net) {
  check_network(net);
  const std::vector<std::string> line = line_nodes(net);
  std::size_t at = 0;  // the line node reached so far
  for (std::size_t k = 0; k < net.branches.size(); ++k) {
    const Branch& b = net.branches[k];
    const std::string prefix = "b" + std::to_string(k + 1) + "_";
    int counter = 0;
    if (b.place == Place::kShunt) {
      name_arm(net, b.arm, line[at], "0", prefix, counter);
    } else {
      name_arm(net, b.arm, line[at], line[at + 1], prefix, counter);
      ++at;
    }
  }
}

}  // namespace zl
