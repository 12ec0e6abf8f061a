// Exact time responses of a rational transfer function from its natural
// frequencies and residues: the step and the impulse response, and for a
// band-pass the response to a carrier switched on at t = 0 and its envelope.
//
// With H(s) = H(inf) + sum_k r_k / (s - p_k) (simple poles p_k, Re p_k < 0):
//   impulse  h(t) = H(inf) delta(t) + sum_k r_k e^{p_k t}
//   step     y(t) = H(0) + sum_k (r_k / p_k) e^{p_k t}
//   carrier  the response to e^{j wc t} u(t):
//            z(t) = H(j wc) e^{j wc t} + sum_k r_k e^{p_k t} / (p_k - j wc),
//            whose imaginary part is the response to sin(wc t) u(t) and
//            whose magnitude is the envelope.
// Every sum is evaluated as it stands, at each t: no sampled spectrum, no
// transform.
#ifndef ZLADDER_TRANSIENT_TIME_RESPONSE_H_
#define ZLADDER_TRANSIENT_TIME_RESPONSE_H_

#include <complex>
#include <optional>
#include <vector>

#include "transient/allpass_section.h"
#include "transient/ladder_transfer.h"

namespace zl {

struct TimeModes {
  std::vector<std::complex<long double>> poles;     // rad/s, Re < 0
  std::vector<std::complex<long double>> residues;  // of H(s), rad/s
  long double direct = 0;  // H(infinity)
  long double dc = 0;      // H(0)
};

// The natural frequencies of `h` (the roots of its denominator: in long
// double, polished at 113 bits or searched there where that falls short) and
// those of the all-pass sections after it (in rad/s), with the residues of
// the whole cascade at each. A mode the output does not see (a residue
// that vanishes) is left out. "No convergence" when no precision gives
// residues that give back the transfer function, or leaves a pole on or
// right of the j-omega axis.
TimeModes time_modes(const LadderTransfer& h,
                     const std::vector<AllPassSection>& equalizer = {});

// H(j w) from the modes.
std::complex<long double> modes_transfer(const TimeModes& m, long double w);

enum class TimeSignal { kStep, kImpulse };

// What is shown in time:
//   kBaseband  the response, divided by |H| at gain_w (0: the DC gain; +inf:
//              the gain at high frequencies), the low-pass, high-pass and
//              band-stop view;
//   kCarrier   the response to the carrier sin(wc t) switched on at t = 0
//              (step), or the impulse response, divided by |H(j wc)|;
//   kEnvelope  the envelope of that, the complex envelope of the carrier:
//              |H(j wc) + sum' r_k e^{(p_k - j wc) t} / (p_k - j wc)| /
//              |H(j wc)| (step), the sum over the poles above the real axis
//              (those below give the terms at -2 wc that belong to the
//              carrier, not to its envelope), or for the impulse the
//              magnitude of twice that sum of r_k e^{(p_k - j wc) t} (and
//              once over the real poles).
// The delta of H(inf) at t = 0 of an impulse response is not a sample: it
// is impulse_weight below.
struct TimeView {
  TimeSignal signal = TimeSignal::kStep;
  enum class Band { kBaseband, kCarrier, kEnvelope };
  Band band = Band::kBaseband;
  double gain_w = 0;     // kBaseband: 0 or +infinity
  double carrier_w = 0;  // kCarrier, kEnvelope: wc, finite and above 0
};

// A view compiled for evaluation: value(t) = scale * post(a0 e^{j a0_w t} +
// sum_k c_k e^{q_k t}), post taking the real part, the imaginary part or the
// magnitude.
struct TimeSeries {
  enum class Post { kReal, kImag, kMagnitude };
  std::complex<long double> a0;
  long double a0_w = 0;
  std::vector<std::complex<long double>> c, q;
  Post post = Post::kReal;
  long double scale = 1;
  // The value it settles to (the step's and the envelope's 1, the
  // high-pass step's and every impulse response's 0); none for a carrier,
  // which keeps oscillating.
  std::optional<long double> final_value;
  // The weight of the impulse at t = 0 (an impulse response with H(inf)
  // not 0), in the view's normalization.
  long double impulse_weight = 0;
  TimeSignal signal = TimeSignal::kStep;

  long double value(long double t) const;
  // value(i dt) for i = 0..n, each term advanced by its factor e^{q dt}
  // from one step to the next and formed afresh every kGridAnchor steps, so
  // that the rounding carried is that of at most kGridAnchor products.
  std::vector<long double> grid_values(long double dt, std::size_t n) const;
  // sum |c_k| e^{Re q_k t} * scale: at least |value(t) - its steady part|
  // for every t' >= t.
  long double tail_bound(long double t) const;
};

// Bad input: a carrier frequency not finite and above 0 for the band
// views, a gain_w other than 0 or +infinity for the baseband view, a gain
// of 0 where the view divides by it.
TimeSeries time_series(const TimeModes& m, const TimeView& v);

// The responses at times t (each finite and at least 0; else bad input).
std::vector<double> time_values(const TimeSeries& s, const std::vector<double>& t);

// The span that shows the settling: the first time from which the step
// form of the view (the envelope of a carrier) stays within 1e-4 of its
// final value by tail_bound, at least 1e-6 of the slowest time constant.
double settled_span(const TimeModes& m, const TimeView& v);

// A designer's figures of a step (or of a carrier's envelope), on the series
// of a step view with a final value:
//   overshoot  (max - final) / final in % (0 when it never passes it);
//   rise       from the first crossing of 10 % to the first of 90 %;
//   delay      the first crossing of 50 %;
//   settling   the last time outside final +-1 % and +-0.1 % (of the
//              normalized scale, 1).
// The crossing figures are empty for a response that settles to 0 (a
// high-pass step). Crossings and the peak are located on a grid as fine as
// a sixteenth of the fastest oscillation and then refined on the sum
// itself; beyond the grid the tail bound proves the response settled.
struct TimeFigures {
  std::optional<double> overshoot_percent, rise_s, delay_s;
  double settling_1_s = 0, settling_01_s = 0;
  double final_value = 0;
};

// Bad input: a series of an impulse or without a final value (a carrier).
TimeFigures time_figures(const TimeSeries& s);

}  // namespace zl

#endif  // ZLADDER_TRANSIENT_TIME_RESPONSE_H_
