#include "synthesis/coupled_resonator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "analysis/assign_nodes.h"
#include "common/failure.h"
#include "common/quantity_name.h"

namespace zl {

namespace {

using LD = long double;

bool positive(LD x) { return std::isfinite(x) && x > 0; }

// An end loaded directly when its termination's conductance is the one the
// resonator needs to this relative tolerance: the default inductance makes
// them equal up to the rounding of a few operations.
constexpr LD kDirectTolerance = 1e-12L;

// The fixed point of the inductive design converges geometrically, by a
// factor of about 2w/g a step (w the fractional bandwidth): 400 steps
// settle any band the form takes, and a band that needs more is too wide
// for it.
constexpr int kMaxFixedPointSteps = 400;

// The inductive design is settled when a step moves no slope by more than
// this: it is the tuning's start, which the tuning moves far more.
constexpr LD kSettled = 1e-12L;

void check_plan(const CoupledPlan& p) {
  if (p.g.empty() || p.g.size() > kMaxCoupledResonators) {
    raise_bad_input("Coupled resonators: " + std::to_string(p.g.size()) +
                    " prototype elements, not 1 to " +
                    std::to_string(kMaxCoupledResonators));
  }
  for (LD g : p.g) {
    if (!positive(g)) raise_bad_input("Coupled resonators: a prototype element not above 0");
  }
  if (!positive(p.g_load) || !positive(p.center_rad_s) || !positive(p.fractional_bandwidth) ||
      !positive(p.source_ohms) || !positive(p.load_ohms)) {
    raise_bad_input("Coupled resonators: a termination, the centre or the bandwidth not "
                    "finite and above 0");
  }
}

// The conductances the end resonators need, and what the termination makes
// of them: the series element's parallel equivalent.
struct EndCoupling {
  bool element = false;
  LD value = 0;        // farads or henries of the series element
  LD parallel = 0;     // capacitive: its parallel capacitance; inductive: 1/its parallel inductance
  LD ratio = 0;        // R*G: 1 loaded directly, below 1 coupled, above 1 impossible
};

EndCoupling end_coupling(CouplingKind kind, LD r, LD g_needed, LD w0) {
  EndCoupling e;
  e.ratio = r * g_needed;
  if (std::fabs(e.ratio - 1) <= kDirectTolerance || e.ratio > 1) return e;
  e.element = true;
  if (kind == CouplingKind::kCapacitive) {
    const LD a = std::sqrt(e.ratio / (1 - e.ratio));  // w0 Cs R
    e.value = a / (w0 * r);
    e.parallel = e.value / (1 + a * a);
  } else {
    const LD a = std::sqrt((1 - e.ratio) / e.ratio);  // w0 Ls / R
    e.value = a * r / w0;
    e.parallel = w0 * a * g_needed;
  }
  return e;
}

// The design at inductance L: the slopes b, the inverters' elements and the
// ends, with the resonators' capacitors.
struct Solved {
  std::vector<LD> coupling;   // farads or henries
  std::vector<LD> capacitor;  // of each resonator
  EndCoupling source, load;
  bool converged = true;
};

// One termination of an inductively coupled end resonator: its
// resistance r and the prototype's g over which the resonator's slope b
// gives the conductance it needs, G = b w/g.
struct EndOf {
  LD r = 0, g = 0;
};

// The slope b of an inductively coupled end resonator whose other parts
// (its inductor and the inverters' shunt inductors) give the slope `rest`:
// b = rest + sum over its ends of sqrt(u (1 - u))/r, u = r w b/g, the share
// of each end's series inductor (its parallel equivalent at w0). Each term
// rises from 0 and falls back to 0 at u = 1 (the end loaded directly), so
// that b - (the terms) is below `rest` up to the one root and above it
// after: bisection finds it. None when the ends cannot be lightened enough
// (b = rest already needs u >= 1 at an end): then `rest` itself.
LD end_slope(LD rest, const std::vector<EndOf>& ends, LD w) {
  LD top = std::numeric_limits<LD>::infinity();
  for (const EndOf& e : ends) top = std::min(top, e.g / (e.r * w));
  auto h = [&](LD b) {
    LD x = b;
    for (const EndOf& e : ends) {
      const LD u = std::min<LD>(e.r * w * b / e.g, 1);
      x -= std::sqrt(u * (1 - u)) / e.r;
    }
    return x;
  };
  if (!(h(top) > rest)) return rest;
  LD lo = 0, hi = top;
  for (int k = 0; k < 200 && hi - lo > 1e-19L * hi; ++k) {
    const LD mid = 0.5L * (lo + hi);
    (h(mid) < rest ? lo : hi) = mid;
  }
  return hi;
}

Solved solve(const CoupledPlan& p, LD L) {
  const std::size_t n = p.g.size();
  const LD w0 = p.center_rad_s, w = p.fractional_bandwidth;
  std::vector<LD> b(n, 1 / (w0 * L));
  Solved s;
  s.coupling.assign(n - 1, 0);
  s.capacitor.assign(n, 0);
  const EndOf source{p.source_ohms, p.g[0]}, load{p.load_ohms, p.g[n - 1] * p.g_load};
  auto ends = [&] {
    s.source = end_coupling(p.kind, p.source_ohms, b[0] * w / source.g, w0);
    s.load = end_coupling(p.kind, p.load_ohms, b[n - 1] * w / load.g, w0);
  };
  std::vector<LD> j(n - 1);
  auto inverters = [&] {
    for (std::size_t k = 0; k + 1 < n; ++k) {
      j[k] = w * std::sqrt(b[k] * b[k + 1] / (p.g[k] * p.g[k + 1]));
    }
  };
  if (p.kind == CouplingKind::kCapacitive) {
    inverters();
    ends();
    const LD total = 1 / (w0 * w0 * L);
    for (std::size_t k = 0; k + 1 < n; ++k) s.coupling[k] = j[k] / w0;
    for (std::size_t k = 0; k < n; ++k) {
      LD c = total;
      if (k > 0) c -= s.coupling[k - 1];
      if (k + 1 < n) c -= s.coupling[k];
      s.capacitor[k] = c;
    }
    s.capacitor[0] -= s.source.parallel;
    s.capacitor[n - 1] -= s.load.parallel;
    return s;
  }
  // Inductive: every inductor at a node, the inverters' shunt parts and the
  // end elements' parallel equivalents absorbed, sets its capacitor and so
  // its slope, on which the inverters depend: a fixed point, the ends'
  // share solved exactly at each step.
  s.converged = false;
  for (int step = 0; step < kMaxFixedPointSteps; ++step) {
    inverters();
    std::vector<LD> inverse(n, 1 / L);
    for (std::size_t k = 0; k + 1 < n; ++k) {
      inverse[k] += w0 * j[k];
      inverse[k + 1] += w0 * j[k];
    }
    LD change = 0;
    for (std::size_t k = 0; k < n; ++k) {
      std::vector<EndOf> at;
      if (k == 0) at.push_back(source);
      if (k + 1 == n) at.push_back(load);
      const LD next = at.empty() ? inverse[k] / w0 : end_slope(inverse[k] / w0, at, w);
      change = std::max(change, std::fabs(next - b[k]) / next);
      b[k] = next;
    }
    if (!std::isfinite(change)) break;
    if (change <= kSettled) s.converged = true;
    if (change <= 1e-18L) break;
  }
  inverters();
  ends();
  std::vector<LD> inverse(n, 1 / L);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    s.coupling[k] = 1 / (w0 * j[k]);
    inverse[k] += w0 * j[k];
    inverse[k + 1] += w0 * j[k];
  }
  inverse[0] += s.source.parallel;
  inverse[n - 1] += s.load.parallel;
  for (std::size_t k = 0; k < n; ++k) s.capacitor[k] = inverse[k] / (w0 * w0);
  return s;
}

// How heavily the termination that needs the lighter load is loaded at L:
// above 1 where L is too small.
LD load_ratio(const CoupledPlan& p, LD L) {
  const Solved s = solve(p, L);
  return std::max(s.source.ratio, s.load.ratio);
}

}  // namespace

