#include "common/numeric_template.h"

#include <cstddef>
#include <vector>

#include "common/decimal.h"

namespace zl {

namespace {

// A fixed field that would have to grow by more than this many positions
// shows its value in the exponential form instead.
constexpr int kMostFixedGrowth = 4;

// Two exponent digits are always written; a wider exponent gets more.
constexpr std::size_t kExponentDigits = 2;

// One piece of a template: literal text, or a numeric field with `before`
// positions before the point and `after` positions after it.
struct Piece {
  bool is_field = false;
  std::string_view literal;
  int before = 0;
  int after = 0;
  bool has_point = false;
  bool exponential = false;
};

std::vector<Piece> split(std::string_view tmpl) {
  std::vector<Piece> pieces;
  const std::size_t n = tmpl.size();
  std::size_t literal_start = 0;
  std::size_t i = 0;
  auto point_starts_digits = [&](std::size_t j) {
    return tmpl[j] == '.' && j + 1 < n && tmpl[j + 1] == '#';
  };
  while (i < n) {
    if (tmpl[i] != '#' && !point_starts_digits(i)) {
      ++i;
      continue;
    }
    if (i > literal_start) {
      Piece lit;
      lit.literal = tmpl.substr(literal_start, i - literal_start);
      pieces.push_back(lit);
    }
    Piece field;
    field.is_field = true;
    while (i < n) {
      if (tmpl[i] == '#') {
        ++(field.has_point ? field.after : field.before);
        ++i;
      } else if (!field.has_point && point_starts_digits(i)) {
        field.has_point = true;
        ++i;
      } else {
        break;
      }
    }
    if (tmpl.substr(i, 4) == "^^^^") {
      field.exponential = true;
      i += 4;
    }
    pieces.push_back(field);
    literal_start = i;
  }
  if (n > literal_start) {
    Piece lit;
    lit.literal = tmpl.substr(literal_start);
    pieces.push_back(lit);
  }
  return pieces;
}

// A rendered field without its overflow mark, and whether it needs one.
struct FieldText {
  std::string text;
  bool overflow = false;
};

FieldText exponential_text(const Decimal& exact, const Piece& f) {
  const int lead = f.before > 1 ? f.before - 1 : 0;  // digits before the point
  const int n = f.after + lead;
  if (n < 1) raise_bad_input("Template field without digit positions");
  const Decimal r = round_significant(exact, n);
  const bool zero = r.digits.empty();
  const int exponent = zero ? 0 : r.point() - lead;

  FieldText out;
  if (f.before >= 1) {
    out.text = r.negative ? "-" : " ";
  } else if (r.negative) {
    out.text = "-";
    out.overflow = true;  // no position for the sign
  }
  for (int i = 0; i < lead; ++i) {
    // 0 shows a single 0 just before the point.
    out.text += zero ? (i + 1 == lead ? '0' : ' ') : digit_at(r, i);
  }
  if (f.has_point) out.text += '.';
  for (int i = lead; i < n; ++i) out.text += digit_at(r, i);
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (digits.size() < kExponentDigits) {
    digits.insert(0, kExponentDigits - digits.size(), '0');
  }
  out.text += std::string("D") + (exponent < 0 ? "-" : "+") + digits;
  return out;
}

// Integer fields (no point) and fixed fields.
FieldText fixed_text(const Decimal& exact, const Piece& f) {
  const Decimal r = round_decimals(exact, f.after);
  std::string lead = r.negative ? "-" : "";
  if (r.point() > 0) {
    for (int i = 0; i < r.point(); ++i) lead += digit_at(r, i);
  } else if (static_cast<int>(lead.size()) < f.before) {
    lead += '0';  // a free position before the point
  }
  std::string fraction;
  for (int j = 0; j < f.after; ++j) fraction += digit_at(r, r.point() + j);

  FieldText out;
  const int growth = static_cast<int>(lead.size()) - f.before;
  if (growth > 0) {
    if (f.has_point && growth > kMostFixedGrowth) {
      Piece as_exponential = f;
      as_exponential.exponential = true;
      out = exponential_text(exact, as_exponential);
      out.overflow = true;
      return out;
    }
    out.overflow = true;
  } else {
    out.text.assign(static_cast<std::size_t>(-growth), ' ');
  }
  out.text += lead;
  if (f.has_point) out.text += "." + fraction;
  return out;
}

}  // namespace

std::string render_template(std::string_view tmpl,
                            std::initializer_list<TemplateValue> values) {
  const std::vector<Piece> pieces = split(tmpl);
  std::size_t fields = 0;
  for (const Piece& p : pieces) fields += p.is_field ? 1 : 0;
  if (fields != values.size()) {
    raise_bad_input("Template \"" + std::string(tmpl) + "\" has " +
                    std::to_string(fields) + " fields for " +
                    std::to_string(values.size()) + " values");
  }
  std::string out;
  const TemplateValue* value = values.begin();
  for (const Piece& p : pieces) {
    if (!p.is_field) {
      out += p.literal;
      continue;
    }
    const Decimal exact = exact_decimal(value->value());
    ++value;
    const FieldText t =
        p.exponential ? exponential_text(exact, p) : fixed_text(exact, p);
    if (t.overflow) out += '%';
    out += t.text;
  }
  return out;
}

}  // namespace zl
