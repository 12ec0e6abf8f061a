/*
 * Rebuilds a ladder from the JSON of a design result and computes or prints its responses.
 * result_network() takes each element as an edge between two named nodes, merges edges until no
 * merge is left, and walks the remaining arms from "in" to get the branches in order.
 * Terminations, standard values, Q and parasitics go into the same Network, which
 * network_response() and result_touchstone_text() then take with frequencies in hertz.
 * result_sweep_hz() needs no Network: it derives its frequencies from the band edges in the JSON.
 * JSON that does not describe a ladder is refused, not repaired.
 */
#include "api/result_network.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "analysis/band_plan.h"
#include "analysis/parasitics.h"
#include "analysis/response.h"
#include "analysis/scattering.h"
#include "api/frequency_unit.h"
#include "common/failure.h"
#include "design/band_sweep.h"
#include "export/touchstone.h"

namespace zl {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
// Elements of a result: the largest ladder made has 58 (a band-pass of
// order 20); the reduction below takes some n^3 steps, so a crafted list
// is held to a few milliseconds.
constexpr std::size_t kMaxElements = 256;
// Checked in network_response() before its arrays are reserved, so the length of the caller's list
// bounds both memory and time.
constexpr std::size_t kMaxFrequencies = 1000000;

[[noreturn]] void refuse(const std::string& what) {
  raise_bad_input("The result's circuit: " + what);
}

// The reference points into `j`, which must outlive it. A key that is present but null passes
// here; the caller decides what null means.
const nlohmann::json& member(const nlohmann::json& j, const char* key) {
  if (!j.is_object() || !j.contains(key)) refuse(std::string("no \"") + key + "\"");
  return j.at(key);
}

std::string text_member(const nlohmann::json& j, const char* key) {
  const nlohmann::json& v = member(j, key);
  if (!v.is_string()) refuse(std::string("\"") + key + "\" is not a string");
  return v.get<std::string>();
}

double number(const nlohmann::json& v, const std::string& what) {
  if (!v.is_number()) refuse(what + " is not a number");
  return v.get<double>();
}

double positive(const nlohmann::json& v, const std::string& what) {
  const double x = number(v, what);
  // Written as !(x > 0) so that a NaN, for which every comparison is false, is refused along with
  // 0 and negative numbers.
  if (!(x > 0) || !std::isfinite(x)) refuse(what + " is not finite and above 0");
  return x;
}

// An arm between two nodes while the circuit is reduced.
struct Edge {
  // The ends are node names in no particular order. A merged edge is marked not live instead of
  // being erased, so indices into the list stay valid.
  std::string a, b;
  Arm arm;
  bool live = true;
};

// The combination of two arms in one form, its parts flattened when they
// are of that form already (so that the tree stays as shallow as the
// ladder's own).
Arm combined(Arm::Form form, const Arm& x, const Arm& y) {
  std::vector<Arm> parts;
  for (const Arm* p : {&x, &y}) {
    // A series arm of L1 and C1 joined in series with L2 becomes one series arm of L1, C1, L2, not
    // a series arm inside another. The parts of x stay ahead of those of y.
    if (p->form == form) {
      parts.insert(parts.end(), p->parts.begin(), p->parts.end());
    } else {
      parts.push_back(*p);
    }
  }
  return form == Arm::Form::kSeries ? Arm::series(std::move(parts))
                                    : Arm::parallel(std::move(parts));
}

// Ground and the two ports are kept even when just two arms meet there: the walk in
// result_network() starts at "in", tells shunt arms by "0" and has to end at a port.
bool terminal(const std::string& node) {
  return node == "0" || node == "in" || node == "out";
}

bool joins(const Edge& e, const std::string& u, const std::string& v) {
  return (e.a == u && e.b == v) || (e.a == v && e.b == u);
}

// The edge must touch `node`; otherwise its first end comes back. The result is a reference into
// the edge and changes when the edge is rewired.
const std::string& other_end(const Edge& e, const std::string& node) {
  return e.a == node ? e.b : e.a;
}

// One reduction: two arms between the same nodes made one parallel arm, or
// the two arms of an inner node of degree two made one series arm. False
// when none is left.
bool reduce_once(std::vector<Edge>& edges) {
  // Parallel pairs go first, so once the series step is reached, the number of arms at a node is
  // also the number of different neighbours it has. Each successful call leaves one live edge
  // less, which bounds the caller's loop at one call per element.
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (!edges[i].live) continue;
    for (std::size_t k = i + 1; k < edges.size(); ++k) {
      if (edges[k].live && joins(edges[k], edges[i].a, edges[i].b)) {
        edges[i].arm = combined(Arm::Form::kParallel, edges[i].arm, edges[k].arm);
        edges[k].live = false;
        return true;
      }
    }
  }
  std::map<std::string, std::vector<std::size_t>> at;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (!edges[i].live) continue;
    at[edges[i].a].push_back(i);
    at[edges[i].b].push_back(i);
  }
  // An inner node with three or more arms is left alone: it is a node of the line. With L from 1
  // to 2 and C from 2 to 0, node 2 has two arms, so both become one series arm from 1 to 0, a
  // resonant shunt.
  for (const auto& [node, list] : at) {
    if (terminal(node)) continue;
    // A dead end carries no current and has no place in a ladder, so it is refused instead of
    // dropped.
    if (list.size() == 1) refuse("node " + node + " joins one element only");
    if (list.size() != 2) continue;
    Edge& x = edges[list[0]];
    Edge& y = edges[list[1]];
    // Copied as strings before x is rewired, since other_end() returns references into the edges.
    const std::string u = other_end(x, node), v = other_end(y, node);
    x.arm = combined(Arm::Form::kSeries, x.arm, y.arm);
    x.a = u;
    x.b = v;
    y.live = false;
    if (u == v) refuse("node " + u + " is joined to itself");
    return true;
  }
  return false;
}

}  // namespace

