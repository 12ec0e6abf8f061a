// The keys of a ladder's responses and real parts (the plot and CSV, the
// Q, the standard values, the yield, the range, the time responses and the
// equalizer) read into the design core's requests.
#ifndef ZLADDER_API_RESPONSE_REQUEST_H_
#define ZLADDER_API_RESPONSE_REQUEST_H_

#include "api/key_texts.h"
#include "common/frequency_text.h"
#include "design/response_extras.h"
#include "design/time_delay.h"

namespace zl {

// The keys read as numbers (refused, bad input, when one is not a number
// of its kind: a whole number for the points, trials and seed, a series
// name), then checked as check_response_request checks them. Frequencies
// (frequencies, sweep, q_at) typed without a unit are read by the rule of
// api/bare_unit.h.
ResponseRequest response_request(const KeyTexts& k);

// The time and equalizer keys read (a duration as a number of seconds, or
// with the unit s, ms, us or ns; the table's rows from points) and checked
// as check_time_delay_request checks them.
TimeDelayRequest time_delay_request(const KeyTexts& k);

// Whether any time or equalizer key is given: the table and the JSON then
// show the figures.
bool time_asked(const KeyTexts& k);

}  // namespace zl

#endif  // ZLADDER_API_RESPONSE_REQUEST_H_
