/*
 * Turns a pi prototype into a band-pass function, lists the orders in which its zeros can be
 * removed, and builds, names and picks the ladder of an order. band_function comes first: its
 * zeros, flags and check points are read by the later steps and changed by none. band_network
 * extracts the ladder of one order, groups its steps into branches, scales them and tries to bring
 * the load to the wanted one. choose_band_ladder runs that over the orders of band_orders and
 * keeps the ladder of the asked name with the smallest spread.
 */
#include "design/band_ladders.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "analysis/assign_nodes.h"
#include "analysis/splitmix64.h"
#include "common/failure.h"
#include "common/quantity_name.h"
#include "common/real_traits.h"
#include "design/ladder_form.h"
#include "design/norton.h"

namespace zl {

namespace {

using R = WorkReal;

// The place of each token's removal, from the start with both poles in the
// admittance (a shunt arm first): true for shunt.
std::vector<bool> token_places(const std::vector<int>& tokens, const std::vector<bool>& above) {
  // Each whole removal moves its pole to the other place, so the two flags flip independently:
  // inf,0,inf,0 gives shunt, shunt, series, series. A finite zero flips nothing; it sits where the
  // pole it shifts is, the one at infinity for a zero above the centre and the one at 0 for a zero
  // below.
  bool inf_y = true, dc_y = true;
  std::vector<bool> places;
  for (int t : tokens) {
    if (t == kZeroAtInfinity) {
      places.push_back(inf_y);
      inf_y = !inf_y;
    } else if (t == kZeroAtDc) {
      places.push_back(dc_y);
      dc_y = !dc_y;
    } else {
      places.push_back(above[static_cast<std::size_t>(t - 1)] ? inf_y : dc_y);
    }
  }
  return places;
}

// An order that swaps the two whole removals of one arm (0 before inf in
// the same place) gives the ladder of the other way round: left out.
bool canonical(const std::vector<int>& tokens, const std::vector<bool>& places) {
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i - 1] == kZeroAtDc && tokens[i] == kZeroAtInfinity && places[i - 1] == places[i]) {
      return false;
    }
  }
  return true;
}

long double ld(const Real113& x) { return x.backend().convert_to<long double>(); }

double positive_double(long double v, const std::string& name) {
  const double d = static_cast<double>(v);
  // Tested after the narrowing, since a long double can leave the double's range on the way;
  // isnormal turns away zero, subnormal numbers, infinity and nan together.
  if (!(std::isnormal(d) && d > 0)) {
    raise_bad_input("The value of " + name + " is beyond the range of a double");
  }
  return d;
}

// What a branch holds, in the words of its name: a shunt branch is its
// items in parallel, a series branch its items in series; an item is an
// element or a resonator of a finite zero (a trap).
std::string branch_words(const Network& net, const Branch& b) {
  // An arm joined the way the branch joins its items is split into its parts; an arm of the other
  // form is one item itself. So a shunt branch of C, L and a series L-C in parallel is "lc+trap",
  // and a lone series L-C to ground is "trap".
  const Arm::Form joined = b.place == Place::kShunt ? Arm::Form::kParallel : Arm::Form::kSeries;
  std::vector<const Arm*> items;
  if (b.arm.form == joined) {
    for (const Arm& part : b.arm.parts) items.push_back(&part);
  } else {
    items.push_back(&b.arm);
  }
  int c = 0, l = 0, traps = 0;
  for (const Arm* a : items) {
    if (a->form == Arm::Form::kElement) {
      (net.elements[a->element].kind == ElementKind::kCapacitor ? c : l) += 1;
    } else {
      ++traps;
    }
  }
  std::string w;
  if (c > 0 && l > 0) {
    w = "lc";
  } else if (c > 0) {
    w = "c";
  } else if (l > 0) {
    w = "l";
  }
  for (int i = 0; i < traps; ++i) w += w.empty() ? "trap" : "+trap";
  return w;
}

}  // namespace

