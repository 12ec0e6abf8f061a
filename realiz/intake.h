// "DAT1.FIL" as REALIZ reads it.
#ifndef ZLADDER_REALIZ_INTAKE_H_
#define ZLADDER_REALIZ_INTAKE_H_

#include <array>

#include "common/data_file.h"
#include "common/real.h"
#include "realiz/extraction.h"
#include "realiz/reduce.h"

namespace zl {

// What a pass of the extraction starts from, in Reals of type T: REALIZ
// reads it from the file in Reals; the reference is handed it in Real113.
template <class T>
struct BasicDat1 {
  Count NQ = 0;    // highest power of y = z^2 in P and Q
  Count TERM = 0;  // the typed termination answer; read and not used
  Count EVEN = 0;  // 1: R(0..NQ-1); 0: R(0..NQ)
  Count NZ = 0;    // finite transmission zeros, one code-1 section each
  std::array<T, kPolySize> P{}, Q{}, R{};
  std::array<T, kZeroSize + 1> ZEROS{};  // 1..NZ, in removal order
  Count M = 0;  // single-element sections
  T WP;         // frequency scale of the report
  T AMAX;       // read and not used
};
using Dat1 = BasicDat1<Real>;

// Reads the values in their order. Values that the fixed arrays cannot hold,
// or that no ladder can be made of, are refused (bad input) as soon as they
// have been read: NQ outside 0..16, EVEN other than 0 or 1, NZ outside
// 0..20, M negative, more than 32 element slots (2*NZ + M), or no section at
// all (M + NZ = 0).
Dat1 read_dat1(DataReader& in);

// 1 when every Q(0..NQ) is 0 (singly terminated), else 2.
template <class T>
Count termination_of(const BasicDat1<T>& d) {
  for (int i = 0; i <= d.NQ && i < kPolySize; ++i) {
    if (!d.Q[i].is_zero()) return 2;
  }
  return 1;
}

// The working state at the start of a pass: N = NQ, NUM = P + Q, DEN = R,
// the removal list in file order (first pass) or reversed (second pass).
// NQ must lie in 0..16 and NZ in 0..20, as read_dat1 ensures.
template <class T>
Ladder<T> start_pass(const BasicDat1<T>& d, bool reversed) {
  if (d.NQ < 0 || d.NQ >= kPolySize || d.NZ < 0 || d.NZ > kZeroSize) {
    raise_bad_input("The impedance polynomials exceed what REALIZ holds");
  }
  Ladder<T> L;
  L.N = d.NQ;
  for (int i = 0; i <= d.NQ; ++i) L.NUM[i] = d.P[i] + d.Q[i];
  const int last_r = d.EVEN != 0 ? d.NQ - 1 : d.NQ;
  for (int i = 0; i <= last_r; ++i) L.DEN[i] = d.R[i];
  for (int k = 1; k <= d.NZ; ++k) {
    L.ZLIST[k] = reversed ? d.ZEROS[d.NZ + 1 - k] : d.ZEROS[k];
  }
  return L;
}

}  // namespace zl

#endif  // ZLADDER_REALIZ_INTAKE_H_
