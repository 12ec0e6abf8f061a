// The time response of a `synth` or `design` result, from the object that
// --json prints: the step of its ladder (a band-pass: the envelope of a
// carrier at the band's centre switched on at t = 0), with its delay
// equalizer when the result has one, as the time figures give it.
#ifndef ZLADDER_API_RESULT_TIME_H_
#define ZLADDER_API_RESULT_TIME_H_

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zl {

struct TimeArrays {
  std::vector<double> time_s, response;
  std::string shown;  // "step" or "envelope"
};

// At the times t_s (each finite and at least 0, at most 10^6; else bad
// input). The ladder is result_network's (api/result_network.h); the pass
// bands come from "type", "edge" and "unit", the equalizer from
// "equalizer.sections" (f0_hz, q). Refused (bad input): what
// result_network refuses, a missing or mistyped member.
TimeArrays result_time_response(const nlohmann::json& result, const std::vector<double>& t_s);

}  // namespace zl

#endif  // ZLADDER_API_RESULT_TIME_H_
