#include "design/ladder_form.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <utility>

#include "analysis/assign_nodes.h"
#include "common/failure.h"
#include "common/quantity_name.h"

namespace zl {

namespace {

// An element name split as the dual renames it: letter, number, suffix.
struct NameParts {
  long number = 0;
  std::string suffix;
};

// The longest number a name may hold: far beyond any ladder, and short
// enough that N + 1 - k stays in a long.
constexpr std::size_t kMaxNameDigits = 9;

NameParts name_parts(const Element& e) {
  const std::string& n = e.name;
  const char letter = e.kind == ElementKind::kCapacitor ? 'C' : 'L';
  std::size_t i = 1;
  while (i < n.size() && std::isdigit(static_cast<unsigned char>(n[i]))) ++i;
  const bool letters_after = std::all_of(n.begin() + static_cast<long>(std::min(i, n.size())),
                                         n.end(), [](char c) {
                                           return std::isalpha(static_cast<unsigned char>(c)) != 0;
                                         });
  if (n.size() < 2 || std::toupper(static_cast<unsigned char>(n[0])) != letter ||
      i == 1 || i - 1 > kMaxNameDigits || !letters_after) {
    raise_bad_input("The tee form numbers elements named C or L, a number and "
                    "letters; not \"" + n + "\"");
  }
  NameParts p;
  p.number = std::stol(n.substr(1, i - 1));
  p.suffix = n.substr(i);
  return p;
}

std::string dual_suffix(const std::string& s) {
  if (s == "a") return "b";
  if (s == "b") return "a";
  return s;
}

// The pi elements of an arm in its tree order.
void collect(const Arm& arm, std::vector<std::size_t>& out) {
  if (arm.form == Arm::Form::kElement) {
    out.push_back(arm.element);
    return;
  }
  for (const Arm& part : arm.parts) collect(part, out);
}

// The least element index in an arm.
std::size_t first_element(const Arm& arm) {
  if (arm.form == Arm::Form::kElement) return arm.element;
  std::size_t least = static_cast<std::size_t>(-1);
  for (const Arm& part : arm.parts) least = std::min(least, first_element(part));
  return least;
}

// The dual of an arm: its tree with series and parallel exchanged, each
// element index mapped to its tee index, and the parts in the order of
// their elements in the list (so that the path through a series arm, and
// with it the nodes, follows the list).
Arm dual_arm(const Arm& arm, const std::vector<std::size_t>& tee_index) {
  switch (arm.form) {
    case Arm::Form::kElement:
      return Arm::of(tee_index[arm.element]);
    case Arm::Form::kSeries:
    case Arm::Form::kParallel: {
      std::vector<Arm> parts;
      for (const Arm& part : arm.parts) parts.push_back(dual_arm(part, tee_index));
      std::stable_sort(parts.begin(), parts.end(), [](const Arm& a, const Arm& b) {
        return first_element(a) < first_element(b);
      });
      return arm.form == Arm::Form::kSeries ? Arm::parallel(std::move(parts))
                                            : Arm::series(std::move(parts));
    }
  }
  return arm;
}

double to_double_checked(long double v, const std::string& name) {
  const double d = static_cast<double>(v);
  if (!(std::isnormal(d) && d > 0)) {
    raise_bad_input("The tee-form value of " + name +
                    " is beyond the range of a double");
  }
  return d;
}

}  // namespace

const char* ladder_form_name(LadderForm form) {
  return form == LadderForm::kTee ? "tee" : "pi";
}

LadderForm parse_ladder_form(const std::string& text) {
  if (text == "pi") return LadderForm::kPi;
  if (text == "tee") return LadderForm::kTee;
  raise_bad_input(quantity("form") + " \"" + text + "\" is neither pi nor tee");
}

TeeLadder tee_ladder(const Network& pi, const std::vector<long double>& values) {
  check_network(pi);
  if (pi.source_ohms == 0) {
    raise_bad_input("A ladder driven by an ideal voltage source is in the tee "
                    "form already");
  }
  const std::size_t n = pi.elements.size();
  if (values.size() != n) {
    raise_bad_input("The ladder has " + std::to_string(n) + " elements but " +
                    std::to_string(values.size()) + " values");
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!(std::isfinite(values[i]) && values[i] > 0)) {
      raise_bad_input("The value of " + pi.elements[i].name +
                      " must be finite and above 0");
    }
  }
  std::vector<NameParts> parts;
  long largest = 0;
  for (const Element& e : pi.elements) {
    parts.push_back(name_parts(e));
    largest = std::max(largest, parts.back().number);
  }
  const bool reverse = pi.far_end == FarEnd::kOpen;
  const long double r0 = pi.source_ohms;
  const long double r0_squared = r0 * r0;

