/*
 * Turns the self-resonance, series inductance and series resistance of real parts into fields on a
 * ladder's elements, and finds the frequencies where each branch blocks the path with and without
 * them. The figures are checked, merged per element with a part's own over the uniform ones, and
 * written to the network. The zero search reads those fields back, so they must be set before it
 * runs for their effect to show. It evaluates each arm as a fraction N/D on a log grid and bisects
 * wherever the sign changes.
 */
#include "analysis/parasitics.h"

#include <boost/math/constants/constants.hpp>
#include <cmath>
#include <complex>
#include <cstdio>

#include "analysis/element_model.h"
#include "common/failure.h"
#include "common/quantity_name.h"

namespace zl {

namespace {

constexpr double kTwoPi = 2 * boost::math::constants::pi<double>();

// Nine significant digits with sign, point and exponent come to some 16 characters, well within
// the buffer.
std::string figure(double x) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.9g", x);
  return buf;
}

// "--l-srf" or, for one element's part, "the SRF of L2".
std::string what(const char* key, const char* part_word, const std::string& element) {
  return element.empty() ? quantity(key) : std::string("the ") + part_word + " of " + element;
}

}  // namespace

void check_part_parasitics(const PartParasitics& p, const std::string& element) {
  // A field that is not set passes. An SRF of 0 is refused because its square is divided by later;
  // an ESL or ESR of 0 simply means none.
  if (p.srf_hz && !(std::isfinite(*p.srf_hz) && *p.srf_hz > 0)) {
    raise_bad_input(what("l_srf", "self-resonance", element) + ": " + figure(*p.srf_hz) +
                    " Hz is not a frequency above 0");
  }
  if (p.esl_h && !(std::isfinite(*p.esl_h) && *p.esl_h >= 0)) {
    raise_bad_input(what("c_esl", "series inductance", element) + ": " + figure(*p.esl_h) +
                    " H is not 0 or above");
  }
  if (p.esr_ohm && !(std::isfinite(*p.esr_ohm) && *p.esr_ohm >= 0)) {
    raise_bad_input(what("c_esr", "series resistance", element) + ": " + figure(*p.esr_ohm) +
                    " ohm is not 0 or above");
  }
}