BandFunction band_function(const BandPrototype& p) {
  BandFunction f;
  f.bandwidth = Real113::from_backend(Real113::Backend(p.relative_bandwidth));
  f.y = bandpass_admittance(p.network, p.values, f.bandwidth);
  f.center_rad_s = p.center_rad_s;
  f.ohms = p.ohms;
  f.load_ohms = p.ohms * static_cast<long double>(p.network.load_ohms);
  // The prototype's zeros: its tanks' resonances 1/sqrt(L C), each giving
  // the band-pass zeros h +- sqrt(h^2 + 1), h = b W / 2 (their product 1).
  int reactive = 0, tanks = 0;
  std::vector<R> proto_zeros;
  for (const Branch& br : p.network.branches) {
    if (br.arm.form == Arm::Form::kElement) {
      ++reactive;
      continue;
    }
    // Zero marks a kind not yet seen: a tank of two capacitors leaves L at zero and is refused
    // below, as is one with more than two parts.
    R L(0), C(0);
    for (const Arm& part : br.arm.parts) {
      if (part.form != Arm::Form::kElement) {
        raise_bad_input("the band-pass ladders take a pi prototype of capacitors, inductors and tanks");
      }
      const R v = RealTraits<R>::from_long_double(p.values[part.element]);
      (p.network.elements[part.element].kind == ElementKind::kCapacitor ? C : L) = v;
    }
    if (br.arm.parts.size() != 2 || L.is_zero() || C.is_zero()) {
      raise_bad_input("the band-pass ladders take a pi prototype of capacitors, inductors and tanks");
    }
    ++tanks;
    proto_zeros.push_back(R(1) / sqrt(L * C));
  }
  // The order of the prototype: its elements less one for each tank's
  // capacitor loop; the zeros at infinity the rest.
  const int order = reactive + tanks;
  // Each tank takes two zeros away from infinity: capacitor, tank, capacitor has order 3 and
  // leaves M = 1.
  f.M = order - 2 * tanks;
  if (f.M < 1) {
    raise_bad_input("an equivalent band-pass ladder needs a transmission zero at 0 and at "
                    "infinity; this function has none");
  }
  const R b = R::rounded_from(f.bandwidth);
  for (const R& W : proto_zeros) {
    const R h = b * W / R(2);
    const R hi = h + sqrt(h * h + R(1));
    f.zeros.push_back(hi);
    // The reciprocal holds the product at 1 and avoids the loss of digits in sqrt(h*h + 1) - h
    // when h is large. With h = 0.75, hi is 0.75 + 1.25 = 2 and its partner 0.5.
    f.zeros.push_back(R(1) / hi);
  }
  // Tokens 1, 2, ... count the zeros in this order and above[] runs parallel to it, so the sort
  // has to come before both uses below.
  std::sort(f.zeros.begin(), f.zeros.end());
  for (const R& z : f.zeros) f.above.push_back(z > R(1));
  f.check_points = band_check_points(f.y, f.zeros, f.bandwidth);
  return f;
}

BandOrders band_orders(const BandFunction& f, std::uint64_t seed) {
  std::vector<int> tokens;
  for (int i = 0; i < f.M; ++i) tokens.push_back(kZeroAtInfinity);
  for (int i = 0; i < f.M; ++i) tokens.push_back(kZeroAtDc);
  for (std::size_t k = 0; k < f.zeros.size(); ++k) tokens.push_back(static_cast<int>(k) + 1);
  // next_permutation must start from the sorted tokens to reach every arrangement; it then visits
  // each distinct one once, repeated tokens included, in lexicographic order.
  std::sort(tokens.begin(), tokens.end());
  std::vector<int> today;
  // With finite zeros present this list stays empty and so equals no order, and nothing is left
  // out on its account.
  if (f.zeros.empty()) {
    for (int i = 0; i < f.M; ++i) {
      today.push_back(kZeroAtInfinity);
      today.push_back(kZeroAtDc);
    }
  }
  auto wanted = [&](const std::vector<int>& t) {
    return band_tokens_ordered(t, f.M, f.above) && canonical(t, token_places(t, f.above)) &&
           t != today;
  };
  // The distinct permutations: n! / (M! M!).
  double permutations = 1;
  for (std::size_t i = 2; i <= tokens.size(); ++i) permutations *= static_cast<double>(i);
  // Dividing by i * i for each i up to M removes (M!)^2. M = 3 with four finite zeros gives 10! /
  // 36 = 100800, above the limit, so those orders are sampled.
  for (int i = 2; i <= f.M; ++i) permutations /= static_cast<double>(i) * i;
  BandOrders out;
  if (permutations <= kMaxBandOrderPermutations) {
    do {
      if (wanted(tokens)) out.orders.push_back(tokens);
    } while (std::next_permutation(tokens.begin(), tokens.end()));
    return out;
  }
  out.sampled = true;
  // The set drops repeated draws and keeps the orders sorted, so a sample comes out in the same
  // lexicographic order as a full listing.
  std::set<std::vector<int>> drawn;
  SplitMix64 mix(seed);
  std::vector<int> t = tokens;
  for (std::size_t d = 0; d < kBandOrderDraws && drawn.size() < kBandOrderSample; ++d) {
    // A Fisher-Yates shuffle that goes on from the previous arrangement, so the sample depends on
    // the seed alone. The limit on draws ends the loop when fewer wanted orders exist than the
    // sample asks for.
    for (std::size_t i = t.size(); i > 1; --i) {
      std::swap(t[i - 1], t[static_cast<std::size_t>(mix.next() % i)]);
    }
    if (wanted(t)) drawn.insert(t);
  }
  out.orders.assign(drawn.begin(), drawn.end());
  return out;
}

