// The designs of the time-response and equalizer tests: an elliptic
// low-pass of 0.1 dB ripple at 1 kHz of a given order and stop band, and an
// order-5 elliptic band-pass of 9 to 11 MHz.
#ifndef ZLADDER_TESTS_SUPPORT_TIME_DESIGNS_H_
#define ZLADDER_TESTS_SUPPORT_TIME_DESIGNS_H_

#include "design/design.h"
#include "design/option_values.h"

namespace zl::test {

inline DesignRequest elliptic_lowpass_request(int order, int stop_hz) {
  DesignRequest r;
  r.approx.ripple_db = real_option<Real113>("ripple", "0.1");
  r.approx.edge = Real113(1000);
  r.approx.stopband = Real113(stop_hz);
  r.approx.order = order;
  return r;
}

inline DesignRequest elliptic_bandpass_request() {
  DesignRequest r;
  r.type = FilterType::kBandPass;
  r.approx.ripple_db = real_option<Real113>("ripple", "0.1");
  r.edges_hz = {9e6, 11e6};
  r.stop_edges_hz = {8e6, 12.5e6};
  r.approx.order = 5;
  return r;
}

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SUPPORT_TIME_DESIGNS_H_
