// "DAT1.FIL" as REALIZ reads it.
#ifndef ZLADDER_REALIZ_INTAKE_H_
#define ZLADDER_REALIZ_INTAKE_H_

#include <array>

#include "common/data_file.h"
#include "common/real.h"
#include "realiz/extraction.h"
#include "realiz/reduce.h"

namespace zl {

struct Dat1 {
  Count NQ = 0;    // highest power of y = z^2 in P and Q
  Count TERM = 0;  // the typed termination answer; read and not used
  Count EVEN = 0;  // 1: R(0..NQ-1); 0: R(0..NQ)
  Count NZ = 0;    // finite transmission zeros, one code-1 section each
  std::array<Real, kPolySize> P{}, Q{}, R{};
  std::array<Real, kZeroSize + 1> ZEROS{};  // 1..NZ, in removal order
  Count M = 0;  // single-element sections
  Real WP;      // frequency scale of the report
  Real AMAX;    // read and not used
};

// Reads the values in their order. Values that the fixed arrays cannot hold,
// or that no ladder can be made of, are refused (bad input) as soon as they
// have been read: NQ outside 0..16, EVEN other than 0 or 1, NZ outside
// 0..20, M negative, more than 32 element slots (2*NZ + M), or no section at
// all (M + NZ = 0).
Dat1 read_dat1(DataReader& in);

// 1 when every Q(0..NQ) is 0 (singly terminated), else 2.
Count termination_of(const Dat1& d);

// The working state at the start of a pass: N = NQ, NUM = P + Q, DEN = R,
// the removal list in file order (first pass) or reversed (second pass).
template <class T = Real>
Ladder<T> start_pass(const Dat1& d, bool reversed) {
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
