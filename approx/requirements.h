// What a designer asks of the approximation, and the checks that both
// APPROX and the non-interactive command apply to it, with the same words.
//
// Every check raises the kBadInput failure with a one-line message (no
// step), so that a program can print it as it stands or re-ask the answer.
#ifndef ZLADDER_APPROX_REQUIREMENTS_H_
#define ZLADDER_APPROX_REQUIREMENTS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/real.h"

namespace zl {

// The orders that MODES builds, and the finite zeros its removal sequence
// can name (one digit each).
constexpr int kMinDesignOrder = 2;
constexpr int kMaxDesignOrder = 25;
constexpr int kMaxDesignZeros = 9;

// The pass-band ripple is at most 100 dB: eps = 10^(AMAX/20) then stays
// below 10^5, and the mode polynomial that MODES forms from eps^2 T_n^2 up
// to the 25th order keeps well inside the range of its 56-bit Real.
constexpr int kMaxRippleDb = 100;

// Normalized stop-band edges and zero frequencies w = f/WP lie at most
// 10^6 above the edge: the image of such a zero, 1 - z about 5e-13, still
// keeps some three digits below its 16th when written, where one much
// higher would be written as 1 and refused by MODES. The stop-band edge also
// lies at least 1 + 10^-6 above the edge: the complementary modulus k' of
// the elliptic functions is then above 1.4e-3, which bounds the digits the
// addition theorem can lose (see elliptic_zeros.h).
constexpr int kMaxBandRatioExponent = 6;
constexpr int kMinTransitionExponent = -6;

// How a message names a requirement: in the trade's words ("Stop-band edge
// 0.5 is not above the pass-band edge 1"), or in the symbols that the
// interactive programs' dialogue keeps ("Stop-band edge WS = .5 is not
// above the pass-band edge WP = 1").
enum class Words { kTrade, kProgram };

// "<name> <value>", or "<name> <symbol> = <value>" in the programs' words.
std::string named_value(Words w, const std::string& name, const char* symbol,
                        const std::string& value);

struct ApproxRequirements {
  Real113 ripple_db;                // AMAX > 0, pass-band ripple in dB
  Real113 edge;                     // WP > 0, pass-band edge, any unit
  std::optional<Real113> stopband;  // WS > WP, in the unit of the edge
  std::optional<Real113> loss_db;   // AMIN > 0, least stop-band loss
  std::optional<int> order;         // n, fixed instead of searched
  std::optional<int> infinity;      // M, the zeros at infinity
  bool chebyshev = false;           // all zeros at infinity (M = n)
  // Typed finite zero frequencies, in the unit of the edge, in any order.
  // With them, M is `infinity`, else order - 2 NZ when an order is given,
  // else 1.
  std::vector<Real113> zeros;
  Words words = Words::kTrade;  // of the refusals and warnings
};

// A typed number (blanks around it ignored) in the reader form of
// common/number_text.h, within the range of a Real113; `what` names it in
// the message: "Pass-band ripple \"x\" is not a number".
Real113 requirement_number(std::string_view text, const std::string& what);

// The single checks, each with the values it needs.
// AMAX: above 0, not so small that the ripple factor of MODES stays 1, at
// most kMaxRippleDb.
void check_ripple(const Real113& ripple_db, Words w = Words::kTrade);
// WP: above 0, and within the range of the 56-bit Real that reads it back.
void check_edge(const Real113& edge, Words w = Words::kTrade);
// WS: above WP, WS/WP within [1 + 10^-6, 10^6].
void check_stopband(const Real113& edge, const Real113& stopband, Words w = Words::kTrade);
// AMIN: above 0.
void check_loss(const Real113& loss_db, Words w = Words::kTrade);
// n: within kMinDesignOrder..kMaxDesignOrder.
void check_order(int order);
// M: at least 0, at most the order (or the largest order when none is
// given), and of the parity of the order.
void check_infinity(int M, std::optional<int> order, Words w = Words::kTrade);
// Typed zeros: at most kMaxDesignZeros, each above WP and at most 10^6 times
// it, none typed twice.
void check_zeros(const Real113& edge, const std::vector<Real113>& zeros, Words w = Words::kTrade);

}  // namespace zl

#endif  // ZLADDER_APPROX_REQUIREMENTS_H_
