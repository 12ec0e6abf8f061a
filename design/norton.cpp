#include "design/norton.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <utility>

#include "analysis/assign_nodes.h"
#include "common/failure.h"

namespace zl {

namespace {

// The top-level items of a branch: the parts of a shunt arm in parallel or
// of a series arm in series, or the arm itself.
std::vector<Arm> items_of(const Branch& b) {
  const Arm::Form joined = b.place == Place::kShunt ? Arm::Form::kParallel : Arm::Form::kSeries;
  if (b.arm.form == joined) return b.arm.parts;
  return {b.arm};
}

Arm joined_arm(Place place, std::vector<Arm> items) {
  if (items.size() == 1) return std::move(items[0]);
  return place == Place::kShunt ? Arm::parallel(std::move(items)) : Arm::series(std::move(items));
}

// The first item of a branch that is one element of `kind`: its position.
std::optional<std::size_t> direct_item(const Network& net, const std::vector<Arm>& items,
                                       ElementKind kind) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].form == Arm::Form::kElement && net.elements[items[i].element].kind == kind) {
      return i;
    }
  }
  return std::nullopt;
}

// n0 of the pair: Cs/(Cp + Cs) for capacitors, Lp/(Lp + Ls) for inductors.
double least_n(const Network& net, const NortonPair& p) {
  const double vp = net.elements[p.shunt_element].value;
  const double vs = net.elements[p.series_element].value;
  return p.kind == ElementKind::kCapacitor ? vs / (vp + vs) : vp / (vp + vs);
}

// Every element of the arm scaled to the impedance ratio k.
void scale_arm(Network& net, const Arm& arm, double k) {
  if (arm.form == Arm::Form::kElement) {
    Element& e = net.elements[arm.element];
    e.value = e.kind == ElementKind::kInductor ? e.value * k : e.value / k;
    return;
  }
  for (const Arm& part : arm.parts) scale_arm(net, part, k);
}

std::string figure(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", x);
  return buf;
}

std::string new_name(const Network& net, const std::string& base) {
  std::set<std::string> names;
  for (const Element& e : net.elements) names.insert(e.name);
  std::string n = base + "n";
  while (names.count(n)) n += "n";
  return n;
}

double checked(double v, const std::string& name) {
  if (!(std::isfinite(v) && v > 0)) {
    raise_bad_input("Norton's transformation leaves " + name + " not above 0");
  }
  return v;
}

}  // namespace

std::vector<NortonPair> norton_pairs(const Network& net) {
  std::vector<NortonPair> out;
  for (std::size_t b = 0; b + 1 < net.branches.size(); ++b) {
    const Branch& x = net.branches[b];
    const Branch& y = net.branches[b + 1];
    if (x.place == y.place) continue;
    const bool shunt_first = x.place == Place::kShunt;
    const std::vector<Arm> xi = items_of(x), yi = items_of(y);
    for (ElementKind kind : {ElementKind::kCapacitor, ElementKind::kInductor}) {
      const auto a = direct_item(net, xi, kind), c = direct_item(net, yi, kind);
      if (!a || !c) continue;
      NortonPair p;
      p.branch = b;
      p.kind = kind;
      p.shunt_first = shunt_first;
      p.shunt_element = (shunt_first ? xi[*a] : yi[*c]).element;
      p.series_element = (shunt_first ? yi[*c] : xi[*a]).element;
      const double n0 = least_n(net, p);
      p.k_limit = shunt_first ? n0 * n0 : 1 / (n0 * n0);
      out.push_back(p);
    }
  }
  return out;
}