Network result_network(const nlohmann::json& result) {
  Network net;
  const nlohmann::json& elements = member(result, "elements");
  // An empty list is refused as well, so the steps below have at least one element to work with.
  if (!elements.is_array() || elements.empty()) refuse("\"elements\" is not a list of elements");
  if (elements.size() > kMaxElements) {
    refuse("more than " + std::to_string(kMaxElements) + " elements");
  }
  std::vector<Edge> edges;
  std::set<std::string> names;
  for (const nlohmann::json& e : elements) {
    const std::string name = text_member(e, "name");
    const std::string kind = text_member(e, "kind");
    if (kind != "C" && kind != "L") refuse("element " + name + " is neither C nor L");
    // Names have to be unique because the messages, here and below, identify an element by its
    // name alone.
    if (!names.insert(name).second) refuse("two elements named " + name);
    const double value = positive(member(e, "value"), "the value of " + name);
    Edge edge;
    edge.a = text_member(e, "from");
    edge.b = text_member(e, "to");
    if (edge.a == edge.b) refuse("element " + name + " joins node " + edge.a + " to itself");
    // add_element() appends to net.elements, so back() just below is this element, and
    // net.elements keeps the order of the JSON list. The standard values rely on that order.
    edge.arm = Arm::of(add_element(net, name,
                                   kind == "C" ? ElementKind::kCapacitor : ElementKind::kInductor,
                                   value));
    net.elements.back().from = edge.a;
    net.elements.back().to = edge.b;
    edges.push_back(std::move(edge));
  }
  // Standard values, in the order of the elements.
  if (result.contains("eseries")) {
    const nlohmann::json& list = result.at("eseries");
    if (!list.is_array() || list.size() != net.elements.size()) {
      refuse("\"eseries\" is not one value per element");
    }
    // Matched by position, not by name. This overwrites the designed values before set_quality()
    // and set_parasitics() are called, so both work on the standard values.
    for (std::size_t i = 0; i < list.size(); ++i) {
      net.elements[i].value =
          positive(member(list[i], "standard"), "the standard value of " + net.elements[i].name);
    }
  }

  while (reduce_once(edges)) {
  }
  // The line from "in": at each line node its arm to ground, then the series
  // arm to the next node.
  std::string node = "in";
  std::set<std::string> visited;
  std::size_t used = 0;
  std::vector<bool> taken(edges.size(), false);
  for (;;) {
    // Arriving at a node a second time means a loop in the circuit. Refusing it also guarantees
    // that the walk ends.
    if (!visited.insert(node).second) refuse("the line returns to node " + node);
    std::optional<std::size_t> shunt, series;
    for (std::size_t i = 0; i < edges.size(); ++i) {
      // `taken` hides the arm just crossed; without it the walk would see the way back as a second
      // series arm and report a branch.
      if (!edges[i].live || taken[i] || (edges[i].a != node && edges[i].b != node)) continue;
      if (other_end(edges[i], node) == "0") {
        // No earlier shunt can be overwritten here: after the reduction, at most one live arm
        // joins a node to ground.
        shunt = i;
      } else if (series) {
        refuse("node " + node + " branches: the circuit is no ladder");
      } else {
        series = i;
      }
    }
    // The shunt goes in ahead of the series arm, so the branches run from the source to the far
    // end. For L1 from in to 1, C1 from 1 to 0 and L2 from 1 to out, the walk gives series L1,
    // shunt C1, series L2.
    if (shunt) {
      net.branches.push_back({Place::kShunt, edges[*shunt].arm});
      taken[*shunt] = true;
      ++used;
    }
    if (!series) break;
    net.branches.push_back({Place::kSeries, edges[*series].arm});
    taken[*series] = true;
    ++used;
    node = other_end(edges[*series], node);
  }
  // The walk sees only what hangs on the line from "in". Comparing its count with the live edges
  // finds arms elsewhere, such as one between two nodes that the line does not reach.
  std::size_t live = 0;
  for (const Edge& e : edges) live += e.live ? 1 : 0;
  if (used != live) refuse("some elements are off the line from \"in\": the circuit is no ladder");
  // Ending at "in" is accepted when the walk never left it: a single capacitor from "in" to ground
  // has no series arm, and "in" is then both ends of the line.
  if (node != "out" && !(node == "in" && !visited.count("out"))) {
    refuse("the line from \"in\" ends at node " + node + ", not at \"out\"");
  }

  const nlohmann::json& source = member(result, "source_ohms");
  const double rs = number(source, "\"source_ohms\"");
  // Unlike the load, a source of exactly 0 ohms is allowed.
  if (!(rs >= 0) || !std::isfinite(rs)) refuse("\"source_ohms\" is not finite and at least 0");
  net.source_ohms = rs;
  const nlohmann::json& load = member(result, "load_ohms");
  // A null load means that there is no load resistor. natural_far_end() then picks the far end
  // from the network, which has its branches in place by now.
  if (load.is_null()) {
    net.far_end = natural_far_end(net);
  } else {
    net.far_end = FarEnd::kLoad;
    net.load_ohms = positive(load, "\"load_ohms\"");
  }

  // The Q of the parts, as the design's responses took it.
  if (result.contains("analysis") && result.at("analysis").is_object() &&
      result.at("analysis").contains("q")) {
    const nlohmann::json& q = result.at("analysis").at("q");
    const auto q_of = [&](const char* key) {
      const nlohmann::json& v = member(q, key);
      // Null stands for a lossless part, passed on as an infinite Q. The key itself must be there,
      // since member() refuses a missing one.
      return v.is_null() ? std::numeric_limits<double>::infinity()
                         : positive(v, std::string("analysis.q.") + key);
    };
    const nlohmann::json& at = member(q, "q_at_hz");
    // The frequency of the Q becomes an angular one: 1e6 Hz gives about 6.283e6 rad/s. Null
    // becomes 0.
    const double loss_w = at.is_null() ? 0 : kTwoPi * positive(at, "analysis.q.q_at_hz");
    set_quality(net, q_of("q_inductor"), q_of("q_capacitor"), loss_w);
  }
  // The parts' parasitics, set from the values as the design set them.
  if (result.contains("analysis") && result.at("analysis").is_object() &&
      result.at("analysis").contains("parasitics")) {
    const nlohmann::json& p = result.at("analysis").at("parasitics");
    const auto given = [&](const nlohmann::json& o, const char* key, const std::string& where) {
      const nlohmann::json& v = member(o, key);
      // Null leaves the figure unset, which is different from a figure of 0. `where` only
      // completes the path named in a refusal.
      return v.is_null() ? std::optional<double>() : std::optional<double>(number(v, where + key));
    };
    LadderParasitics lp;
    lp.uniform = {given(p, "l_srf_hz", "analysis.parasitics."),
                  given(p, "c_esl_h", "analysis.parasitics."),
                  given(p, "c_esr_ohm", "analysis.parasitics.")};
    if (p.contains("parts")) {
      const nlohmann::json& parts = member(p, "parts");
      if (!parts.is_array()) refuse("\"analysis.parasitics.parts\" is not a list");
      for (const nlohmann::json& e : parts) {
        if (e.is_null()) {
          // A null entry still takes its place in the list, so the entries after it keep their
          // positions.
          lp.per_element.emplace_back();
        } else {
          const std::string where = "analysis.parasitics.parts[].";
          lp.per_element.push_back(PartParasitics{given(e, "srf_hz", where),
                                                  given(e, "esl_h", where),
                                                  given(e, "esr_ohm", where)});
        }
      }
    }
    set_parasitics(net, lp);
  }
  // Comes last, when elements, branches, terminations, Q and parasitics are all in place.
  check_network(net);
  return net;
}

