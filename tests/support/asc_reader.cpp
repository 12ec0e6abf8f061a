#include "tests/support/asc_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zl::test {

namespace {

using Point = std::pair<long, long>;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A number as SPICE writes it, with LTspice's scale letters.
double spice_value(const std::string& text) {
  const char* s = text.c_str();
  char* end = nullptr;
  double v = std::strtod(s, &end);
  if (end == s) fail("not a number: \"" + text + "\"");
  std::string rest = upper(end);
  static const std::vector<std::pair<std::string, double>> scales = {
      {"MEG", 1e6}, {"F", 1e-15}, {"P", 1e-12}, {"N", 1e-9}, {"U", 1e-6},
      {"M", 1e-3},  {"K", 1e3},   {"G", 1e9},   {"T", 1e12}};
  for (const auto& [letters, scale] : scales) {
    if (rest.rfind(letters, 0) == 0) {
      v *= scale;
      rest.erase(0, letters.size());
      break;
    }
  }
  if (!rest.empty()) fail("trailing text in number \"" + text + "\"");
  return v;
}

class Joins {
 public:
  int id(const Point& p) {
    const auto [it, added] = ids_.emplace(p, static_cast<int>(parent_.size()));
    if (added) parent_.push_back(it->second);
    return it->second;
  }
  void join(const Point& a, const Point& b) {
    const int x = root(id(a)), y = root(id(b));
    parent_[x] = y;
  }
  int root(int i) {
    while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
    return i;
  }
  bool holds(const Point& p) const { return ids_.count(p) != 0; }
  const std::map<Point, int>& points() const { return ids_; }

 private:
  std::map<Point, int> ids_;
  std::vector<int> parent_;
};

struct Symbol {
  std::string type;  // res, cap, ind, voltage
  Point origin;
  std::string rotation;
  std::map<std::string, std::string> attrs;  // InstName, Value, SpiceLine
  Point pin[2];
};

// The R0 pin offsets of the standard symbols.
std::pair<Point, Point> offsets(const std::string& type) {
  if (type == "res" || type == "ind") return {{16, 16}, {16, 96}};
  if (type == "cap") return {{16, 0}, {16, 64}};
  if (type == "voltage") return {{0, 16}, {0, 96}};
  fail("unknown symbol " + type);
}

Point turned(Point p, const std::string& rotation) {
  if (rotation.size() < 2 || (rotation[0] != 'R' && rotation[0] != 'M')) {
    fail("bad rotation " + rotation);
  }
  if (rotation[0] == 'M') p.first = -p.first;
  const std::string deg = rotation.substr(1);
  int turns = 0;
  if (deg == "0") turns = 0;
  else if (deg == "90") turns = 1;
  else if (deg == "180") turns = 2;
  else if (deg == "270") turns = 3;
  else fail("bad rotation " + rotation);
  for (int k = 0; k < turns; ++k) p = {-p.second, p.first};
  return p;
}

bool on_segment(const Point& p, const Point& a, const Point& b) {
  if (a.first == b.first) {
    return p.first == a.first && p.second >= std::min(a.second, b.second) &&
           p.second <= std::max(a.second, b.second);
  }
  if (a.second == b.second) {
    return p.second == a.second && p.first >= std::min(a.first, b.first) &&
           p.first <= std::max(a.first, b.first);
  }
  // A slanted wire: on it only where the cross product vanishes.
  const long cross = (b.first - a.first) * (p.second - a.second) -
                     (b.second - a.second) * (p.first - a.first);
  return cross == 0 && p.first >= std::min(a.first, b.first) &&
         p.first <= std::max(a.first, b.first) &&
         p.second >= std::min(a.second, b.second) &&
         p.second <= std::max(a.second, b.second);
}

std::string rest_of(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  const std::size_t start = rest.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : rest.substr(start);
}

}  // namespace

