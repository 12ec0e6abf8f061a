#include "common/number_text.h"

#include <algorithm>
#include <cmath>

namespace zl {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Exponents are kept within this bound while they are read; any number that
// far out is beyond every range, and the bound keeps the sums from wrapping.
constexpr long kExponentBound = 1000000;

}  // namespace

std::string_view trim_blanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::size_t scan_number(std::string_view whole, Decimal& out) {
  // The scan below looks at most two characters past the number it takes
  // (an exponent letter and its sign, not followed by a digit), so on this
  // view it takes the same number as on the whole text whenever that number
  // is at most kMaxNumberLength long; and when it takes a longer one here,
  // the number of the whole text is at least as long.
  const std::string_view text = whole.substr(0, kMaxNumberLength + 3);
  Decimal n;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    n.negative = text[i] == '-';
    ++i;
  }
  bool any_digit = false;
  long frac_digits = 0;
  while (i < text.size() && is_digit(text[i])) {
    if (!(n.digits.empty() && text[i] == '0')) n.digits += text[i];
    any_digit = true;
    ++i;
  }
  if (i < text.size() && text[i] == '.') {
    std::size_t j = i + 1;
    bool frac_any = false;
    std::string frac;
    while (j < text.size() && is_digit(text[j])) {
      frac += text[j];
      frac_any = true;
      ++j;
    }
    if (any_digit || frac_any) {
      i = j;
      for (char c : frac) {
        if (!(n.digits.empty() && c == '0')) n.digits += c;
        ++frac_digits;
      }
      any_digit = true;
    }
  }
  if (!any_digit) return 0;
  long exp10 = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'D' || text[i] == 'e' ||
                          text[i] == 'd')) {
    std::size_t j = i + 1;
    bool neg = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      neg = text[j] == '-';
      ++j;
    }
    if (j < text.size() && is_digit(text[j])) {
      while (j < text.size() && is_digit(text[j])) {
        if (exp10 < kExponentBound) exp10 = exp10 * 10 + (text[j] - '0');
        ++j;
      }
      if (neg) exp10 = -exp10;
      i = j;
    }
  }
  if (i > kMaxNumberLength) return 0;
  n.exp10 = exp10 - frac_digits;
  if (n.digits.empty()) {
    n.exp10 = 0;
  } else {
    // Trailing zeros move into the exponent, so that DIGITS is minimal.
    while (n.digits.size() > 1 && n.digits.back() == '0') {
      n.digits.pop_back();
      ++n.exp10;
    }
  }
  out = n;
  return i;
}

bool parse_whole_text(std::string_view text, Decimal& out) {
  Decimal n;
  const std::size_t len = scan_number(text, n);
  if (len == 0 || len != text.size()) return false;
  out = n;
  return true;
}

namespace {

// The number of decimal digits of x > 0, the least d with x < 10^d. From
// 2^(b-1) <= x, b the bit length, d starts at a count that x reaches and
// rises by exact comparisons, one or two: far cheaper than writing x in
// decimal, which is quadratic in its length.
std::size_t decimal_digits(const mp::cpp_int& x) {
  const double bits_below = static_cast<double>(mp::msb(x));  // b - 1
  // The margin keeps d - 1 <= (b - 1) log10(2) under the product's rounding.
  const double low = std::floor(bits_below * 0.30102999566398120 - 1e-6);
  std::size_t d = low > 0 ? static_cast<std::size_t>(low) + 1 : 0;
  mp::cpp_int power = mp::pow(mp::cpp_int(10), static_cast<unsigned>(d));
  while (x >= power) {
    power *= 10;
    ++d;
  }
  return d;
}

// The decimal digits of m * 2^j * 5^k (m >= 1, m below 2^1000): floor of its
// logarithm + 1. The logarithm in double is off by less than 1e-11 for
// exponents up to 2^20; when it lies further than 1e-6 from an integer its
// floor is exact, else the number is built and counted exactly. (Building
// the Real113's 5^16496 alone costs as much as a fifth-order design: this
// runs at the first number read in a process.)
std::size_t digits_of(const mp::cpp_int& m, unsigned j, unsigned k) {
  const double l = std::log10(static_cast<double>(m)) + j * std::log10(2.0) +
                   k * std::log10(5.0);
  const double below = std::floor(l);
  if (j < (1u << 20) && k < (1u << 20) && l - below > 1e-6 && l - below < 1 - 1e-6) {
    return static_cast<std::size_t>(below) + 1;
  }
  return decimal_digits((m << j) * mp::pow(mp::cpp_int(5), k));
}

}  // namespace

std::size_t deciding_digits(unsigned bits, int min_exp, int max_exp) {
  const mp::cpp_int odd_top = (mp::cpp_int(1) << (bits + 1)) - 1;
  const long k = static_cast<long>(bits) + 1 - static_cast<long>(min_exp);
  const std::size_t fractional =
      k > 0 ? digits_of(odd_top, 0, static_cast<unsigned>(k)) : 0;
  const std::size_t whole =
      digits_of(1, static_cast<unsigned>(std::max(0, max_exp + 1)), 0);
  return std::max(fractional, whole);
}

Decimal with_sticky_digit(const Decimal& n, std::size_t keep) {
  if (n.digits.size() <= keep) return n;
  Decimal r;
  r.negative = n.negative;
  r.digits = n.digits.substr(0, keep);
  const long dropped = static_cast<long>(n.digits.size() - keep);
  const bool rest = n.digits.find_first_not_of('0', keep) != std::string::npos;
  if (rest) {
    r.digits += '1';
    r.exp10 = n.exp10 + dropped - 1;
  } else {
    r.exp10 = n.exp10 + dropped;
  }
  return r;
}

std::optional<Count> to_count(const Decimal& n) {
  if (n.digits.empty()) return Count{0};
  if (n.exp10 < 0) return std::nullopt;  // DIGITS ends in a non-zero digit
  if (static_cast<long>(n.digits.size()) + n.exp10 > 5) return std::nullopt;
  long v = 0;
  for (char c : n.digits) v = v * 10 + (c - '0');
  for (long k = 0; k < n.exp10; ++k) v *= 10;
  if (n.negative) v = -v;
  if (v < -32768 || v > 32767) return std::nullopt;
  return static_cast<Count>(v);
}

}  // namespace zl
