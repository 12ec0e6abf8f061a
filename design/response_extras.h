// The responses that `synth` and `design` compute beside the element list:
// finite Q, standard values, a tolerance yield, the CSV table and the plot.
#ifndef ZLADDER_DESIGN_RESPONSE_EXTRAS_H_
#define ZLADDER_DESIGN_RESPONSE_EXTRAS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/element_range.h"
#include "analysis/eseries.h"
#include "transient/allpass_section.h"
#include "analysis/network.h"
#include "analysis/parasitics.h"
#include "analysis/parts_list.h"
#include "analysis/pass_band_figures.h"
#include "analysis/tolerance_yield.h"
#include "design/band_sweep.h"
#include "design/filter_masks.h"
#include "common/file_writer.h"
#include "export/plot.h"

namespace zl {

// What is asked for beside the ladder, as numbers. The option names in the
// refusals are those of `zladder`.
struct ResponseRequest {
  bool plot = false, csv = false;    // the files asked for (design/design_files.h)
  std::vector<double> frequencies;   // the CSV's, in hertz; empty: the grid
  // A uniform sweep of `points` in place of the grid (band_sweep_hz): from
  // the first to the second, in hertz, or over the plotted range when only
  // the scale is given.
  std::optional<std::pair<double, double>> sweep_hz;
  std::optional<SweepScale> sweep_scale;
  long points = 1001;                // of the CSV's grid and the plot
  std::optional<double> q_inductor, q_capacitor;  // none: lossless
  // The loss of a finite Q fixed at this frequency (a resistor of one value,
  // as measured there); none: the Q is constant at every frequency.
  std::optional<double> q_at_hz;
  // The parts' parasitics: every inductor's self-resonance, every
  // capacitor's ESL and ESR (a part of a parts file has its own in place
  // of them). Every response of the real parts (the Q's figures aside,
  // which stay those of the Q alone) takes them: the standard values and
  // their choice, the yield, the CSV, the plot, the netlist and the
  // Touchstone file.
  LadderParasitics parasitics;
  // The series of each kind's standard values (--eseries E24, or per kind
  // C=E24,L=E12); a kind without one keeps its exact values.
  std::optional<ESeries> c_series, l_series;
  // The parts of a parts file, in place of the series: the standard values
  // are chosen from them, with their own tolerances and Q.
  std::vector<StockPart> parts;
  // How the standard values are chosen: the combination of the neighbouring
  // values (two on either side of each element) that meets the mask with
  // the largest margin, then the largest yield; or each element's nearest.
  enum class Snap { kBest, kNearest };
  Snap snap = Snap::kBest;
  // Two standard parts for an element (capacitors in parallel, inductors in
  // series) where one cannot come within 1 % (or its tolerance) of it.
  bool parts_parallel = false;
  // Threads of the best combination's search and of the yield runs; 0:
  // every core.
  unsigned threads = 0;
  bool series_asked() const { return c_series || l_series || !parts.empty(); }
  // The buildable range: the elements outside it are named, and no standard
  // value is chosen outside it.
  ElementRange range;
  // The yield run, when given: every part's tolerance (--tolerance 5), or
  // each kind's (--tolerance C=2,L=5; a kind not named has exact parts). A
  // part of a parts file with a tolerance of its own keeps it.
  std::optional<double> tolerance_percent;
  std::optional<double> c_tolerance_percent, l_tolerance_percent;
  bool yield_asked() const;
  // A delay limit of the yield beside its loss limits (the design's delay
  // ripple asked for): the run then waits for run_delay_yield, which knows
  // the equalizer after the ladder.
  std::optional<double> yield_delay_ripple_s;
  long trials = 1000;
  std::uint64_t seed = 1;
  double ripple_margin_db = 0.1;
  // The yield's pass-band limit (--max-loss); none: YieldLimit's default.
  std::optional<double> max_loss_db;
};

struct QFigures {
  double q_inductor = 0, q_capacitor = 0;  // infinity: lossless
  double q_at_hz = 0;  // where the loss is fixed; 0: a constant Q
  double edge_loss_db = 0;                 // at the (first) edge
  // The nominal values with the Q: the loss at each pass band's centre, the
  // pass-band range, the least stop-band loss (analysis/pass_band_figures.h).
  PassBandFigures figures;
};

// The nominal values as real parts: with the Q (if any) and the parasitics.
struct ParasiticFigures {
  // The uniform ones, and per element the chosen part's own (a parts
  // file's) when it has any.
  LadderParasitics parasitics;
  double edge_loss_db = 0;
  // With parasitics the stop bands end here, the plot's top (see
  // figures_of): its figures, and the standard values'.
  double stop_top_hz = 0;
  PassBandFigures figures;
  // The branches whose zeros the parasitics move or add, over the plot's
  // range.
  std::vector<BranchZeros> zeros;
};

struct StandardValue {
  std::string name;
  double exact = 0, standard = 0;
  double deviation_percent = 0;
  // Where the value comes from: a series ("E12"), "file" (a part of the
  // parts file, `line` its line) or "exact" (no series for its kind).
  std::string source;
  std::size_t line = 0;
  double tolerance_percent = 0;  // in the yield run
  // Two parts in parallel (capacitors) or in series (inductors), their
  // values; none: one part. pair_line: the second part's file line.
  std::optional<std::pair<double, double>> pair;
  std::size_t pair_line = 0;
};

// A combination of parts judged against the yield's mask at nominal.
struct CombinationFigures {
  double margin_db = 0;
  bool meets = false;  // margin at least 0
  std::optional<double> yield;  // with a tolerance
};

struct EseriesFigures {
  ESeries series = ESeries::kE24;
  std::vector<StandardValue> values;  // in the order of the elements
  PassBandFigures figures;  // of the standard values, with the Q if any
  bool meets = true;  // pass band within AMAX, stop band at least AMIN
  // The layout of the outputs before series per kind and the best
  // combination: one series for both kinds, the nearest values, one
  // tolerance. The figures below are then not computed.
  bool plain = true;
  // Where the values come from, per kind: "C E24, L E12", "C file, L exact".
  std::string words;
  // The pass-band and stop-band limits and the grid the margins are taken
  // on: the yield run's.
  double max_pass_loss_db = 0;
  std::optional<double> min_stop_loss_db;
  std::vector<double> pass_w, stop_w;  // the grid, in rad/s
  CombinationFigures nearest;
  std::optional<CombinationFigures> best;  // with Snap::kBest
  double combinations = 1;   // of the neighbouring values
  // The largest margin of them all (with Snap::kBest): the best's, unless
  // the yield race took another.
  double largest_margin_db = 0;
  bool proven = true;        // the best found within the search's bound
  std::size_t yield_candidates = 0, raced = 0;
};

// The limits a yield trial is judged by, and where the pass-band one comes
// from: --max-loss; AMAX + the margin for lossless parts; with a Q, the
// nominal lossy ladder's greatest pass-band loss + the margin (a lossy
// ladder cannot keep AMAX however exact its parts).
struct YieldLimit {
  enum class From { kGiven, kRipple, kLossyNominal };
  From from = From::kRipple;
  double max_pass_loss_db = 0;
  std::optional<double> min_stop_loss_db;  // AMIN; none without a stop band
  double margin_db = 0;
};

// The nominal elements against the buildable range, and the impedance
// levels (in ohms, the source's or else the load's resistance times the
// factors of impedance_factors) that would bring them all in.
struct RangeReport {
  ElementRange range;
  std::vector<RangeFault> outside;  // empty: every element buildable
  std::optional<std::pair<double, double>> impedance_ohms;
  double impedance_now_ohms = 0;
  // A band-pass design: explore lists its other forms (the equivalent
  // ladders, the coupled ones), which may bring the elements in.
  bool other_forms = false;
};

struct ResponseExtras {
  RangeReport range;
  std::optional<QFigures> q;
  std::optional<ParasiticFigures> parasitics;
  std::optional<EseriesFigures> eseries;
  std::optional<YieldSpec> yield_spec;
  std::optional<YieldLimit> yield_limit;
  std::optional<YieldReport> yield;
  std::vector<std::string> warnings;
  // Standard values asked for where an element, or the standard value
  // nearest to it, lies outside the buildable range: the refusal's line,
  // which the design core raises once its ladder is chosen (no standard
  // values are then computed); "" otherwise.
  std::string range_refusal;
  // The ladder the CSV and the netlist describe: the nominal one with the
  // standard values, the Q and the parasitics applied.
  Network modified;
};

// Checks the request before anything is computed or written.
// Refused (bad input): Q not above 0, a --q-at frequency not finite and
// above 0 or given without a finite Q, a tolerance < 0 or >= 100 %, trials
// outside 1 to kMaxYieldTrials, a point count outside 2 to 10^6,
// frequencies not above 0 or more than 10^6 of them, a margin below 0, a
// --max-loss not finite and at least 0 or given without a tolerance; an
// SRF not finite and above 0, an ESL or ESR not finite and at least 0; a plot
// of more points than its curves hold (kMaxPlotPoints with the pass band's
// dense points); and responses whose work (the yield run's trials times its
// points, the plot's curves times its points, the table's rows) would take
// more than 5 s at the costs measured on the largest ladder, the refusal
// naming the options to lower.
void check_response_request(const ResponseRequest& a);

// Computes what the request asks for, on `nominal` (checked first).
// Refused (bad input) besides: an inductor's self-resonance at or below the
// highest pass-band edge (the lower edge of a pass band that reaches up, a
// high-pass's): the inductor is a capacitor there, and no ladder of such
// parts passes the band.
ResponseExtras analyze_extras(const Network& nominal, const FilterMasks& m,
                              const ResponseRequest& a);

// The yield run that analyze_extras prepared for a delay limit: every
// trial's group delay, with the equalizer's (rad/s; none: no equalizer)
// added, over kYieldDelayPoints points a pass band crowded to its edges,
// its peak-to-peak at most max_ripple_s beside the loss limits. Nothing
// without a prepared run.
inline constexpr int kYieldDelayPoints = 64;
void run_delay_yield(ResponseExtras& x, const FilterMasks& m,
                     const std::vector<AllPassSection>& equalizer, double max_ripple_s);

// The frequencies of the CSV table (and of the Touchstone file), in hertz:
// --frequencies as given; a uniform sweep when one is asked; else --points
// of a log grid over the plot's span beside kBandPoints over each pass and
// transition band (band_sweep_hz).
std::vector<double> table_frequencies_hz(const FilterMasks& m, const ResponseRequest& a);

// `net` as real parts: every inductor's and capacitor's Q (infinity:
// lossless) with its loss fixed at --q-at (else constant), and the
// parasitics of `p`, set from its values.
Network real_parts(Network net, const ResponseRequest& a, const LadderParasitics& p);

// The plot's time panel: times in s from 0 and the response at each.
struct PlotTimeResponse {
  std::vector<double> t_s, value;
  std::string heading;
};

// The CSV table and the plot, as texts to write under the names `csv` and
// `plot` ("" for none). With an equalizer's sections (rad/s, after the
// ladder as the netlist holds it), the table has the cascade's group delay
// beside the ladder's and the plot's delay panel the cascade's beside the
// ladder's; a time response (none: empty) is the plot's fourth panel.
std::vector<FileText> response_files(const Network& nominal,
                                     const ResponseExtras& x,
                                     const FilterMasks& m,
                                     const ResponseRequest& a,
                                     const std::string& csv, const std::string& plot,
                                     const std::vector<AllPassSection>& equalizer = {},
                                     const PlotTimeResponse& time = {});

}  // namespace zl

#endif  // ZLADDER_DESIGN_RESPONSE_EXTRAS_H_
