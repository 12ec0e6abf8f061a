// The element extraction of one pass: the state of the ladder still to be
// realized and the three steps that take one section off its input end.
//
// NUM/DEN (polynomials in y = z^2, lowest power first, degree N) is the
// driving-point immittance of the unrealized rest divided by s: an impedance
// when the next element is a series inductor, an admittance when it is a
// shunt capacitor. Its value at y = 1 (infinite frequency) is the normalized
// value of that next element. Every step evaluates and divides with REDUCE
// and writes normalized values into the slot tables CN (capacitance) and LN
// (inductance):
//   code 3, series inductor:   LN(k) = value, CN(k) = 0;
//   code 2, shunt capacitor:   CN(k) = value, LN(k) = 0;
//   code 1, shunt capacitor:   LN(k) = CN(k) = value (read as a capacitor),
//           then the branch:   LN(k+1), CN(k+1), resonating at the zero.
#ifndef ZLADDER_REALIZ_EXTRACTION_H_
#define ZLADDER_REALIZ_EXTRACTION_H_

#include <array>

#include "common/failure.h"
#include "common/real.h"
#include "realiz/reduce.h"

namespace zl {

// CODE(1..32): the section codes of a structure line.
constexpr int kCodeSize = 32;
// CN(1..32), LN(1..32): one slot per element of a ladder of order 32 at most.
constexpr int kSlotSize = 32;
// The removal list of a pass: up to 20 finite zeros.
constexpr int kZeroSize = 20;

template <class T>
struct Ladder {
  Count N = 0;
  std::array<T, kPolySize> NUM{}, DEN{}, REM{};
  Count SLOT = 1, IZ = 1;
  bool INV = false;    // the next step first exchanges NUM and DEN
  int inversions = 0;  // inversions of the pass so far; its parity sets FA
  std::array<T, kSlotSize + 1> CN{}, LN{};  // 1..32
  std::array<T, kZeroSize + 1> ZLIST{};     // 1..20; 0 beyond the last zero
  T A;                                      // transformation parameter, 0
};

namespace extraction_detail {

// Every step needs N >= min_n and the slots SLOT .. SLOT+slots-1 within
// 1..32; anything else means the typed structure asks for more elements
// than the function holds, and it is refused before anything changes.
template <class T>
void check_room(const Ladder<T>& L, int min_n, int slots) {
  if (L.N < min_n || L.N > kPolySize - 1 || L.SLOT < 1 ||
      L.SLOT + slots - 1 > kSlotSize) {
    raise_bad_input("More elements than the filter has");
  }
}

template <class T>
void exchange(Ladder<T>& L) {
  for (int i = 0; i <= L.N; ++i) {
    const T t = L.NUM[i];
    L.NUM[i] = L.DEN[i];
    L.DEN[i] = t;
  }
  ++L.inversions;
}

// FA = -A^2 while the inversion count is even, 0 while it is odd; FB = 1.
template <class T>
T weight_FA(const Ladder<T>& L) {
  if (L.inversions % 2 == 0) return -(L.A * L.A);
  return T(0);
}

// One call of REDUCE on the current NUM, DEN at ZP; REM(N) is set to 0
// afterwards. Returns NVAL / DVAL.
template <class T>
T reduce_at(Ladder<T>& L, const T& ZP) {
  const Reduction<T> r =
      REDUCE(L.N, L.NUM, L.DEN, ZP, weight_FA(L), T(1), L.REM);
  L.REM[L.N] = T(0);
  return r.NVAL / r.DVAL;
}

// Steps of codes 3 and 2: one element taken at infinite frequency (ZP = 1),
// stored in `table`; NUM becomes REM, and the rest must be inverted next.
template <class T>
void single_element_step(Ladder<T>& L, std::array<T, kSlotSize + 1>& table) {
  check_room(L, 0, 1);
  if (L.INV) exchange(L);
  const T V = reduce_at(L, T(1));
  table[L.SLOT] = V;
  for (int i = 0; i <= L.N; ++i) L.NUM[i] = L.REM[i];
  L.INV = true;
  L.SLOT = static_cast<Count>(L.SLOT + 1);
  if (L.DEN[L.N] == T(0)) L.N = static_cast<Count>(L.N - 1);
}

// NUM = DEN, then DEN = REM: the inversion inside a code-1 step.
template <class T>
void invert_rest(Ladder<T>& L) {
  for (int i = 0; i <= L.N; ++i) L.NUM[i] = L.DEN[i];
  for (int i = 0; i <= L.N; ++i) L.DEN[i] = L.REM[i];
  ++L.inversions;
}

}  // namespace extraction_detail

// Series inductor: LN(SLOT) = the value of NUM/DEN (after the exchange due)
// at y = 1. Needs N >= 0 and SLOT <= 32.
template <class T>
void code3_step(Ladder<T>& L) {
  in_step("CODE 3 STEP",
          [&] { extraction_detail::single_element_step(L, L.LN); });
}

// Shunt capacitor: CN(SLOT) = the value of NUM/DEN (after the exchange due)
// at y = 1. Needs N >= 0 and SLOT <= 32.
template <class T>
void code2_step(Ladder<T>& L) {
  in_step("CODE 2 STEP",
          [&] { extraction_detail::single_element_step(L, L.CN); });
}

// Shunt capacitor and series resonant branch for the zero ZLIST(IZ) (0 when
// IZ is beyond the list): the capacitor V1 = F(y0) goes into both tables of
// SLOT, the branch from the residue V2 of the inverted rest into SLOT+1 with
// LN*CN = (1 - ZP^2)/(1 - A^2*ZP^2). Lowers N by one, so it needs N >= 1,
// and it needs SLOT+1 <= 32. Leaves an admittance: no exchange is due next.
template <class T>
void code1_step(Ladder<T>& L) {
  in_step("CODE 1 STEP", [&] {
    using namespace extraction_detail;
    check_room(L, 1, 2);
    const T ZP = (L.IZ >= 1 && L.IZ <= kZeroSize) ? L.ZLIST[L.IZ] : T(0);
    if (L.INV) exchange(L);
    const T V1 = reduce_at(L, ZP);
    L.LN[L.SLOT] = V1;
    L.CN[L.SLOT] = V1;
    invert_rest(L);
    const T V2 = reduce_at(L, ZP);
    L.INV = false;
    L.SLOT = static_cast<Count>(L.SLOT + 1);
    const T A2 = L.A * L.A;
    const T ZP2 = ZP * ZP;
    L.LN[L.SLOT] = ((T(1) - A2) * V2) / (T(1) - A2 * ZP2);
    L.CN[L.SLOT] = (T(1) - ZP2) / ((T(1) - A2) * V2);
    invert_rest(L);
    L.IZ = static_cast<Count>(L.IZ + 1);
    L.SLOT = static_cast<Count>(L.SLOT + 1);
    L.N = static_cast<Count>(L.N - 1);
  });
}

// Runs the steps for CODE(1..positions) in order; at each position the
// comparisons with 3, 2 and 1 are exact and tried in that order, and a
// position holding none of them changes nothing. positions must lie in
// 0..32.
template <class T>
void extract(Ladder<T>& L, const std::array<Real, kCodeSize + 1>& CODE,
             int positions) {
  if (positions < 0 || positions > kCodeSize) {
    raise_bad_input("More code positions than the structure holds");
  }
  for (int j = 1; j <= positions; ++j) {
    if (CODE[j] == Real(3)) code3_step(L);
    if (CODE[j] == Real(2)) code2_step(L);
    if (CODE[j] == Real(1)) code1_step(L);
  }
}

// For k = 1..NROWS: LN(k) = 0 where LN(k) == CN(k), so that the capacitor of
// a code-1 section (and an empty slot) reads as a pure capacitor. NROWS must
// not exceed 32.
template <class T>
void clean_slots(std::array<T, kSlotSize + 1>& CN,
                 std::array<T, kSlotSize + 1>& LN, Count NROWS) {
  if (NROWS > kSlotSize) raise_bad_input("More elements than the filter has");
  for (int k = 1; k <= NROWS; ++k) {
    if (LN[k] == CN[k]) LN[k] = T(0);
  }
}

// The load level of a doubly terminated ladder: the last element of the first
// pass (CSAVE_n, LSAVE_n) against the like element of the second pass, which
// starts from the load end (CN, LN after clean-up). The first of these cases
// that applies decides:
//   LSAVE_n = 0 and LN(1) != 0:  CN(2) / CSAVE_n
//   LSAVE_n = 0:                 CN(1) / CSAVE_n
//   CSAVE_n = 0 and CN(1) = 0:   LSAVE_n / LN(1)
//   otherwise:                   LSAVE_n / LN(2)
template <class T>
T load_ratio(const T& CSAVE_n, const T& LSAVE_n,
             const std::array<T, kSlotSize + 1>& CN,
             const std::array<T, kSlotSize + 1>& LN) {
  if (LSAVE_n == T(0) && LN[1] != T(0)) return CN[2] / CSAVE_n;
  if (LSAVE_n == T(0)) return CN[1] / CSAVE_n;
  if (CSAVE_n == T(0) && CN[1] == T(0)) return LSAVE_n / LN[1];
  return LSAVE_n / LN[2];
}

}  // namespace zl

#endif  // ZLADDER_REALIZ_EXTRACTION_H_
