// The table lines of what the response keys of `synth` and `design` asked
// for (the real parts, the time responses); their requests are
// api/response_request.h, their JSON api/ladder_json.h.
#ifndef ZLADDER_CLI_RESPONSE_OPTIONS_H_
#define ZLADDER_CLI_RESPONSE_OPTIONS_H_

#include <string>

#include "design/design.h"
#include "design/response_extras.h"
#include "design/time_delay.h"

namespace zl {

// The table's lines of the delay, the equalizer and the time figures, their
// frequencies in `unit` (design/design.h's frequency_words).
std::string time_delay_text(const TimeDelayReport& r, const EdgeUnit& unit);

// The table's lines for the extras ("\n" ends, the warnings last).
std::string extras_text(const ResponseExtras& x, const EdgeUnit& unit);

}  // namespace zl

#endif  // ZLADDER_CLI_RESPONSE_OPTIONS_H_
