#include "design/coupled_form.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "analysis/response.h"
#include "common/failure.h"
#include "common/quantity_name.h"
#include "common/si_value.h"
#include "synthesis/coupled_tuning.h"

namespace zl {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

std::string figure(double x, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, x);
  return buf;
}

const char* coupling_words(CouplingKind k) {
  return k == CouplingKind::kCapacitive ? "series capacitors" : "series inductors";
}

std::string form_option(CouplingKind k) {
  return quantity("form") + " " + coupled_form_name(k);
}

bool all_pole(ResponseKind r) {
  return r == ResponseKind::kChebyshev || r == ResponseKind::kButterworth ||
         r == ResponseKind::kBessel || r == ResponseKind::kLegendre;
}

// The value of the element of `kind` among an arm's two parts.
double part_value(const Network& net, const Arm& arm, ElementKind kind) {
  for (const Arm& p : arm.parts) {
    if (p.form == Arm::Form::kElement && net.elements.at(p.element).kind == kind) {
      return net.elements.at(p.element).value;
    }
  }
  return 0;
}

// The prototype's g1..gn and g(n+1) read back from the exact band-pass
// ladder of an all-pole function: a shunt tank C in parallel with L comes
// from g = C R Bw, a series pair L in series with C from g = L Bw/R
// (analysis/band_transform.h), Bw = 2 pi B.
void prototype_of(const Network& net, double bw_rad, CoupledPlan& plan) {
  const double r = net.source_ohms;
  Place last = Place::kShunt;
  for (std::size_t k = 0; k < net.branches.size(); ++k) {
    const Branch& b = net.branches[k];
    const bool shunt = b.place == Place::kShunt;
    const Arm::Form want = shunt ? Arm::Form::kParallel : Arm::Form::kSeries;
    // Shunt first, then alternating: the pi form.
    if (shunt != (k % 2 == 0) || b.arm.form != want || b.arm.parts.size() != 2) {
      raise_bad_input("Coupled resonators: the band-pass ladder is not the all-pole one of "
                      "shunt tanks and series pairs");
    }
    const double v = shunt ? part_value(net, b.arm, ElementKind::kCapacitor) * r * bw_rad
                           : part_value(net, b.arm, ElementKind::kInductor) * bw_rad / r;
    plan.g.push_back(v);
    last = b.place;
  }
  if (net.far_end != FarEnd::kLoad || !(r > 0)) {
    raise_bad_input("Coupled resonators: the band-pass ladder is not doubly terminated");
  }
  plan.g_load = last == Place::kShunt ? net.load_ohms / r : r / net.load_ohms;
  plan.source_ohms = r;
  plan.load_ohms = net.load_ohms;
}

struct Band {
  double f1 = 0, f2 = 0, f0 = 0, b = 0;
  double lo = 0, hi = 0;  // the span of the transition bands
};

Band band_of(const CoupledSource& s) {
  Band band;
  band.f1 = s.edges_hz.at(0);
  band.f2 = s.edges_hz.at(1);
  band.f0 = std::sqrt(band.f1 * band.f2);
  band.b = band.f2 - band.f1;
  if (s.stop_edges_hz.size() == 2) {
    band.lo = s.stop_edges_hz[0];
    band.hi = s.stop_edges_hz[1];
  } else {
    band.lo = std::max(band.f1 - 0.5 * band.b, 0.5 * band.f1);
    band.hi = band.f2 + 0.5 * band.b;
  }
  return band;
}

// The frequency above 0 of the signed prototype frequency W: the root of
// f^2 - W B f - F0^2 = 0.
double hz_of_omega(const Band& band, double w) {
  return 0.5 * (w * band.b + std::sqrt(w * w * band.b * band.b + 4 * band.f0 * band.f0));
}

double omega_of_hz(const Band& band, double f) {
  return (f * f - band.f0 * band.f0) / (f * band.b);
}

// The transition's weight: the requirement is the pass band's, and a
// heavier one lets the transition's few dB of deviation bend the pass band
// off its ripples.
constexpr double kTransitionWeight = 0.01;