FlatCircuit read_asc(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != "Version 4") fail("no \"Version 4\" line");
  std::vector<std::pair<Point, Point>> wires;
  std::vector<std::pair<Point, std::string>> flags;
  std::vector<Symbol> symbols;
  FlatCircuit c;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "SHEET") continue;
    if (word == "WIRE") {
      long x1, y1, x2, y2;
      if (!(in >> x1 >> y1 >> x2 >> y2)) fail("bad WIRE: " + line);
      wires.push_back({{x1, y1}, {x2, y2}});
    } else if (word == "FLAG") {
      long x, y;
      std::string name;
      if (!(in >> x >> y >> name)) fail("bad FLAG: " + line);
      flags.push_back({{x, y}, name});
    } else if (word == "SYMBOL") {
      Symbol s;
      if (!(in >> s.type >> s.origin.first >> s.origin.second >> s.rotation)) {
        fail("bad SYMBOL: " + line);
      }
      const auto [a, b] = offsets(s.type);
      for (int k = 0; k < 2; ++k) {
        const Point o = turned(k == 0 ? a : b, s.rotation);
        s.pin[k] = {s.origin.first + o.first, s.origin.second + o.second};
      }
      symbols.push_back(s);
    } else if (word == "SYMATTR") {
      if (symbols.empty()) fail("SYMATTR before any SYMBOL");
      std::string key;
      in >> key;
      symbols.back().attrs[key] = rest_of(in);
    } else if (word == "WINDOW") {
      if (symbols.empty()) fail("WINDOW before any SYMBOL");
    } else if (word == "TEXT") {
      long x, y;
      std::string align, size;
      if (!(in >> x >> y >> align >> size)) fail("bad TEXT: " + line);
      const std::string t = rest_of(in);
      if (t.empty()) fail("empty TEXT");
      if (t[0] == '!') {
        c.directives.push_back(t.substr(1));
      } else if (t[0] == ';') {
        c.comments.push_back(t.substr(1));
      } else {
        fail("TEXT neither directive nor comment: " + line);
      }
    } else {
      fail("unknown line: " + line);
    }
  }

  // The joins: a wire's ends, and every point that lies on a wire.
  Joins joins;
  std::vector<Point> points;
  for (const auto& [a, b] : wires) {
    joins.join(a, b);
    points.push_back(a);
    points.push_back(b);
  }
  for (const Symbol& s : symbols) {
    points.push_back(s.pin[0]);
    points.push_back(s.pin[1]);
    joins.id(s.pin[0]);
    joins.id(s.pin[1]);
  }
  for (const auto& [p, name] : flags) points.push_back(p);
  for (const Point& p : points) {
    for (const auto& [a, b] : wires) {
      if (on_segment(p, a, b)) joins.join(p, a);
    }
  }
  // Pins and flags must touch something: a wire (joined above) or another
  // pin at the same point.
  std::map<Point, int> pins_at;
  for (const Symbol& s : symbols) {
    ++pins_at[s.pin[0]];
    ++pins_at[s.pin[1]];
  }
  auto on_wire = [&](const Point& p) {
    for (const auto& [a, b] : wires) {
      if (on_segment(p, a, b)) return true;
    }
    return false;
  };
  for (const Symbol& s : symbols) {
    for (const Point& p : s.pin) {
      if (!on_wire(p) && pins_at[p] < 2) {
        fail("pin of " + (s.attrs.count("InstName") ? s.attrs.at("InstName") : s.type) + " at (" + std::to_string(p.first) +
             "," + std::to_string(p.second) + ") joins nothing");
      }
    }
  }
  std::map<int, std::string> net_name;
  for (const auto& [p, name] : flags) {
    if (!on_wire(p) && pins_at.count(p) == 0) {
      fail("flag " + name + " at (" + std::to_string(p.first) + "," +
           std::to_string(p.second) + ") is on nothing");
    }
    const int r = joins.root(joins.id(p));
    const auto [it, added] = net_name.emplace(r, name);
    if (!added && it->second != name) {
      fail("flags " + it->second + " and " + name + " on one net");
    }
  }
  // Nets flagged by one name are one net.
  std::map<std::string, int> root_of_name;
  std::map<int, int> merged;  // root -> root of the first net of its name
  for (const auto& [r, name] : net_name) {
    const auto [it, added] = root_of_name.emplace(name, r);
    merged[r] = it->second;
  }
  std::set<std::string> flag_names;
  for (const auto& [p, name] : flags) flag_names.insert(upper(name));
  int unnamed = 0;
  std::map<int, std::string> auto_name;
  auto net_of = [&](const Point& p) -> std::string {
    int r = joins.root(joins.id(p));
    if (merged.count(r)) r = merged[r];
    const auto named = net_name.find(r);
    if (named != net_name.end()) return named->second;
    auto [it, added] = auto_name.emplace(r, "");
    if (added) {
      // A name no flag has, ignoring case as SPICE does.
      do {
        it->second = "N" + std::to_string(++unnamed);
      } while (flag_names.count(upper(it->second)) != 0);
    }
    return it->second;
  };

  for (const Symbol& s : symbols) {
    const auto name_it = s.attrs.find("InstName");
    const auto value_it = s.attrs.find("Value");
    if (name_it == s.attrs.end() || value_it == s.attrs.end()) {
      fail("a " + s.type + " without InstName or Value");
    }
    FlatElement e;
    e.name = upper(name_it->second);
    e.a = net_of(s.pin[0]);
    e.b = net_of(s.pin[1]);
    if (e.a == e.b) fail(e.name + " has both pins on net " + e.a);
    std::string spice_line;
    if (s.attrs.count("SpiceLine")) spice_line = s.attrs.at("SpiceLine");
    if (s.type == "voltage") {
      e.kind = 'V';
      const std::string v = value_it->second;
      if (v == "0") {
        e.value = 0;
      } else if (v.rfind("AC ", 0) == 0) {
        e.value = spice_value(v.substr(3));
      } else {
        fail("source value \"" + v + "\"");
      }
      c.elements.push_back(e);
      continue;
    }
    e.value = spice_value(value_it->second);
    e.kind = s.type == "res" ? 'R' : s.type == "cap" ? 'C' : 'L';
    auto parameter = [&](const std::string& key) -> std::pair<bool, double> {
      const std::size_t at = spice_line.find(key + "=");
      if (at == std::string::npos) return {false, 0};
      std::istringstream v(spice_line.substr(at + key.size() + 1));
      std::string number;
      v >> number;
      return {true, spice_value(number)};
    };
    if (e.kind == 'L') {
      const auto [given, r] = parameter("Rser");
      if (!given) fail(e.name + " has no Rser: LTspice would give it one");
      if (r != 0) {
        const std::string mid = "Q_" + e.name;
        FlatElement rq{"RQ_" + e.name, 'R', r, mid, e.b};
        e.b = mid;
        c.elements.push_back(e);
        c.elements.push_back(rq);
        continue;
      }
    } else if (e.kind == 'C') {
      const auto [given, r] = parameter("Rpar");
      if (given) c.elements.push_back({"RQ_" + e.name, 'R', r, e.a, e.b});
    }
    c.elements.push_back(e);
  }
  return c;
}

