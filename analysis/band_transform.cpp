#include "analysis/band_transform.h"

#include <boost/math/constants/constants.hpp>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "analysis/assign_nodes.h"
#include "common/failure.h"

namespace zl {

namespace {

// The impedance level and the angular frequencies (rad/s) of the
// transformation.
struct Scale {
  FilterType type = FilterType::kLowPass;
  long double r = 1;           // ohms
  long double wp = 0;          // low-pass and high-pass edge
  long double w0_squared = 0;  // band types
  long double bw = 0;          // band types
};

Scale scale_of(const BandPlan& plan, long double ohms) {
  if (!(std::isfinite(ohms) && ohms > 0)) {
    raise_bad_input(
        "The impedance level must be a finite number of ohms "
        "above 0");
  }
  check_band_plan(plan);
  const long double two_pi = boost::math::constants::two_pi<long double>();
  Scale s;
  s.type = plan.type;
  s.r = ohms;
  s.wp = two_pi * plan.edges[0];
  s.w0_squared = two_pi * two_pi * center_squared(plan);
  s.bw = two_pi * bandwidth(plan);
  return s;
}

struct Part {
  ElementKind kind;
  long double value;
};

// The image of one prototype element: one part, or two in series or in
// parallel; the part that keeps the prototype element's kind comes first.
struct Image {
  Arm::Form form;
  std::vector<Part> parts;
};

constexpr ElementKind kL = ElementKind::kInductor;
constexpr ElementKind kC = ElementKind::kCapacitor;

Image inductor_image(long double ln, const Scale& s) {
  const long double r = s.r;
  switch (s.type) {
    case FilterType::kLowPass:
      return {Arm::Form::kElement, {{kL, r * ln / s.wp}}};
    case FilterType::kHighPass:
      return {Arm::Form::kElement, {{kC, 1 / (r * s.wp * ln)}}};
    case FilterType::kBandPass:
      return {Arm::Form::kSeries,
              {{kL, r * ln / s.bw}, {kC, s.bw / (r * ln * s.w0_squared)}}};
    case FilterType::kBandStop:
      return {Arm::Form::kParallel,
              {{kL, r * ln * s.bw / s.w0_squared}, {kC, 1 / (r * ln * s.bw)}}};
  }
  return {};
}

Image capacitor_image(long double cn, const Scale& s) {
  const long double r = s.r;
  switch (s.type) {
    case FilterType::kLowPass:
      return {Arm::Form::kElement, {{kC, cn / (r * s.wp)}}};
    case FilterType::kHighPass:
      return {Arm::Form::kElement, {{kL, r / (s.wp * cn)}}};
    case FilterType::kBandPass:
      return {Arm::Form::kParallel,
              {{kC, cn / (r * s.bw)}, {kL, r * s.bw / (cn * s.w0_squared)}}};
    case FilterType::kBandStop:
      return {Arm::Form::kSeries,
              {{kC, cn * s.bw / (r * s.w0_squared)}, {kL, r / (cn * s.bw)}}};
  }
  return {};
}

// The slot of a prototype name: the name without its kind letter.
std::string slot_of(const std::string& name) {
  const bool lettered = !name.empty() && (name[0] == 'C' || name[0] == 'L');
  return lettered ? name.substr(1) : name;
}

double checked_double(long double value, const std::string& name) {
  const double d = static_cast<double>(value);
  if (!(std::isnormal(d) && d > 0)) {
    raise_bad_input("The value of " + name +
                    " is beyond the range of a double");
  }
  return d;
}

Arm combined(Arm::Form form, std::vector<Arm> parts) {
  return form == Arm::Form::kSeries ? Arm::series(std::move(parts))
                                    : Arm::parallel(std::move(parts));
}

std::size_t element_count(const Arm& arm) {
  if (arm.form == Arm::Form::kElement) return 1;
  std::size_t count = 0;
  for (const Arm& part : arm.parts) count += element_count(part);
  return count;
}

void check_prototype(const Network& prototype,
                     const std::vector<long double>& values) {
  check_network(prototype);
  const std::size_t n = prototype.elements.size();
  if (values.size() != n) {
    raise_bad_input("The prototype has " + std::to_string(n) +
                    " elements but " + std::to_string(values.size()) +
                    " values");
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!(std::isfinite(values[i]) && values[i] > 0)) {
      raise_bad_input("The prototype value of " + prototype.elements[i].name +
                      " must be finite and above 0");
    }
  }
}

// Builds the transformed ladder from a checked prototype, element by element
// in ladder order.
class Transformer {
 public:
  Transformer(const Network& prototype, const std::vector<long double>& values,
              const Scale& scale)
      : prototype_(prototype), values_(values), scale_(scale) {}