long double least_resonator_inductance(const CoupledPlan& plan) {
  check_plan(plan);
  const std::size_t n = plan.g.size();
  const LD w0 = plan.center_rad_s, w = plan.fractional_bandwidth;
  // Capacitive coupling leaves the slopes 1/(w0 L): the closed form.
  const LD at_source = plan.source_ohms * w / (w0 * plan.g[0]);
  const LD at_load = plan.load_ohms * w / (w0 * plan.g[n - 1] * plan.g_load);
  const LD capacitive = std::max(at_source, at_load);
  if (plan.kind == CouplingKind::kCapacitive) return capacitive;
  // Inductive: the ratio falls as L rises; it is at least the capacitive
  // one (the inverters' inductors only raise the slopes), so the root lies
  // above `capacitive`. Bisection in log L to the long double's rounding.
  LD lo = capacitive, hi = capacitive * 2;
  for (int k = 0; k < 200 && load_ratio(plan, hi) > 1; ++k) hi *= 2;
  if (!(load_ratio(plan, hi) <= 1)) {
    raise_bad_input("Coupled resonators: no resonator inductance couples both ends "
                    "(the band is too wide for inductive coupling)");
  }
  for (int k = 0; k < 200 && hi - lo > 1e-18L * hi; ++k) {
    const LD mid = std::sqrt(lo * hi);
    (load_ratio(plan, mid) > 1 ? lo : hi) = mid;
  }
  return hi;
}

