// Fuzz target: the design page's JSON API (server/api.h) on fuzzed bodies.
//
// The first byte of the input picks the path (design, approx, synth,
// options, or one that is no API path); the rest is the body, as a client
// posts it. Bodies that ask for much work are passed over, as the command's
// fuzz target passes over those options: any mention of trials, points,
// frequencies, tolerance, a plot or explore's removal orders, and standard
// values or parts not rounded to the nearest (the best combination searches
// up to 10^9 combinations: minutes under the sanitizers); also a form chosen
// as best (explore's whole ranking: 27 s of one core for an order-25
// band-pass), the coupled forms and the equivalent band-pass ladders named
// by their branches (a tuning fit, a search of up to 2000 ladders), and the
// delay equalizer (a fit of up to 12 sections).
//
// Every answer must be 200 with a JSON object, 400 with {"error": "<one
// printable line>"}, 404 for the path that is none, or 413 for a body over
// the limit. Anything else is a finding: a 500 (a failure of the system's
// own), a sanitizer report, a crash, an exception, a hang, or one of these
// checks, which throw std::logic_error.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "server/api.h"

namespace {

constexpr const char* kTarget = "api_fuzzer";

bool passed_over(std::string_view body) {
  for (const char* word : {"trials", "points", "frequencies", "tolerance", "plot", "removal",
                           "best", "coupled", "shunt-", "series-", "equalize",
                           "delay_ripple"}) {
    if (body.find(word) != std::string_view::npos) return true;
  }
  const bool standard_values = body.find("eseries") != std::string_view::npos ||
                               body.find("parts") != std::string_view::npos;
  return standard_values && body.find("nearest") == std::string_view::npos;
}

void run_input(std::string_view input) {
  if (input.empty()) return;
  static const char* const kPaths[] = {"/api/design", "/api/approx", "/api/synth",
                                       "/api/options", "/api/none"};
  const std::string path = kPaths[static_cast<unsigned char>(input[0]) % 5];
  const std::string body(input.substr(1));
  if (passed_over(body)) return;
  const zl::ApiAnswer a = zl::answer_api(path, body);
  const nlohmann::json j = nlohmann::json::parse(a.body, nullptr, false);
  zl::fuzz::expect(kTarget, j.is_object(), "answer " + std::to_string(a.status) +
                                               " is no JSON object: " + a.body.substr(0, 200));
  switch (a.status) {
    case 200:
      break;
    case 400:
    case 404:
    case 413: {
      zl::fuzz::expect(kTarget, j.contains("error") && j["error"].is_string(),
                       "refusal without its line: " + a.body.substr(0, 200));
      const std::string line = j["error"].get<std::string>();
      zl::fuzz::check_short_line(kTarget, line, zl::fuzz::kMaxFailureLine, "refusal");
      break;
    }
    default:
      zl::fuzz::expect(kTarget, false,
                       "status " + std::to_string(a.status) + ": " + a.body.substr(0, 200));
  }
  zl::fuzz::expect(kTarget, a.status != 404 || path == "/api/none",
                   "404 for the API path " + path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  run_input(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
