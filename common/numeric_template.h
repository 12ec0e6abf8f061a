// Numeric templates: a text line of literal characters and numeric fields
// into which values are set from left to right.
//
// A field is a run of '#' positions with at most one '.' among or before
// them (a '.' belongs to a field only when a '#' follows it), optionally
// followed by "^^^^". Every other character is literal. With b positions
// before the point and d after it:
//
// - Integer field (no point, no "^^^^"): the value rounded to a whole
//   number, right-justified in b positions; a negative value needs one
//   position for '-'.
// - Fixed field: the value rounded to d decimals, the integer digits
//   right-justified before the point. A value below 1 in magnitude shows '0'
//   before the point when a position is free after the sign ("#.#######":
//   0.5 -> "0.5000000", -0.5 -> "-.5000000").
// - Exponential field ("^^^^"): n = d + max(b - 1, 0) significant digits.
//   When b >= 1 the first position is the sign position (blank or '-') and
//   the other b - 1 positions before the point hold the first digits; with
//   b <= 1 the mantissa is 0.d1d2... The exponent is adjusted so that the
//   first digit is not 0 (0 itself has exponent +00) and is written as 'D',
//   its sign and two digits (more only if ever needed).
// - Overflow: a value that needs more positions than its field has gets the
//   field widened as far as needed and "%" in front of it (a negative value
//   in ".######^^^^": "%-.500000D+00"). A fixed field that would have to grow
//   by more than four positions shows the value instead in the exponential
//   form of the same positions (as if "^^^^" followed them), after "%".
//
// Every rounding rounds the exact binary value to the last digit shown, ties
// away from zero.
#ifndef ZLADDER_COMMON_NUMERIC_TEMPLATE_H_
#define ZLADDER_COMMON_NUMERIC_TEMPLATE_H_

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/real.h"

namespace zl {

// A value for a template field: a Count, a whole number or a Real. Whole
// numbers are kept exactly (every int is exact in a Real).
class TemplateValue {
 public:
  TemplateValue(Count c) : value_(static_cast<int>(c)) {}  // NOLINT
  TemplateValue(int i) : value_(i) {}                      // NOLINT
  TemplateValue(const Real& x) : value_(x) {}              // NOLINT

  const Real& value() const { return value_; }

 private:
  Real value_;
};

// The template with its fields filled by the values, from left to right; the
// literal characters unchanged; no line end. A template whose number of
// fields differs from the number of values, or a field with no digit
// position to show, raises a kBadInput failure: the templates are part of
// the program, so this is a programming error.
std::string render_template(std::string_view tmpl,
                            std::initializer_list<TemplateValue> values);

}  // namespace zl

#endif  // ZLADDER_COMMON_NUMERIC_TEMPLATE_H_
