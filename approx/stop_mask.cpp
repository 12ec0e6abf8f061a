/*
 * Turns a low-pass stop-band mask into a sorted, non-overlapping list, or raises bad input at the
 * first fault. Each segment is checked alone first, then the list is sorted and neighbours are
 * compared. The messages quote a segment through the same text form that callers can use.
 */
#include "approx/stop_mask.h"

#include <algorithm>

#include "approx/figures.h"
#include "approx/requirements.h"
#include "common/failure.h"

namespace zl {

std::string segment_text(const StopSegment& s) {
  std::string t = s.low.is_zero() ? std::string() : figure_text(s.low);
  t += "..";
  if (s.high) t += figure_text(*s.high);
  return t + ":" + figure_text(s.loss_db);
}

std::vector<StopSegment> checked_lowpass_mask(const Real113& edge,
                                              std::vector<StopSegment> mask) {
  if (mask.empty()) raise_bad_input("Stop-band mask has no segment");
  if (mask.size() > static_cast<std::size_t>(kMaxStopSegments)) {
    raise_bad_input("Stop-band mask has " + std::to_string(mask.size()) +
                    " segments, more than " + std::to_string(kMaxStopSegments));
  }
  for (const StopSegment& s : mask) {
    const std::string name = "Stop-band segment " + segment_text(s);
    if (!(s.loss_db > Real113(0))) {
      raise_bad_input(name + ": loss " + figure_text(s.loss_db) + " dB is not above 0");
    }
    if (s.high && !(*s.high > s.low)) {
      raise_bad_input(name + ": upper end is not above its lower end");
    }
    // The upper end already lies above `low`, so testing `low` covers the whole segment; with a
    // positive edge, a segment from zero fails here.
    if (!(s.low > edge)) {
      raise_bad_input(name + " reaches into the pass band (edge " + figure_text(edge) + ")");
    }
    // The same bounds as a single stop-band edge's, for both ends.
    try {
      check_stopband(edge, s.low);
      if (s.high) check_stopband(edge, *s.high);
    } catch (const Failure& f) {
      raise_bad_input(name + ": " + f.marked_line());
    }
  }
  std::sort(mask.begin(), mask.end(),
            [](const StopSegment& a, const StopSegment& b) { return a.low < b.low; });
  for (std::size_t i = 1; i < mask.size(); ++i) {
    const StopSegment& a = mask[i - 1];
    // After sorting, comparing neighbours is enough. An open-ended segment must come last;
    // 1.2..1.3 followed by 1.3.. passes, since 1.3 > 1.3 is false. Equal lower ends always fail,
    // whatever order the sort leaves them in.
    if (!a.high || *a.high > mask[i].low) {
      raise_bad_input("Stop-band segments " + segment_text(a) + " and " +
                      segment_text(mask[i]) + " overlap");
    }
  }
  return mask;
}

}  // namespace zl
