// The frequency plan of a filter: from its pass-band and stop-band edges in
// Hz to the normalized low-pass prototype (pass-band edge 1 rad/s) that the
// approximation designs, and back from the prototype's frequencies and
// transmission zeros to the filter's.
//
// Each type has a reactance mapping f -> Omega(f) that carries its pass band
// onto the prototype's |Omega| <= 1 and its stop bands onto |Omega| >= the
// prototype's stop-band ratio:
//   low-pass   edge FP, stop edge FS > FP:    Omega(f) = f/FP
//   high-pass  edge FP, stop edge FS < FP:    Omega(f) = FP/f
//   band-pass  pass band F1..F2, stop edges F3 < F1 < F2 < F4:
//              Omega(f) = |f^2 - F0^2| / (f*B)
//   band-stop  pass bands below F1 and above F2, stop band F3..F4 with
//              F1 < F3 < F4 < F2:
//              Omega(f) = f*B / |F0^2 - f^2|
// with F0 = sqrt(F1*F2) and B = F2 - F1. The ratio of a band type is the
// smaller of Omega(F3) and Omega(F4), so that a stop band placed
// arithmetically rather than geometrically about F0 is met on both sides.
//
// Frequencies come in as the user gave them (double); everything derived is
// computed in long double from them.
#ifndef ZLADDER_ANALYSIS_BAND_PLAN_H_
#define ZLADDER_ANALYSIS_BAND_PLAN_H_

#include <optional>
#include <string_view>
#include <vector>

namespace zl {

enum class FilterType { kLowPass, kHighPass, kBandPass, kBandStop };

// "lowpass", "highpass", "bandpass", "bandstop"; any other name raises bad
// input.
FilterType parse_filter_type(std::string_view name);
// The name that parse_filter_type reads.
const char* filter_type_name(FilterType type);

struct BandPlan {
  FilterType type = FilterType::kLowPass;
  // Hz. Low-pass and high-pass: {FP}; band-pass and band-stop: {F1, F2}.
  std::vector<double> edges;
  // Hz. {FS} or {F3, F4}; empty when the filter has no stop band (a fixed
  // order with given zeros).
  std::vector<double> stop_edges;
  // Band types: F0 = sqrt(F1*F2) and B = F2 - F1. Low-pass and high-pass:
  // F0 = FP and B = 0. For display: the functions below work from the
  // edges.
  long double center_hz = 0;
  long double bandwidth_hz = 0;
  // The prototype's stop-band edge (above 1); absent without a stop band.
  std::optional<long double> stop_ratio;
};

// The plan of a filter of `type`, its edges checked: the count for the type,
// every frequency finite and above 0, the edges in order, the stop band
// clear of the pass band and on the side of it that the type requires.
// Anything else raises bad input with a one-line message.
BandPlan plan_band(FilterType type, const std::vector<double>& edges,
                   const std::vector<double>& stop_edges);

// Raises bad input unless the plan's edges pass the checks of plan_band.
// Every function below makes these checks first, so that a plan built by
// hand cannot index past its edges.
void check_band_plan(const BandPlan& plan);

// F0^2 = F1*F2 and B = F2 - F1 in Hz^2 and Hz from the plan's edges (F0^2
// from the edges themselves, not from a rounded square root); FP^2 and 0 for
// low-pass and high-pass.
long double center_squared(const BandPlan& plan);
long double bandwidth(const BandPlan& plan);

// Omega(f) >= 0 of the plan's type (see above) for f >= 0 Hz; +infinity
// where the mapping has its pole (f = 0 for high-pass and band-pass, f = F0
// for band-stop), and the limit at f = +infinity. A negative or NaN f raises
// bad input.
long double prototype_frequency(const BandPlan& plan, long double f_hz);

// The images in Hz, ascending, of the prototype's transmission zeros
// (finite Omega_z > 0, or +infinity). Low-pass gives Omega_z*FP (infinity
// stays there), high-pass FP/Omega_z (infinity goes to DC, 0 Hz). The band
// types give two zeros for each: the f with Omega(f) = Omega_z,
//   band-pass  F0*(sqrt(1 + x^2) +- x),  x = Omega_z*B/(2*F0),
//   band-stop  F0*(sqrt(1 + y^2) +- y),  y = B/(2*Omega_z*F0);
// so a zero at infinity goes to 0 Hz and +infinity in band-pass and to a
// double zero at F0 in band-stop. A zero at or below 0 or NaN raises bad
// input.
std::vector<long double> transmission_zeros_hz(
    const BandPlan& plan, const std::vector<long double>& prototype_zeros);

// A closed frequency interval in Hz; low may be 0, high +infinity.
struct FrequencyInterval {
  long double low_hz = 0;
  long double high_hz = 0;
};

// The pass bands of the plan, ascending: [0, FP], [FP, inf), [F1, F2], or
// [0, F1] and [F2, inf).
std::vector<FrequencyInterval> pass_bands(const BandPlan& plan);
// The stop bands, ascending: [FS, inf), [0, FS], [0, F3] and [F4, inf), or
// [F3, F4]; none without a stop band.
std::vector<FrequencyInterval> stop_bands(const BandPlan& plan);

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_BAND_PLAN_H_