FlatCircuit read_deck(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);  // the title
  FlatCircuit c;
  std::vector<FlatElement> sub;
  bool in_sub = false, in_control = false;
  std::vector<std::string> x1;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '*') continue;
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    if (w.empty()) continue;
    const std::string head = upper(w[0]);
    if (head == ".CONTROL") in_control = true;
    if (in_control) {
      if (head == ".ENDC") in_control = false;
      continue;
    }
    if (head == ".SUBCKT") {
      if (w.size() != 4 || w[1] != "zladder" || w[2] != "in" || w[3] != "out") {
        fail("subckt line: " + line);
      }
      in_sub = true;
      continue;
    }
    if (head == ".ENDS") {
      in_sub = false;
      continue;
    }
    if (head == ".END") break;
    if (head[0] == 'X') {
      x1 = w;
      continue;
    }
    FlatElement e;
    e.name = head;
    e.kind = head[0];
    if (w.size() < 4) fail("short element line: " + line);
    e.a = w[1];
    e.b = w[2];
    if (e.kind == 'V') {
      // "VS n+ n- DC 0 AC 1" or "VSHORT out 0 DC 0"
      e.value = 0;
      for (std::size_t k = 3; k + 1 < w.size(); ++k) {
        if (upper(w[k]) == "AC") e.value = spice_value(w[k + 1]);
      }
    } else {
      if (w[3].find('{') != std::string::npos) fail("an expression value: " + line);
      e.value = spice_value(w[3]);
    }
    (in_sub ? sub : c.elements).push_back(e);
  }
  if (x1.size() != 4 || x1[3] != "zladder") fail("no X1 line");
  for (FlatElement e : sub) {
    for (std::string* n : {&e.a, &e.b}) {
      if (*n == "in") *n = x1[1];
      else if (*n == "out") *n = x1[2];
      else if (*n != "0") *n = "X1." + *n;
    }
    c.elements.push_back(e);
  }
  return c;
}

