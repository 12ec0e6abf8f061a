#include "cli/zladder_app.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

#include "analysis/band_plan.h"
#include "analysis/band_transform.h"
#include "approx/approximation.h"
#include "approx/data_fil.h"
#include "approx/figures.h"
#include "cli/design_output.h"
#include "cli/frequency_unit.h"
#include "cli/ladder_check.h"
#include "cli/ladder_synthesis.h"
#include "cli/option_values.h"
#include "cli/response_extras.h"
#include "common/bounded_read.h"
#include "common/data_file.h"
#include "common/failure.h"
#include "common/file_writer.h"
#include "export/json_text.h"
#include "export/netlist.h"

namespace zl {

namespace {

// The answers of MODES and REALIZ, as options.
struct SynthArgs {
  std::string file = "DATA.FIL";
  std::string removal, structure, netlist;
  std::string termination = "double";
  std::string impedance = "50";
  std::string unit = "Hz";
  std::string precision = "56";
  bool json = false;
};

void add_synth_options(CLI::App& cmd, SynthArgs& a) {
  cmd.add_option("--removal", a.removal,
                 "Order of zero removal, zero numbers of the file (e.g. 2,1)");
  cmd.add_option("--termination", a.termination, "single or double")
      ->capture_default_str();
  cmd.add_option("--structure", a.structure,
                 "Section codes (e.g. 1,1,2): 1 shunt C and series L-C tank, "
                 "2 shunt C, 3 series L");
  cmd.add_option("--impedance", a.impedance, "Source resistance in ohms")
      ->capture_default_str();
  cmd.add_option("--unit", a.unit, "Unit of the edge: rad/s, Hz, kHz, MHz")
      ->capture_default_str();
  cmd.add_option("--precision", a.precision, "56 or 113 bits")
      ->capture_default_str();
  cmd.add_flag("--json", a.json, "One JSON object on standard output");
  cmd.add_option("--netlist", a.netlist,
                 "Write a SPICE deck to this file (- standard output)");
}

void add_response_options(CLI::App& cmd, ResponseArgs& a) {
  cmd.add_option("--plot", a.plot,
                 "Write the response as an SVG picture (- standard output)");
  cmd.add_option("--csv", a.csv,
                 "Write the response as a CSV table (- standard output)");
  cmd.add_option("--points", a.points, "Frequencies of the CSV table and plot")
      ->capture_default_str();
  cmd.add_option("--frequencies", a.frequencies,
                 "The CSV table's frequencies in Hz (F1,F2,...)");
  cmd.add_option("--q-inductor", a.q_inductor, "Quality factor of the inductors");
  cmd.add_option("--q-capacitor", a.q_capacitor,
                 "Quality factor of the capacitors");
  cmd.add_option("--eseries", a.eseries,
                 "Round every element to E6, E12, E24, E48, E96 or E192");
  cmd.add_option("--tolerance", a.tolerance,
                 "Monte-Carlo yield with elements within +-PCT %");
  cmd.add_option("--trials", a.trials, "Trials of the yield run")
      ->capture_default_str();
  cmd.add_option("--seed", a.seed, "Seed of the yield run")->capture_default_str();
  cmd.add_option("--ripple-margin", a.ripple_margin,
                 "Pass-band loss allowed above the ripple in the yield run (dB)")
      ->capture_default_str();
}

// The specification file, refused past the size of the largest data file
// ("Cannot read ..." or "... is larger than 1 MiB"), so that a FIFO or a
// device without end is refused at once.
std::string read_text(const std::string& path) {
  return read_bounded_or_refuse(path, DataReader::kMaxFileBytes);
}

SynthesisRequest synthesis_request(const SynthArgs& a) {
  SynthesisRequest r;
  if (!a.removal.empty()) r.removal = whole_list("--removal", a.removal);
  if (!a.structure.empty()) r.structure = whole_list("--structure", a.structure);
  if (a.termination == "single") {
    r.termination = Termination::kSingle;
  } else if (a.termination == "double") {
    r.termination = Termination::kDouble;
  } else {
    raise_bad_input("--termination \"" + a.termination +
                    "\" is neither single nor double");
  }
  r.impedance = a.impedance;
  r.unit = unit_letter(a.unit);
  if (a.precision == "56") {
    r.precision = Precision::k56;
  } else if (a.precision == "113") {
    r.precision = Precision::k113;
  } else {
    raise_bad_input("--precision \"" + a.precision + "\" is neither 56 nor 113");
  }
  return r;
}

constexpr double kPi = 3.14159265358979323846;

double edge_hz(const Synthesis& s) { return s.edge_rad_s * (0.5 / kPi); }

// Hertz of a frequency in the unit of the edge, on the ladder's own scale.
double hz_of(const Synthesis& s, double f) { return f / s.edge * edge_hz(s); }

std::string design_title(const DesignOutput& d) {
  const Synthesis& s = d.synthesis;
  const std::string kind = s.NZ > 0 ? "elliptic-type" : "Chebyshev-type";
  char buf[240];
  if (d.band) {
    std::string edges;
    for (double e : d.band->edges_hz) {
      char f[40];
      std::snprintf(f, sizeof f, "%s%.9g", edges.empty() ? "" : ", ", e);
      edges += f;
    }
    std::snprintf(buf, sizeof buf, "Order %d %s %s, %.6g dB ripple, edges %s Hz, %s",
                  s.order, kind.c_str(), d.band->type.c_str(), s.ripple_db,
                  edges.c_str(),
                  s.termination == Termination::kSingle ? "singly terminated"
                                                        : "doubly terminated");
  } else {
    std::snprintf(buf, sizeof buf, "Order %d %s low-pass, %.6g dB ripple, edge %.9g %s, %s",
                  s.order, kind.c_str(), s.ripple_db, s.edge,
                  unit_name(s.unit).c_str(),
                  s.termination == Termination::kSingle ? "singly terminated"
                                                        : "doubly terminated");
  }
  return buf;
}

// The masks of a low-pass ladder, on its own frequency scale.
FilterMasks lowpass_masks(const Synthesis& s, std::optional<double> ws,
                          std::optional<double> amin_db) {
  FilterMasks m;
  m.pass_bands = {{0, edge_hz(s)}};
  m.amax_db = s.ripple_db;
  m.offset_db = reference_offset_db(s);
  for (const ZeroValue& z : s.zeros) m.zeros_hz.push_back(hz_of(s, z.frequency));
  if (ws) {
    m.stop_bands = {{hz_of(s, *ws), std::numeric_limits<double>::infinity()}};
    m.amin_db = amin_db;
  }
  m.plot_min_hz = 0.1 * edge_hz(s);
  m.plot_max_hz = 10 * (ws ? hz_of(s, *ws) : edge_hz(s));
  m.detail_max_hz = 1.1 * edge_hz(s);
  m.edge_hz = edge_hz(s);
  return m;
}

// The masks of a high-pass, band-pass or band-stop ladder from its plan.
FilterMasks band_masks(const Synthesis& s, const BandPlan& plan,
                       const std::vector<double>& zeros_hz,
                       std::optional<double> amin_db) {
  FilterMasks m;
  for (const FrequencyInterval& b : pass_bands(plan)) {
    m.pass_bands.push_back({static_cast<double>(b.low_hz), static_cast<double>(b.high_hz)});
  }
  for (const FrequencyInterval& b : stop_bands(plan)) {
    m.stop_bands.push_back({static_cast<double>(b.low_hz), static_cast<double>(b.high_hz)});
  }
  if (m.stop_bands.empty()) amin_db.reset();
  m.amin_db = amin_db;
  m.amax_db = s.ripple_db;
  m.offset_db = reference_offset_db(s);
  m.zeros_hz = zeros_hz;
  std::vector<double> all = plan.edges;
  all.insert(all.end(), plan.stop_edges.begin(), plan.stop_edges.end());
  const double lo = *std::min_element(all.begin(), all.end());
  const double hi = *std::max_element(all.begin(), all.end());
  m.plot_min_hz = 0.1 * lo;
  m.plot_max_hz = 10 * hi;
  const double elo = plan.edges.front(), ehi = plan.edges.back();
  const double span = ehi > elo ? ehi - elo : elo;
  m.detail_min_hz = std::max(0.0, elo - 0.25 * span);
  m.detail_max_hz = ehi + 0.25 * span;
  m.edge_hz = plan.edges.front();
  return m;
}

// The file options of a run, each with its value ("" when not given).
using FileOptions = std::vector<std::pair<const char*, std::string>>;

// Refuses, before anything is computed, two file options that name the
// standard output ("-"), and one that does with --json, whose object goes
// there too.
void check_standard_output(const FileOptions& files, bool json) {
  const char* first = nullptr;
  for (const auto& [option, value] : files) {
    if (value != kStandardOutputName) continue;
    if (first != nullptr) {
      raise_bad_input(std::string(first) + " - and " + option +
                      " - cannot both go to the standard output");
    }
    first = option;
  }
  if (first != nullptr && json) {
    raise_bad_input(std::string("--json and ") + first +
                    " - cannot both go to the standard output");
  }
}

bool names_standard_output(const std::vector<FileText>& files) {
  return std::any_of(files.begin(), files.end(), [](const FileText& f) {
    return f.path == kStandardOutputName;
  });
}

// Writes the files the options name, all of them or none (with `also`,
// a DATA.FIL, among them; "-" is `out`), then the table or the JSON,
// unless a file went to `out`. A ladder that the check finds off the
// design is shown (when no file option is "-") but written to no file, and
// the run then fails.
void write_outputs(const DesignOutput& d, const SynthArgs& a,
                   const ResponseArgs& r, std::vector<FileText> also,
                   std::ostream& out) {
  FilterMasks masks = d.masks;
  masks.title = design_title(d);
  const ResponseExtras extras = analyze_extras(d.synthesis.network, masks, r);
  if (!a.netlist.empty()) {
    NetlistOptions n;
    n.title = "zladder " + d.command + ": " + design_title(d);
    n.comments = netlist_comments(d);
    if (extras.eseries) {
      n.comments.push_back(std::string("Elements rounded to ") +
                           eseries_name(extras.eseries->series) + " values");
    }
    n.loss_frequency_hz = masks.edge_hz;
    n.start_hz = d.band ? masks.plot_min_hz : 0.01 * masks.edge_hz;
    n.stop_hz = masks.plot_max_hz;
    // A deck on the standard output names its data file as a deck
    // "zladder.cir" would.
    const std::string deck =
        a.netlist == kStandardOutputName ? std::string("zladder.cir") : a.netlist;
    also.push_back({a.netlist, netlist_file_text(deck, extras.modified, n)});
  }
  for (FileText& f : response_files(d.synthesis.network, extras, masks, r)) {
    also.push_back(std::move(f));
  }
  if (d.check.agrees) write_whole_files(also, &out);
  if (names_standard_output(also)) return;
  if (a.json) {
    nlohmann::ordered_json j = json_value(d);
    add_extras_json(extras, j);
    out << json_text(j);
  } else {
    out << table_text(d) << extras_text(extras);
  }
}

// Ends a run whose ladder the check finds off the design.
void require_agreement(const DesignOutput& d) {
  if (!d.check.agrees) {
    raise_bad_input(
        "The loss of the realized ladder disagrees with the design by more "
        "than 1e-06 dB" +
        std::string(d.synthesis.precision == Precision::k56
                        ? " (the 56-bit arithmetic is not enough for this "
                          "design: --precision 113)"
                        : ""));
  }
}

// A DATA.FIL text read at 113 bits.
BasicSpecification<Real113> specification_113(const std::string& data_fil) {
  return in_step("DATA.FIL", [&] {
    DataReader in("DATA.FIL", data_fil);
    return read_specification_as<Real113>(in);
  });
}

// The stop band that the finite zeros of a specification imply; empty
// without a finite zero.
std::optional<ZerosStopband> zeros_stopband(
    const BasicSpecification<Real113>& spec) {
  std::vector<Real113> z;
  for (int i = 1; i <= spec.NZ && i < kModesSize; ++i) z.push_back(spec.ZEROS[i]);
  return stopband_of_zeros(z, spec.M, spec.AMAX);
}

// The ripples that the check searches for: a prototype of the order, its
// selectivity the pass-band edge over the stop-band edge (`edge_ratio`,
// WS/WP; none: no finite zero).
RippleLayout ripple_layout(int order, const std::optional<Real113>& edge_ratio,
                           bool doubled) {
  RippleLayout r;
  r.order = order;
  if (edge_ratio && *edge_ratio > 1) r.selectivity = (1 / *edge_ratio).to_double();
  r.doubled = doubled;
  return r;
}

void run_synth(const SynthArgs& a, const ResponseArgs& resp,
               const std::string& command_line, std::ostream& out) {
  check_response_args(resp);
  check_standard_output(
      {{"--netlist", a.netlist}, {"--csv", resp.csv}, {"--plot", resp.plot}},
      a.json);
  SynthesisRequest r = synthesis_request(a);
  r.data_fil = read_text(a.file);
  // The file read once at 113 bits, for the synthesis at 113 bits and the
  // stop band of its zeros. A text that this reading refuses is left to
  // the synthesis, whose refusal comes first.
  std::optional<BasicSpecification<Real113>> spec113;
  try {
    spec113 = specification_113(r.data_fil);
  } catch (const Failure&) {
  }
  r.exact = spec113;
  DesignOutput d;
  d.command = "synth";
  d.command_line = command_line;
  d.synthesis = synthesize(r);
  // The stop band that the file's zeros imply, checked like a design's.
  DesignRequirements implied;
  const std::optional<ZerosStopband> zeros = zeros_stopband(
      spec113 ? *spec113 : specification_113(r.data_fil));
  if (zeros) {
    implied.stopband_edge = zeros->edge_ratio.to_double() * d.synthesis.edge;
    implied.min_stopband_loss_db = zeros->least_loss_db.to_double();
    d.requirements = implied;
  }
  d.masks = lowpass_masks(d.synthesis, implied.stopband_edge, std::nullopt);
  d.check = check_ladder(d.synthesis.network, d.masks,
                         implied.min_stopband_loss_db,
                         ripple_layout(d.synthesis.order,
                                       zeros ? std::optional(zeros->edge_ratio)
                                             : std::nullopt,
                                       false));
  write_outputs(d, a, resp, {}, out);
  require_agreement(d);
}

// The requirements, as typed.
struct ApproxArgs {
  std::string ripple, edge, stopband, loss, order, infinity, zeros;
  std::string output;
  std::string type = "lowpass";
  bool chebyshev = false;
  bool json = false;
};

void add_approx_options(CLI::App& cmd, ApproxArgs& a, bool design) {
  cmd.add_option("--ripple", a.ripple, "Pass-band ripple in dB")->required();
  cmd.add_option("--edge", a.edge,
                 design ? "Pass-band edge (F1,F2 for band-pass and band-stop)"
                        : "Pass-band edge")
      ->required();
  cmd.add_option("--stopband", a.stopband,
                 design ? "Stop-band edge (F3,F4 for band-pass and band-stop)"
                        : "Stop-band edge, in the unit of the edge");
  cmd.add_option("--loss", a.loss, "Least stop-band loss in dB");
  cmd.add_option("--order", a.order, "Fixed order");
  cmd.add_option("--infinity", a.infinity, "Zeros at infinity");
  cmd.add_flag("--chebyshev", a.chebyshev, "All zeros at infinity");
  cmd.add_option("--zeros", a.zeros,
                 "Finite zero frequencies F1,F2,... in the unit of the edge");
  cmd.add_option("--output", a.output,
                 design ? "Also write the DATA.FIL to this file (- standard output)"
                        : "The DATA.FIL to write (default DATA.FIL; - standard output)");
  if (design) {
    cmd.add_option("--type", a.type, "lowpass, highpass, bandpass or bandstop")
        ->capture_default_str();
  } else {
    cmd.add_flag("--json", a.json, "One JSON object on standard output");
  }
}

int whole_option(const std::string& option, const std::string& text) {
  const std::vector<int> v = whole_list(option, text);
  if (v.size() != 1) raise_bad_input(option + ": \"" + text + "\" is not one whole number");
  return v.front();
}

// The requirements with the edge and stop-band edge given (the prototype's
// for the other types than the low-pass).
ApproxRequirements approx_requirements(const ApproxArgs& a, const Real113& edge,
                                       const std::optional<Real113>& stopband) {
  ApproxRequirements q;
  q.ripple_db = real_option<Real113>("--ripple", a.ripple);
  q.edge = edge;
  q.stopband = stopband;
  if (!a.loss.empty()) q.loss_db = real_option<Real113>("--loss", a.loss);
  if (!a.order.empty()) q.order = whole_option("--order", a.order);
  if (!a.infinity.empty()) q.infinity = whole_option("--infinity", a.infinity);
  q.chebyshev = a.chebyshev;
  if (!a.zeros.empty()) q.zeros = real_list<Real113>("--zeros", a.zeros);
  if (!q.loss_db && !q.order && q.zeros.empty()) {
    raise_bad_input("--loss is needed unless --order or --zeros is given");
  }
  return q;
}

ApproxRequirements lowpass_requirements(const ApproxArgs& a) {
  std::optional<Real113> ws;
  if (!a.stopband.empty()) ws = real_option<Real113>("--stopband", a.stopband);
  return approx_requirements(a, real_option<Real113>("--edge", a.edge), ws);
}

std::optional<double> as_double(const std::optional<Real113>& x) {
  if (!x) return std::nullopt;
  return x->to_double();
}

void run_approx(const ApproxArgs& a, std::ostream& out) {
  check_standard_output({{"--output", a.output}}, a.json);
  const std::string target = a.output.empty() ? std::string(kDataFileName) : a.output;
  const ApproxRequirements q = lowpass_requirements(a);
  const ApproxDesign design = approximate(q);
  write_data_fil(target, design, q, &out);
  if (target == kStandardOutputName) return;  // DATA.FIL alone
  if (a.json) {
    nlohmann::ordered_json j;
    j["order"] = design.order;
    j["finite_zeros"] = design.finite_zeros;
    j["zeros_at_infinity"] = design.zeros_at_infinity;
    j["ripple_db"] = q.ripple_db.to_double();
    j["edge"] = q.edge.to_double();
    j["stopband_edge"] = q.stopband ? nlohmann::ordered_json(q.stopband->to_double())
                                    : nlohmann::ordered_json(nullptr);
    j["zeros"] = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < design.z.size(); ++i) {
      j["zeros"].push_back({{"frequency", design.frequency[i].to_double()},
                            {"z", design.z[i].to_double()}});
    }
    j["min_stopband_loss_db"] =
        design.min_stopband_loss_db
            ? nlohmann::ordered_json(design.min_stopband_loss_db->to_double())
            : nlohmann::ordered_json(nullptr);
    j["warnings"] = design.warnings;
    out << json_text(j);
    return;
  }
  char line[200];
  std::snprintf(line, sizeof line, "Order %d: %d finite zeros, %d at infinity\n",
                design.order, design.finite_zeros, design.zeros_at_infinity);
  out << line;
  for (std::size_t i = 0; i < design.z.size(); ++i) {
    // z as DATA.FIL holds it: 16 digits rounded once from 113 bits.
    std::snprintf(line, sizeof line, "  zero %zu: %.12g (z = %s)\n", i + 1,
                  design.frequency[i].to_double(),
                  figure_text(design.z[i]).c_str());
    out << line;
  }
  if (design.min_stopband_loss_db) {
    std::snprintf(line, sizeof line, "Least stop-band loss: %.6f dB\n",
                  design.min_stopband_loss_db->to_double());
    out << line;
  }
  for (const std::string& w : design.warnings) out << "Warning: " << w << "\n";
  out << "Wrote " << target << "\n";
}

// The 113-bit specification of a design: its zeros in removal order as
// the file lists them (ascending), not rounded to the file's 16 digits.
BasicSpecification<Real113> exact_specification(const ApproxDesign& design,
                                                const ApproxRequirements& q) {
  BasicSpecification<Real113> spec;
  spec.NZ = static_cast<Count>(design.finite_zeros);
  for (std::size_t i = 0; i < design.z.size() && i + 1 < kModesSize; ++i) {
    spec.ZEROS[i + 1] = design.z[i];
  }
  spec.M = static_cast<Count>(design.zeros_at_infinity);
  spec.AMAX = q.ripple_db;
  spec.WP = q.edge;
  return spec;
}

std::vector<double> hz_list(const std::string& option, const std::string& text,
                            double hz_per_unit) {
  std::vector<double> out;
  if (text.empty()) return out;
  for (const Real113& v : real_list<Real113>(option, text)) {
    out.push_back(v.to_double() * hz_per_unit);
  }
  return out;
}

void run_design(const ApproxArgs& a, const SynthArgs& sa,
                const ResponseArgs& resp, const std::string& command_line,
                std::ostream& out) {
  check_response_args(resp);
  check_standard_output({{"--output", a.output},
                         {"--netlist", sa.netlist},
                         {"--csv", resp.csv},
                         {"--plot", resp.plot}},
                        sa.json);
  SynthesisRequest r = synthesis_request(sa);
  const FilterType type = parse_filter_type(a.type);
  std::optional<BandPlan> plan;
  ApproxRequirements q;
  if (type == FilterType::kLowPass) {
    q = lowpass_requirements(a);
  } else {
    if (!a.zeros.empty()) {
      raise_bad_input("--zeros is for low-pass designs; give --stopband for --type " + a.type);
    }
    const double per = hertz_per_unit(r.unit);
    plan = plan_band(type, hz_list("--edge", a.edge, per),
                     hz_list("--stopband", a.stopband, per));
    std::optional<Real113> ratio;
    if (plan->stop_ratio) {
      ratio = Real113::from_backend(Real113::Backend(*plan->stop_ratio));
    }
    q = approx_requirements(a, Real113(1), ratio);
    r.unit = "R";
  }
  const ApproxDesign design = approximate(q);
  r.data_fil = data_fil_text(design, q);
  std::vector<FileText> data_fil;
  if (!a.output.empty()) data_fil.push_back({a.output, r.data_fil});
  r.exact = exact_specification(design, q);

  DesignOutput d;
  d.command = "design";
  d.command_line = command_line;
  d.synthesis = synthesize(r);
  d.synthesis.notes.insert(d.synthesis.notes.end(), design.warnings.begin(),
                           design.warnings.end());
  DesignRequirements req;
  req.stopband_edge = as_double(q.stopband);
  req.min_stopband_loss_db = as_double(design.min_stopband_loss_db);
  d.requirements = req;
  const std::optional<double> amin = as_double(q.loss_db);
  if (!plan) {
    d.masks = lowpass_masks(d.synthesis, req.stopband_edge, amin);
  } else {
    BandInfo band;
    band.type = a.type;
    band.edges_hz = plan->edges;
    band.stop_edges_hz = plan->stop_edges;
    if (type != FilterType::kHighPass) {
      band.center_hz = static_cast<double>(plan->center_hz);
      band.bandwidth_hz = static_cast<double>(plan->bandwidth_hz);
    }
    std::vector<double> zeros_hz;
    for (std::size_t i = 0; i < design.omega.size(); ++i) {
      const long double w = design.omega[i].backend().convert_to<long double>();
      for (long double f : transmission_zeros_hz(*plan, {w})) {
        if (f > 0 && std::isfinite(static_cast<double>(f))) {
          band.zeros.push_back({static_cast<double>(f), design.z[i].to_double()});
        }
      }
    }
    std::sort(band.zeros.begin(), band.zeros.end(),
              [](const ZeroValue& x, const ZeroValue& y) { return x.frequency < y.frequency; });
    for (const ZeroValue& z : band.zeros) zeros_hz.push_back(z.frequency);
    d.synthesis.network = transform_prototype(
        prototype_network(d.synthesis), prototype_values(d.synthesis), *plan,
        positive_option<Real113>("--impedance", sa.impedance)
            .backend()
            .convert_to<long double>());
    d.synthesis.slots.clear();  // they describe the prototype, not this ladder
    d.synthesis.source_ohms = d.synthesis.network.source_ohms;
    if (d.synthesis.load_ohms) d.synthesis.load_ohms = d.synthesis.network.load_ohms;
    d.masks = band_masks(d.synthesis, *plan, zeros_hz, amin);
    d.band = band;
  }
  // Typed zeros without a stop band: the edge they imply.
  std::optional<Real113> edge_ratio;
  if (q.stopband) {
    edge_ratio = *q.stopband / q.edge;
  } else if (const auto z = zeros_stopband(*r.exact)) {
    edge_ratio = z->edge_ratio;
  }
  d.check = check_ladder(
      d.synthesis.network, d.masks, req.min_stopband_loss_db,
      ripple_layout(d.synthesis.order, edge_ratio,
                    plan && plan->type == FilterType::kBandPass));
  write_outputs(d, sa, resp, std::move(data_fil), out);
  require_agreement(d);
}

// Longest refusal line: what a terminal shows on one or two lines.
constexpr std::size_t kMaxRefusal = 160;

// The refusal as one short printable line: every byte outside printable
// ASCII (a line end typed into an argument, say) shown as '?', and a line
// that quotes a long argument cut with "...".
std::string refusal_line(const std::string& message) {
  std::string line = "zladder: ";
  for (char c : message) {
    if (line.size() >= kMaxRefusal) {
      line += "...";
      break;
    }
    line += (c >= ' ' && c <= '~') ? c : '?';
  }
  return line + "\n";
}

std::string quoted_command_line(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& arg : args) {
    if (!line.empty()) line += ' ';
    line += arg;
  }
  return line;
}

}  // namespace

