// The behaviour of a design in time and its delay, beside the loss: the
// step and impulse responses with their figures, the group delay over the
// pass bands, and the all-pass equalizer that flattens it.
//
// What is shown follows the type, read from the pass bands of the masks:
//   low-pass, band-stop  the step from 0 Hz, normalized to the DC gain;
//   high-pass            the step normalized to the gain at high
//                        frequencies (it falls to 0: settling figures only);
//   band-pass            a carrier at the geometric centre sqrt(F1 F2)
//                        switched on at t = 0, normalized to the gain there:
//                        the carrier response, or its envelope (`envelope`);
//                        the figures are always the envelope's.
// A constant Q (loss growing with w at every w) has no circuit in time: its
// loss resistors are fixed at the edge frequency of the masks (where the
// netlist's fixed-loss resistors of --q-at would put them), and the report
// says so.
#ifndef ZLADDER_DESIGN_TIME_DELAY_H_
#define ZLADDER_DESIGN_TIME_DELAY_H_

#include <optional>
#include <string>
#include <vector>

#include "analysis/network.h"
#include "design/filter_masks.h"
#include "transient/allpass_section.h"
#include "transient/delay_figures.h"
#include "transient/time_response.h"

namespace zl {

struct TimeDelayRequest {
  bool step_csv = false, impulse_csv = false;  // the tables asked for
  bool envelope = false;              // band-pass: the envelope in the CSVs
  std::optional<double> span_s;       // none: settled_span
  long points = 1001;                 // rows of each CSV, from t = 0 to the span
  std::optional<int> equalize;        // sections, 1 to kMaxEqualizerSections
  bool equalize_auto = false;         // the fewest for delay_ripple_s
  std::optional<double> delay_ripple_s;
  // The time responses' figures without a file (a front end's switch); the
  // files, a span and an equalizer imply them.
  bool time_figures = false;
  // Anything of the time responses asked for.
  bool time_asked() const {
    return time_figures || step_csv || impulse_csv || span_s || envelope;
  }
};

// Refused (bad input, one line): a section count outside 1 to
// kMaxEqualizerSections, both a count and auto, auto without a delay ripple
// or a delay ripple without auto, a delay ripple or span not finite and
// above 0, points outside 2 to 10^6.
void check_time_delay_request(const TimeDelayRequest& r);

struct EqualizerSectionReport {
  std::string name;  // "E1", ...: its lattice's arms LA1, CA1 (line), LB1, CB1 (cross)
  AllPassSection section;  // rad/s
  double f0_hz = 0;
  LatticeArms arms;  // henries and farads at `ohms`
  // Its unbalanced equivalent, the circuit files' form (the parts' names:
  // export/equalizer_circuit.h).
  BridgedT bridged;
};

struct EqualizerReport {
  std::vector<EqualizerSectionReport> sections;
  double ohms = 0;  // the lattices' resistance: the ladder's load
  DelayFigures delay;  // of the cascade
  std::optional<double> ripple_asked_s;
  int rounds = 0;
};

// The time responses' part of the report.
struct TimeReport {
  std::string shown;  // "step", "carrier", "envelope": the step CSV's column
  std::string figures_of;  // "step" or "envelope"
  TimeFigures figures;  // of the cascade when equalized
  double span_s = 0;    // of the CSVs
  double impulse_weight = 0;  // of a delta at t = 0 (a high-pass impulse response)
  double constant_q_hz = 0;   // where a constant Q's loss was fixed; 0: none
};

struct TimeDelayReport {
  // The time responses when asked for (they cost a root search of the
  // ladder's natural frequencies: some milliseconds for a high order); the
  // delay figures always (transient/delay_figures.h: microseconds).
  std::optional<TimeReport> time;
  DelayFigures delay;          // the ladder alone
  std::optional<EqualizerReport> equalizer;
  TimeDelayRequest request;    // what it answers
  std::vector<std::string> warnings;
};

// The report of `net` (the ladder with its standard values and Q, as the
// netlist holds it) for the masks' pass bands; its time part when
// r.time_asked() or an equalizer is asked for. Refused: the request's
// checks, an equalizer for a ladder without a load (singly terminated:
// open or shorted far end), and what the analysis refuses.
TimeDelayReport analyze_time_delay(const Network& net, const FilterMasks& m,
                                   const TimeDelayRequest& r);

// The response whose figures the report gives (the step, or a band-pass
// carrier's envelope), with the equalizer when there is one, at `points`
// times (2 or more) from 0 over the report's span: the plot's time panel.
// Empty without a time part.
struct TimeSamples {
  std::vector<double> t_s, value;
  std::string heading;
};
TimeSamples figures_response(const Network& net, const FilterMasks& m,
                             const TimeDelayReport& report, long points);

// That response of a ladder with the pass bands of `m` (its edge_hz where a
// constant Q's loss is fixed) followed by the sections (rad/s; none: the
// ladder alone) at the times t (s, each finite and at least 0, at most
// 10^6 of them; else bad input); `shown` is set to "step" or "envelope".
std::vector<double> figures_response_at(const Network& net, const FilterMasks& m,
                                        const std::vector<AllPassSection>& sections,
                                        const std::vector<double>& t, std::string& shown);

// The texts of the step and impulse tables of a report (empty without its
// time part), columns as its request asks.
std::string step_csv_text(const Network& net, const FilterMasks& m, const TimeDelayReport& report);
std::string impulse_csv_text(const Network& net, const FilterMasks& m, const TimeDelayReport& report);

}  // namespace zl

#endif  // ZLADDER_DESIGN_TIME_DELAY_H_
