// The specification of MODES and the order in which its zeros are removed.
#ifndef ZLADDER_MODES_INTAKE_H_
#define ZLADDER_MODES_INTAKE_H_

#include <array>
#include <string_view>

#include "common/data_file.h"
#include "common/real.h"
#include "modes/mode_polynomial.h"

namespace zl {

// The removal sequence names each zero by one digit, so at most nine finite
// zeros can be placed in a chosen order.
constexpr int kMaxFiniteZeros = 9;

// The normalized specification, as read from "DATA.FIL", in Reals of type T
// (Real for the programs, Real113 for the reference).
template <class T>
struct BasicSpecification {
  Count NZ = 0;                      // finite transmission zeros
  std::array<T, kModesSize> ZEROS{};  // 1..NZ, images in z
  Count M = 0;                        // transmission zeros at infinity
  T AMAX;                             // pass-band ripple in decibels
  T WP;                               // pass-band edge, handed on as read
};
using Specification = BasicSpecification<Real>;

// Reads NZ, ZEROS(1..NZ), M, AMAX and WP in that order, each Real correctly
// rounded to T. A specification outside what MODES handles is refused (bad
// input) as soon as the value that shows it has been read: NZ or M negative,
// NZ above nine, a zero not strictly between 0 and 1, an order 2*NZ + M
// outside 2 to 25, or a ripple AMAX that is not above 0 or too small to
// change the ripple factor from 1. T is Real or Real113.
template <class T>
BasicSpecification<T> read_specification_as(DataReader& in);

inline Specification read_specification(DataReader& in) {
  return read_specification_as<Real>(in);
}

// ZSEQ(1..NZ) from the typed removal line: the character at position 2i - 1
// (counted from 1) is the number of the zero removed i-th when it is a digit,
// and 0 otherwise (a missing character included).
std::array<Count, kModesSize> removal_sequence(std::string_view line, Count NZ);

// True when every ZSEQ(1..NZ) names one of the zeros 1..NZ. A zero named
// twice is allowed: it may be meant as a double zero.
bool removal_names_zeros(const std::array<Count, kModesSize>& ZSEQ, Count NZ);

// The zeros in removal order: the i-th is the zero numbered ZSEQ(i) in the
// list as read (0 for a number outside 1..NZ), built from the old list.
template <class T>
std::array<T, kModesSize> reorder_zeros(const std::array<T, kModesSize>& ZEROS,
                                        const std::array<Count, kModesSize>& ZSEQ,
                                        Count NZ) {
  std::array<T, kModesSize> out{};
  for (int i = 1; i <= NZ && i < kModesSize; ++i) {
    if (ZSEQ[i] >= 1 && ZSEQ[i] <= NZ) out[i] = ZEROS[ZSEQ[i]];
  }
  return out;
}

}  // namespace zl

#endif  // ZLADDER_MODES_INTAKE_H_