int run_zladder(const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err) {
  CLI::App app{"zladder: passive LC ladder filters, from requirements to parts",
               "zladder"};
  app.require_subcommand(1);
  // Only the subcommand named is set up (its options are most of the
  // command's own time); without one, all of them, for the usage.
  const std::string named = args.size() > 1 ? args[1] : "";
  const bool all = named != "synth" && named != "approx" && named != "design";
  CLI::App* synth_cmd = nullptr;
  CLI::App* approx_cmd = nullptr;
  CLI::App* design_cmd = nullptr;
  SynthArgs synth;
  ResponseArgs response;
  if (all || named == "synth") {
    synth_cmd = app.add_subcommand(
        "synth", "Ladder from a normalized specification (DATA.FIL)");
    synth_cmd->add_option("FILE", synth.file, "The specification")
        ->capture_default_str();
    add_synth_options(*synth_cmd, synth);
    add_response_options(*synth_cmd, response);
  }
  ApproxArgs approx;
  if (all || named == "approx") {
    approx_cmd = app.add_subcommand(
        "approx", "Lowest order and best zeros from requirements; writes DATA.FIL");
    add_approx_options(*approx_cmd, approx, /*design=*/false);
  }
  ApproxArgs design_approx;
  SynthArgs design_synth;
  ResponseArgs design_response;
  if (all || named == "design") {
    design_cmd = app.add_subcommand("design", "Requirements to ladder in one step");
    add_approx_options(*design_cmd, design_approx, /*design=*/true);
    add_synth_options(*design_cmd, design_synth);
    add_response_options(*design_cmd, design_response);
  }

  std::vector<std::string> rest(args.size() > 1 ? args.begin() + 1 : args.end(),
                                args.end());
  std::reverse(rest.begin(), rest.end());  // CLI11 takes them last first
  try {
    app.parse(rest);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::ParseError& e) {
    err << refusal_line(e.what());
    return 1;
  }
  const std::string command_line = quoted_command_line(args);
  try {
    if (synth_cmd && *synth_cmd) run_synth(synth, response, command_line, out);
    if (approx_cmd && *approx_cmd) run_approx(approx, out);
    if (design_cmd && *design_cmd) {
      run_design(design_approx, design_synth, design_response, command_line, out);
    }
    out.flush();
    return 0;
  } catch (const Failure& f) {
    out.flush();
    err << refusal_line(f.line());
    return 1;
  } catch (const std::exception& e) {
    // Nothing of the system's own raises these; a library's failure (out
    // of memory, say) still ends the run with one line.
    out.flush();
    err << refusal_line(e.what());
    return 1;
  }
}

}  // namespace zl