// The fit's grid: the pass band at 12n + 8 Chebyshev nodes of the
// prototype's frequency (crowded towards the edges, where the ripples
// crowd), and each transition band at 6n + 4 even steps of it, weighted
// kTransitionWeight: the pass band is what the requirement holds, the
// transition what the deviation measures.
TuningTarget fit_target(const Network& exact, const Band& band, int n, double amax,
                        bool equal_ripple) {
  TuningTarget t;
  auto add = [&](double f, double weight) {
    const double w = kTwoPi * f;
    t.w.push_back(w);
    t.ideal_db.push_back(insertion_loss_db(exact, w));
    t.weight.push_back(weight);
  };
  const int pass = 12 * n + 8, side = 6 * n + 4;
  for (int j = 0; j < pass; ++j) {
    add(hz_of_omega(band, std::cos(3.14159265358979323846 * (j + 0.5) / pass)), 1.0);
  }
  const double w_lo = omega_of_hz(band, band.lo), w_hi = omega_of_hz(band, band.hi);
  for (int j = 0; j < side; ++j) {
    const double u = static_cast<double>(j) / side;  // 0 at the stop edge
    add(hz_of_omega(band, w_lo + u * (-1 - w_lo)), kTransitionWeight);
    add(hz_of_omega(band, w_hi + u * (1 - w_hi)), kTransitionWeight);
  }
  t.pass_low_w = kTwoPi * band.f1;
  t.pass_high_w = kTwoPi * band.f2;
  t.amax_db = amax;
  t.equal_ripple = equal_ripple;
  return t;
}

// The elements the tuning moves: every capacitor (the resonators' and,
// for capacitive coupling, the couplings), and the coupling inductors; the
// resonators' inductors stay the value asked.
std::vector<std::size_t> tuned_elements(const CoupledNetwork& c) {
  std::vector<std::size_t> free;
  for (std::size_t i = 0; i < c.network.elements.size(); ++i) {
    if (std::find(c.layout.resonator_l.begin(), c.layout.resonator_l.end(), i) ==
        c.layout.resonator_l.end()) {
      free.push_back(i);
    }
  }
  return free;
}

double deviation(const Network& net, const Network& exact, const Band& band) {
  double worst = 0;
  for (int i = 0; i < kDeviationPoints; ++i) {
    const double f = band.lo + (band.hi - band.lo) * i / (kDeviationPoints - 1);
    const double d = insertion_loss_db(net, kTwoPi * f) - insertion_loss_db(exact, kTwoPi * f);
    worst = std::isfinite(d) ? std::max(worst, std::fabs(d))
                             : std::numeric_limits<double>::infinity();
  }
  return worst;
}

}  // namespace

const char* coupled_form_name(CouplingKind kind) {
  return kind == CouplingKind::kCapacitive ? "coupled-c" : "coupled-l";
}

std::optional<CouplingKind> coupled_form_kind(const std::string& name) {
  if (name == "coupled-c") return CouplingKind::kCapacitive;
  if (name == "coupled-l") return CouplingKind::kInductive;
  return std::nullopt;
}

void check_coupled_request(const CoupledSource& s, const CoupledFormRequest& r) {
  const std::string form = form_option(r.kind);
  if (s.edges_hz.size() != 2) {
    raise_bad_input(form + " is for band-pass designs (" + quantity("type") + " bandpass)");
  }
  if (!all_pole(s.response) || s.zeros_finite > 0) {
    raise_bad_input(form + " takes the all-pole responses (chebyshev, butterworth, bessel, "
                    "legendre), not " + std::string(response_name(s.response)));
  }
  if (!s.doubly_terminated) {
    raise_bad_input(form + ": coupled resonators are doubly terminated (" +
                    quantity("termination") + " double)");
  }
  const Band band = band_of(s);
  const double fraction = band.b / band.f0;
  if (!(fraction <= kMaxCoupledFractionalBandwidth)) {
    raise_bad_input(form + ": the band is " + figure(100 * fraction, 3) +
                    " % of its centre, wider than the " +
                    figure(100 * kMaxCoupledFractionalBandwidth, 3) +
                    " % that coupled resonators take; use " + quantity("form") + " pi or tee");
  }
  if (r.resonator_h && !(std::isfinite(*r.resonator_h) && *r.resonator_h > 0)) {
    raise_bad_input(quantity("resonator_inductance") + " is not above 0");
  }
}

