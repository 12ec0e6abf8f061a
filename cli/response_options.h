// The response options of `synth` and `design` as typed, read into the
// design core's request, and the table lines and JSON members of what they
// computed.
#ifndef ZLADDER_CLI_RESPONSE_OPTIONS_H_
#define ZLADDER_CLI_RESPONSE_OPTIONS_H_

#include <nlohmann/json.hpp>
#include <string>

#include "common/frequency_text.h"
#include "design/response_extras.h"

namespace zl {

// The options, as typed.
struct ResponseArgs {
  std::string plot, csv, frequencies;
  std::string sweep, sweep_scale;  // "START,STOP" and "log" or "lin"; "": none
  std::string points = "1001";
  std::string q_inductor, q_capacitor;
  std::string q_at;  // where the loss of the Q is fixed; "": constant Q
  std::string eseries;
  std::string tolerance;
  std::string trials = "1000";
  std::string seed = "1";
  std::string ripple_margin = "0.1";
  std::string max_loss;  // "": the default limit
};

// The options read as numbers (refused, bad input, when one is not a number
// of its kind: a whole number for the points, trials and seed, a series
// name), then checked as check_response_request checks them. Frequencies
// (--frequencies, --q-at) typed without a unit are in `unit`, the --unit of
// the command.
ResponseRequest response_request(const ResponseArgs& a, FrequencyUnit unit);

// The table's lines for the extras ("\n" ends, the warnings last), and the
// JSON members "eseries" and "tolerance" (and "q" under "analysis"); the
// caller adds the warnings.
std::string extras_text(const ResponseExtras& x);
void add_extras_json(const ResponseExtras& x, nlohmann::ordered_json& j);

}  // namespace zl

#endif  // ZLADDER_CLI_RESPONSE_OPTIONS_H_