ResponseArrays network_response(const Network& net, const std::vector<double>& frequency_hz) {
  if (frequency_hz.size() > kMaxFrequencies) {
    raise_bad_input("more than " + std::to_string(kMaxFrequencies) + " frequencies");
  }
  std::vector<double> w;
  w.reserve(frequency_hz.size());
  for (double f : frequency_hz) {
    // Refused before any response is computed, and with the number in the message, as the list may
    // be long. 0 Hz is refused too.
    if (!(f > 0) || !std::isfinite(f)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.9g", f);
      raise_bad_input(std::string("frequency ") + buf + " Hz is not finite and above 0");
    }
    w.push_back(kTwoPi * f);
  }
  ResponseArrays r;
  r.frequency_hz = frequency_hz;
  // Both calls get the same `w`, so entry i of each belongs to frequency_hz[i], and the arrays of
  // the result share that index.
  const std::vector<Response<double>> sw = sweep(net, w);
  const std::vector<SParameters> s = scattering(net, w);
  const std::size_t n = frequency_hz.size();
  r.insertion_loss_db.reserve(n);
  r.return_loss_db.reserve(n);
  r.group_delay_s.reserve(n);
  r.s11.reserve(n);
  r.s21.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Only a NaN is refused. An infinite loss passes, as where nothing is transmitted.
    if (std::isnan(sw[i].loss_db) || std::isnan(sw[i].return_loss_db) ||
        std::isnan(sw[i].group_delay)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.9g", frequency_hz[i]);
      raise_bad_input(std::string("The responses at ") + buf +
                      " Hz are out of the range of a double");
    }
    r.insertion_loss_db.push_back(sw[i].loss_db);
    r.return_loss_db.push_back(sw[i].return_loss_db);
    r.group_delay_s.push_back(sw[i].group_delay);
    r.s11.push_back(s[i].s11);
    r.s21.push_back(s[i].s21);
  }
  return r;
}

