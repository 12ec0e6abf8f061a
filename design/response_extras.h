// The responses that `synth` and `design` show beside the element list:
// finite Q, standard values, a tolerance yield, the CSV table and the plot.
#ifndef ZLADDER_CLI_RESPONSE_EXTRAS_H_
#define ZLADDER_CLI_RESPONSE_EXTRAS_H_

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "analysis/eseries.h"
#include "analysis/network.h"
#include "analysis/tolerance_yield.h"
#include "cli/filter_masks.h"
#include "common/file_writer.h"
#include "export/plot.h"

namespace zl {

// The options, as typed.
struct ResponseArgs {
  std::string plot, csv, frequencies;
  std::string points = "1001";
  std::string q_inductor, q_capacitor;
  std::string eseries;
  std::string tolerance;
  std::string trials = "1000";
  std::string seed = "1";
  std::string ripple_margin = "0.1";
};

struct QFigures {
  double q_inductor = 0, q_capacitor = 0;  // infinity: lossless
  double low_hz = 0, low_loss_db = 0;      // at the lowest plotted frequency
  double edge_loss_db = 0;                 // at the edge
  std::optional<double> stop_min_db;       // least over the stop bands
};

struct StandardValue {
  std::string name;
  double exact = 0, standard = 0;
  double deviation_percent = 0;
};

struct EseriesFigures {
  ESeries series = ESeries::kE24;
  std::vector<StandardValue> values;  // in the order of the elements
  double pass_min_db = 0, pass_max_db = 0;
  std::optional<double> stop_min_db;
  bool meets = true;  // pass band within AMAX, stop band at least AMIN
};

struct ResponseExtras {
  std::optional<QFigures> q;
  std::optional<EseriesFigures> eseries;
  std::optional<YieldSpec> yield_spec;
  std::optional<YieldReport> yield;
  std::vector<std::string> warnings;
  // The ladder the CSV and the netlist describe: the nominal one with the
  // standard values and the Q applied.
  Network modified;
};

// Reads and checks the options before anything is computed or written.
// Refused (bad input): Q not above 0, an unknown series, a tolerance < 0 or
// >= 100 %, trials < 1, a point count < 2, frequencies not above 0; a plot
// of more points than its curves hold (kMaxPlotPoints with the pass band's
// dense points); and responses whose work (the yield run's trials times its
// points, the plot's curves times its points, the table's rows) would take
// more than 5 s at the costs measured on the largest ladder, the refusal
// naming the options to lower.
void check_response_args(const ResponseArgs& a);

// Computes what the options ask for, on `nominal`.
ResponseExtras analyze_extras(const Network& nominal, const FilterMasks& m,
                              const ResponseArgs& a);

// The CSV and the plot that the options name, as texts to write.
std::vector<FileText> response_files(const Network& nominal,
                                     const ResponseExtras& x,
                                     const FilterMasks& m,
                                     const ResponseArgs& a);

// The table's lines for the extras ("\n" ends), and the JSON members
// "eseries" and "tolerance" (and "q" under "analysis").
std::string extras_text(const ResponseExtras& x);
void add_extras_json(const ResponseExtras& x, nlohmann::ordered_json& j);

}  // namespace zl

#endif  // ZLADDER_CLI_RESPONSE_EXTRAS_H_
