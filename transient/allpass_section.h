// The second-order all-pass section of a delay equalizer and its
// constant-resistance lattice.
//
//   A(s) = (s^2 - (w0/Q) s + w0^2) / (s^2 + (w0/Q) s + w0^2),
//
// |A(jw)| = 1 at every w, and its group delay is
//   tau(w) = 2 b (c + w^2) / ((c - w^2)^2 + b^2 w^2),  b = w0/Q, c = w0^2,
// 4Q/w0 at w0 and 2/(Q w0) at w = 0. For Q below 1/2 the
// poles are real: the section is then two first-order sections
// (a - s)/(a + s) in one, realized by the same lattice.
//
// The symmetric lattice between resistances R, its line arms Za and its
// cross arms Zb = R^2/Za, has the input resistance R and the transfer
// V2/V1 = (R - Za)/(R + Za). With Za a parallel La, Ca tank and Zb the
// series Lb, Cb,
//   La = R / (Q w0),  Ca = Q / (R w0),  Lb = R Q / w0,  Cb = 1 / (R Q w0),
// that transfer is A(s); Za Zb = R^2 holds because La/Cb = Lb/Ca = R^2.
// The sections are cascaded after a doubly terminated filter whose load is
// R: each presents R to the one before, so the filter's magnitude response
// is kept and the delays add.
#ifndef ZLADDER_TRANSIENT_ALLPASS_SECTION_H_
#define ZLADDER_TRANSIENT_ALLPASS_SECTION_H_

namespace zl {

struct AllPassSection {
  double w0 = 1;  // rad/s (or normalized); finite, above 0
  double q = 1;   // finite, above 0
};

// tau(w) above, in the reciprocal unit of w0.
double allpass_delay(const AllPassSection& s, double w);

// d tau / d ln(w0) and d tau / d ln(Q) at w: the fit's Jacobian.
struct AllPassDelaySlopes {
  double tau = 0, d_log_w0 = 0, d_log_q = 0;
};
AllPassDelaySlopes allpass_delay_slopes(const AllPassSection& s, double w);

struct LatticeArms {
  double la = 0, ca = 0;  // each line arm: La parallel to Ca
  double lb = 0, cb = 0;  // each cross arm: Lb in series with Cb
};

// The lattice of the section between resistances `ohms` (finite, above 0;
// a section not finite and above 0 is bad input).
LatticeArms lattice_arms(const AllPassSection& s, double ohms);

}  // namespace zl

#endif  // ZLADDER_TRANSIENT_ALLPASS_SECTION_H_
