/*
 * The decimal becomes an exact fraction of big integers, is scaled by a power of two and divided
 * once, so that the only rounding is the last one, on the quotient.
 */
#include "common/decimal_to_binary.h"

namespace zl {

namespace mp = boost::multiprecision;

BinaryRounding round_decimal_to_binary(std::string_view digits, long exp10,
                                       unsigned bits) {
  BinaryRounding out;
  mp::cpp_int num = 0;
  for (char c : digits) num = num * 10 + (c - '0');
  const long ndig = static_cast<long>(digits.size());
  // Zero must leave here: msb below is undefined for it.
  if (num == 0 || exp10 + ndig < -6000) {
    out.zero = true;
    return out;
  }
  if (exp10 + ndig > 6000) {
    out.too_large = true;
    return out;
  }
  mp::cpp_int den = 1;
  if (exp10 >= 0) {
    num *= mp::pow(mp::cpp_int(10), static_cast<unsigned>(exp10));
  } else {
    den = mp::pow(mp::cpp_int(10), static_cast<unsigned>(-exp10));
  }
  // Scale so that the whole quotient has at least bits + 2 bits; the rest of
  // the division only tells whether anything is left (the sticky bit).
  const long nbits = static_cast<long>(mp::msb(num)) + 1;
  const long dbits = static_cast<long>(mp::msb(den)) + 1;
  // The quotient gets bits + 3 or bits + 4 bits. For 0.1 at 3 bits, shift is 9 and 512 / 10 gives
  // 51, remainder 2.
  const long shift = static_cast<long>(bits) + 2 - (nbits - dbits) + 1;
  if (shift > 0) {
    num <<= static_cast<unsigned>(shift);
  } else {
    den <<= static_cast<unsigned>(-shift);
  }
  mp::cpp_int q, r;
  mp::divide_qr(num, den, q, r);
  const bool sticky = r != 0;
  const long qbits = static_cast<long>(mp::msb(q)) + 1;
  const long drop = qbits - static_cast<long>(bits);  // at least 2
  out.kept = q >> static_cast<unsigned>(drop);
  const mp::cpp_int rest = q - (out.kept << static_cast<unsigned>(drop));
  const mp::cpp_int half = mp::cpp_int(1) << static_cast<unsigned>(drop - 1);
  // A remainder lifts an apparent tie above half; an exact tie goes up only from an odd kept.
  if (rest > half || (rest == half && (sticky || mp::bit_test(out.kept, 0)))) {
    out.kept += 1;
  }
  // Here 51 keeps 6 with drop 3: 6 * 2^-6 = 0.09375.
  out.exp2 = drop - shift;
  return out;
}

}  // namespace zl
