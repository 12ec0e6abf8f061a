// Small helpers shared by the tests.
#ifndef ZLADDER_TESTS_TEST_UTIL_H_
#define ZLADDER_TESTS_TEST_UTIL_H_

#include <stdexcept>
#include <string>

#include "common/number_text.h"
#include "common/real.h"

namespace zl::test {

// The Real written as decimal text, correctly rounded (never through a
// double).
template <class T = Real>
T real_of(const std::string& text) {
  Decimal n;
  if (!parse_whole_text(text, n)) throw std::invalid_argument(text);
  return *to_real<T>(n);
}

// The value of a Real in long double, for comparisons with closed forms.
template <class T>
long double ld(const T& x) {
  return x.backend().template convert_to<long double>();
}

}  // namespace zl::test

#endif  // ZLADDER_TESTS_TEST_UTIL_H_