BandNetwork band_network(const BandFunction& f, const std::vector<int>& removal, bool dual) {
  BandLadderRequest req;
  req.y = f.y;
  req.M = f.M;
  req.zeros = f.zeros;
  req.bandwidth = f.bandwidth;
  req.tokens = removal;
  req.check_points = f.check_points;
  const BandLadder lad = extract_band_ladder(req);
  // Denormalized: L = R Ln / w0, C = Cn / (R w0).
  const long double r = f.ohms, w0 = f.center_rad_s;
  // For r = 50 ohms and w0 = 1e6 rad/s, a normalized 2 becomes 100 uH as an inductor and 40 nF as
  // a capacitor.
  auto henries = [&](const Real113& v) { return r * ld(v) / w0; };
  auto farads = [&](const Real113& v) { return ld(v) / (r * w0); };
  // The branches: runs of steps in one place.
  struct Part {
    bool resonator;
    ElementKind kind;
    long double value, L, C;
  };
  std::vector<std::pair<Place, std::vector<Part>>> runs;
  for (const BandStep& s : lad.steps) {
    Part p{s.resonator, s.kind, 0, 0, 0};
    if (s.resonator) {
      p.L = henries(s.L);
      p.C = farads(s.C);
    } else {
      p.value = s.kind == ElementKind::kInductor ? henries(s.value) : farads(s.value);
    }
    // A new run starts only when the place changes, so neighbouring branches always alternate
    // between shunt and series.
    if (runs.empty() || runs.back().first != s.place) runs.push_back({s.place, {}});
    runs.back().second.push_back(p);
  }
  BandNetwork out;
  Network& net = out.network;
  for (std::size_t b = 0; b < runs.size(); ++b) {
    const Place place = runs[b].first;
    const std::vector<Part>& parts = runs[b].second;
    // Counted before any naming, because the first element must already know whether its kind
    // needs letters. A resonator adds one of each: a capacitor and a trap in branch 3 give C3a,
    // C3b and L3.
    int caps = 0, inds = 0;
    for (const Part& p : parts) {
      if (p.resonator) {
        ++caps;
        ++inds;
      } else {
        (p.kind == ElementKind::kCapacitor ? caps : inds) += 1;
      }
    }
    const std::string n = std::to_string(b + 1);
    int ci = 0, li = 0;
    // Every call advances the counter of its kind, so it must be called exactly once per element,
    // in the order of the steps.
    auto name = [&](ElementKind k) {
      const bool cap = k == ElementKind::kCapacitor;
      const int total = cap ? caps : inds;
      int& i = cap ? ci : li;
      std::string nm = std::string(cap ? "C" : "L") + n;
      if (total > 1) nm += static_cast<char>('a' + i);
      ++i;
      return nm;
    };
    std::vector<Arm> arms;
    for (const Part& p : parts) {
      if (!p.resonator) {
        const std::string nm = name(p.kind);
        arms.push_back(Arm::of(add_element(net, nm, p.kind, positive_double(p.value, nm))));
        continue;
      }
      const std::string ln = name(ElementKind::kInductor);
      const std::string cn = name(ElementKind::kCapacitor);
      Arm l = Arm::of(add_element(net, ln, ElementKind::kInductor, positive_double(p.L, ln)));
      Arm c = Arm::of(add_element(net, cn, ElementKind::kCapacitor, positive_double(p.C, cn)));
      // A trap to ground is L and C in series, a tank in the line in parallel.
      arms.push_back(place == Place::kShunt ? Arm::series({std::move(l), std::move(c)})
                                            : Arm::parallel({std::move(l), std::move(c)}));
    }
    Branch br;
    br.place = place;
    // A single arm is not wrapped: a lone trap to ground keeps its series form, by which
    // branch_words knows it as one item.
    if (arms.size() == 1) {
      br.arm = std::move(arms[0]);
    } else {
      br.arm = place == Place::kShunt ? Arm::parallel(std::move(arms)) : Arm::series(std::move(arms));
    }
    net.branches.push_back(std::move(br));
  }
  net.source_ohms = positive_double(r, "the source resistance");
  net.far_end = FarEnd::kLoad;
  net.load_ohms = positive_double(r * ld(lad.load), "the load resistance");
  check_network(net);
  assign_nodes(net);
  const double target = static_cast<double>(f.load_ohms);
  // A load that differs only by rounding is left alone; for a target of 50 ohms the margin is 5e-8
  // ohm.
  if (std::fabs(net.load_ohms - target) > 1e-9 * target) {
    try {
      const double own = net.load_ohms;
      net = norton_load(net, target);
      out.load_moved_from = own;
    } catch (const Failure& e) {
      // norton_load throws before the assignment, so net still has its own load here and
      // load_moved_from stays empty. Failures of another kind go on to the caller.
      if (e.kind() != FailureKind::kBadInput) throw;
    }
  }
  // Named only now, from the branches as they stand after any move of the load.
  out.form = band_form_name(net);
  out.removal = removal;
  out.self_check_db = lad.self_check_db;
  return dual ? band_dual(out) : out;
}