namespace {

// The arm's impedance N/D at w, every element lossless (its parasitics kept
// or dropped): each N and D is then purely real or purely imaginary.
struct Ratio {
  std::complex<double> n, d;
};

// Recurses through the arm tree and folds the parts into one fraction from the left. Keeping N and
// D apart avoids a division, so a resonance shows as N or D passing through 0 rather than as an
// infinite value. A combined arm must have at least one part, which check_network ensures.
Ratio arm_ratio(const Arm& arm, const Network& net, double w, bool parasitics) {
  if (arm.form == Arm::Form::kElement) {
    const Element& e = net.elements[arm.element];
    ElementModel m;
    m.inductor = e.kind == ElementKind::kInductor;
    m.value = e.value;
    // Q and series resistance are not handed to the model: a loss would mix real and imaginary
    // parts, and blocking could no longer read a sign.
    if (parasitics) {
      m.parallel_c = e.parallel_c;
      m.series_l = e.series_l;
    }
    const ElementImpedance<double> z = element_impedance(m, w);
    return {z.n, z.d};
  }
  Ratio r = arm_ratio(arm.parts.front(), net, w, parasitics);
  for (std::size_t k = 1; k < arm.parts.size(); ++k) {
    const Ratio b = arm_ratio(arm.parts[k], net, w, parasitics);
    if (arm.form == Arm::Form::kSeries) {
      // The sum of two fractions: 2j/1 and 1/j in series give (2j*j + 1*1)/(1*j) = -1/j.
      r = {r.n * b.d + b.n * r.d, r.d * b.d};
    } else {
      // Product over sum, with the common factor of both denominators cancelled: Na*Nb / (Da*Nb +
      // Db*Na).
      r = {r.n * b.n, r.d * b.n + b.d * r.n};
    }
    // A common power of two keeps the magnitudes in range; the signs stay.
    const double m = std::max(std::abs(r.n), std::abs(r.d));
    // For m = 12, frexp gives e = 4 and the larger magnitude becomes 0.75. N and D are scaled
    // alike, so the fraction is unchanged; a zero or non-finite m is left as it is.
    if (m > 0 && std::isfinite(m)) {
      int e = 0;
      std::frexp(m, &e);
      r = {std::ldexp(r.n.real(), -e) + std::complex<double>(0, std::ldexp(r.n.imag(), -e)),
           std::ldexp(r.d.real(), -e) + std::complex<double>(0, std::ldexp(r.d.imag(), -e))};
    }
  }
  return r;
}

// The blocking quantity of the branch at w: the shunt arm's N, the series
// arm's D, as the real number whose sign changes at its zeros.
double blocking(const Branch& b, const Network& net, double w, bool parasitics) {
  const Ratio r = arm_ratio(b.arm, net, w, parasitics);
  // A shunt arm blocks by shorting the line to ground (N = 0), a series arm by opening the line (D
  // = 0).
  const std::complex<double> x = b.place == Place::kShunt ? r.n : r.d;
  return x.real() + x.imag();  // one of them is 0
}

void collect_names(const Arm& arm, const Network& net, std::string& out) {
  if (arm.form == Arm::Form::kElement) {
    if (!out.empty()) out += " ";
    out += net.elements[arm.element].name;
    return;
  }
  for (const Arm& a : arm.parts) collect_names(a, net, out);
}

std::vector<double> zeros_of(const Branch& b, const Network& net, const std::vector<double>& w,
                             bool parasitics) {
  std::vector<double> out;
  // The first grid point only supplies the starting sign; a zero exactly there is not recorded.
  double previous = blocking(b, net, w.front(), parasitics);
  for (std::size_t k = 1; k < w.size(); ++k) {
    const double here = blocking(b, net, w[k], parasitics);
    if (here == 0) {
      // previous then becomes 0, which keeps the next interval from reporting the same zero again.
      out.push_back(w[k] / kTwoPi);
    } else if (previous != 0 && (previous < 0) != (here < 0)) {
      double lo = w[k - 1], hi = w[k];
      const bool lo_negative = previous < 0;
      // Halving to a relative 1e-13: the grid step is below 0.3 %, so some
      // 35 halvings; the bound of 200 only guards the loop.
      for (int i = 0; i < 200 && hi - lo > 1e-13 * hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        const double v = blocking(b, net, mid, parasitics);
        if (v == 0) {
          lo = hi = mid;
          break;
        }
        ((v < 0) == lo_negative ? lo : hi) = mid;
      }
      out.push_back(0.5 * (lo + hi) / kTwoPi);
    }
    previous = here;
  }
  return out;
}

}  // namespace

// Asks whether a figure was given, not whether it is above 0: an explicit ESL of 0 counts, an
// entry with all its fields unset does not.
bool LadderParasitics::any() const {
  if (uniform.srf_hz || uniform.esl_h || uniform.esr_ohm) return true;
  for (const std::optional<PartParasitics>& p : per_element) {
    if (p && (p->srf_hz || p->esl_h || p->esr_ohm)) return true;
  }
  return false;
}

void check_parasitics(const LadderParasitics& p, const Network& net) {
  check_part_parasitics(p.uniform, "");
  if (!p.per_element.empty() && p.per_element.size() != net.elements.size()) {
    raise_bad_input("The parts' parasitics are given for " +
                    std::to_string(p.per_element.size()) + " elements of " +
                    std::to_string(net.elements.size()));
  }
  // The size test above makes k a valid index into net.elements as well.
  for (std::size_t k = 0; k < p.per_element.size(); ++k) {
    if (p.per_element[k]) check_part_parasitics(*p.per_element[k], net.elements[k].name);
  }
}

