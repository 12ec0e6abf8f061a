// The ladder of a `synth` or `design` result, rebuilt from the object that
// --json prints, so that a front end holding only that object (a Python
// dict, a page's JSON) gets the responses of the very circuit it shows.
#ifndef ZLADDER_API_RESULT_NETWORK_H_
#define ZLADDER_API_RESULT_NETWORK_H_

#include <complex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/network.h"

namespace zl {

// The circuit of the result's "elements" (name, kind "C" or "L", value,
// nodes "from" and "to"), with the source and load of "source_ohms" and
// "load_ohms" (null: the singly terminated ladder's open or shorted far end,
// the natural one of its last arm; a source of 0 ohm: an ideal voltage
// source), the standard values of "eseries" when present and the Q of
// "analysis.q" (null Q: lossless; "q_at_hz": the loss fixed there) and the
// parasitics of "analysis.parasitics" (the uniform ones, and a part's own
// per element from its "parts"), that is the ladder the CSV, the deck and the
// Touchstone file describe.
//
// The arms are found from the nodes alone: elements between the same two
// nodes are in parallel, a node other than "0", "in" and "out" that joins
// exactly two is inside a series arm; what remains must be one line from
// "in" to "out" with at most one arm from each of its nodes to "0".
// Refused (bad input, a line naming what is wrong): a missing or mistyped
// member, a value not finite and above 0, more than 256 elements, a circuit
// that is no ladder.
Network result_network(const nlohmann::json& result);

// The responses of the network at the frequencies (in hertz, each finite
// and above 0, at most 10^6 of them; else bad input), computed at once for
// the whole list: insertion loss, return loss and group delay as the CSV
// gives them, and S11 and S21 referred to the ports' own resistances as the
// Touchstone file gives them (analysis/scattering.h).
struct ResponseArrays {
  std::vector<double> frequency_hz, insertion_loss_db, return_loss_db, group_delay_s;
  std::vector<std::complex<double>> s11, s21;
};
ResponseArrays network_response(const Network& net, const std::vector<double>& frequency_hz);

// The frequencies of a result's tables when none are given, those of its
// CSV and Touchstone file by default (design/band_sweep.h: `log_points` on
// the log grid beside 200 over each pass and transition band), from its
// "type", "edge", "stopband_edge" (a number, a list or null) and "unit".
// Refused (bad input, naming the member) when they are missing or wrong.
std::vector<double> result_sweep_hz(const nlohmann::json& result, std::size_t log_points);

// The Touchstone text of the network at the frequencies, its comment block
// naming the design of `result` (type, order, ripple, edge, terminations).
std::string result_touchstone_text(const nlohmann::json& result, const Network& net,
                                   const std::vector<double>& frequency_hz);

}  // namespace zl

#endif  // ZLADDER_API_RESULT_NETWORK_H_
