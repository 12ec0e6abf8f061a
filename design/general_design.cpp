#include "design/general_design.h"

#include <algorithm>
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>
#include <cstdio>

#include "common/failure.h"
#include "common/quantity_name.h"
#include "design/option_values.h"
#include "synthesis/ladder_extraction.h"
#include "synthesis/polynomial_roots.h"

namespace zl {

namespace {

using Poly = Polynomial<Real113>;

Poly poly_of(const Coefficients& c) { return Poly(c).trim(); }

std::string figure(double x, int digits = 6) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, x);
  return buf;
}

// F with F(s)F(-s) = FF: s^m (FF holds (-1)^m s^(2m) exactly, m the origin
// zeros) times the product over the roots of the rest in the left half
// plane (minimum phase) or the right, which must have no root on the axis
// (a loss above 0 there: a monotonic response, or an unequal load).
Poly spectral_factor(const Coefficients& FF, int m,
                     RootChoice choice = RootChoice::kMinimumPhase) {
  const std::size_t low = static_cast<std::size_t>(2 * m);
  if (FF.size() <= low) raise_bad_input("The reflection polynomial is 0");
  Poly q = poly_of(Coefficients(FF.begin() + static_cast<std::ptrdiff_t>(low), FF.end()));
  if (m % 2 != 0) q = -q;  // FF / s^(2m) = (-1)^m Q
  std::vector<Complex<Real113>> left;
  if (q.degree() > 0) {
    for (const Complex<Real113>& r : roots(q)) {
      if (choice == RootChoice::kMinimumPhase ? r.re < Real113(0) : r.re > Real113(0)) {
        left.push_back(r);
      }
    }
  }
  const int d = static_cast<int>(left.size());
  if (2 * d != q.degree()) {
    throw Failure(FailureKind::kNoConvergence,
                  "The roots of F F* do not split into halves off the axis");
  }
  // F's leading coefficient c: c^2 (-1)^d is Q's.
  const Real113 lead2 = d % 2 == 0 ? q.lead() : Real113(0) - q.lead();
  if (!(lead2 > Real113(0))) raise_bad_input("F F* is not positive on the axis");
  Poly f = from_roots(left, sqrt(lead2));
  f.c.insert(f.c.begin(), static_cast<std::size_t>(m), Real113(0));
  return f;
}

// The modes and E of a Butterworth function, or of a Chebyshev one as the
// approximation gives it (no finite zero, not moved for equal
// terminations), in closed form; none for any other (classical_modes
// checks the polynomials against its form besides).
std::optional<ClassicalModes> closed_form(const CharacteristicPolynomials& c) {
  if (c.F.empty() || c.origin_reflection_zeros != 0 || c.finite_zeros != 0) return std::nullopt;
  if (c.kind == ResponseKind::kButterworth) {
    return classical_modes(ClassicalKind::kButterworth, poly_of(c.F), poly_of(c.P));
  }
  if (c.kind == ResponseKind::kChebyshev) {
    return classical_modes(ClassicalKind::kChebyshev, poly_of(c.F), poly_of(c.P));
  }
  return std::nullopt;
}

// F's sign that of E's leading coefficient: the input admittance (E+F)/(E-F)
// then has the pole at infinity of the first shunt capacitor.
void orient(TransferPolynomials& tf) {
  if ((tf.F.lead() > Real113(0)) != (tf.E.lead() > Real113(0))) tf.F = -tf.F;
}

// RL/RS of the pi form that the polynomials imply: (E(0) - F(0))/(E(0) + F(0)).
Real113 implied_load(const TransferPolynomials& tf) {
  const Real113 e0 = tf.E.at(0), f0 = tf.F.at(0);
  return (e0 - f0) / (e0 + f0);
}

int slot_number(const std::string& name) {
  int k = 0;
  for (std::size_t i = 1; i < name.size() && k < 1000; ++i) {
    if (name[i] < '0' || name[i] > '9') break;
    k = 10 * k + (name[i] - '0');
  }
  return k;
}

long double ld(const Real113& x) { return x.backend().convert_to<long double>(); }