ElementParasitics element_parasitics(ElementKind kind, double value,
                                     const PartParasitics& uniform,
                                     const std::optional<PartParasitics>& own) {
  check_part_parasitics(uniform, "");
  PartParasitics p = uniform;
  if (own) {
    check_part_parasitics(*own, "a part");
    // Tested for presence, not value, so a part's own ESL of 0 replaces a uniform one above 0.
    if (own->srf_hz) p.srf_hz = own->srf_hz;
    if (own->esl_h) p.esl_h = own->esl_h;
    if (own->esr_ohm) p.esr_ohm = own->esr_ohm;
  }
  ElementParasitics out;
  if (kind == ElementKind::kInductor) {
    if (p.srf_hz) {
      const double w = kTwoPi * *p.srf_hz;
      // From w^2*L*C = 1. An inductor of 1 uH resonating at 159.155 MHz has w = 1e9 rad/s, so C =
      // 1/(1e18 * 1e-6) = 1 pF.
      out.parallel_c = 1 / (w * w * value);
      // Extreme inputs can overflow w*w*value, giving 0, or underflow it, giving infinity.
      if (!(std::isfinite(out.parallel_c) && out.parallel_c > 0)) {
        raise_bad_input("The self-resonance " + figure(*p.srf_hz) + " Hz of an inductor of " +
                        figure(value) + " H gives no finite capacitance across it");
      }
    }
  } else {
    out.series_l = p.esl_h.value_or(0);
    out.series_r = p.esr_ohm.value_or(0);
  }
  return out;
}

// Overwrites all three fields of each element, so a second call replaces the first instead of
// adding to it. The parallel capacitance is worked out from the value held now and does not follow
// a later change of that value.
void set_parasitics(Network& net, const LadderParasitics& p) {
  check_parasitics(p, net);
  for (std::size_t k = 0; k < net.elements.size(); ++k) {
    Element& e = net.elements[k];
    const ElementParasitics x = element_parasitics(
        e.kind, e.value, p.uniform,
        k < p.per_element.size() ? p.per_element[k] : std::optional<PartParasitics>());
    e.parallel_c = x.parallel_c;
    e.series_l = x.series_l;
    e.series_r = x.series_r;
  }
}

std::size_t reactance_count(const Network& net) {
  std::size_t n = net.elements.size();
  // Each comparison adds 0 or 1: a capacitor with series inductance counts 2. Resistance stores no
  // energy and is not counted.
  for (const Element& e : net.elements) n += (e.parallel_c > 0) + (e.series_l > 0);
  return n;
}

std::optional<double> lowest_self_resonance_hz(const Network& net) {
  std::optional<double> low;
  for (const Element& e : net.elements) {
    if (e.kind != ElementKind::kInductor || e.parallel_c <= 0) continue;
    // The inverse of the step in element_parasitics: 1 uH with 1 pF gives back 159.155 MHz.
    const double f = 1 / (kTwoPi * std::sqrt(e.value * e.parallel_c));
    if (!low || f < *low) low = f;
  }
  return low;
}

std::vector<BranchZeros> branch_zeros(const Network& net, double lo_hz, double hi_hz) {
  // arm_ratio and collect_names index elements and take the first part unguarded, relying on this
  // check.
  check_network(net);
  if (!(std::isfinite(lo_hz) && std::isfinite(hi_hz) && lo_hz > 0 && hi_hz > lo_hz)) {
    raise_bad_input("The range of the branches' zeros is not 0 < low < high");
  }
  std::vector<double> w(kZeroGridPoints);
  // Equal steps in the logarithm: from 1 Hz to 1 MHz, ln(1e6)/7999 is about 0.00173, so each point
  // lies some 0.17 % above the one before.
  const double ratio = std::log(hi_hz / lo_hz) / static_cast<double>(kZeroGridPoints - 1);
  for (std::size_t k = 0; k < kZeroGridPoints; ++k) {
    w[k] = kTwoPi * lo_hz * std::exp(ratio * static_cast<double>(k));
  }
  std::vector<BranchZeros> out;
  for (std::size_t b = 0; b < net.branches.size(); ++b) {
    BranchZeros z;
    z.branch = b;
    collect_names(net.branches[b].arm, net, z.elements);
    z.ideal_hz = zeros_of(net.branches[b], net, w, false);
    z.with_hz = zeros_of(net.branches[b], net, w, true);
    // Branches without a zero in the range are left out, so a position in the result is not a
    // branch index; z.branch holds that.
    if (!z.ideal_hz.empty() || !z.with_hz.empty()) out.push_back(std::move(z));
  }
  return out;
}

}  // namespace zl
