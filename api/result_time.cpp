/*
 * Reads everything the time response needs from one result object. The ladder is rebuilt first,
 * then the pass bands and the equalizer sections are taken from the same object, and
 * figures_response_at gets all three with the caller's times. Band edges are brought to hertz,
 * section frequencies to radians per second. A member that cannot be used raises bad input, so no
 * partly filled result comes back.
 */
#include "api/result_time.h"

#include <cmath>

#include "api/result_network.h"
#include "common/failure.h"
#include "design/time_delay.h"

namespace zl {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// The tests run left to right, so get<double> is reached only for a JSON number; infinity fails
// the second test and 0 the third.
double number_of(const nlohmann::json& j, const char* what) {
  if (!j.is_number() || !std::isfinite(j.get<double>()) || !(j.get<double>() > 0)) {
    raise_bad_input(std::string("result: ") + what + " is not a number above 0");
  }
  return j.get<double>();
}

// Hertz per unit of the result's edge.
double unit_scale(const nlohmann::json& result) {
  // Without a unit the edge is read as hertz, while an unknown unit name is refused below.
  const std::string unit = result.contains("unit") && result["unit"].is_string()
                               ? result["unit"].get<std::string>()
                               : std::string("Hz");
  if (unit == "Hz") return 1;
  if (unit == "kHz") return 1e3;
  if (unit == "MHz") return 1e6;
  if (unit == "GHz") return 1e9;
  // An angular edge is divided by 2 pi: 1000 rad/s becomes about 159.15 Hz.
  if (unit == "rad/s") return 1 / kTwoPi;
  raise_bad_input("result: unit \"" + unit + "\" is not one of Hz, kHz, MHz, GHz, rad/s");
}

// The pass bands and the edge of the result's design.
FilterMasks masks_of(const nlohmann::json& result) {
  if (!result.contains("type") || !result["type"].is_string() || !result.contains("edge")) {
    raise_bad_input("result: the type and the edge of the design are missing");
  }
  const std::string type = result["type"].get<std::string>();
  const double scale = unit_scale(result);
  std::vector<double> edges;
  const nlohmann::json& e = result["edge"];
  if (e.is_array()) {
    for (const nlohmann::json& x : e) edges.push_back(number_of(x, "an edge") * scale);
  } else {
    edges.push_back(number_of(e, "the edge") * scale);
  }
  const bool two = type == "bandpass" || type == "bandstop";
  // A band type needs two strictly ascending edges, so [2, 1] or [2, 2] is refused; the others
  // need exactly one. An unknown type with one edge passes here and is refused by the last branch
  // below.
  if (edges.size() != (two ? 2u : 1u) || (two && !(edges[1] > edges[0]))) {
    raise_bad_input("result: the edge does not suit a " + type);
  }
  FilterMasks m;
  const double inf = INFINITY;
  if (type == "lowpass") {
    m.pass_bands = {{0, edges[0]}};
  } else if (type == "highpass") {
    m.pass_bands = {{edges[0], inf}};
  } else if (type == "bandpass") {
    m.pass_bands = {{edges[0], edges[1]}};
  } else if (type == "bandstop") {
    // Edges of 1 and 2 kHz give the bands 0 to 1000 Hz and 2000 Hz to infinity.
    m.pass_bands = {{0, edges[0]}, {edges[1], inf}};
  } else {
    raise_bad_input("result: type \"" + type + "\" is not a filter type");
  }
  // The only edge, or the upper one of a band type.
  m.edge_hz = edges.back();
  return m;
}

std::vector<AllPassSection> sections_of(const nlohmann::json& result) {
  std::vector<AllPassSection> out;
  // An absent or null equalizer is a valid result and gives an empty list.
  if (!result.contains("equalizer") || result["equalizer"].is_null()) return out;
  const nlohmann::json& e = result["equalizer"];
  if (!e.is_object() || !e.contains("sections") || !e["sections"].is_array()) {
    raise_bad_input("result: equalizer has no list of sections");
  }
  for (const nlohmann::json& s : e["sections"]) {
    if (!s.is_object() || !s.contains("f0_hz") || !s.contains("q")) {
      raise_bad_input("result: an equalizer section without f0_hz and q");
    }
    out.push_back({kTwoPi * number_of(s["f0_hz"], "an equalizer's f0_hz"),
                   number_of(s["q"], "an equalizer's q")});
  }
  return out;
}

}  // namespace

TimeArrays result_time_response(const nlohmann::json& result, const std::vector<double>& t_s) {
  const Network net = result_network(result);
  const FilterMasks m = masks_of(result);
  TimeArrays out;
  out.time_s = t_s;
  out.response = figures_response_at(net, m, sections_of(result), t_s, out.shown);
  return out;
}

}  // namespace zl
