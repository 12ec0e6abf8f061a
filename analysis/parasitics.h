// The parasitics of real parts on a ladder: an inductor's self-resonance
// (the capacitance across it that resonates with it there) and a
// capacitor's series inductance and resistance, given for every part of a
// kind or for one element (a part of a stock list), and the transmission
// zeros of the ladder's branches that they move or add.
//
// The parasitics are set on the elements (Element::parallel_c, series_l,
// series_r), which every evaluation of the ladder then models
// (analysis/element_model.h): the losses, the S-parameters, the yield's
// trials (which draw the values and keep each part's parasitics).
#ifndef ZLADDER_ANALYSIS_PARASITICS_H_
#define ZLADDER_ANALYSIS_PARASITICS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/network.h"

namespace zl {

// The parasitics of one part, in hertz, henries and ohms; a field unset is
// not given (for one element: the kind's uniform value then applies). The
// self-resonance applies to inductors, the ESL and ESR to capacitors.
struct PartParasitics {
  std::optional<double> srf_hz;
  std::optional<double> esl_h, esr_ohm;
};

struct LadderParasitics {
  PartParasitics uniform;  // every inductor's SRF, every capacitor's ESL, ESR
  // Empty, or one entry per element (by index): a part's own, field by
  // field in place of the uniform one.
  std::vector<std::optional<PartParasitics>> per_element;
  bool any() const;
};

// Refuses (bad input) one part's SRF not finite and above 0, an ESL or ESR
// not finite and at least 0: the uniform options' when `element` is "" (the
// refusal names the option), else the part of that element.
void check_part_parasitics(const PartParasitics& p, const std::string& element);

// Refuses (bad input) an SRF not finite and above 0, an ESL or ESR not
// finite and at least 0, naming the quantity (and the element of a
// per-element entry, by the names of `net`), and per_element neither empty
// nor one entry per element of `net`.
void check_parasitics(const LadderParasitics& p, const Network& net);

// The parasitic fields (Element::parallel_c, series_l, series_r) of a part
// of `kind` and `value` with the parasitics `own`, field by field in place
// of `uniform`'s: an inductor's parallel capacitance 1/((2 pi SRF)^2 L),
// a capacitor's ESL and ESR; the other kind's 0. Refused (bad input) as
// check_part_parasitics, and a capacitance that is no finite number above 0.
struct ElementParasitics {
  double parallel_c = 0, series_l = 0, series_r = 0;
};
ElementParasitics element_parasitics(ElementKind kind, double value,
                                     const PartParasitics& uniform,
                                     const std::optional<PartParasitics>& own);

// The part's parasitics of element `index` as its fields: the inductor's
// parallel capacitance 1/((2 pi SRF)^2 L) at its present value, the
// capacitor's ESL and ESR; those of the other kind are left 0. Checked as
// check_parasitics.
void set_parasitics(Network& net, const LadderParasitics& p);

// The reactances of `net`: its elements and their parasitic capacitances
// and inductances, each of which raises the degree of the ladder's
// transfer function by at most one.
std::size_t reactance_count(const Network& net);

// The lowest self-resonance of the inductors of `net` with their parallel
// capacitance, in hertz; none without one.
std::optional<double> lowest_self_resonance_hz(const Network& net);

// A branch's frequencies (hertz) where it blocks the path of the lossless
// ladder: the zeros of a shunt arm's impedance, the poles of a series
// arm's; with and without the parasitics (the losses, Q and ESR, left out
// of both), in ascending order within (lo_hz, hi_hz).
struct BranchZeros {
  std::size_t branch = 0;            // index into Network::branches
  std::string elements;              // the names of its elements, "L2 C2"
  std::vector<double> ideal_hz;      // without parasitics
  std::vector<double> with_hz;       // with them
};

// Every branch of `net` that blocks the path somewhere in (lo_hz, hi_hz)
// with or without its parasitics, in branch order. The zeros are found as
// the sign changes of the blocking immittance of the lossless arm (a
// reactance function: its zeros and poles are simple and alternate) on a
// log grid of kZeroGridPoints, refined by bisection to a relative 1e-13.
// Bad input: a network that fails check_network, a range not 0 < lo < hi
// finite.
std::vector<BranchZeros> branch_zeros(const Network& net, double lo_hz, double hi_hz);

// The grid's points over the range: a zero pair closer than the grid's
// ratio between points (some 0.2 % over six decades) could be missed; the
// resonances of real parts lie decades apart from each other or coincide
// with the design's own, which the grid then finds moved.
inline constexpr std::size_t kZeroGridPoints = 8000;

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_PARASITICS_H_