// The slots of a normalized pi ladder: a shunt capacitor, a series inductor,
// or a series parallel-L-C tank.
std::vector<SlotValue> slots_of(const GeneralLadder& g, const Real113& R,
                                const Real113& w0, const Real113& edge) {
  std::vector<SlotValue> slots;
  const Network& net = g.network;
  auto value = [&](std::size_t i) {
    if (i >= g.values.size()) raise_bad_input("The ladder's values do not fit its elements");
    return g.values[i];
  };
  for (const Branch& b : net.branches) {
    SlotValue s;
    Real113 cn(0), ln(0);
    if (b.arm.form == Arm::Form::kElement) {
      const std::size_t i = b.arm.element;
      if (i >= net.elements.size()) raise_bad_input("A branch names no element");
      s.k = slot_number(net.elements[i].name);
      if (net.elements[i].kind == ElementKind::kCapacitor) {
        s.form = SlotForm::kCapacitor;
        cn = value(i);
      } else {
        s.form = SlotForm::kInductor;
        ln = value(i);
      }
    } else {
      s.form = SlotForm::kResonant;
      for (const Arm& part : b.arm.parts) {
        if (part.form != Arm::Form::kElement || part.element >= net.elements.size()) {
          raise_bad_input("A tank of the ladder is not two elements");
        }
        s.k = slot_number(net.elements[part.element].name);
        (net.elements[part.element].kind == ElementKind::kCapacitor ? cn : ln) =
            value(part.element);
      }
      s.ZF = (edge / sqrt(cn * ln)).to_double();
    }
    s.Cn = ld(cn);
    s.Ln = ld(ln);
    s.C = (cn / (R * w0)).to_double();
    s.L = (ln * R / w0).to_double();
    slots.push_back(s);
  }
  return slots;
}

// The section codes of the slots: 1 a shunt capacitor and a tank, 2 a shunt
// capacitor, 3 a series inductor.
std::vector<int> codes_of(const std::vector<SlotValue>& slots) {
  std::vector<int> codes;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].form == SlotForm::kCapacitor && i + 1 < slots.size() &&
        slots[i + 1].form == SlotForm::kResonant) {
      codes.push_back(1);
      ++i;
    } else {
      codes.push_back(slots[i].form == SlotForm::kInductor ? 3 : 2);
    }
  }
  return codes;
}

// The prototype network scaled to the source R and the edge w0.
Network denormalized(Network net, double R, double w0) {
  for (Element& e : net.elements) {
    e.value = e.kind == ElementKind::kCapacitor ? e.value / (R * w0) : e.value * R / w0;
  }
  net.source_ohms *= R;
  if (net.far_end == FarEnd::kLoad) net.load_ohms *= R;
  return net;
}

}  // namespace

TransferPolynomials response_transfer(const CharacteristicPolynomials& c,
                                      const Real113& g, RootChoice choice,
                                      const ClassicalModes* closed) {
  const Poly P = poly_of(c.P);
  TransferPolynomials tf;
  if (!c.E.empty()) {
    tf.E = poly_of(c.E);
    tf.F = spectral_factor(c.FF, c.origin_reflection_zeros);
    tf.P = P;
  } else if (closed && !c.F.empty()) {
    tf.E = converted<Real113>(closed->E);
    tf.F = poly_of(c.F);
    tf.P = P;
  } else {
    const Poly F = c.F.empty() ? spectral_factor(c.FF, c.origin_reflection_zeros)
                               : poly_of(c.F);
    tf = from_characteristic(F, P);
  }
  if (choice == RootChoice::kMaximumPhase) {
    // F's roots mirrored, -r for r: (-1)^deg F(-s), the leading coefficient
    // kept. Roots on the axis (the pass band's reflection zeros of the
    // equal-ripple kinds, the origin's) are their own mirrors' set.
    const int deg = tf.F.degree();
    for (std::size_t k = 0; k < tf.F.c.size(); ++k) {
      if ((deg - static_cast<int>(k)) % 2 != 0) tf.F.c[k] = Real113(0) - tf.F.c[k];
    }
  }
  orient(tf);
  if (g == Real113(1)) return tf;
  // |S21|^2 = g |P/E|^2: F anew from E E* - g P P*, formed even.
  auto even_square = [](const Poly& x) {
    Poly y = x * para_conjugate(x);
    for (std::size_t k = 1; k < y.c.size(); k += 2) y.c[k] = Real113(0);
    return y;
  };
  if (closed) {
    tf.F = converted<Real113>(unequal_reflection(*closed, WorkReal::rounded_from(g), choice));
  } else {
    const Poly ff = even_square(tf.E) - g * even_square(P);
    tf.F = spectral_factor(ff.c, 0, choice);
  }
  tf.P = sqrt(g) * P;
  orient(tf);
  return tf;
}

