// The characteristic polynomials of the low-pass responses, classical and
// equal-ripple, that a general synthesis realizes, and their loss.
//
// Every function is normalized to the pass-band edge 1 rad/s. A response is
// given in the s domain by polynomials with real coefficients (c[k] the
// coefficient of s^k): the characteristic function K(s) = F(s)/P(s), so that
// at equal terminations |S21(jw)|^2 = 1/(1 + |K(jw)|^2); F(s)F(-s) beside F;
// and, for Bessel, whose transmission function is given rather than its
// characteristic function, E(s) with S21(s) = P(s)/E(s). The loss is
// A(w) = 10 log10(1 + |K(jw)|^2).
//
//   butterworth        |K|^2 = eps^2 w^(2n)
//   chebyshev          |K|^2 = eps^2 T_n(w)^2           (equal ripple)
//   elliptic           |K|^2 = eps^2 C(w)^2, C the equal-ripple rational
//                      function of the approximation's zeros (loss_function.h:
//                      C = cosh(G/2)), written as a ratio of polynomials
//   legendre           |K|^2 = eps^2 L_n(w^2), Papoulis' optimum monotonic
//                      polynomial: L_n(0) = 0, L_n(1) = 1, the steepest
//                      cut-off at the edge of any monotonic all-pole response;
//                      F(s)F(-s) only (F is a spectral factor of it)
//   bessel             S21 = B_n(0)/B_n(s/a), the Bessel polynomial, a set so
//                      that the loss at w = 1 is the edge loss
//   inverse-chebyshev  |K|^2 = 1/(eps^2 T_n(w_s/w)^2), flat pass band, equal
//                      stop-band minima from w_s on; an even order has the
//                      highest zero moved to infinity by the substitution
//                      u^2 -> u_1^2 + (1 - u_1^2) u^2 (u = w_s/w, u_1 the
//                      smallest zero of T_n), which keeps T_n(1) = 1 and its
//                      equal ripple on [0, 1].
// For the four flat responses (all but the equal-ripple two) eps follows
// from the loss at the edge, for inverse-chebyshev from the stop-band minima.
//
// Equal terminations of an even order (equal-ripple responses): the
// substitution w^2 -> w_1^2 + (1 - w_1^2) w^2 of the characteristic function,
// w_1 its lowest reflection zero, puts that zero at w = 0 (loss 0 there, so
// that the ladder's load equals its source), keeps the loss at the edge and
// the ripple, and moves every stop-band frequency up: the least loss from a
// stop-band edge w_s is the original function's from
// sqrt(w_1^2 + (1 - w_1^2) w_s^2).
#ifndef ZLADDER_APPROX_RESPONSE_POLYNOMIALS_H_
#define ZLADDER_APPROX_RESPONSE_POLYNOMIALS_H_

#include <boost/multiprecision/cpp_int.hpp>
#include <string>
#include <vector>

#include "common/real.h"

