// REDUCE: evaluation of the working polynomials at one point and division of
// the numerator, less the extracted element, by (y - y0).
//
// NUM and DEN are polynomials in y = z^2, lowest power first. For the point
// ZP (a value of z, y0 = ZP^2) and the weighting D(y) = FA*y + FB, with
// D0 = D(y0) and c = NVAL / DVAL:
//   NVAL = NUM(y0), DVAL = D0 * DEN(y0),
//   REM(0..N-1) = the coefficients of y^0 .. y^(N-1) of
//                 (NUM(y) - c*D(y)*DEN(y)) / (y - y0).
// With FA = 0 the quotient has degree N - 1 at most and the identity
// NUM(y) - c*FB*DEN(y) = (y - y0)*REM(y) holds; with FA != 0 its term in y^N,
// -c*FA*DEN(N), is not formed.
//
// Every formula is evaluated in one fixed order, since that order fixes the
// rounding of the element values: the partial sums below run from the lowest
// index upward starting from 0, the powers ZP^(2i) come from int_power, and
// the products are formed left to right as written.
#ifndef ZLADDER_REALIZ_REDUCE_H_
#define ZLADDER_REALIZ_REDUCE_H_

#include <array>

#include "common/failure.h"
#include "common/int_power.h"
#include "common/real.h"

namespace zl {

// Coefficients 0..16 of NUM, DEN and REM: a degree of at most 16.
constexpr int kPolySize = 17;

template <class T>
struct Reduction {
  T NVAL, DVAL;
};

namespace reduce_detail {

// ZP^(2i).
template <class T>
T even_power(const T& ZP, int i) {
  return int_power(ZP, static_cast<unsigned>(2 * i));
}

// Sum over i = j+1..N of C(i) * ZP^(2(i-j-1)): the part of C above power j,
// shifted down (PH for NUM, QH for DEN).
template <class T>
T high_part(const std::array<T, kPolySize>& C, int j, int N, const T& ZP) {
  T s = T(0);
  for (int i = j + 1; i <= N; ++i) s = s + C[i] * even_power(ZP, i - j - 1);
  return s;
}

}  // namespace reduce_detail

// Reads NUM(0..N) and DEN(0..N); for N >= 1 writes REM(0..N-1) and leaves
// REM(N..16) as they were; for N = 0 leaves REM untouched. A degree outside
// 0..16 is refused before any coefficient is read. DVAL = 0 with N >= 1
// gives "Division by zero in REDUCE".
template <class T>
Reduction<T> REDUCE(Count N, const std::array<T, kPolySize>& NUM,
                    const std::array<T, kPolySize>& DEN, const T& ZP,
                    const T& FA, const T& FB, std::array<T, kPolySize>& REM) {
  return in_step("REDUCE", [&]() -> Reduction<T> {
    if (N < 0) raise_bad_input("More elements than the filter has");
    if (N > kPolySize - 1) raise_bad_input("Degree of the filter above 16");
    using reduce_detail::even_power;
    using reduce_detail::high_part;

    const T ZP2 = even_power(ZP, 1);
    const T D0 = ZP2 * FA + FB;
    if (N == 0) return Reduction<T>{NUM[0], DEN[0] * D0};

    // PL(j) and QL(j): NUM and DEN up to power j, evaluated at y0.
    std::array<T, kPolySize> PL{}, QL{};
    {
      T pl = T(0), ql = T(0);
      for (int i = 0; i <= N; ++i) {
        const T w = even_power(ZP, i);
        pl = pl + NUM[i] * w;
        ql = ql + DEN[i] * w;
        PL[i] = pl;
        QL[i] = ql;
      }
    }

    REM[0] = high_part(NUM, 0, N, ZP) * DEN[0] * FB -
             NUM[0] * (high_part(DEN, 0, N, ZP) * D0 + DEN[0] * FA);
    if (N >= 2) {
      for (int j = 1; j <= N - 2; ++j) {
        REM[j] = high_part(NUM, j, N, ZP) *
                     (QL[j - 1] * D0 + DEN[j] * even_power(ZP, j) * FB) -
                 PL[j] * (high_part(DEN, j, N, ZP) * D0 + DEN[j] * FA);
      }
      const int k = N - 1;
      REM[k] = (QL[k - 1] * D0 + DEN[k] * even_power(ZP, k) * FB) * NUM[N] -
               PL[k] * (DEN[k] * FA + DEN[N] * D0);
    }

    Reduction<T> r{PL[N], QL[N] * D0};
    for (int j = 0; j <= N - 1; ++j) REM[j] = REM[j] / r.DVAL;
    return r;
  });
}

}  // namespace zl

#endif  // ZLADDER_REALIZ_REDUCE_H_
