// The table lines of what the response keys of `synth` and `design` asked
// for (the real parts, the time responses); their requests are
// api/response_request.h, their JSON api/ladder_json.h.
#ifndef ZLADDER_CLI_RESPONSE_OPTIONS_H_
#define ZLADDER_CLI_RESPONSE_OPTIONS_H_

#include <string>

#include "design/response_extras.h"
#include "design/time_delay.h"

namespace zl {

// The table's lines of the delay, the equalizer and the time figures.
std::string time_delay_text(const TimeDelayReport& r);

// The table's lines for the extras ("\n" ends, the warnings last).
std::string extras_text(const ResponseExtras& x);

}  // namespace zl

#endif  // ZLADDER_CLI_RESPONSE_OPTIONS_H_
