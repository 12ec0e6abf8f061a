// Coupled resonators: the classical narrow-band band-pass of n parallel LC
// resonators to ground, every one with the same inductor, coupled to each
// other by series capacitors (capacitive coupling) or series inductors
// (inductive coupling), and to each termination directly or through one
// more series element of the coupling's kind.
//
// The design is the classical one from the all-pole low-pass prototype
// g1..gn (source g0 = 1) and g(n+1), the centre w0 and the fractional
// bandwidth w = B/F0: the admittance inverters
//   J(k,k+1) = w * sqrt(b(k) b(k+1) / (g(k) g(k+1)))
// between resonators of susceptance slope b(k) = w0 * C(k) (C(k) the whole
// capacitance across resonator k), and the loaded conductances of the end
// resonators G(1) = b(1) w/g(1), G(n) = b(n) w/(g(n) g(n+1)), the external
// Q's g0 g1/w and g(n) g(n+1)/w. A capacitive inverter is a series C = J/w0
// with -C to ground on both sides, an inductive one a series L = 1/(w0 J)
// with -L to ground on both sides; the negative elements are absorbed into
// the resonators, whose capacitors keep every one of them at w0. A
// termination R is coupled through a series element X whose parallel
// equivalent at w0 is the conductance G the resonator needs: possible only
// when G < 1/R (a series element can only lighten the load), and no element
// at all when G = 1/R.
//
// The inverters hold their J at w0 only: the network realizes the
// prototype's band-pass function approximately, the closer the narrower
// the band. Capacitive coupling puts 2n - 1 (or more, with end capacitors)
// of its zeros of transmission at 0 Hz and one at infinity where the
// band-pass function has n at each; inductive coupling the reverse.
#ifndef ZLADDER_SYNTHESIS_COUPLED_RESONATOR_H_
#define ZLADDER_SYNTHESIS_COUPLED_RESONATOR_H_

#include <cstddef>
#include <vector>

#include "analysis/network.h"

namespace zl {

enum class CouplingKind { kCapacitive, kInductive };

struct CoupledPlan {
  CouplingKind kind = CouplingKind::kCapacitive;
  std::vector<long double> g;  // g1..gn of the prototype, source g0 = 1
  long double g_load = 1;      // g(n+1)
  long double center_rad_s = 1;         // w0
  long double fractional_bandwidth = 0.1;  // w = B/F0, above 0
  long double source_ohms = 50, load_ohms = 50;
  long double resonator_h = 0;  // every resonator's inductor
};

// The least resonator inductance that both ends can be coupled at: the one
// that loads the end needing the lighter load directly (the other end then
// takes a series element), R w/(w0 g1) at the source and RL w/(w0 gn g(n+1))
// at the load for capacitive coupling. Inductive coupling adds the
// inverters' shunt inductors to the resonator, so its value is found by
// the same fixed point as the design's. Bad input as coupled_resonators.
long double least_resonator_inductance(const CoupledPlan& plan);

// Where the elements of a coupled network are: resonator k's inductor and
// capacitor, the couplings between resonators k and k+1, and the end
// elements (none when that end is loaded directly). Indices into
// Network::elements.
struct CoupledLayout {
  std::vector<std::size_t> resonator_l, resonator_c, coupling;
  bool source_element = false, load_element = false;
  std::size_t source_index = 0, load_index = 0;
};

struct CoupledNetwork {
  Network network;  // ohms, farads, henries; nodes assigned
  CoupledLayout layout;
};

// The network of the plan. Names: resonator k is Lk and Ck, the coupling
// between resonators k and k+1 is Ck_k+1 (capacitive) or Lk_k+1
// (inductive), the end elements C0_1 and Cn_n+1 (or L...). Refused (bad
// input, one line): no g or a g not finite and above 0, a centre, bandwidth
// or termination not finite and above 0, a resonator inductance below
// least_resonator_inductance (beyond a relative 1e-12) or not finite, a
// resonator whose capacitor its couplings use up (a band too wide for
// capacitive coupling), more than kMaxCoupledResonators resonators.
CoupledNetwork coupled_resonators(const CoupledPlan& plan);

// The resonators one network holds at most: more than any all-pole design
// reaches.
inline constexpr std::size_t kMaxCoupledResonators = 64;

}  // namespace zl

#endif  // ZLADDER_SYNTHESIS_COUPLED_RESONATOR_H_