CoupledNetwork coupled_resonators(const CoupledPlan& plan) {
  check_plan(plan);
  const std::size_t n = plan.g.size();
  const LD L = plan.resonator_h;
  if (!positive(L)) {
    raise_bad_input("Coupled resonators: a resonator inductance not finite and above 0");
  }
  const Solved s = solve(plan, L);
  if (!s.converged) {
    raise_bad_input("Coupled resonators: the couplings do not settle (the band is too wide "
                    "for inductive coupling)");
  }
  if (s.source.ratio > 1 + kDirectTolerance || s.load.ratio > 1 + kDirectTolerance) {
    raise_bad_input("Coupled resonators: the resonator inductance is below the least at "
                    "which both ends can be coupled");
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (!positive(s.capacitor[k])) {
      raise_bad_input("Coupled resonators: resonator " + std::to_string(k + 1) +
                      "'s capacitance is used up by its couplings: narrow the band" +
                      (k == 0 || k + 1 == n ? ", or give a smaller " + quantity("resonator_inductance")
                                            : std::string()));
    }
  }
  const bool cap = plan.kind == CouplingKind::kCapacitive;
  const char letter = cap ? 'C' : 'L';
  const ElementKind kind = cap ? ElementKind::kCapacitor : ElementKind::kInductor;
  auto checked = [](LD v) {
    const double d = static_cast<double>(v);
    if (!(std::isfinite(d) && d > 0)) {
      raise_bad_input("Coupled resonators: an element value beyond the range of a double");
    }
    return d;
  };
  CoupledNetwork out;
  Network& net = out.network;
  CoupledLayout& lay = out.layout;
  auto series = [&](const std::string& name, LD v) {
    const std::size_t i = add_element(net, std::string(1, letter) + name, kind, checked(v));
    net.branches.push_back({Place::kSeries, Arm::of(i)});
    return i;
  };
  if (s.source.element) {
    lay.source_element = true;
    lay.source_index = series("0_1", s.source.value);
  }
  for (std::size_t k = 0; k < n; ++k) {
    const std::string num = std::to_string(k + 1);
    const std::size_t c =
        add_element(net, "C" + num, ElementKind::kCapacitor, checked(s.capacitor[k]));
    const std::size_t l = add_element(net, "L" + num, ElementKind::kInductor, checked(L));
    net.branches.push_back({Place::kShunt, Arm::parallel({Arm::of(c), Arm::of(l)})});
    lay.resonator_c.push_back(c);
    lay.resonator_l.push_back(l);
    if (k + 1 < n) {
      lay.coupling.push_back(series(num + "_" + std::to_string(k + 2), s.coupling[k]));
    }
  }
  if (s.load.element) {
    lay.load_element = true;
    lay.load_index = series(std::to_string(n) + "_" + std::to_string(n + 1), s.load.value);
  }
  net.source_ohms = checked(plan.source_ohms);
  net.far_end = FarEnd::kLoad;
  net.load_ohms = checked(plan.load_ohms);
  check_network(net);
  assign_nodes(net);
  return out;
}

}  // namespace zl