std::string result_touchstone_text(const nlohmann::json& result, const Network& net,
                                   const std::vector<double>& frequency_hz) {
  // Strings appear without their quotes and a list without its brackets: [1.5,2.5] becomes "1.5,
  // 2.5". Anything else is shown as its JSON, so a missing load reads "null".
  const auto shown = [](const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_array()) {
      std::string s;
      for (const nlohmann::json& x : v) s += (s.empty() ? "" : ", ") + x.dump();
      return s;
    }
    return v.dump();
  };
  TouchstoneOptions t;
  const auto get = [&](const char* key) {
    // A missing key shows as "?" instead of being refused, because these texts only go into the
    // comments of the output. The data come from `net` and `frequency_hz`.
    return result.is_object() && result.contains(key) ? shown(result.at(key)) : std::string("?");
  };
  t.comments.push_back("zladder: order " + get("order") + " " + get("type") + ", " +
                       get("termination") + " termination, " + get("ripple_db") +
                       " dB ripple, edge " + get("edge") + " " + get("unit"));
  t.comments.push_back("Source " + get("source_ohms") + " ohm, load " + get("load_ohms") + " ohm");
  if (result.contains("eseries")) t.comments.push_back("Elements at their standard values");
  if (result.contains("analysis") && result.at("analysis").is_object() &&
      result.at("analysis").contains("q")) {
    const nlohmann::json& q = result.at("analysis").at("q");
    t.comments.push_back("Q of the inductors " + shown(q.value("q_inductor", nlohmann::json())) +
                         ", of the capacitors " + shown(q.value("q_capacitor", nlohmann::json())) +
                         " (null: lossless)");
  }
  return touchstone_text(net, frequency_hz, t);
}

std::vector<double> result_sweep_hz(const nlohmann::json& result, std::size_t log_points) {
  // Hides the function of the same name above within this function; its refusals speak of the
  // result's frequencies, not of its circuit.
  auto member = [&](const char* key) -> const nlohmann::json& {
    if (!result.is_object() || !result.contains(key)) {
      raise_bad_input(std::string("result: no \"") + key + "\" for its frequencies");
    }
    return result.at(key);
  };
  const nlohmann::json& unit = member("unit");
  if (!unit.is_string()) raise_bad_input("result: \"unit\" is not a unit's name");
  const double per = hertz_per_unit(unit_letter(unit.get<std::string>()));
  // Brings the three forms of an edge to one list: null gives an empty list, a number a list of
  // one, an array up to two. With a unit of 1e6 Hz, [1, 2] becomes 1e6 and 2e6.
  auto hertz = [&](const char* key) {
    const nlohmann::json& v = member(key);
    std::vector<double> hz;
    if (v.is_null()) return hz;
    const nlohmann::json list = v.is_array() ? v : nlohmann::json::array({v});
    if (list.size() > 2) raise_bad_input(std::string("result: \"") + key + "\" holds more than two edges");
    for (const nlohmann::json& x : list) {
      if (!x.is_number()) raise_bad_input(std::string("result: \"") + key + "\" is not a frequency");
      hz.push_back(x.get<double>() * per);
    }
    return hz;
  };
  const nlohmann::json& type = member("type");
  if (!type.is_string()) raise_bad_input("result: \"type\" is not a filter type");
  // plan_band() gets both edge lists in hertz, so the sweep points come out in hertz whatever unit
  // the result uses.
  const BandPlan plan =
      plan_band(parse_filter_type(type.get<std::string>()), hertz("edge"), hertz("stopband_edge"));
  return band_sweep_hz(plan_sweep_masks(plan), log_points);
}

}  // namespace zl