  // Branch order of the tee, and within each branch the pi order.
  std::vector<std::size_t> order(pi.branches.size());
  for (std::size_t b = 0; b < order.size(); ++b) {
    order[b] = reverse ? order.size() - 1 - b : b;
  }
  TeeLadder t;
  std::vector<std::size_t> tee_index(n, 0);
  for (std::size_t b : order) {
    std::vector<std::size_t> members;
    collect(pi.branches[b].arm, members);
    std::sort(members.begin(), members.end());
    for (std::size_t i : members) {
      const Element& e = pi.elements[i];
      const bool was_capacitor = e.kind == ElementKind::kCapacitor;
      const long number = reverse ? largest + 1 - parts[i].number : parts[i].number;
      const std::string name = std::string(was_capacitor ? "L" : "C") +
                               std::to_string(number) + dual_suffix(parts[i].suffix);
      const long double v = was_capacitor ? values[i] * r0_squared : values[i] / r0_squared;
      Element d;
      d.name = name;
      d.kind = was_capacitor ? ElementKind::kInductor : ElementKind::kCapacitor;
      d.value = to_double_checked(v, name);
      d.q = e.q;
      d.loss_w = e.loss_w;
      tee_index[i] = t.network.elements.size();
      t.network.elements.push_back(std::move(d));
      t.values.push_back(v);
      t.from_pi.push_back(i);
    }
  }
  std::set<std::string> names;
  for (const Element& e : t.network.elements) {
    std::string folded = e.name;
    for (char& c : folded) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!names.insert(folded).second) {
      raise_bad_input("The tee form would name two elements " + e.name);
    }
  }
  for (std::size_t b : order) {
    const Branch& branch = pi.branches[b];
    t.network.branches.push_back(
        {branch.place == Place::kShunt ? Place::kSeries : Place::kShunt,
         dual_arm(branch.arm, tee_index)});
  }
  switch (pi.far_end) {
    case FarEnd::kLoad:
      t.network.source_ohms = pi.source_ohms;
      t.network.far_end = FarEnd::kLoad;
      t.network.load_ohms =
          to_double_checked(r0_squared / pi.load_ohms, "the load resistance");
      break;
    case FarEnd::kOpen:
      t.network.source_ohms = 0;
      t.network.far_end = FarEnd::kLoad;
      t.network.load_ohms = pi.source_ohms;
      break;
    case FarEnd::kShort:
      t.network.source_ohms = pi.source_ohms;
      t.network.far_end = FarEnd::kOpen;
      break;
  }
  assign_nodes(t.network);
  return t;
}

TeeLadder tee_ladder(const Network& pi) {
  std::vector<long double> values;
  for (const Element& e : pi.elements) values.push_back(e.value);
  return tee_ladder(pi, values);
}

Network tee_network(const Network& pi) { return tee_ladder(pi).network; }

void set_ladder_form(Synthesis& s, LadderForm form) {
  if (form == LadderForm::kPi) return;
  if (s.form == LadderForm::kTee) {
    raise_bad_input("The ladder is in the tee form already");
  }
  s.network = tee_network(s.network);
  s.form = LadderForm::kTee;
  s.source_ohms = s.network.source_ohms;
  if (s.network.far_end == FarEnd::kLoad) {
    s.load_ohms = s.network.load_ohms;
  } else {
    s.load_ohms.reset();
  }
  if (s.load_ratio) s.load_ratio = 1 / *s.load_ratio;
}

int element_number_of_slot(const Synthesis& s, int k) {
  if (s.form != LadderForm::kTee || s.network.source_ohms != 0) return k;
  int largest = 0;
  for (const SlotValue& slot : s.slots) largest = std::max(largest, slot.k);
  return largest + 1 - k;
}

}  // namespace zl