Network norton_transform(const Network& in, const NortonPair& p, double k) {
  check_network(in);
  const bool inside = p.shunt_first ? (k > p.k_limit && k < 1) : (k > 1 && k < p.k_limit);
  if (!inside || p.branch + 1 >= in.branches.size()) {
    raise_bad_input("Norton's transformation of this pair takes an impedance ratio between 1 "
                    "and " + std::to_string(p.k_limit));
  }
  Network net = in;
  const double n = p.shunt_first ? std::sqrt(k) : std::sqrt(1 / k);
  Element& ep = net.elements[p.shunt_element];
  Element& es = net.elements[p.series_element];
  const double vp = ep.value, vs = es.value;
  const bool cap = p.kind == ElementKind::kCapacitor;
  // The pi of the pair (before the transformer): a at the shunt element's
  // side, b in series, c at the other side.
  const double va = cap ? vp - vs * (1 - n) / n : 1 / (1 / vp - (1 - n) / (n * vs));
  const double vb = cap ? vs / n : n * vs;
  const double vc = cap ? vs * (1 - n) / (n * n) : n * n * vs / (1 - n);
  Element c;
  c.name = new_name(net, es.name);
  c.kind = p.kind;
  c.q = es.q;
  c.loss_w = es.loss_w;
  ep.value = checked(va, ep.name);
  es.value = checked(vb, es.name);
  c.value = checked(vc, c.name);
  const std::size_t ci = net.elements.size();
  net.elements.push_back(c);
  // Ratio of the impedances beyond the transformer: k; series first, the
  // pi lies beyond it too.
  const std::size_t sb = p.shunt_first ? p.branch + 1 : p.branch;  // the series branch
  std::vector<Arm> series_items = items_of(net.branches[sb]);
  std::vector<Arm> rest;
  for (const Arm& a : series_items) {
    if (!(a.form == Arm::Form::kElement && a.element == p.series_element)) rest.push_back(a);
  }
  std::vector<Branch> out;
  for (std::size_t b = 0; b < sb; ++b) out.push_back(net.branches[b]);
  auto add_shunt = [&](Arm arm) {
    if (!out.empty() && out.back().place == Place::kShunt) {
      std::vector<Arm> items = items_of(out.back());
      items.push_back(std::move(arm));
      out.back().arm = joined_arm(Place::kShunt, std::move(items));
    } else {
      out.push_back({Place::kShunt, std::move(arm)});
    }
  };
  const Arm series_part = Arm::of(p.series_element);
  if (p.shunt_first) {
    // [a][b][c] then the rest of the series arm and beyond, scaled.
    out.push_back({Place::kSeries, series_part});
    add_shunt(Arm::of(ci));
    if (!rest.empty()) {
      for (const Arm& a : rest) scale_arm(net, a, k);
      out.push_back({Place::kSeries, joined_arm(Place::kSeries, rest)});
    }
    for (std::size_t b = sb + 1; b < net.branches.size(); ++b) {
      scale_arm(net, net.branches[b].arm, k);
      if (net.branches[b].place == Place::kShunt) {
        add_shunt(net.branches[b].arm);
      } else {
        out.push_back(net.branches[b]);
      }
    }
  } else {
    // The rest of the series arm, then beyond the transformer c, b, a and
    // everything after, scaled.
    if (!rest.empty()) out.push_back({Place::kSeries, joined_arm(Place::kSeries, rest)});
    scale_arm(net, Arm::of(ci), k);
    add_shunt(Arm::of(ci));
    scale_arm(net, series_part, k);
    out.push_back({Place::kSeries, series_part});
    for (std::size_t b = sb + 1; b < net.branches.size(); ++b) {
      scale_arm(net, net.branches[b].arm, k);
      out.push_back(net.branches[b]);
    }
  }
  if (net.far_end == FarEnd::kLoad) net.load_ohms = checked(net.load_ohms * k, "the load");
  net.branches = std::move(out);
  // The element list in ladder order again, the new element at its place.
  Network ordered;
  ordered.source_ohms = net.source_ohms;
  ordered.far_end = net.far_end;
  ordered.load_ohms = net.load_ohms;
  std::vector<std::size_t> index(net.elements.size(), 0);
  std::function<Arm(const Arm&)> renumber = [&](const Arm& a) -> Arm {
    if (a.form == Arm::Form::kElement) {
      index[a.element] = ordered.elements.size();
      ordered.elements.push_back(net.elements[a.element]);
      return Arm::of(index[a.element]);
    }
    std::vector<Arm> parts;
    for (const Arm& part : a.parts) parts.push_back(renumber(part));
    return a.form == Arm::Form::kSeries ? Arm::series(std::move(parts))
                                        : Arm::parallel(std::move(parts));
  };
  for (const Branch& b : net.branches) ordered.branches.push_back({b.place, renumber(b.arm)});
  check_network(ordered);
  assign_nodes(ordered);
  return ordered;
}