namespace {

bool is_dc_path(const FlatElement& e) {
  return e.kind == 'R' && e.name.rfind("RDC_", 0) == 0 && e.name != "RDC_OUT";
}

// The DC group of every node: joined by every element but capacitors and
// the DC-path resistors.
std::map<std::string, std::string> dc_groups(const FlatCircuit& c) {
  std::map<std::string, std::string> parent;
  std::function<std::string(const std::string&)> root = [&](const std::string& n) {
    parent.emplace(n, n);
    return parent[n] == n ? n : parent[n] = root(parent[n]);
  };
  for (const FlatElement& e : c.elements) {
    root(e.a);
    root(e.b);
    if (e.kind != 'C' && !is_dc_path(e)) parent[root(e.a)] = root(e.b);
  }
  std::map<std::string, std::string> g;
  for (auto& [n, p] : parent) g[n] = root(n);
  return g;
}

bool same_value(double x, double y) {
  return x == y || std::fabs(x - y) <= 1e-12 * std::max(std::fabs(x), std::fabs(y));
}

// The inductors with their series loss resistors as one element each:
// the resistor's value in `loss`, keyed by the inductor's name.
FlatCircuit folded_losses(const FlatCircuit& c, std::map<std::string, double>& loss) {
  std::map<std::string, int> degree;
  for (const FlatElement& e : c.elements) {
    ++degree[e.a];
    ++degree[e.b];
  }
  std::map<std::string, const FlatElement*> by_name;
  for (const FlatElement& e : c.elements) by_name[upper(e.name)] = &e;
  FlatCircuit out = c;
  out.elements.clear();
  std::set<std::string> dropped;
  std::map<std::string, FlatElement> replaced;
  for (const FlatElement& e : c.elements) {
    if (e.kind != 'L') continue;
    const auto r = by_name.find("RQ_" + upper(e.name));
    if (r == by_name.end()) continue;
    const FlatElement& q = *r->second;
    for (const std::string& mid : {e.a, e.b}) {
      if (mid == "0" || degree[mid] != 2 || (q.a != mid && q.b != mid)) continue;
      FlatElement f = e;
      f.a = mid == e.a ? e.b : e.a;
      f.b = q.a == mid ? q.b : q.a;
      replaced[upper(e.name)] = f;
      dropped.insert(upper(q.name));
      loss[upper(e.name)] = q.value;
      break;
    }
  }
  for (const FlatElement& e : c.elements) {
    const std::string n = upper(e.name);
    if (dropped.count(n)) continue;
    out.elements.push_back(replaced.count(n) ? replaced[n] : e);
  }
  return out;
}

}  // namespace

