// Whole powers by square-and-multiply.
#ifndef ZLADDER_COMMON_INT_POWER_H_
#define ZLADDER_COMMON_INT_POWER_H_

namespace zl {

// x^n for a whole n >= 0, formed by square-and-multiply: start with the
// product 1 and the square x; for each bit of n from the lowest up, multiply
// the product by the square when the bit is set, then square the square,
// except after the highest set bit (that square would never be used, and for
// |x| above about 15.6 it can overflow where the power itself does not).
// x^0 = 1 for every x, 0 included. The order of the products fixes the
// rounding, so every power in the system is formed here.
template <class T>
T int_power(const T& x, unsigned n) {
  T product = T(1);
  T square = x;
  while (n != 0) {
    if ((n & 1u) != 0) product = product * square;
    n >>= 1;
    if (n != 0) square = square * square;
  }
  return product;
}

}  // namespace zl

#endif  // ZLADDER_COMMON_INT_POWER_H_