namespace zl {

enum class ResponseKind {
  kElliptic,
  kChebyshev,
  kButterworth,
  kBessel,
  kLegendre,
  kInverseChebyshev
};

// "elliptic", "chebyshev", "butterworth", "bessel", "legendre",
// "inverse-chebyshev".
const char* response_name(ResponseKind kind);
// The kind of its name; anything else is refused (bad input, one line).
ResponseKind parse_response(const std::string& text);
// Chebyshev and elliptic: the ripple is given, not the loss at the edge.
bool is_equal_ripple(ResponseKind kind);
// No finite transmission zero: Butterworth, Chebyshev, Bessel, Legendre.
bool is_all_pole(ResponseKind kind);

// The ripple, edge loss and stop-band minima are located to 2^-100
// relative: ten thousand units in the last place of a 113-bit value, far
// below the 1e-12 that the checks of a ladder resolve.
inline constexpr int kResponseToleranceExponent = -100;

// The orders of the responses that only the general synthesis realizes.
constexpr int kMaxClassicalOrder = 15;
// The default loss at the edge of the flat responses: the half-power point,
// 10 log10(2) dB to the last of the Real's bits (not a decimal of five
// digits, whose excess of 4.3e-8 dB would move a normalized Butterworth's
// first element to 1.0000000033), so that eps^2 = 1 to 1e-33 and the
// elements are the textbook values to the last printed digit.
Real113 half_power_loss_db();

// Coefficients from the constant term up.
using Coefficients = std::vector<Real113>;
using RationalCoefficients = std::vector<boost::multiprecision::cpp_rational>;

struct CharacteristicPolynomials {
  ResponseKind kind = ResponseKind::kElliptic;
  int order = 0;
  int finite_zeros = 0;       // pairs +-jw_i
  int zeros_at_infinity = 0;  // M
  Coefficients F;   // empty for Legendre
  Coefficients FF;  // F(s) F(-s), even
  Coefficients P;   // P(s), even
  Coefficients E;   // Bessel only
  // The zeros of F at s = 0 (Legendre: F = s^m times a factor free of them).
  int origin_reflection_zeros = 0;
  // The finite transmission zeros w_i, ascending.
  std::vector<Real113> zeros;
  // The loss at w = 0 in dB: the ripple for an even equal-ripple order, else 0.
  Real113 loss_at_zero_db;
};

// The loss A(w) of the polynomials in dB (w >= 0), formed at 113 bits;
// the long double form is +infinity at a transmission zero, where the
// Real113 form raises "Overflow".
long double characteristic_loss_db(const CharacteristicPolynomials& c,
                                   long double w);
Real113 characteristic_loss_db(const CharacteristicPolynomials& c,
                               const Real113& w);

// Exact tables, for the polynomials and their tests.
// T_n(x), the Chebyshev polynomial.
RationalCoefficients chebyshev_polynomial(int n);
// L_n(x) in x = w^2 (degree n), n >= 1.
RationalCoefficients legendre_polynomial(int n);
// B_n(s), the Bessel polynomial: (2n-k)!/(2^(n-k) k! (n-k)!) s^k.
RationalCoefficients bessel_polynomial(int n);

// The single responses of order n (kMinDesignOrder..kMaxClassicalOrder for
// the flat ones); `edge_loss_db` above 0, `ripple_db` as the approximation
// takes it.
CharacteristicPolynomials butterworth_polynomials(int n, const Real113& edge_loss_db);
CharacteristicPolynomials legendre_polynomials(int n, const Real113& edge_loss_db);
CharacteristicPolynomials bessel_polynomials(int n, const Real113& edge_loss_db);
// With equal minima `min_loss_db` and the loss `edge_loss_db` at w = 1; the
// minima start at the returned polynomials' stopband_edge.
struct InverseChebyshev {
  CharacteristicPolynomials poly;
  Real113 stopband_edge;
};
InverseChebyshev inverse_chebyshev_polynomials(int n, const Real113& edge_loss_db,
                                               const Real113& min_loss_db);
// The equal-ripple function with the finite zeros w_i (normalized, above 1)
// and M zeros at infinity (n = 2 NZ + M), the ripple `ripple_db`: with no
// finite zero the Chebyshev function.
CharacteristicPolynomials equal_ripple_polynomials(const std::vector<Real113>& zeros,
                                                   int M, const Real113& ripple_db);

// The lowest reflection zero w_1 of an even-order equal-ripple function.
Real113 lowest_reflection_zero(const CharacteristicPolynomials& c);
// The equal-termination form of an even-order equal-ripple function (see
// above): loss 0 at w = 0, the same ripple and edge.
CharacteristicPolynomials equal_termination_polynomials(const CharacteristicPolynomials& c);

}  // namespace zl

#endif  // ZLADDER_APPROX_RESPONSE_POLYNOMIALS_H_