ResponseRoute route_response(const ResponseRequirements& req, bool load_given) {
  ResponseRoute route;
  route.response = design_response(req);
  const ResponseDesign& r = route.response;
  if (r.equal_ripple) {
    route.design = *r.equal_ripple;
    if (load_given && r.kind == ResponseKind::kChebyshev) {
      route.general = equal_ripple_polynomials(route.design.omega,
                                               route.design.zeros_at_infinity,
                                               r.pass_loss_db);
    }
    return route;
  }
  route.general = r.poly;
  const CharacteristicPolynomials& c = r.poly;
  ApproxDesign& d = route.design;
  d.order = c.order;
  d.finite_zeros = c.finite_zeros;
  d.zeros_at_infinity = c.zeros_at_infinity;
  for (const Real113& w : c.zeros) {
    d.omega.push_back(w);
    d.z.push_back(sqrt((w - Real113(1)) * (w + Real113(1))) / w);
    d.frequency.push_back(w * req.approx.edge);
  }
  d.min_stopband_loss_db = r.min_stopband_loss_db;
  if (r.min_stopband_loss_db && req.approx.loss_db) {
    d.meets_loss = *r.min_stopband_loss_db >= *req.approx.loss_db;
  }
  d.warnings = r.warnings;
  return route;
}