std::string circuit_difference(const FlatCircuit& a_in, const FlatCircuit& b_in,
                               std::map<std::string, std::string>* node_map) {
  std::map<std::string, double> loss_a, loss_b;
  const FlatCircuit fa = folded_losses(a_in, loss_a);
  const FlatCircuit fb = folded_losses(b_in, loss_b);
  if (loss_a.size() != loss_b.size()) return "other inductors with loss resistors";
  for (const auto& [name, r] : loss_a) {
    const auto it = loss_b.find(name);
    if (it == loss_b.end()) return name + ": a loss resistor in the first circuit only";
    if (!same_value(r, it->second)) return name + ": loss resistors differ";
  }
  const FlatCircuit& a = fa;
  const FlatCircuit& b = fb;
  std::map<std::string, const FlatElement*> in_b;
  for (const FlatElement& e : b.elements) {
    if (is_dc_path(e)) continue;
    if (!in_b.emplace(upper(e.name), &e).second) return "two elements " + e.name;
  }
  std::map<std::string, std::string> a_to_b, b_to_a;
  a_to_b["0"] = "0";
  b_to_a["0"] = "0";
  auto map_node = [&](const std::string& x, const std::string& y) -> std::string {
    const auto [i, added_a] = a_to_b.emplace(x, y);
    if (i->second != y) return "node " + x + " is both " + i->second + " and " + y;
    const auto [j, added_b] = b_to_a.emplace(y, x);
    if (j->second != x) return "nodes " + j->second + " and " + x + " are both " + y;
    return "";
  };
  // Elements in an order that reaches each from a node already mapped
  // (ground first), so that a two-terminal element's way round follows
  // from the mapping; a source keeps its sign.
  std::vector<const FlatElement*> pending;
  for (const FlatElement& e : a.elements) {
    if (is_dc_path(e)) continue;
    const auto it = in_b.find(upper(e.name));
    if (it == in_b.end()) return e.name + " only in the first circuit";
    const FlatElement& f = *it->second;
    if (e.kind != f.kind) return e.name + ": kinds differ";
    if (e.kind != 'V' && !same_value(e.value, f.value)) {
      return e.name + ": values " + std::to_string(e.value) + " and " +
             std::to_string(f.value);
    }
    pending.push_back(&e);
  }
  const std::size_t matched = pending.size();
  while (!pending.empty()) {
    std::vector<const FlatElement*> later;
    for (const FlatElement* e : pending) {
      const FlatElement& f = *in_b.at(upper(e->name));
      const bool a_known = a_to_b.count(e->a) != 0, b_known = a_to_b.count(e->b) != 0;
      if (!a_known && !b_known) {
        later.push_back(e);
        continue;
      }
      bool swapped = false;
      if (e->kind != 'V') {
        swapped = (a_known && a_to_b[e->a] == f.b) || (!a_known && b_known && a_to_b[e->b] == f.a);
      }
      std::string d = map_node(e->a, swapped ? f.b : f.a);
      if (d.empty()) d = map_node(e->b, swapped ? f.a : f.b);
      if (!d.empty()) return e->name + ": " + d;
    }
    if (later.size() == pending.size()) {
      // Nothing reached from the nodes mapped so far: take the first as it
      // stands and go on.
      const FlatElement* e = later.front();
      const FlatElement& f = *in_b.at(upper(e->name));
      std::string d = map_node(e->a, f.a);
      if (d.empty()) d = map_node(e->b, f.b);
      if (!d.empty()) return e->name + ": " + d;
      later.erase(later.begin());
    }
    pending = later;
  }
  if (node_map) *node_map = a_to_b;
  if (matched != in_b.size()) return "elements only in the second circuit";

  // The DC paths, as groups.
  const auto ga = dc_groups(a), gb = dc_groups(b);
  auto group_nodes = [](const std::map<std::string, std::string>& g,
                        const std::string& n) {
    std::set<std::string> s;
    const std::string r = g.at(n);
    for (const auto& [m, root] : g) {
      if (root == r) s.insert(m);
    }
    return s;
  };
  std::multiset<std::pair<std::set<std::string>, double>> paths_a, paths_b;
  for (const FlatElement& e : a.elements) {
    if (!is_dc_path(e)) continue;
    const std::string n = e.a == "0" ? e.b : e.a;
    if ((e.a == "0") == (e.b == "0")) return e.name + " does not join ground";
    std::set<std::string> mapped;
    for (const std::string& m : group_nodes(ga, n)) {
      const auto it = a_to_b.find(m);
      if (it == a_to_b.end()) return e.name + ": node " + m + " not in the other circuit";
      mapped.insert(it->second);
    }
    paths_a.insert({mapped, e.value});
  }
  for (const FlatElement& e : b.elements) {
    if (!is_dc_path(e)) continue;
    const std::string n = e.a == "0" ? e.b : e.a;
    if ((e.a == "0") == (e.b == "0")) return e.name + " does not join ground";
    paths_b.insert({group_nodes(gb, n), e.value});
  }
  if (paths_a.size() != paths_b.size()) {
    return std::to_string(paths_a.size()) + " and " + std::to_string(paths_b.size()) +
           " DC-path resistors";
  }
  auto ia = paths_a.begin();
  for (auto ib = paths_b.begin(); ib != paths_b.end(); ++ia, ++ib) {
    if (ia->first != ib->first || !same_value(ia->second, ib->second)) {
      return "the DC-path resistors join other groups or differ in value";
    }
  }
  return "";
}

}  // namespace zl::test
