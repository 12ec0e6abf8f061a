// The buildable range of the elements: the least and greatest inductance
// and capacitance that parts are made in, the elements of a ladder that
// fall outside, and the impedance levels that would bring them all in.
#ifndef ZLADDER_ANALYSIS_ELEMENT_RANGE_H_
#define ZLADDER_ANALYSIS_ELEMENT_RANGE_H_

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/network.h"

namespace zl {

// The defaults span what parts are sold in: from the 0.1 nH of the smallest
// chip inductors to the 10 H of wound chokes, from the 0.1 pF of the
// smallest chip capacitors to the 10 mF of large electrolytics. A value
// outside them is no part anyone can buy.
struct ElementRange {
  double l_min_h = 1e-10, l_max_h = 10;
  double c_min_f = 1e-13, c_max_f = 1e-2;
};

// One value as typed: a plain decimal number (digits, an optional point and
// digits, an optional exponent; no sign), then an SI prefix p, n, u or µ, m,
// or none, then the unit `unit`, nothing between ("4.7pF", "22nH", "1H").
struct ValueText {
  enum class Fault { kNone, kNoNumber, kNoUnit, kPrefix, kBeyond, kNotAbove0 };
  Fault fault = Fault::kNone;
  double value = 0;  // with kNone: finite and above 0
};
ValueText value_text(const std::string& text, char unit);

// "MIN,MAX" with the unit `unit` ('H' or 'F') after each value and an SI
// prefix p, n, u or µ, m, or none before it ("0.5nH,1uH"), in henries or
// farads. Refused (bad input, naming `key`): not two values, a value that
// is no plain decimal number, no unit or another one, another prefix, a
// value not above 0 or beyond a double, MIN not below MAX.
std::pair<double, double> parse_value_range(const std::string& key,
                                            const std::string& text, char unit);

// One value with its unit `unit` and an optional SI prefix as a range's
// MIN or MAX is typed ("10nH"), in henries or farads; refused as those are.
double parse_element_value(const std::string& key, const std::string& text, char unit);

// One element outside the range, and the limit it passes.
struct RangeFault {
  std::string name;
  ElementKind kind = ElementKind::kCapacitor;
  double value = 0, limit = 0;
  bool below = true;  // below the least value (else above the greatest)
};

// The elements of `net` outside `range`, in ladder order. Values are compared
// exactly: a value equal to a limit is inside.
std::vector<RangeFault> outside_range(const Network& net, const ElementRange& range);

// Whether `value` of an element of `kind` lies inside `range`.
bool inside_range(double value, ElementKind kind, const ElementRange& range);

// The factors k by which the impedance level of `net` may be multiplied
// (every inductance times k, every capacitance divided by k) so that every
// element lies inside `range`: [low, high], or none when no level does.
std::optional<std::pair<double, double>> impedance_factors(const Network& net,
                                                           const ElementRange& range);

// "inductors 0.1 nH to 10 H, capacitors 0.1 pF to 10 mF".
std::string range_words(const ElementRange& range);

// "L1 = 127.7 pH is below the least inductance 100 pH".
std::string fault_words(const RangeFault& f);

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_ELEMENT_RANGE_H_
