// A polynomial's value at a complex point with the size of its terms, the
// scale against which the roundoff of that value is judged.
#ifndef ZLADDER_TRANSIENT_POLYNOMIAL_VALUE_H_
#define ZLADDER_TRANSIENT_POLYNOMIAL_VALUE_H_

#include <cmath>
#include <utility>

#include "common/complex.h"
#include "common/polynomial.h"

namespace zl {

// p(z) by Horner's rule, and sum |c_k| |z|^k.
template <class T>
std::pair<Complex<T>, T> value_and_size(const Polynomial<T>& p, const Complex<T>& z) {
  using std::abs;
  Complex<T> v;
  T size(0);
  const T az = magnitude(z);
  for (std::size_t k = p.c.size(); k > 0; --k) {
    v = v * z + Complex<T>(p.c[k - 1]);
    size = size * az + abs(p.c[k - 1]);
  }
  return {v, size};
}

}  // namespace zl

#endif  // ZLADDER_TRANSIENT_POLYNOMIAL_VALUE_H_
