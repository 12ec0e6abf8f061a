// The stop-band segments of a request: the key `stop`, each segment
// F1..F2:LOSS (F1 left out: from zero; F2 left out: to infinity), the
// segments joined by commas as the command joins its repeated option and a
// script's list of texts is joined.
#ifndef ZLADDER_API_STOP_SEGMENTS_H_
#define ZLADDER_API_STOP_SEGMENTS_H_

#include <vector>

#include "api/frequency_unit.h"
#include "api/key_texts.h"
#include "approx/stop_mask.h"

namespace zl {

// The segments of `stop` with their frequencies in `unit`, as typed
// (unchecked: approx/stop_mask.h checks them). Refused, naming the key: an
// item that is not of the form, a frequency or a loss that is not one.
std::vector<StopSegment> stop_segments(const KeyTexts& k, FrequencyUnit unit);

}  // namespace zl

#endif  // ZLADDER_API_STOP_SEGMENTS_H_