namespace {

// The ratio k that a pair can take of `wanted`: as much as its range
// allows, at most kNortonReach of the way to its limit; 1 when it moves the
// level the other way.
double share(const NortonPair& p, double wanted) {
  if (p.shunt_first) {
    if (!(wanted < 1)) return 1;
    const double floor = 1 - kNortonReach * (1 - p.k_limit);
    return std::max(wanted, floor);
  }
  if (!(wanted > 1)) return 1;
  const double ceiling = 1 + kNortonReach * (p.k_limit - 1);
  return std::min(wanted, ceiling);
}

// The pairs between branches [from, to) moved to bring the level beyond
// them by `wanted`; returns the ladder and the ratio still left, and moves
// `to` with the branches inserted.
Network move_level(Network net, std::size_t from, std::size_t& to, double& wanted,
                   const std::set<std::string>& frozen = {}) {
  for (std::size_t b = to; b-- > from;) {
    if (std::fabs(wanted - 1) < 1e-15) break;
    for (const NortonPair& p : norton_pairs(net)) {
      // A pair beyond `to` moves nothing before it; the pair whose shunt
      // element is the branch at `to` itself moves it too (its capacitor
      // kept the pair's, its inductor scaled), so only a capacitor pair.
      if (p.branch != b || p.branch + 1 > to) continue;
      if (p.branch + 1 == to && (p.shunt_first || p.kind != ElementKind::kCapacitor)) continue;
      if (frozen.count(net.elements[p.shunt_element].name) ||
          frozen.count(net.elements[p.series_element].name)) {
        continue;
      }
      const double k = share(p, wanted);
      if (k == 1) continue;
      const std::size_t before = net.branches.size();
      net = norton_transform(net, p, k);
      to += net.branches.size() - before;
      wanted /= k;
      break;
    }
  }
  return net;
}

}  // namespace

Network norton_load(const Network& in, double ohms) {
  check_network(in);
  if (in.far_end != FarEnd::kLoad || in.source_ohms == 0) {
    raise_bad_input("Norton's transformations set the load of a doubly terminated ladder");
  }
  if (!(std::isfinite(ohms) && ohms > 0)) raise_bad_input("the load must be above 0");
  double wanted = ohms / in.load_ohms;
  std::size_t to = in.branches.size();
  Network net = move_level(in, 0, to, wanted);
  // A pair moved once may take the rest of the ratio in a second pass.
  to = net.branches.size();
  net = move_level(std::move(net), 0, to, wanted);
  if (std::fabs(wanted - 1) > 1e-12) {
    raise_bad_input("Norton's transformations of this ladder's like pairs move its load only to " +
                    figure(ohms / wanted) + " ohm, not " + figure(ohms));
  }
  net.load_ohms = ohms;
  return net;
}

Network norton_resonators(const Network& in, double henries, std::optional<double> load_ohms) {
  check_network(in);
  if (!(std::isfinite(henries) && henries > 0)) {
    raise_bad_input("the resonator inductance must be finite and above 0");
  }
  Network net = in;
  std::size_t previous = 0;
  int count = 0;
  std::set<std::string> frozen;
  for (std::size_t b = 0; b < net.branches.size(); ++b) {
    const Branch& br = net.branches[b];
    if (br.place != Place::kShunt || br.arm.form != Arm::Form::kParallel ||
        br.arm.parts.size() != 2 || br.arm.parts[0].form != Arm::Form::kElement ||
        br.arm.parts[1].form != Arm::Form::kElement) {
      continue;
    }
    const Element& e0 = net.elements[br.arm.parts[0].element];
    const Element& e1 = net.elements[br.arm.parts[1].element];
    if (e0.kind == e1.kind) continue;
    ++count;
    const Element& inductor = e0.kind == ElementKind::kInductor ? e0 : e1;
    double wanted = henries / inductor.value;
    const std::string name = inductor.name;
    std::size_t to = b;
    net = move_level(std::move(net), previous, to, wanted, frozen);
    frozen.insert(name);
    if (std::fabs(wanted - 1) > 1e-12) {
      raise_bad_input("resonator " + std::to_string(count) +
                      " (to ground): the like pairs before it move its inductance only to " +
                      figure(henries / wanted) + " H, not " + figure(henries));
    }
    b = to;
    // The pairs from this resonator on move the next one (its inductor
    // kept: an inductor pair of it is left alone).
    previous = to;
  }
  if (count == 0) raise_bad_input("the ladder has no resonator to ground (L parallel to C)");
  if (load_ohms && net.far_end == FarEnd::kLoad) {
    double wanted = *load_ohms / net.load_ohms;
    std::size_t to = net.branches.size();
    Network moved = move_level(net, previous, to, wanted, frozen);
    if (std::fabs(wanted - 1) <= 1e-12) {
      moved.load_ohms = *load_ohms;
      net = std::move(moved);
    }
  }
  return net;
}

}  // namespace zl
