#include "design/ladder_synthesis.h"

#include <algorithm>
#include <boost/math/constants/constants.hpp>
#include <numeric>
#include <type_traits>

#include "analysis/assign_nodes.h"
#include "common/data_file.h"
#include "common/failure.h"
#include "common/quantity_name.h"
#include "design/option_values.h"
#include "modes/mode_synthesis.h"
#include "modes/termination.h"
#include "realiz/intake.h"
#include "realiz/realizability.h"
#include "realiz/realization.h"
#include "realiz/structure.h"

namespace zl {

namespace {

// Removal orders tried at the most when none is given: every order of up to
// seven zeros (7! = 5040), and as many of a longer list.
constexpr std::size_t kMaxRemovalTries = 5040;

// The work that the search for a removal order may spend, counted in
// root-search iterations (Newton and Bairstow steps, whose number each
// attempt reports) and kAttemptOverhead for the rest of each attempt, so
// that the bound is the same on every machine and every run of one input.
// The unit is a 56-bit Bairstow iteration at degree 24, the largest the
// search takes: 3.2 us; one at 113 bits costs 6.4 us and counts twice
// (bench/bounded_work_bench.cpp, BM_BairstowIteration56 and 113). An
// attempt of order 25 costs 0.9 ms (56 bits) to 1.5 ms (113 bits) beside
// its iterations' share: some 300 units. 900000 units are 2.9 s, and the
// attempt that crosses the bound adds at most the dearest one: every
// search at its 10000-iteration limit, 0.8 s at order 25 and 113 bits.
// That leaves the check and the responses (cli/response_extras.cpp:
// kMaxResponseNs, 5 s) the rest of the 10 s that bound a whole run. On the
// audit grid (ripples 1e-12 to 1e-3 dB, losses 100 to 300 dB, stop bands
// from 1.01 to 3 times the edge) the latest order that the search finds,
// the 601st (at 113 bits), is found in 0.4 s.
constexpr long kAttemptOverhead = 300;
constexpr long kMaxRemovalWork = 900000;

// The pi of the frequency scale: REALIZ's own at 56 bits unless the true
// one is asked for, so that the values are the printed ones; the true pi
// at 113 bits.
Real scale_pi(const Real&, bool true_pi) {
  return true_pi ? Real::from_backend(boost::math::constants::pi<Real::Backend>())
                 : single_pi<Real>();
}
Real113 scale_pi(const Real113&, bool) {
  return Real113::from_backend(
      boost::math::constants::pi<Real113::Backend>());
}

// What the extraction starts from. At 56 bits: the DAT1.FIL text that MODES
// writes, read as REALIZ reads it.
BasicDat1<Real> extraction_input(const ImpedancePolynomials<Real>& imp,
                                 Count TERM, const Specification& spec) {
  return in_step("DAT1.FIL", [&] {
    DataReader in("DAT1.FIL", dat1_text(imp, TERM, spec));
    return read_dat1(in);
  });
}

// At 113 bits the same values without the text: Q only when doubly
// terminated, R to NQ-1 for an even order.
BasicDat1<Real113> extraction_input(const ImpedancePolynomials<Real113>& imp,
                                    Count TERM,
                                    const BasicSpecification<Real113>& spec) {
  BasicDat1<Real113> d;
  if (imp.NQ < 0 || imp.NQ >= kPolySize || spec.NZ > kZeroSize) {
    raise_bad_input("The impedance polynomials exceed what the ladder extraction holds");
  }
  d.NQ = imp.NQ;
  d.TERM = TERM;
  d.EVEN = imp.EVEN;
  d.NZ = spec.NZ;
  for (int i = 0; i <= imp.NQ; ++i) {
    d.P[i] = imp.P[i];
    d.Q[i] = TERM == 2 ? imp.Q[i] : Real113(0);
    d.R[i] = imp.R[i];
  }
  if (imp.EVEN != 0) d.R[imp.NQ] = Real113(0);
  for (int k = 1; k <= spec.NZ; ++k) d.ZEROS[k] = spec.ZEROS[k];
  d.M = spec.M;
  d.WP = spec.WP;
  d.AMAX = spec.AMAX;
  return d;
}

Structure structure_of(const std::vector<int>& codes) {
  Structure s;
  for (int c : codes) {
    if (s.items == kCodeSize) break;
    ++s.items;
    s.CODE[s.items] = Real(c);
  }
  return s;
}

void check_removal(const std::vector<int>& removal, int NZ) {
  std::vector<int> sorted = removal;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> wanted(static_cast<std::size_t>(NZ));
  std::iota(wanted.begin(), wanted.end(), 1);
  if (sorted != wanted) {
    raise_bad_input(quantity("removal") + " " + comma_list(removal) +
                    " is not an order of the zeros 1 to " + std::to_string(NZ));
  }
}

// Refuses, before anything is extracted, a structure (given or the default)
// that cannot realize the function so terminated, and a function that no
// structure realizes (realiz/realizability.h): its ladder's loss would
// disagree at any precision.
void check_structure(const std::vector<int>& codes, int NZ, int M,
                     Termination termination) {
  if (auto refusal = structure_refusal(
          NZ, M, termination == Termination::kDouble, codes)) {
    raise_bad_input(*refusal);
  }
  if (NZ + M > kCodeSize ||
      !valid_structure(structure_of(codes), static_cast<Count>(NZ + M),
                       static_cast<Count>(NZ))) {
    raise_bad_input(quantity("structure") + " " + comma_list(codes) + " does not fit the function");
  }
}

template <class T>
double to_double(const T& x) {
  return x.to_double();
}
template <class T>
long double to_long_double(const T& x) {
  return x.to_long_double();
}

// The ladder of the slots as a circuit: a capacitor slot is a shunt
// capacitor, an inductor slot a series inductor, a resonant slot a parallel
// L-C tank in the line; `value(slot, kind)` gives each element's value.
template <class Value>
Network network_of(const std::vector<SlotValue>& slots, double source_ohms,
                   const std::optional<double>& load_ohms, Value value) {
  Network net;
  for (const SlotValue& s : slots) {
    const std::string k = std::to_string(s.k);
    auto add = [&](ElementKind kind) {
      return Arm::of(add_element(
          net, (kind == ElementKind::kCapacitor ? "C" : "L") + k, kind,
          static_cast<double>(value(s, kind))));
    };
    Branch b;
    switch (s.form) {
      case SlotForm::kCapacitor:
        b.place = Place::kShunt;
        b.arm = add(ElementKind::kCapacitor);
        break;
      case SlotForm::kInductor:
        b.place = Place::kSeries;
        b.arm = add(ElementKind::kInductor);
        break;
      case SlotForm::kResonant: {
        b.place = Place::kSeries;
        Arm c = add(ElementKind::kCapacitor);
        Arm l = add(ElementKind::kInductor);
        b.arm = Arm::parallel({std::move(l), std::move(c)});
        break;
      }
    }
    net.branches.push_back(std::move(b));
  }
  net.source_ohms = source_ohms;
  if (load_ohms) {
    net.far_end = FarEnd::kLoad;
    net.load_ohms = *load_ohms;
  } else {
    net.far_end = natural_far_end(net);
  }
  assign_nodes(net);
  return net;
}

long double normalized_value(const SlotValue& s, ElementKind kind) {
  return kind == ElementKind::kCapacitor ? s.Cn : s.Ln;
}

// The first element that is not above 0, as text; empty when there is none.
template <class T>
std::string non_positive_element(const std::vector<ElementRow<T>>& rows) {
  for (const ElementRow<T>& r : rows) {
    const bool has_c = r.form != SlotForm::kInductor;
    const bool has_l = r.form != SlotForm::kCapacitor;
    if (has_c && !(r.C > T(0))) return "C" + std::to_string(r.k);
    if (has_l && !(r.L > T(0))) return "L" + std::to_string(r.k);
  }
  return "";
}

struct Attempt {
  Synthesis result;
  std::string bad_element;  // empty when every element is above 0
  long work = 0;            // what it cost, in the units of kMaxRemovalWork
};

// The work of an attempt whose root searches ran as `f` tells.
template <class T>
long attempt_work(const Factors<T>& f) {
  long iterations = f.newton_iterations;
  for (int it : f.bairstow_iterations) iterations += it;
  const long weight = std::is_same_v<T, Real113> ? 2 : 1;
  return kAttemptOverhead + weight * iterations;
}

// What every attempt shares, whatever the removal order: the structure, the
// source resistance, the unit factor and the pi of the frequency scale.
template <class T>
struct Fixed {
  Structure structure;
  T PI, RIN, UF;
};

// The unit factor of a letter: REALIZ's for R, H, K and M, and 10^9 for G,
// the edge in GHz that REALIZ does not ask for; 10^9 = 5^9 * 2^9 with 5^9
// below 2^21 is exact in both Reals.
template <class T>
std::optional<T> edge_unit_factor(const std::string& unit, const T& PI) {
  if (unit == "G") return T(1000000000);
  return unit_factor_with(unit, PI);
}

template <class T>
Fixed<T> fixed_of(const SynthesisRequest& req, const std::vector<int>& codes) {
  Fixed<T> f;
  f.structure = structure_of(codes);
  f.PI = scale_pi(T(), req.true_pi);
  f.RIN = positive_option<T>(quantity("impedance"), req.impedance);
  f.UF = *edge_unit_factor(req.unit, f.PI);
  return f;
}

// One synthesis with the zeros in the order `removal`.
template <class T>
Attempt attempt(const BasicSpecification<T>& file_spec,
                const std::vector<int>& removal, const SynthesisRequest& req,
                const std::vector<int>& codes, const Fixed<T>& fixed) {
  BasicSpecification<T> spec = file_spec;
  std::array<Count, kModesSize> ZSEQ{};
  for (std::size_t i = 0; i < removal.size() && i + 1 < kModesSize; ++i) {
    ZSEQ[i + 1] = static_cast<Count>(removal[i]);
  }
  spec.ZEROS = reorder_zeros(spec.ZEROS, ZSEQ, spec.NZ);
  const Count TERM = static_cast<Count>(req.termination);

  const auto modes = synthesize_modes(spec, [](const auto&) {});
  const BasicDat1<T> d = extraction_input(modes.imp, TERM, spec);
  const Structure& structure = fixed.structure;
  const Ladder<T> pass = realize_first_pass(d, structure);

  BasicDenormalization<T> den;
  den.RIN = fixed.RIN;
  den.UF = fixed.UF;
  den.W0 = edge_radians(d.WP, den.UF, fixed.PI);

  const BasicElementReport<T> report = element_report_of(d, pass);
  const auto rows =
      in_step("REPORT", [&] { return element_rows(report, den); });

  Attempt a;
  Synthesis& s = a.result;
  if (TERM == 2) {
    const T RATIO = realize_load_ratio(d, structure, pass);
    s.load_ohms = to_double(in_step("LOAD", [&] { return den.RIN * RATIO; }));
    s.load_ratio = to_long_double(RATIO);
  }
  a.bad_element = non_positive_element(rows);
  a.work = attempt_work(modes.factors);

  s.order = modes.mp.ORDER;
  s.NZ = spec.NZ;
  s.M = spec.M;
  s.ripple_db = to_double(spec.AMAX);
  s.edge = to_double(spec.WP);
  s.unit = req.unit;
  s.edge_rad_s = to_double(den.W0);
  s.termination = req.termination;
  s.precision = req.precision;
  s.removal = removal;
  s.structure = codes;
  s.source_ohms = to_double(den.RIN);
  for (int i = 1; i <= modes.modes.ROWS; ++i) {
    s.modes.push_back({-to_double(modes.modes.MREAL[i]),
                       to_double(modes.modes.MIMAG[i]),
                       to_double(modes.modes.MQ[i])});
  }
  for (const ElementRow<T>& r : rows) {
    s.slots.push_back({r.k, r.form, to_double(r.C), to_double(r.L),
                       r.form == SlotForm::kResonant ? to_double(r.ZF) : 0.0,
                       to_long_double(pass.CN[r.k]),
                       to_long_double(pass.LN[r.k])});
  }
  for (int i = 1; i <= file_spec.NZ; ++i) {
    const T z = file_spec.ZEROS[i];
    const T omega = T(1) / sqrt(T(1) - z * z);
    s.zeros.push_back({to_double(omega * file_spec.WP), to_double(z)});
  }
  std::sort(s.zeros.begin(), s.zeros.end(),
            [](const ZeroValue& x, const ZeroValue& y) { return x.z < y.z; });
  if (a.bad_element.empty()) {
    s.network = network_of(s.slots, s.source_ohms, s.load_ohms,
                           [](const SlotValue& v, ElementKind kind) {
                             return kind == ElementKind::kCapacitor ? v.C : v.L;
                           });
  }
  return a;
}

template <class T>
Synthesis synthesize_as(const BasicSpecification<T>& file_spec,
                        const Specification& spec56,
                        const SynthesisRequest& req,
                        const std::vector<int>& codes) {
  const Fixed<T> fixed = fixed_of<T>(req, codes);
  if (!req.removal.empty() || spec56.NZ == 0) {
    Attempt a = attempt(file_spec, req.removal, req, codes, fixed);
    if (!a.bad_element.empty()) {
      throw NoPositiveLadder("Element " + a.bad_element +
                      " is not above 0 with the removal order " +
                      comma_list(req.removal) + ": no ladder of this structure");
    }
    return a.result;
  }
  // The classical order first, then every other order in lexicographic
  // order, kMaxRemovalTries in all at the most; each is made only when the
  // one before it has given an element not above 0 (the classical one
  // nearly always succeeds). A failure of a numeric step is raised as it
  // is, at once. The mode polynomial is the same product of the zeros
  // whatever their order, so a root search that fails for one order fails
  // for the others too: it is the precision that falls short, not the
  // order. An arithmetic failure of the extraction (a division by zero in
  // REDUCE) can depend on the order, but it too says that the values are
  // beyond this precision's reach, and trying thousands of orders on it is
  // what made such runs take minutes.
  const std::vector<int> classical = classical_removal(spec56);
  std::string first_bad;
  std::size_t tried = 0;
  long work = 0;
  auto works = [&](const std::vector<int>& removal) {
    ++tried;
    Attempt a = attempt(file_spec, removal, req, codes, fixed);
    work += a.work;
    if (a.bad_element.empty()) {
      if (tried > 1) {
        a.result.notes.push_back("removal order " + comma_list(removal) +
                                 " chosen: the classical " + comma_list(classical) +
                                 " gives an element not above 0");
      }
      return std::optional<Synthesis>(std::move(a.result));
    }
    if (first_bad.empty()) first_bad = a.bad_element;
    return std::optional<Synthesis>();
  };
  if (auto s = works(classical)) return std::move(*s);
  std::vector<int> p(static_cast<std::size_t>(spec56.NZ));
  std::iota(p.begin(), p.end(), 1);
  const long bound = static_cast<long>(
      static_cast<double>(kMaxRemovalWork) * std::clamp(req.search_share, 0.0, 1.0));
  bool more = true;
  do {
    if (p != classical) {
      if (auto s = works(p)) return std::move(*s);
    }
    more = std::next_permutation(p.begin(), p.end());
  } while (more && tried < kMaxRemovalTries && work < bound);
  if (!more) {
    // Every order was tried: none that the user could give does better.
    throw NoPositiveLadder(
        "Every removal order (" + std::to_string(tried) +
        ") gives an element not above 0 (the first: " + first_bad +
        "): no ladder of this structure; ask for a larger ripple or a wider "
        "transition band");
  }
  const bool bounded = tried < kMaxRemovalTries;
  throw NoPositiveLadder("No removal order of the " + std::to_string(tried) + " tried" +
                         (bounded ? " (the work bound of the search)" : "") +
                         " gives every element above 0 (the first: " + first_bad +
                         " not above 0): give one with " + quantity("removal"));
}

}  // namespace

std::vector<int> zeros_by_frequency(const Specification& spec) {
  std::vector<int> order(static_cast<std::size_t>(std::max<int>(spec.NZ, 0)));
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return spec.ZEROS[a] < spec.ZEROS[b];
  });
  return order;
}

