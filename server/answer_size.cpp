#include "server/answer_size.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace zl {

namespace {

using Json = nlohmann::json;

// Bytes per frequency of each output, measured on the largest ladders (a
// band-pass of order 20; an order-11 low-pass with both Qs and E24 values,
// whose plot has the most curves) at 10001 points, rounded up by some 20 %:
// a CSV row 62, a Touchstone row 177, a plotted frequency 269 (every
// curve), a row of the response arrays 90 per set (the response, and with
// a Q or standard values its nominal and lossy sets); the texts' line ends
// escaped in the JSON add one byte a row.
constexpr double kCsvRow = 80;
constexpr double kTouchstoneRow = 215;
constexpr double kPlotPoint = 330;
constexpr double kResponseRow = 110;
// Everything else of an answer (the design's object, the netlist, the
// schematic, the LTspice file, the DATA.FIL): some 60 KiB at order 20.
constexpr double kBase = 256 * 1024;
// The memory a request takes while its answer is made: the tables' texts,
// the response's arrays, the JSON object and its text, and the copies
// handed to the transport, at once. Measured at 100,000 points (the peak
// of `zladder serve` over its base): 4.1 to 4.3 times the answer for the
// CSV, the Touchstone file and the response arrays, 4.7 to 6.1 times for
// the plot; with some room, 6.5 times, plus 8 MiB for the run itself (a
// design without outputs peaks at 1.3 MB).
constexpr double kPeakPerAnswerByte = 6.5;
constexpr double kRunBytes = 8 * 1024 * 1024;
// The command's default number of points, and the most a plot holds.
constexpr double kDefaultPoints = 1001;
// The rows that the tables' default sweep adds to the log grid of `points`
// (design/band_sweep.h): 200 over each pass and transition band, at most
// two pass bands and four transition bands (a band-stop's).
constexpr double kBandRows = 6 * 200;
constexpr double kMaxPlotPoints = 199199;

// A count as the command would read it: a number, or a text of one; none
// for anything else (the command refuses it before any work).
std::optional<double> count_of(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    const std::string t = v.get<std::string>();
    char* end = nullptr;
    const double x = std::strtod(t.c_str(), &end);
    if (end != t.c_str()) return x;
  }
  return std::nullopt;
}

// The frequencies of a --frequencies value: the items of a list, or the
// comma-separated figures of a text.
double frequencies_of(const Json& v) {
  if (v.is_array()) return static_cast<double>(v.size());
  if (v.is_string()) {
    const std::string t = v.get<std::string>();
    return static_cast<double>(std::count(t.begin(), t.end(), ',') + 1);
  }
  return 1;
}

struct Estimate {
  double bytes = kBase;
  const char* key = "points";  // what sets the rows
};

std::optional<Estimate> estimate(const std::string& command, const std::string& body) {
  const Json j = Json::parse(body, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  Estimate e;
  if (command != "design" && command != "synth") return e;  // no tables
  double rows = kDefaultPoints;
  if (const auto f = j.find("frequencies"); f != j.end()) {
    rows = frequencies_of(*f);
    e.key = "frequencies";
  } else if (const auto p = j.find("points"); p != j.end()) {
    if (const auto n = count_of(*p)) rows = std::isfinite(*n) ? std::max(0.0, *n) : 1e300;
  }
  // The step table has a row a point, whatever the frequencies.
  double time_rows = 1001;
  if (const auto p = j.find("points"); p != j.end()) {
    if (const auto n = count_of(*p)) time_rows = std::isfinite(*n) ? std::max(0.0, *n) : 1e300;
  }
  if (!j.contains("frequencies") && !j.contains("sweep") && !j.contains("sweep_scale")) {
    rows += kBandRows;
  }
  const auto o = j.find("outputs");
  if (o == j.end() || !o->is_array()) return e;
  const bool q = j.contains("q_inductor") || j.contains("q_capacitor");
  const bool series = j.contains("eseries");
  const double sets = 1 + ((q || series) ? 1 : 0) + ((q && series) ? 1 : 0);
  for (const Json& item : *o) {
    if (!item.is_string()) continue;
    const std::string name = item.get<std::string>();
    if (name == "csv") e.bytes += rows * kCsvRow;
    else if (name == "touchstone") e.bytes += rows * kTouchstoneRow;
    else if (name == "response") e.bytes += rows * kResponseRow * sets;
    else if (name == "plot_svg") e.bytes += std::min(rows, kMaxPlotPoints) * kPlotPoint;
    else if (name == "step_csv") e.bytes += time_rows * kCsvRow;
  }
  return e;
}

}  // namespace

std::optional<double> estimated_request_bytes(const std::string& command,
                                              const std::string& body) {
  const auto e = estimate(command, body);
  if (!e) return std::nullopt;
  return kRunBytes + kPeakPerAnswerByte * e->bytes;
}

std::optional<std::string> answer_size_refusal(const std::string& command,
                                               const std::string& body,
                                               std::size_t limit) {
  const auto e = estimate(command, body);
  if (!e) return std::nullopt;
  const double need = kRunBytes + kPeakPerAnswerByte * e->bytes;
  if (need <= static_cast<double>(limit)) return std::nullopt;
  const auto mib = [](double bytes) {
    const double m = bytes / (1024.0 * 1024.0);
    return m < 1e6 ? std::to_string(static_cast<long long>(std::ceil(m))) + " MiB"
                   : std::string("more than a TiB");
  };
  return "the answer of some " + mib(e->bytes) + " would need some " + mib(need) +
         " of memory, above the " + std::to_string(limit / (1024 * 1024)) +
         " MiB a request may take: lower " + e->key + " or ask for fewer outputs";
}

}  // namespace zl