GeneralSynthesis general_synthesis(const GeneralSynthesisRequest& req) {
  // Singly terminated (a resistive source, the far end open or shorted):
  // the ladder of E alone, whose V2/Vs is P/E; its loss against the source
  // straight at that end (analysis/network.h) is 10 log10(1 + |K|^2) of a
  // flat response, whose K(0) is 0. A load or equal terminations are two
  // terminations.
  const bool single = req.termination != Termination::kDouble;
  if (single && req.load_ohms) {
    raise_bad_input(quantity("termination") + " single and " + quantity("load") +
                    " exclude each other: a singly terminated "
                    "ladder ends open or shorted, in no load");
  }
  if (single && is_equal_ripple(req.poly.kind)) {
    raise_bad_input(quantity("termination") + " single: this " + response_name(req.poly.kind) +
                    " ladder of equal terminations is doubly terminated by its nature");
  }
  const Real113 R = positive_option<Real113>(quantity("impedance"), req.impedance);
  const CharacteristicPolynomials& c = req.poly;
  // The load asked, as the pi form's ratio RL/RS (the tee form ends in the
  // reciprocal of it).
  std::optional<Real113> ratio;
  if (req.load_ohms) {
    if (!(*req.load_ohms > Real113(0))) raise_bad_input(quantity("load") + " is not above 0");
    ratio = *req.load_ohms / R;
    if (req.form == LadderForm::kTee) ratio = Real113(1) / *ratio;
  }
  const RootChoice asked_side = req.reflection_zeros.value_or(RootChoice::kMinimumPhase);
  const std::optional<ClassicalModes> closed = closed_form(c);
  TransferPolynomials tf =
      response_transfer(c, Real113(1), asked_side, closed ? &*closed : nullptr);
  Real113 g(1);
  RootChoice side = asked_side;  // of F's roots off the axis, with a load
  const Real113 natural = implied_load(tf);
  const Real113 close = ldexp(Real113(1), -90);
  auto same = [&](const Real113& a, const Real113& b) { return abs(a - b) <= close * b; };
  if (ratio && !same(*ratio, natural)) {
    const std::string asked = quantity("load") + " " + figure(req.load_ohms->to_double()) + " ohm";
    if (!is_all_pole(c.kind)) {
      raise_bad_input(asked + ": this " + std::string(response_name(c.kind)) +
                      " ladder ends only in its function's load, " +
                      figure((R * (req.form == LadderForm::kTee ? Real113(1) / natural
                                                                : natural)).to_double()) +
                      " ohm");
    }
    // g = 4 r/(1 + r)^2 / shape(0), shape(0) = 4 r0/(1 + r0)^2 of the
    // function's own load r0.
    const Real113 r = *ratio, r0 = natural;
    const Real113 one(1);
    g = (r / ((one + r) * (one + r))) / (r0 / ((one + r0) * (one + r0)));
    if (g > one) {
      const Real113 lo = r0 < one ? r0 : one / r0;
      raise_bad_input(asked + ": an even-order " + std::string(response_name(c.kind)) +
                      " ladder takes loads from " + figure((R / lo).to_double()) +
                      " ohm up or " + figure((R * lo).to_double()) +
                      " ohm down only (its pass band reaches no lower loss)");
    }
    bool found = false;
    for (RootChoice choice : {RootChoice::kMinimumPhase, RootChoice::kMaximumPhase}) {
      TransferPolynomials t = response_transfer(c, g, choice, closed ? &*closed : nullptr);
      const Real113 l = implied_load(t);
      if ((l > one) == (r > one)) {
        if (req.reflection_zeros && *req.reflection_zeros != choice) {
          raise_bad_input(asked + ": this load takes the " +
                          (choice == RootChoice::kMinimumPhase ? "minimum" : "maximum") +
                          "-phase reflection zeros in the " +
                          (req.form == LadderForm::kTee ? "tee" : "pi") + " form; leave " +
                          quantity("reflection_zeros") + " out or ask the other " +
                          quantity("form"));
        }
        tf = std::move(t);
        side = choice;
        found = true;
        break;
      }
    }
    if (!found) {
      const bool above = r > one;
      const bool tee = req.form == LadderForm::kTee;
      raise_bad_input(asked + ": an even-order ladder of the " + (tee ? "tee" : "pi") +
                      " form ends in a load " + ((above != tee) ? "below" : "above") +
                      " its source; ask the " + (tee ? "pi" : "tee") + " form (" +
                      quantity("form") + " " + (tee ? "pi" : "tee") + ") for one " +
                      (above != tee ? "above" : "below") + " it");
    }
  }

  GeneralLadderRequest lr;
  lr.tf = tf;
  lr.removal = req.removal;
  lr.doubly_terminated = !single;
  // In closed form, E and F at the working precision: the function's own
  // F, or with a load (g below 1) the F' of E E* - g P P* on its side.
  if (closed) {
    lr.E_work = closed->E;
    lr.F_work = g == Real113(1) ? closed->F
                                : unequal_reflection(*closed, WorkReal::rounded_from(g), side);
  }
  GeneralLadder g_ladder;
  try {
    g_ladder = extract_ladder(lr);
  } catch (const Failure& f) {
    // An element not above 0 in the removal order given, or in every one
    // tried: the design core may then take another order of the response.
    if (f.kind() == FailureKind::kBadInput &&
        f.line().find("no ladder of this form") != std::string::npos) {
      throw NoPositiveLadder(f.marked_line());
    }
    throw;
  }

  GeneralSynthesis out;
  out.tf = tf;
  out.flat_loss_db = Real113(0);
  if (g != Real113(1)) {
    out.flat_loss_db = Real113::from_backend(
        -10 * log10(g.backend()));
  }
  Synthesis& s = out.synthesis;
  s.order = c.order;
  s.NZ = c.finite_zeros;
  s.M = c.zeros_at_infinity;
  s.ripple_db = req.pass_loss_db.to_double();
  s.edge = req.edge.to_double();
  s.unit = req.unit;
  s.edge_rad_s = req.edge_rad_s.to_double();
  s.termination = single ? Termination::kSingle : Termination::kDouble;
  s.precision = Precision::k113;
  s.removal = g_ladder.removal;
  s.source_ohms = R.to_double();
  if (!single) {
    const Real113 load_ratio = g_ladder.load_ratio ? *g_ladder.load_ratio : implied_load(tf);
    s.load_ratio = ld(load_ratio);
    s.load_ohms = (R * load_ratio).to_double();
  }
  std::vector<Complex<Real113>> modes;
  if (closed) {
    for (const Complex<WorkReal>& m : closed->modes) {
      modes.push_back({Real113::rounded_from(m.re), Real113::rounded_from(m.im)});
    }
  } else {
    modes = roots(tf.E);
  }
  for (const Complex<Real113>& m : modes) {
    if (m.im < Real113(0)) continue;
    const Real113 q = sqrt(m.re * m.re + m.im * m.im) / (Real113(-2) * m.re);
    s.modes.push_back({m.re.to_double(), m.im.to_double(), q.to_double()});
  }
  std::sort(s.modes.begin(), s.modes.end(),
            [](const ModeValue& a, const ModeValue& b) { return a.im > b.im; });
  for (const Real113& w : c.zeros) {
    const Real113 z = sqrt((w - Real113(1)) * (w + Real113(1))) / w;
    s.zeros.push_back({(w * req.edge).to_double(), z.to_double()});
  }
  s.slots = slots_of(g_ladder, R, req.edge_rad_s, req.edge);
  s.structure = codes_of(s.slots);
  s.network = denormalized(prototype_network(s), R.to_double(), req.edge_rad_s.to_double());
  s.notes = g_ladder.notes;
  return out;
}

}  // namespace zl