BandNetwork band_dual(const BandNetwork& n) {
  BandNetwork d = n;
  d.network = tee_network(n.network);
  d.form = band_form_name(d.network);
  if (n.load_moved_from) {
    // The load moved from is inverted about the source resistance like the rest of the dual: at 50
    // ohms, 100 becomes 25.
    d.load_moved_from = n.network.source_ohms * n.network.source_ohms / *n.load_moved_from;
  }
  return d;
}

std::string band_form_name(const Network& net) {
  if (net.branches.empty()) return "";
  auto branch = [&](const Branch& b) {
    return std::string(b.place == Place::kShunt ? "shunt-" : "series-") + branch_words(net, b);
  };
  // Only the end branches enter the name, so ladders that differ in between can share it; a ladder
  // of one branch has it twice.
  return branch(net.branches.front()) + "." + branch(net.branches.back());
}

double band_spread(const Network& net) {
  // Index 0 is for capacitors, 1 for inductors, and a low of 0 means none seen yet. Capacitors of
  // 1 and 4 nF with inductors of 1 and 10 uH give 10; a kind that is absent is passed over, and
  // the result is never below 1.
  double lo[2] = {0, 0}, hi[2] = {0, 0};
  for (const Element& e : net.elements) {
    const int k = e.kind == ElementKind::kCapacitor ? 0 : 1;
    if (lo[k] == 0 || e.value < lo[k]) lo[k] = e.value;
    hi[k] = std::max(hi[k], e.value);
  }
  double s = 1;
  for (int k = 0; k < 2; ++k) {
    if (lo[k] > 0) s = std::max(s, hi[k] / lo[k]);
  }
  return s;
}

BandNetwork choose_band_ladder(const BandFunction& f, const std::string& name,
                               const std::vector<int>& removal) {
  const bool dual = band_form_is_dual(name);
  if (!removal.empty()) {
    BandNetwork n = band_network(f, removal, dual);
    if (n.form != name) {
      raise_bad_input("the removal order " + band_tokens_text(removal) + " gives the form " +
                      n.form + ", not " + name);
    }
    return n;
  }
  std::optional<BandNetwork> best;
  double best_spread = 0;
  std::size_t tried = 0;
  // The range binds directly to a member of the returned BandOrders, which keeps that temporary
  // alive for the whole loop. The default seed makes repeated calls look at the same orders.
  for (const std::vector<int>& order : band_orders(f).orders) {
    try {
      BandNetwork n = band_network(f, order, dual);
      // Counts only ladders that could be built; a refused order has thrown by now and is not in
      // the number of the message below.
      ++tried;
      if (n.form != name) continue;
      const double s = band_spread(n.network);
      if (!best || s < best_spread) {
        best_spread = s;
        best = std::move(n);
      }
    } catch (const Failure& e) {
      // Bad input rules out this one order and the search goes on; any other failure ends it.
      if (e.kind() != FailureKind::kBadInput) throw;
    }
  }
  if (!best) {
    raise_bad_input(quantity("form") + " " + name + ": none of the " + std::to_string(tried) +
                    " equivalent band-pass ladders of this function has this form "
                    "(explore lists them)");
  }
  return std::move(*best);
}

bool band_form_is_dual(const std::string& name) { return name.rfind("series-", 0) == 0; }

std::vector<int> parse_band_removal(const std::string& text) {
  std::vector<int> out;
  std::size_t start = 0;
  // Equality is let in on purpose: after a trailing comma, or for an empty text, one empty item is
  // still read and refused.
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (item == "inf") {
      out.push_back(kZeroAtInfinity);
    } else if (!item.empty() && item.size() <= 3 &&
               std::all_of(item.begin(), item.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
      // At most three digits arrive here, so stoi cannot overflow. The function's zeros are not
      // known at this point, so any number up to 999 passes.
      out.push_back(std::stoi(item));
    } else {
      raise_bad_input(quantity("removal") + " of a band-pass ladder is 0, inf and zero numbers, "
                      "comma-separated (e.g. inf,0,1,inf,0); not \"" + text + "\"");
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace zl
