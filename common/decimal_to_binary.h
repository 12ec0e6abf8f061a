// The rounding of a decimal number to a binary significand of a given width.
#ifndef ZLADDER_COMMON_DECIMAL_TO_BINARY_H_
#define ZLADDER_COMMON_DECIMAL_TO_BINARY_H_

#include <boost/multiprecision/cpp_int.hpp>
#include <string_view>

namespace zl {

// digits * 10^exp10 (digits: decimal digits only, at least one) rounded to
// nearest, ties to even, at `bits` bits: kept * 2^exp2 with kept in
// [2^(bits-1), 2^bits] (2^bits when the rounding carried out of the
// significand). `zero` when the digits are all zeros or the value lies
// beyond 10^-6000; `too_large` beyond 10^6000: no binary range handled here
// reaches either bound, and they keep the exact integers small.
struct BinaryRounding {
  bool zero = false;
  bool too_large = false;
  boost::multiprecision::cpp_int kept;
  long exp2 = 0;
};
BinaryRounding round_decimal_to_binary(std::string_view digits, long exp10,
                                       unsigned bits);

}  // namespace zl

#endif  // ZLADDER_COMMON_DECIMAL_TO_BINARY_H_
