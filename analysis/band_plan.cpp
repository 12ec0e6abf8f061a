#include "analysis/band_plan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "common/failure.h"

namespace zl {

namespace {

constexpr long double kInfinity = std::numeric_limits<long double>::infinity();

bool is_band_type(FilterType type) {
  return type == FilterType::kBandPass || type == FilterType::kBandStop;
}

const char* type_phrase(FilterType type) {
  switch (type) {
    case FilterType::kLowPass: return "A low-pass";
    case FilterType::kHighPass: return "A high-pass";
    case FilterType::kBandPass: return "A band-pass";
    case FilterType::kBandStop: return "A band-stop";
  }
  return "A";
}

// The shortest text that reads back as `hz`, with its unit.
std::string hz_text(double hz) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, hz).ptr;
  return std::string(buffer, end) + " Hz";
}

std::string range_text(double low, double high) {
  return hz_text(low) + " to " + hz_text(high);
}

void check_count(FilterType type, const std::vector<double>& edges,
                 const std::vector<double>& stop_edges) {
  const std::size_t wanted = is_band_type(type) ? 2 : 1;
  if (edges.size() != wanted) {
    raise_bad_input(std::string(type_phrase(type)) + " filter needs " +
                    std::to_string(wanted) + " pass-band edge" +
                    (wanted == 1 ? "" : "s") + ", not " +
                    std::to_string(edges.size()));
  }
  if (!stop_edges.empty() && stop_edges.size() != wanted) {
    raise_bad_input(std::string(type_phrase(type)) + " filter needs " +
                    std::to_string(wanted) + " stop-band edge" +
                    (wanted == 1 ? "" : "s") + " or none, not " +
                    std::to_string(stop_edges.size()));
  }
}

void check_frequencies(const std::vector<double>& hz, const char* what) {
  for (double f : hz) {
    if (!std::isfinite(f)) {
      raise_bad_input(std::string(what) + " " + hz_text(f) +
                      " is not a finite frequency");
    }
    if (!(f > 0)) {
      raise_bad_input(std::string(what) + " " + hz_text(f) +
                      " is not above 0 Hz");
    }
  }
}

void check_rising(const std::vector<double>& hz, const char* what) {
  if (hz.size() == 2 && !(hz[0] < hz[1])) {
    raise_bad_input(std::string(what) + "s must rise: " + hz_text(hz[0]) +
                    " is not below " + hz_text(hz[1]));
  }
}

// The stop band on the side of the pass band that the type requires, not
// touching it.
void check_placement(FilterType type, const std::vector<double>& pass,
                     const std::vector<double>& stop) {
  switch (type) {
    case FilterType::kLowPass:
      if (!(stop[0] > pass[0])) {
        raise_bad_input("The low-pass stop-band edge " + hz_text(stop[0]) +
                        " must lie above the pass-band edge " +
                        hz_text(pass[0]));
      }
      return;
    case FilterType::kHighPass:
      if (!(stop[0] < pass[0])) {
        raise_bad_input("The high-pass stop-band edge " + hz_text(stop[0]) +
                        " must lie below the pass-band edge " +
                        hz_text(pass[0]));
      }
      return;
    case FilterType::kBandPass:
      if (!(stop[0] < pass[0] && pass[1] < stop[1])) {
        raise_bad_input(
            "The band-pass stop-band edges " + range_text(stop[0], stop[1]) +
            " must lie outside the pass band " + range_text(pass[0], pass[1]));
      }
      return;
    case FilterType::kBandStop:
      if (!(pass[0] < stop[0] && stop[1] < pass[1])) {
        raise_bad_input("The band-stop stop band " +
                        range_text(stop[0], stop[1]) +
                        " must lie inside the pass-band edges " +
                        range_text(pass[0], pass[1]));
      }
      return;
  }
}

long double ratio_of(const BandPlan& plan) {
  long double ratio = kInfinity;
  for (double f : plan.stop_edges) {
    ratio = std::min(ratio, prototype_frequency(plan, f));
  }
  // Edges a rounding apart can map onto the pass-band edge itself.
  if (!(ratio > 1)) {
    raise_bad_input(
        "The stop band lies too close to the pass band: its "
        "prototype edge is not above 1");
  }
  return ratio;
}

// The two roots F0*(sqrt(1 + x^2) -+ x) of f^2 -+ 2*x*F0*f - F0^2 = 0; the
// smaller one as F0/(sqrt(1 + x^2) + x), free of cancellation.
void add_geometric_pair(long double f0, long double x,
                        std::vector<long double>& out) {
  if (std::isinf(x)) {
    out.push_back(0);
    out.push_back(kInfinity);
    return;
  }
  const long double sum = std::sqrt(1 + x * x) + x;
  out.push_back(f0 / sum);
  out.push_back(f0 * sum);
}

}  // namespace

FilterType parse_filter_type(std::string_view name) {
  for (FilterType type : {FilterType::kLowPass, FilterType::kHighPass,
                          FilterType::kBandPass, FilterType::kBandStop}) {
    if (name == filter_type_name(type)) return type;
  }
  raise_bad_input("Unknown filter type '" + std::string(name) +
                  "': lowpass, highpass, bandpass or bandstop");
}