std::vector<int> classical_removal(const Specification& spec) {
  const std::vector<int> asc = zeros_by_frequency(spec);
  std::vector<int> out;
  for (std::size_t i = 0; i < asc.size(); ++i) {
    if (i % 2 == 1 || i == 0) {
      out.push_back(asc[i]);
    } else {
      out.insert(out.begin(), asc[i]);
    }
  }
  return out;
}

std::vector<int> default_structure(int NZ, int M) {
  return default_codes(NZ, M);
}

Network prototype_network(const Synthesis& s) {
  return network_of(
      s.slots, 1.0,
      s.load_ratio ? std::optional<double>(static_cast<double>(*s.load_ratio))
                   : std::nullopt,
      normalized_value);
}

std::vector<long double> prototype_values(const Synthesis& s) {
  std::vector<long double> v;
  for (const SlotValue& slot : s.slots) {
    if (slot.form != SlotForm::kInductor) v.push_back(slot.Cn);
    if (slot.form != SlotForm::kCapacitor) v.push_back(slot.Ln);
  }
  return v;
}

Synthesis synthesize(const SynthesisRequest& req) {
  const Specification spec56 = in_step("DATA.FIL", [&] {
    DataReader in("DATA.FIL", req.data_fil);
    return read_specification(in);
  });
  if (!req.removal.empty()) check_removal(req.removal, spec56.NZ);
  const std::vector<int> codes = req.structure.empty()
                                     ? default_structure(spec56.NZ, spec56.M)
                                     : req.structure;
  check_structure(codes, spec56.NZ, spec56.M, req.termination);
  positive_option<Real>(quantity("impedance"), req.impedance);
  if (!edge_unit_factor(req.unit, single_pi<Real>())) {
    raise_bad_input(quantity("unit") + " \"" + req.unit + "\" is none of rad/s, Hz, kHz, MHz, GHz");
  }
  if (req.precision == Precision::k56) {
    return synthesize_as(spec56, spec56, req, codes);
  }
  const BasicSpecification<Real113> spec113 =
      req.exact ? *req.exact : in_step("DATA.FIL", [&] {
        DataReader in("DATA.FIL", req.data_fil);
        return read_specification_as<Real113>(in);
      });
  return synthesize_as(spec113, spec56, req, codes);
}

}  // namespace zl
