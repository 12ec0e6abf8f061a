// The response options of `synth` and `design` as typed, read into the
// design core's request, and the table lines and JSON members of what they
// computed.
#ifndef ZLADDER_CLI_RESPONSE_OPTIONS_H_
#define ZLADDER_CLI_RESPONSE_OPTIONS_H_

#include <nlohmann/json.hpp>
#include <string>

#include "common/frequency_text.h"
#include "design/response_extras.h"
#include "design/time_delay.h"

namespace zl {

// The options, as typed.
struct ResponseArgs {
  std::string plot, csv, frequencies;
  std::string sweep, sweep_scale;  // "START,STOP" and "log" or "lin"; "": none
  std::string points = "1001";
  std::string q_inductor, q_capacitor;
  std::string q_at;  // where the loss of the Q is fixed; "": constant Q
  std::string eseries;
  std::string l_range, c_range;  // "MIN,MAX" with units; "": the default range
  std::string tolerance;
  std::string trials = "1000";
  std::string seed = "1";
  std::string ripple_margin = "0.1";
  std::string max_loss;  // "": the default limit
  // The time responses and the delay equalizer.
  std::string step, impulse;        // table paths; "": none
  std::string time;                 // span in seconds; "": automatic
  std::string equalize;             // a number of sections, or "auto"
  std::string delay_ripple;         // seconds, for --equalize auto
  bool envelope = false, time_figures = false;
  // Anything of them given: the table and the JSON then show the figures.
  bool time_asked() const {
    return !step.empty() || !impulse.empty() || !time.empty() || !equalize.empty() ||
           !delay_ripple.empty() || envelope || time_figures;
  }
};

// The options read as numbers (refused, bad input, when one is not a number
// of its kind: a whole number for the points, trials and seed, a series
// name), then checked as check_response_request checks them. Frequencies
// (--frequencies, --q-at) typed without a unit are in `unit`, the --unit of
// the command.
ResponseRequest response_request(const ResponseArgs& a, FrequencyUnit unit);

// The time and equalizer options read (a duration as a number of seconds,
// or with the unit s, ms, us or ns; the table's rows from --points) and
// checked as check_time_delay_request checks them.
TimeDelayRequest time_delay_request(const ResponseArgs& a);

// The table's lines of the delay, the equalizer and the time figures, and
// their JSON members "delay", "equalizer" and "time".
std::string time_delay_text(const TimeDelayReport& r);
void add_time_delay_json(const TimeDelayReport& r, nlohmann::ordered_json& j);

// The table's lines for the extras ("\n" ends, the warnings last), and the
// JSON members "eseries" and "tolerance" (and "q" under "analysis"); the
// caller adds the warnings.
std::string extras_text(const ResponseExtras& x);
void add_extras_json(const ResponseExtras& x, nlohmann::ordered_json& j);

}  // namespace zl

#endif  // ZLADDER_CLI_RESPONSE_OPTIONS_H_