LossCheck check_coupled(const Network& net, const FilterMasks& m, int order) {
  RippleLayout ripples;
  ripples.order = order;
  ripples.doubled = true;
  LossCheck c = check_ladder(net, m, m.amin_db, ripples);
  // The pass band's masks as check_ladder reads them: less the offset (a
  // load that lifts the whole loss has a negative one).
  c.expected_pass_min_db = 0 - m.offset_db;
  c.expected_pass_max_db = m.amax_db - m.offset_db;
  c.expected_stop_min_db = m.amin_db;
  // Below the function's least pass-band loss is no fault: the end
  // couplings can match a load that the function's ladder cannot.
  c.agrees = c.pass_min_db >= -kCheckToleranceDb &&
             c.pass_max_db <= c.expected_pass_max_db + kCheckToleranceDb;
  if (c.stop_min_db && m.amin_db) {
    c.agrees = c.agrees && *c.stop_min_db >= *m.amin_db - kCheckToleranceDb;
  }
  return c;
}

CoupledLadder coupled_ladder(const CoupledSource& s, const CoupledFormRequest& r) {
  check_coupled_request(s, r);
  if (s.exact == nullptr || s.masks == nullptr) {
    raise_bad_input("Coupled resonators: no band-pass ladder to stand for");
  }
  const Band band = band_of(s);
  CoupledPlan plan;
  plan.kind = r.kind;
  plan.center_rad_s = kTwoPi * static_cast<long double>(band.f0);
  plan.fractional_bandwidth = static_cast<long double>(band.b) / band.f0;
  prototype_of(*s.exact, kTwoPi * band.b, plan);
  const long double least = least_resonator_inductance(plan);
  if (r.resonator_h && *r.resonator_h < least * (1 - 1e-12L)) {
    raise_bad_input(quantity("resonator_inductance") + " " + si_value(*r.resonator_h, "H") +
                    " is below " + si_value(static_cast<double>(least), "H") +
                    ", the least at which " + coupled_form_name(r.kind) +
                    " couples both terminations");
  }
  // One resonator at the least is the band-pass ladder itself: exact.
  plan.resonator_h = r.resonator_h      ? static_cast<long double>(*r.resonator_h)
                     : plan.g.size() == 1 ? least
                                          : kDefaultInductanceFactor * least;
  const CoupledNetwork start = coupled_resonators(plan);
  CoupledLadder out;
  CoupledFigures& fig = out.figures;
  fig.kind = r.kind;
  fig.resonator_h = static_cast<double>(plan.resonator_h);
  fig.exact = plan.g.size() == 1 && !start.layout.source_element && !start.layout.load_element;
  fig.deviation_low_hz = band.lo;
  fig.deviation_high_hz = band.hi;
  const std::string what = std::string(coupled_form_name(r.kind)) + ": " +
                           std::to_string(plan.g.size()) + " parallel resonators, every one with " +
                           si_value(fig.resonator_h, "H") + ", coupled by " +
                           coupling_words(r.kind);
  if (fig.exact) {
    out.network = start.network;
    out.note = what + "; exact: one resonator loaded directly by both terminations is the "
                      "band-pass ladder itself";
  } else {
    const TuningTarget target =
        fit_target(*s.exact, band, static_cast<int>(plan.g.size()),
                   s.masks->amax_db - s.masks->offset_db, is_equal_ripple(s.response));
    const TuningResult t = tune_ladder(start.network, tuned_elements(start), target);
    out.network = t.network;
    fig.fit_steps = t.fit_steps;
    fig.hold_steps = t.hold_steps;
    const std::size_t n = plan.g.size();
    const std::size_t at_zero =
        r.kind == CouplingKind::kCapacitive
            ? 2 * n - 1 + start.layout.source_element + start.layout.load_element
            : 1;
    const std::size_t at_infinity =
        r.kind == CouplingKind::kCapacitive
            ? 1
            : 2 * n - 1 + start.layout.source_element + start.layout.load_element;
    out.note = what + "; approximate: its zeros of transmission lie " +
               std::to_string(at_zero) + " at 0 Hz and " + std::to_string(at_infinity) +
               " at infinity, the function's " + std::to_string(n) + " and " +
               std::to_string(n) +
               ". Designed from the prototype's coupling coefficients and external Q's, "
               "then tuned (" +
               std::to_string(t.fit_steps) + " least-squares steps, " +
               std::to_string(t.hold_steps) + " holding the pass band's loss to " +
               figure(target.amax_db, 6) + " dB at its edges" +
               (target.equal_ripple ? " and ripples" : "") + ")";
  }
  fig.deviation_db = deviation(out.network, *s.exact, band);
  out.check = check_coupled(out.network, *s.masks, s.order);
  fig.meets = out.check.agrees;
  return out;
}

}  // namespace zl
