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

// The unbalanced equivalent of the lattice between equal terminations, the
// form a board carries (the lattice needs a floating, balanced connection):
// a bridged T of two line coils (input to a middle node, middle node to
// output), a bridge capacitor from input to output, and a shunt arm from
// the middle node to ground. By the bisection of a symmetric two-port, a
// bridged T of line arms Z3, bridge Z1 and shunt Z2 is the lattice of
//   Za = Z3 || Z1/2   (the middle at 0 V: the odd half),
//   Zb = Z3 + 2 Z2    (no current across the middle: the even half);
// Z3 = s La and Z1 = 2 / (s Ca) give Za, the tank La || Ca, and
// Z2 = s (Lb - La)/2 + 1/(s 2 Cb) gives Zb = s Lb + 1/(s Cb). So:
//   Q >= 1 (Lb = Q^2 La >= La): line coils La, uncoupled; bridge Ca/2;
//          shunt arm (Lb - La)/2 in series with 2 Cb;
//   Q < 1: the shunt arm's negative inductance is that of the line coils
//          coupled (aiding): each (La + Lb)/2 with k = (La - Lb)/(La + Lb),
//          mutual M = (La - Lb)/2, whose tee has the line arms L + M = La
//          and the shunt -M = (Lb - La)/2; the shunt arm is 2 Cb alone.
struct BridgedT {
  double coil_h = 0;    // each line coil
  double coupling = 0;  // k of the two line coils; 0: uncoupled (Q >= 1)
  double bridge_f = 0;  // input to output
  double shunt_h = 0;   // the shunt arm's coil; 0: none (Q < 1)
  double shunt_f = 0;   // the shunt arm's capacitor
};

// From the lattice's arms (finite and above 0; else bad input).
BridgedT bridged_t(const LatticeArms& a);

}  // namespace zl

#endif  // ZLADDER_TRANSIENT_ALLPASS_SECTION_H_