const char* filter_type_name(FilterType type) {
  switch (type) {
    case FilterType::kLowPass: return "lowpass";
    case FilterType::kHighPass: return "highpass";
    case FilterType::kBandPass: return "bandpass";
    case FilterType::kBandStop: return "bandstop";
  }
  return "lowpass";
}

void check_band_plan(const BandPlan& plan) {
  check_count(plan.type, plan.edges, plan.stop_edges);
  check_frequencies(plan.edges, "The pass-band edge");
  check_frequencies(plan.stop_edges, "The stop-band edge");
  check_rising(plan.edges, "The pass-band edge");
  check_rising(plan.stop_edges, "The stop-band edge");
  if (!plan.stop_edges.empty()) {
    check_placement(plan.type, plan.edges, plan.stop_edges);
  }
}

BandPlan plan_band(FilterType type, const std::vector<double>& edges,
                   const std::vector<double>& stop_edges) {
  BandPlan plan;
  plan.type = type;
  plan.edges = edges;
  plan.stop_edges = stop_edges;
  check_band_plan(plan);
  if (is_band_type(type)) {
    plan.center_hz = std::sqrt(center_squared(plan));
    plan.bandwidth_hz = bandwidth(plan);
  } else {
    plan.center_hz = edges[0];
  }
  if (!stop_edges.empty()) plan.stop_ratio = ratio_of(plan);
  return plan;
}

long double center_squared(const BandPlan& plan) {
  check_band_plan(plan);
  const std::vector<double>& e = plan.edges;
  return static_cast<long double>(e.front()) * e.back();
}

long double bandwidth(const BandPlan& plan) {
  check_band_plan(plan);
  const std::vector<double>& e = plan.edges;
  return static_cast<long double>(e.back()) - e.front();
}

long double prototype_frequency(const BandPlan& plan, long double f) {
  check_band_plan(plan);
  if (!(f >= 0)) raise_bad_input("A frequency below 0 Hz has no image");
  if (std::isinf(f)) {
    const bool rising =
        plan.type == FilterType::kLowPass || plan.type == FilterType::kBandPass;
    return rising ? kInfinity : 0;
  }
  const long double fp = plan.edges[0];
  switch (plan.type) {
    case FilterType::kLowPass: return f / fp;
    case FilterType::kHighPass: return f == 0 ? kInfinity : fp / f;
    case FilterType::kBandPass:
    case FilterType::kBandStop: break;
  }
  const long double detuning = std::fabs(f * f - center_squared(plan));
  const long double product = f * bandwidth(plan);
  if (plan.type == FilterType::kBandPass) {
    return f == 0 ? kInfinity : detuning / product;
  }
  return detuning == 0 ? kInfinity : product / detuning;
}

std::vector<long double> transmission_zeros_hz(
    const BandPlan& plan, const std::vector<long double>& prototype_zeros) {
  check_band_plan(plan);
  const long double fp = plan.edges[0];
  const bool band = is_band_type(plan.type);
  const long double f0 = band ? std::sqrt(center_squared(plan)) : fp;
  const long double half_b = band ? bandwidth(plan) / 2 : 0;
  std::vector<long double> zeros;
  for (long double wz : prototype_zeros) {
    if (!(wz > 0)) {
      raise_bad_input("A prototype transmission zero must lie above 0");
    }
    switch (plan.type) {
      case FilterType::kLowPass: zeros.push_back(wz * fp); break;
      case FilterType::kHighPass: zeros.push_back(fp / wz); break;
      case FilterType::kBandPass:
        add_geometric_pair(f0, wz * half_b / f0, zeros);
        break;
      case FilterType::kBandStop:
        add_geometric_pair(f0, half_b / (wz * f0), zeros);
        break;
    }
  }
  std::sort(zeros.begin(), zeros.end());
  return zeros;
}

std::vector<FrequencyInterval> pass_bands(const BandPlan& plan) {
  check_band_plan(plan);
  const std::vector<double>& e = plan.edges;
  switch (plan.type) {
    case FilterType::kLowPass: return {{0, e[0]}};
    case FilterType::kHighPass: return {{e[0], kInfinity}};
    case FilterType::kBandPass: return {{e[0], e[1]}};
    case FilterType::kBandStop: return {{0, e[0]}, {e[1], kInfinity}};
  }
  return {};
}

std::vector<FrequencyInterval> stop_bands(const BandPlan& plan) {
  check_band_plan(plan);
  const std::vector<double>& s = plan.stop_edges;
  if (s.empty()) return {};
  switch (plan.type) {
    case FilterType::kLowPass: return {{s[0], kInfinity}};
    case FilterType::kHighPass: return {{0, s[0]}};
    case FilterType::kBandPass: return {{0, s[0]}, {s[1], kInfinity}};
    case FilterType::kBandStop: return {{s[0], s[1]}};
  }
  return {};
}

}  // namespace zl
