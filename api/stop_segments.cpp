/*
 * Parses the text of the key stop in two passes. segment_texts first cuts all of it at the commas,
 * dots and colons, so an item of the wrong form is refused before any number is read.
 * stop_segments then turns the pieces into frequencies in the caller's unit and losses in dB.
 */
#include "api/stop_segments.h"

#include <string>

#include "api/bare_unit.h"
#include "common/failure.h"
#include "common/number_text.h"
#include "common/quantity_name.h"
#include "design/option_values.h"

namespace zl {

namespace {

struct SegmentText {
  std::string low, high, loss;
};

std::vector<SegmentText> segment_texts(const std::string& text) {
  std::vector<SegmentText> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? comma : comma - start);
    const std::size_t dots = item.find("..");
    const std::size_t colon = item.rfind(':');
    // The last test lets the colon follow the dots directly and keeps the unsigned length below
    // from wrapping. "1..2:40" has dots 1 and colon 4, giving "1", "2" and "40"; "1..:40" gives an
    // empty high. An empty item, as after a trailing comma, is refused.
    if (dots == std::string::npos || colon == std::string::npos || colon < dots + 2) {
      raise_bad_input(quantity("stop") + ": " + quoted_text(item) + " is not a segment F1..F2:LOSS");
    }
    out.push_back({item.substr(0, dots), item.substr(dots + 2, colon - dots - 2),
                   item.substr(colon + 1)});
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace

std::vector<StopSegment> stop_segments(const KeyTexts& k, FrequencyUnit unit) {
  const std::vector<SegmentText> items = segment_texts(k.text("stop"));
  const BareUnit bare(k);
  // A frequency's bare number follows the request's rule, named by its own text.
  const auto in_unit = [&](const std::string& text) {
    const FrequencyText f = frequency_option(quantity("stop"), text);
    return frequency_in_unit(quantity("stop"), f, bare.of("stop", {f}, text), unit);
  };
  std::vector<StopSegment> out;
  for (const SegmentText& s : items) {
    StopSegment seg;
    // An empty side is no error: the field keeps the default of StopSegment.
    if (!s.low.empty()) seg.low = in_unit(s.low);
    if (!s.high.empty()) seg.high = in_unit(s.high);
    seg.loss_db = real_option<Real113>(quantity("stop") + " loss", s.loss);
    out.push_back(seg);
  }
  return out;
}

}  // namespace zl