  Network run() {
    Network out;
    // An ideal voltage source (0 ohm) stays one.
    out.source_ohms = prototype_.source_ohms == 0
                          ? 0.0
                          : checked_double(scale_.r * prototype_.source_ohms,
                                           "the source resistance");
    out.far_end = prototype_.far_end;
    out.load_ohms = prototype_.far_end == FarEnd::kLoad
                        ? checked_double(scale_.r * prototype_.load_ohms,
                                         "the load resistance")
                        : prototype_.load_ohms;
    for (const Branch& branch : prototype_.branches) {
      const bool several = element_count(branch.arm) > 1;
      out.branches.push_back(
          {branch.place, arm_image(branch.arm, several, out)});
    }
    assign_nodes(out);
    return out;
  }

 private:
  // The image of a prototype arm; `several`: the branch holds more than one
  // prototype element, so that pairs need their suffixes.
  Arm arm_image(const Arm& arm, bool several, Network& out) {
    if (arm.form == Arm::Form::kElement) {
      return element_image(arm.element, several, out);
    }
    std::vector<Arm> parts;
    for (const Arm& part : arm.parts) {
      Arm image = arm_image(part, several, out);
      if (image.form == arm.form) {
        for (Arm& inner : image.parts) parts.push_back(std::move(inner));
      } else {
        parts.push_back(std::move(image));
      }
    }
    return combined(arm.form, std::move(parts));
  }

  Arm element_image(std::size_t index, bool several, Network& out) {
    const Element& element = prototype_.elements[index];
    const long double value = values_[index];
    const bool inductor = element.kind == ElementKind::kInductor;
    const Image image = inductor ? inductor_image(value, scale_)
                                 : capacitor_image(value, scale_);
    std::string suffix;
    if (several && image.parts.size() > 1) suffix = inductor ? "a" : "b";
    const std::string slot = slot_of(element.name) + suffix;
    std::vector<Arm> arms;
    for (const Part& part : image.parts) {
      arms.push_back(Arm::of(new_element(part, slot, out)));
    }
    if (image.form == Arm::Form::kElement) return arms.front();
    return combined(image.form, std::move(arms));
  }

  std::size_t new_element(const Part& part, const std::string& slot,
                          Network& out) {
    std::string name = (part.kind == ElementKind::kInductor ? "L" : "C") + slot;
    if (!names_.insert(name).second) {
      raise_bad_input("The prototype's names give two elements named " + name);
    }
    const double value = checked_double(part.value, name);
    return zl::add_element(out, std::move(name), part.kind, value);
  }

  const Network& prototype_;
  const std::vector<long double>& values_;
  const Scale scale_;
  std::set<std::string> names_;
};

}  // namespace

Network transform_prototype(const Network& prototype,
                            const std::vector<long double>& values,
                            const BandPlan& plan, long double ohms) {
  const Scale scale = scale_of(plan, ohms);
  check_prototype(prototype, values);
  return Transformer(prototype, values, scale).run();
}

Network transform_prototype(const Network& prototype, const BandPlan& plan,
                            long double ohms) {
  std::vector<long double> values;
  values.reserve(prototype.elements.size());
  for (const Element& e : prototype.elements) values.push_back(e.value);
  return transform_prototype(prototype, values, plan, ohms);
}

}  // namespace zl
