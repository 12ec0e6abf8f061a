#include "transient/allpass_section.h"

#include <cmath>

#include "common/failure.h"

namespace zl {

double allpass_delay(const AllPassSection& s, double w) {
  return allpass_delay_slopes(s, w).tau;
}

AllPassDelaySlopes allpass_delay_slopes(const AllPassSection& s, double w) {
  // tau = 2 b (c + w^2) / E, E = (c - w^2)^2 + b^2 w^2, b = w0/Q, c = w0^2;
  // d/d ln w0 moves b and c (db = b, dc = 2c), d/d ln Q moves b alone
  // (db = -b).
  const double b = s.w0 / s.q, c = s.w0 * s.w0, w2 = w * w;
  const double num = 2 * b * (c + w2);
  const double e = (c - w2) * (c - w2) + b * b * w2;
  const double tau = num / e;
  const double dnum_db = 2 * (c + w2), dnum_dc = 2 * b;
  const double de_db = 2 * b * w2, de_dc = 2 * (c - w2);
  const double dtau_db = (dnum_db - tau * de_db) / e;
  const double dtau_dc = (dnum_dc - tau * de_dc) / e;
  return {tau, dtau_db * b + dtau_dc * 2 * c, -dtau_db * b};
}

LatticeArms lattice_arms(const AllPassSection& s, double ohms) {
  if (!(std::isfinite(s.w0) && s.w0 > 0 && std::isfinite(s.q) && s.q > 0)) {
    raise_bad_input("an all-pass section needs a finite centre frequency and Q above 0");
  }
  if (!(std::isfinite(ohms) && ohms > 0)) {
    raise_bad_input("an all-pass lattice needs a finite resistance above 0");
  }
  LatticeArms a;
  a.la = ohms / (s.q * s.w0);
  a.ca = s.q / (ohms * s.w0);
  a.lb = ohms * s.q / s.w0;
  a.cb = 1 / (ohms * s.q * s.w0);
  return a;
}

BridgedT bridged_t(const LatticeArms& a) {
  for (const double v : {a.la, a.ca, a.lb, a.cb}) {
    if (!(std::isfinite(v) && v > 0)) {
      raise_bad_input("a bridged T needs lattice arms of finite values above 0");
    }
  }
  BridgedT t;
  t.bridge_f = a.ca / 2;
  t.shunt_f = 2 * a.cb;
  if (a.lb >= a.la) {
    t.coil_h = a.la;
    t.shunt_h = (a.lb - a.la) / 2;
  } else {
    t.coil_h = (a.la + a.lb) / 2;
    t.coupling = (a.la - a.lb) / (a.la + a.lb);
  }
  return t;
}

}  // namespace zl
