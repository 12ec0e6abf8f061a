#include "analysis/network.h"

#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "analysis/assign_nodes.h"
#include "common/failure.h"

namespace zl {
namespace {

bool finite_positive(double x) { return std::isfinite(x) && x > 0; }

// Counts the uses of every element in the arm, refusing what the analysis
// cannot walk.
void check_arm(const Arm& arm, int depth, std::vector<int>& uses) {
  if (depth > kMaxArmDepth) {
    raise_bad_input("Arms nested deeper than " + std::to_string(kMaxArmDepth));
  }
  switch (arm.form) {
    case Arm::Form::kElement:
      if (arm.element >= uses.size()) {
        raise_bad_input("An arm refers to element " +
                        std::to_string(arm.element) + " of " +
                        std::to_string(uses.size()));
      }
      ++uses[arm.element];
      return;
    case Arm::Form::kSeries:
    case Arm::Form::kParallel:
      if (arm.parts.empty()) raise_bad_input("A combined arm has no parts");
      for (const Arm& part : arm.parts) check_arm(part, depth + 1, uses);
      return;
  }
  raise_bad_input("An arm of unknown form");
}

}  // namespace

void check_network(const Network& net) {
  const bool ideal_source =
      net.source_ohms == 0 && net.far_end == FarEnd::kLoad;
  if (!ideal_source && !finite_positive(net.source_ohms)) {
    raise_bad_input(net.source_ohms == 0
                        ? "An ideal voltage source (0 ohm) needs a load resistance"
                        : "Source resistance not finite and above 0");
  }
  if (net.far_end == FarEnd::kLoad && !finite_positive(net.load_ohms)) {
    raise_bad_input("Load resistance not finite and above 0");
  }
  for (const Element& e : net.elements) {
    if (!finite_positive(e.value)) {
      raise_bad_input("Value of " + e.name + " not finite and above 0");
    }
    if (!(e.q > 0)) raise_bad_input("Q of " + e.name + " not above 0");
    if (!(std::isfinite(e.loss_w) && e.loss_w >= 0)) {
      raise_bad_input("Loss frequency of " + e.name +
                      " not finite and at least 0");
    }
    const bool inductor = e.kind == ElementKind::kInductor;
    for (const auto& [x, what, own] :
         {std::tuple(e.parallel_c, "Parallel capacitance", inductor),
          std::tuple(e.series_l, "Series inductance", !inductor),
          std::tuple(e.series_r, "Series resistance", !inductor)}) {
      if (!(std::isfinite(x) && x >= 0)) {
        raise_bad_input(std::string(what) + " of " + e.name + " not finite and at least 0");
      }
      if (x != 0 && !own) {
        raise_bad_input(std::string(what) + " given to " + e.name + ", which has none");
      }
    }
  }
  std::vector<int> uses(net.elements.size(), 0);
  for (const Branch& b : net.branches) check_arm(b.arm, 1, uses);
  for (std::size_t k = 0; k < uses.size(); ++k) {
    if (uses[k] != 1) {
      raise_bad_input("Element " + net.elements[k].name + " is used by " +
                      std::to_string(uses[k]) + " arms, not 1");
    }
  }
}

FarEnd natural_far_end(const Network& net) {
  if (net.branches.empty() || net.branches.back().place == Place::kShunt) {
    return FarEnd::kOpen;
  }
  return FarEnd::kShort;
}

std::size_t add_element(Network& net, std::string name, ElementKind kind,
                        double value) {
  Element e;
  e.name = std::move(name);
  e.kind = kind;
  e.value = value;
  net.elements.push_back(std::move(e));
  return net.elements.size() - 1;
}

Network alternating_ladder(const std::vector<double>& values,
                           bool shunt_first) {
  Network net;
  for (std::size_t k = 0; k < values.size(); ++k) {
    const bool shunt = (k % 2 == 0) == shunt_first;
    const std::string number = std::to_string(k + 1);
    const std::size_t index =
        shunt ? add_element(net, "C" + number, ElementKind::kCapacitor,
                            values[k])
              : add_element(net, "L" + number, ElementKind::kInductor,
                            values[k]);
    net.branches.push_back(
        {shunt ? Place::kShunt : Place::kSeries, Arm::of(index)});
  }
  assign_nodes(net);
  return net;
}

void set_quality(Network& net, double q_inductor, double q_capacitor,
                 double loss_w) {
  for (Element& e : net.elements) {
    e.q = e.kind == ElementKind::kInductor ? q_inductor : q_capacitor;
    e.loss_w = loss_w;
  }
}

}  // namespace zl
