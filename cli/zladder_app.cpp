#include "cli/zladder_app.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include "analysis/band_plan.h"
#include "api/spelled_json.h"
#include "approx/approximation.h"
#include "approx/data_fil.h"
#include "approx/figures.h"
#include "cli/design_output.h"
#include "cli/explore_output.h"
#include "cli/frequency_unit.h"
#include "cli/option_spelling.h"
#include "cli/response_options.h"
#include "common/bounded_read.h"
#include "common/data_file.h"
#include "common/failure.h"
#include "common/file_writer.h"
#include "common/quantity_name.h"
#include "design/design.h"
#include "design/design_files.h"
#include "design/explore.h"
#include "design/handbook_index.h"
#include "design/ladder_form.h"
#include "design/option_values.h"
#include "export/json_text.h"

namespace zl {

namespace {

// A text of the core as the command shows it: the quantities it names as
// the command's options.
std::string shown(const std::string& text) { return spelled(text, option_spelling); }

// The strings of a JSON value (notes, warnings, reasons) spelled so.
nlohmann::ordered_json shown(nlohmann::ordered_json j) {
  spell_strings(j, option_spelling);
  return j;
}

// The answers of MODES and REALIZ, as options.
struct SynthArgs {
  std::string file = "DATA.FIL";
  std::string removal, structure, netlist, touchstone;
  std::string schematic, ltspice;  // the drawings' paths
  std::string termination = "double";
  std::string impedance = "50";
  std::string unit;  // "": not given
  std::string precision = "auto";
  std::string form = "pi";
  // --removal best and explore: what they rank by; none given: spread.
  std::optional<std::string> rank;
  bool json = false;
};

// --removal best: the removal order and form of explore's top candidate.
constexpr const char* kBestRemoval = "best";

void add_synth_options(CLI::App& cmd, SynthArgs& a) {
  cmd.add_option("--removal", a.removal,
                 "Order of zero removal, zero numbers of the file (e.g. 2,1), or "
                 "best: the top candidate of explore by --rank");
  cmd.add_option_function<std::string>(
         "--rank", [&a](const std::string& v) { a.rank = v; },
         "What --removal best and explore rank by: spread (default), "
         "inductance, sensitivity or yield (with --tolerance)")
      ->type_name("TEXT");
  cmd.add_option("--termination", a.termination, "single or double")
      ->capture_default_str();
  cmd.add_option("--structure", a.structure,
                 "Section codes (e.g. 1,1,2): 1 shunt C and series L-C tank, "
                 "2 shunt C, 3 series L");
  cmd.add_option("--impedance", a.impedance, "Source resistance in ohms")
      ->capture_default_str();
  cmd.add_option("--unit", a.unit,
                 "Unit of the edge, of the table and of frequencies typed "
                 "without one: rad/s, Hz, kHz, MHz, GHz (default: the edge's "
                 "own, else Hz)");
  cmd.add_option("--precision", a.precision,
                 "auto (56 bits when the check agrees, else 113), 56 or 113")
      ->capture_default_str();
  cmd.add_option("--form", a.form,
                 "pi or tee, the dual ladder: a series arm first (low-pass: a "
                 "series L, the zeros in shunt series L-C branches)")
      ->capture_default_str();
  cmd.add_flag("--json", a.json, "One JSON object on standard output");
  cmd.add_option("--netlist", a.netlist,
                 "Write a SPICE deck to this file (- standard output)")
      ->type_name(kFileTypeName);
  cmd.add_option("--schematic", a.schematic,
                 "Write the schematic as an SVG picture (- standard output)")
      ->type_name(kFileTypeName);
  cmd.add_option("--ltspice", a.ltspice,
                 "Write the schematic as an LTspice .asc file (- standard output)")
      ->type_name(kFileTypeName);
  cmd.add_option("--touchstone", a.touchstone,
                 "Write the S-parameters as a Touchstone file (.s2p) at the "
                 "CSV table's frequencies (- standard output)")
      ->type_name(kFileTypeName);
}

void add_response_options(CLI::App& cmd, ResponseArgs& a) {
  cmd.add_option("--plot", a.plot,
                 "Write the response as an SVG picture (- standard output)")
      ->type_name(kFileTypeName);
  cmd.add_option("--csv", a.csv,
                 "Write the response as a CSV table (- standard output)")
      ->type_name(kFileTypeName);
  cmd.add_option("--points", a.points,
                 "Frequencies of the plot, and of the CSV and Touchstone tables' log grid "
                 "(beside 200 over each pass and transition band) or --sweep")
      ->capture_default_str();
  cmd.add_option("--frequencies", a.frequencies,
                 "The CSV and Touchstone tables' frequencies (F1,F2,...)")
      ->type_name(kFrequencyTypeName);
  cmd.add_option("--sweep", a.sweep,
                 "START,STOP: the tables' frequencies a uniform sweep of --points between "
                 "them, in place of the band-aware default")
      ->type_name(kFrequencyTypeName);
  cmd.add_option("--sweep-scale", a.sweep_scale,
                 "log or lin: the uniform sweep's spacing (default log; alone, over the "
                 "plotted range)");
  cmd.add_option("--q-inductor", a.q_inductor, "Quality factor of the inductors");
  cmd.add_option("--q-capacitor", a.q_capacitor,
                 "Quality factor of the capacitors");
  cmd.add_option("--q-at", a.q_at,
                 "Fix the loss of the Q at this frequency (default: constant Q)")
      ->type_name(kFrequencyTypeName);
  cmd.add_option("--l-range", a.l_range,
                 "MIN,MAX: the inductances parts are made in, e.g. 0.5nH,1uH (prefixes p, n, "
                 "u, m; default 0.1nH,10H)");
  cmd.add_option("--c-range", a.c_range,
                 "MIN,MAX: the capacitances parts are made in, e.g. 0.1pF,1uF (prefixes p, n, "
                 "u, m; default 0.1pF,10mF)");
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
  cmd.add_option("--step", a.step,
                 "Write the step response as a CSV table (time_s and the response normalized "
                 "to the DC or pass-band gain; a band-pass: the carrier at its centre switched "
                 "on) (- standard output)")
      ->type_name(kFileTypeName);
  cmd.add_option("--impulse", a.impulse,
                 "Write the impulse response as a CSV table (- standard output)")
      ->type_name(kFileTypeName);
  cmd.add_flag("--envelope", a.envelope,
               "A band-pass's tables show the carrier's envelope in place of the carrier");
  cmd.add_option("--time", a.time,
                 "Span of the time tables in seconds (or with s, ms, us, ns; default: until "
                 "the response has settled); their rows are --points");
  cmd.add_flag("--time-figures", a.time_figures,
               "Show the step's figures (overshoot, rise, delay, settling) and the group "
               "delay's without a table");
  cmd.add_option("--equalize", a.equalize,
                 "N all-pass lattice sections after the filter that flatten its group delay "
                 "over the pass band (1 to 12), or auto: the fewest for --delay-ripple");
  cmd.add_option("--delay-ripple", a.delay_ripple,
                 "The greatest peak-to-peak group delay over the pass band for --equalize auto "
                 "(seconds, or with s, ms, us, ns)");
  cmd.add_option("--max-loss", a.max_loss,
                 "Greatest pass-band loss of a passing yield trial (dB; default: "
                 "the ripple, or with a Q the nominal lossy ladder's greatest "
                 "pass-band loss, plus --ripple-margin)");
}

// The specification file, refused past the size of the largest data file
// ("Cannot read ..." or "... is larger than 1 MiB"), so that a FIFO or a
// device without end is refused at once.
std::string read_text(const std::string& path) {
  return read_bounded_or_refuse(path, DataReader::kMaxFileBytes);
}

// The answers of MODES and REALIZ read from the options, with the response
// request read before them.
// The unit of the edge as the design core takes it.
EdgeUnit edge_unit(FrequencyUnit unit) {
  EdgeUnit e;
  e.letter = std::string(1, unit_letter_of(unit));
  e.name = unit_symbol(unit);
  e.hertz_per_unit = hertz_per_unit(e.letter);
  return e;
}

LadderRequest ladder_request(const SynthArgs& a, ResponseRequest responses) {
  LadderRequest r;
  r.responses = std::move(responses);
  if (!a.removal.empty() && a.removal != kBestRemoval) {
    r.removal = whole_list(quantity("removal"), a.removal);
  }
  if (!a.structure.empty()) r.structure = whole_list(quantity("structure"), a.structure);
  if (a.termination == "single") {
    r.termination = Termination::kSingle;
  } else if (a.termination == "double") {
    r.termination = Termination::kDouble;
  } else {
    raise_bad_input(quantity("termination") + " \"" + a.termination +
                    "\" is neither single nor double");
  }
  r.impedance = a.impedance;
  r.form = parse_ladder_form(a.form);
  r.unit = edge_unit(command_unit(a.unit, ""));
  if (a.precision == "auto") {
    r.precision = PrecisionChoice::kAuto;
  } else if (a.precision == "56") {
    r.precision = PrecisionChoice::k56;
  } else if (a.precision == "113") {
    r.precision = PrecisionChoice::k113;
  } else {
    raise_bad_input(quantity("precision") + " " + quoted_text(a.precision) +
                    " is none of auto, 56, 113");
  }
  return r;
}

// The files a run names: the circuit files of `a`, the response files of
// `resp`, and (design) the DATA.FIL of --output.
DesignFileNames file_names(const SynthArgs& a, const ResponseArgs& resp,
                           const std::string& output = "") {
  DesignFileNames n;
  n.data_fil = output;
  n.netlist = a.netlist;
  n.schematic = a.schematic;
  n.ltspice = a.ltspice;
  n.csv = resp.csv;
  n.plot = resp.plot;
  n.step_csv = resp.step;
  n.impulse_csv = resp.impulse;
  n.touchstone = a.touchstone;
  return n;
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

// Writes the files of the result, all of them or none ("-" is `out`), then
// the table or the JSON, unless a file went to `out`. A ladder that the
// check finds off the design is shown (when no file option is "-") but
// written to no file, and the run then fails.
// The object that --json prints for a ladder.
nlohmann::ordered_json result_json(const DesignResult& result) {
  nlohmann::ordered_json j = json_value(result.output);
  add_extras_json(result.extras, j);
  if (result.time && result.time->request_shown()) add_time_delay_json(*result.time, j);
  // The design's warnings, then those of the responses.
  std::vector<std::string> warnings = result.output.warnings;
  warnings.insert(warnings.end(), result.extras.warnings.begin(),
                  result.extras.warnings.end());
  if (!warnings.empty()) j["warnings"] = warnings;
  return j;
}

void show_result(const DesignResult& result, const DesignFileNames& names,
                 const std::string& command_line, bool json, std::ostream& out) {
  const std::vector<FileText> files =
      design_files(result, names, command_line, option_spelling);
  if (result.refusal.empty()) write_whole_files(files, &out);
  if (!names_standard_output(files)) {
    if (json) {
      out << json_text(shown(result_json(result)));
    } else {
      out << shown(table_text(result.output) + extras_text(result.extras) +
                   (result.time && result.time->request_shown() ? time_delay_text(*result.time)
                                                                : std::string()));
    }
  }
  if (!result.refusal.empty()) raise_bad_input(result.refusal);
}

// The synthesis of the file a.file, or of `data_fil` when given (a text).
ExploreRequest explore_request_of(const SynthRequest& r) {
  ExploreRequest e;
  e.synth = r;
  return e;
}
ExploreRequest explore_request_of(const DesignRequest& r) {
  ExploreRequest e;
  e.design = r;
  return e;
}
DesignResult ladder_of(const SynthRequest& r) { return synthesize_specification(r); }
DesignResult ladder_of(const DesignRequest& r) { return design_filter(r); }

// The ladder of a request with the removal given, or with --removal best
// the one realize_best takes by --rank.
template <class Request>
DesignResult realized(const Request& r, const SynthArgs& a) {
  if (a.removal != kBestRemoval) {
    if (a.rank)
      raise_bad_input(quantity("rank") + " is for " + quantity("removal") + " best and explore");
    return ladder_of(r);
  }
  ExploreRequest e = explore_request_of(r);
  e.rank = parse_explore_rank(a.rank.value_or("spread"));
  return realize_best(e);
}

// The synthesis of the file a.file, or of `data_fil` when given (a text).
SynthRequest synth_request(const SynthArgs& a, const ResponseArgs& resp,
                           const std::string* data_fil) {
  const ResponseRequest responses = response_request(resp, command_unit(a.unit, ""));
  check_standard_output(
      {{"--netlist", a.netlist},
       {"--touchstone", a.touchstone},
       {"--schematic", a.schematic},
       {"--ltspice", a.ltspice},
       {"--csv", resp.csv},
       {"--plot", resp.plot},
       {"--step", resp.step},
       {"--impulse", resp.impulse}},
      a.json);
  SynthRequest r;
  r.ladder = ladder_request(a, responses);
  r.ladder.time = time_delay_request(resp);
  ask_for_files(file_names(a, resp), r.ladder);
  r.data_fil = data_fil ? *data_fil : read_text(a.file);
  return r;
}

DesignResult synth_result(const SynthArgs& a, const ResponseArgs& resp,
                          const std::string* data_fil) {
  return realized(synth_request(a, resp, data_fil), a);
}

// The requirements, as typed.
struct ApproxArgs {
  std::string ripple, edge, stopband, loss, order, infinity, zeros;
  std::string reflection, theta;  // the catalogue indices, "" when not given
  std::string response, edge_loss, terminations, load;  // "" when not given
  std::string reflection_zeros;                          // "" when not given
  std::string output;
  std::string type = "lowpass";
  bool chebyshev = false;
  bool json = false;
};

void add_approx_options(CLI::App& cmd, ApproxArgs& a, bool design) {
  cmd.add_option("--ripple", a.ripple, "Pass-band ripple in dB");
  cmd.add_option("--reflection", a.reflection,
                 "Reflection coefficient in percent, in place of --ripple "
                 "(ripple -10*log10(1 - rho^2) dB)");
  cmd.add_option("--edge", a.edge,
                 design ? "Pass-band edge (F1,F2 for band-pass and band-stop)"
                        : "Pass-band edge")
      ->type_name(kFrequencyTypeName)
      ->required();
  cmd.add_option("--stopband", a.stopband,
                 design ? "Stop-band edge (F3,F4 for band-pass and band-stop)"
                        : "Stop-band edge, in the unit of the edge")
      ->type_name(kFrequencyTypeName);
  cmd.add_option("--theta", a.theta,
                 design ? "Modular angle in degrees, in place of --stopband: "
                          "the prototype's stop-band edge over its pass-band edge is 1/sin(theta)"
                        : "Modular angle in degrees, in place of --stopband "
                          "(the stop-band edge over the pass-band edge is 1/sin(theta))");
  cmd.add_option("--loss", a.loss, "Least stop-band loss in dB");
  cmd.add_option("--order", a.order, "Fixed order");
  cmd.add_option("--infinity", a.infinity, "Zeros at infinity");
  cmd.add_flag("--chebyshev", a.chebyshev, "All zeros at infinity (--response chebyshev)");
  cmd.add_option("--response", a.response,
                 "elliptic (default), chebyshev, butterworth, bessel, legendre or "
                 "inverse-chebyshev");
  cmd.add_option("--edge-loss", a.edge_loss,
                 "Loss at the edge in dB of butterworth, bessel, legendre and "
                 "inverse-chebyshev, in place of --ripple (default the half-power point, "
                 "10*log10(2) = 3.0103 dB)");
  cmd.add_option("--terminations", a.terminations,
                 design ? "equal or unequal: a doubly terminated even-order elliptic or Chebyshev "
                          "design has equal ones by default (its function transformed so that "
                          "the load equals the source); unequal keeps the untransformed "
                          "function and its own load"
                        : "equal: an even-order elliptic or Chebyshev function transformed "
                          "so that the load equals the source");
  if (design) {
    cmd.add_option("--reflection-zeros", a.reflection_zeros,
                   "minimum (default) or maximum: the side of the reflection zeros of a "
                   "ladder of the general synthesis (the other, mirrored ladder of the "
                   "same loss)");
    cmd.add_option("--load", a.load,
                   "Load in ohms (default: the source's); any load for butterworth, "
                   "chebyshev, bessel and legendre");
  }
  cmd.add_option("--zeros", a.zeros,
                 "Finite zero frequencies F1,F2,... in the unit of the edge")
      ->type_name(kFrequencyTypeName);
  cmd.add_option("--output", a.output,
                 design ? "Also write the DATA.FIL to this file (- standard output)"
                        : "The DATA.FIL to write (default DATA.FIL; - standard output)")
      ->type_name(kFileTypeName);
  if (design) {
    cmd.add_option("--type", a.type, "lowpass, highpass, bandpass or bandstop")
        ->capture_default_str();
  } else {
    cmd.add_flag("--json", a.json, "One JSON object on standard output");
  }
}

// The ripple typed, or that of the reflection coefficient typed: one of
// them.
Real113 ripple_requirement(const ApproxArgs& a) {
  if (!a.reflection.empty()) {
    if (!a.ripple.empty()) {
      raise_bad_input(quantity("reflection") + " and " + quantity("ripple") +
                      " both give the pass-band ripple: give one");
    }
    return ripple_of_reflection(a.reflection);
  }
  if (a.ripple.empty())
    raise_bad_input(quantity("ripple") + " or " + quantity("reflection") + " is needed");
  return real_option<Real113>(quantity("ripple"), a.ripple);
}

// WS/WP of the modular angle typed, if one is.
std::optional<Real113> theta_ratio(const ApproxArgs& a) {
  if (a.theta.empty()) return std::nullopt;
  if (!a.stopband.empty()) {
    raise_bad_input(quantity("theta") + " and " + quantity("stopband") +
                    " both give the stop band: give one");
  }
  return stop_ratio_of_theta(a.theta);
}

// The response: --response, or --chebyshev, its synonym for chebyshev.
ResponseKind response_kind(const ApproxArgs& a) {
  if (a.response.empty()) {
    return a.chebyshev ? ResponseKind::kChebyshev : ResponseKind::kElliptic;
  }
  const ResponseKind kind = parse_response(a.response);
  if (a.chebyshev && kind != ResponseKind::kChebyshev) {
    raise_bad_input(quantity("chebyshev") + " and " + quantity("response") + " " + a.response +
                    " exclude each other");
  }
  return kind;
}

// The response's options beside the requirements.
ResponseRequirements response_requirements(const ApproxArgs& a,
                                           const ApproxRequirements& q) {
  ResponseRequirements r;
  r.kind = response_kind(a);
  r.approx = q;
  r.ripple_given = !a.ripple.empty() || !a.reflection.empty();
  if (!a.edge_loss.empty())
    r.edge_loss_db = real_option<Real113>(quantity("edge_loss"), a.edge_loss);
  if (!a.terminations.empty()) {
    if (a.terminations != "equal" && a.terminations != "unequal") {
      raise_bad_input(quantity("terminations") + " " + quoted_text(a.terminations) +
                      " is neither equal nor unequal");
    }
    r.equal_terminations = a.terminations == "equal";
  }
  return r;
}

int whole_option(const std::string& option, const std::string& text) {
  const std::vector<int> v = whole_list(option, text);
  if (v.size() != 1) raise_bad_input(option + ": \"" + text + "\" is not one whole number");
  return v.front();
}

// The requirements with the edge and stop-band edge given (the prototype's
// for the other types than the low-pass); typed zeros in `unit` unless
// they name their own.
ApproxRequirements approx_requirements(const ApproxArgs& a, const Real113& edge,
                                       const std::optional<Real113>& stopband,
                                       FrequencyUnit unit) {
  ApproxRequirements q;
  const ResponseKind kind = response_kind(a);
  if (is_equal_ripple(kind) || !a.ripple.empty() || !a.reflection.empty()) {
    q.ripple_db = ripple_requirement(a);
  }
  q.edge = edge;
  q.stopband = stopband;
  if (!a.loss.empty()) q.loss_db = real_option<Real113>(quantity("loss"), a.loss);
  if (!a.order.empty()) q.order = whole_option(quantity("order"), a.order);
  if (!a.infinity.empty()) q.infinity = whole_option(quantity("infinity"), a.infinity);
  q.chebyshev = kind == ResponseKind::kChebyshev;
  if (!a.zeros.empty()) {
    q.zeros = frequencies_in_unit(quantity("zeros"), frequency_list(quantity("zeros"), a.zeros),
                                  unit, unit);
  }
  if (!q.loss_db && !q.order && q.zeros.empty()) {
    raise_bad_input(quantity("loss") + " is needed unless " + quantity("order") + " or " +
                    quantity("zeros") + " is given");
  }
  return q;
}

// The low-pass requirements with every frequency in `unit`: a value that
// names its own unit converted (exactly between the hertz units).
ApproxRequirements lowpass_requirements(const ApproxArgs& a, FrequencyUnit unit) {
  const auto in_unit = [&](const std::string& option, const std::string& text) {
    return frequency_in_unit(option, frequency_option(option, text), unit, unit);
  };
  const Real113 edge = in_unit(quantity("edge"), a.edge);
  std::optional<Real113> ws;
  if (!a.stopband.empty()) ws = in_unit(quantity("stopband"), a.stopband);
  if (const auto ratio = theta_ratio(a)) ws = edge * *ratio;
  return approx_requirements(a, edge, ws, unit);
}

// The object that approx --json prints.
nlohmann::ordered_json approx_json(const ApproxDesign& design,
                                   const ApproxRequirements& q) {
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
  return j;
}

// The coefficients as JSON numbers (doubles).
nlohmann::ordered_json coefficients_json(const Coefficients& c) {
  nlohmann::ordered_json j = nlohmann::ordered_json::array();
  for (const Real113& x : c) j.push_back(x.to_double());
  return j;
}

// approx of a response that no DATA.FIL holds: the order, the zeros, the
// least stop-band loss and the characteristic polynomials, no file.
// Refuses a DATA.FIL asked of a response that no DATA.FIL holds.
void refuse_response_data_fil(const ApproxArgs& a, const ResponseDesign& r) {
  if (!a.output.empty()) {
    raise_bad_input(quantity("output") +
                    ": a DATA.FIL holds the equal-ripple functions of the interactive programs, "
                    "not this " + response_name(r.kind) + " design");
  }
}

// The object that approx --json prints for such a response.
nlohmann::ordered_json response_design_json(const ResponseDesign& r,
                                            const ApproxRequirements& q) {
  const CharacteristicPolynomials& c = r.poly;
  const bool ripple = is_equal_ripple(r.kind);
  nlohmann::ordered_json j;
  const char* kind = response_name(r.kind);
  j["response"] = kind;
  j["order"] = c.order;
  j["finite_zeros"] = c.finite_zeros;
  j["zeros_at_infinity"] = c.zeros_at_infinity;
  j[ripple ? "ripple_db" : "edge_loss_db"] = r.pass_loss_db.to_double();
  if (ripple) j["equal_terminations"] = true;
  j["edge"] = q.edge.to_double();
  j["stopband_edge"] = r.stopband_edge ? nlohmann::ordered_json(r.stopband_edge->to_double())
                                       : nlohmann::ordered_json(nullptr);
  j["zeros"] = nlohmann::ordered_json::array();
  for (const Real113& w : c.zeros) j["zeros"].push_back((w * q.edge).to_double());
  j["min_stopband_loss_db"] =
      r.min_stopband_loss_db ? nlohmann::ordered_json(r.min_stopband_loss_db->to_double())
                             : nlohmann::ordered_json(nullptr);
  nlohmann::ordered_json p;
  if (!c.F.empty()) p["F"] = coefficients_json(c.F);
  p["FF"] = coefficients_json(c.FF);
  p["P"] = coefficients_json(c.P);
  if (!c.E.empty()) p["E"] = coefficients_json(c.E);
  j["polynomials"] = p;
  j["warnings"] = r.warnings;
  return j;
}

void show_response_design(const ApproxArgs& a, const ResponseDesign& r,
                          const ApproxRequirements& q, std::ostream& out) {
  refuse_response_data_fil(a, r);
  if (a.json) {
    out << json_text(shown(response_design_json(r, q)));
    return;
  }
  const char* kind = response_name(r.kind);
  const CharacteristicPolynomials& c = r.poly;
  const bool ripple = is_equal_ripple(r.kind);
  char line[200];
  std::snprintf(line, sizeof line, "Order %d %s%s: %d finite zeros, %d at infinity\n",
                c.order, kind, ripple ? " with equal terminations" : "", c.finite_zeros,
                c.zeros_at_infinity);
  out << line;
  for (std::size_t i = 0; i < c.zeros.size(); ++i) {
    std::snprintf(line, sizeof line, "  zero %zu: %.12g\n", i + 1,
                  (c.zeros[i] * q.edge).to_double());
    out << line;
  }
  if (r.min_stopband_loss_db) {
    std::snprintf(line, sizeof line, "Least stop-band loss: %.6f dB\n",
                  r.min_stopband_loss_db->to_double());
    out << line;
  }
  auto show = [&](const char* name, const Coefficients& p) {
    if (p.empty()) return;
    out << "  " << name << ":";
    for (const Real113& x : p) {
      std::snprintf(line, sizeof line, " %.17g", x.to_double());
      out << line;
    }
    out << "\n";
  };
  out << "Characteristic polynomials at the edge 1 rad/s, from s^0 up:\n";
  show("F", c.F);
  show("F(s)F(-s)", c.FF);
  show("P", c.P);
  show("E", c.E);
  for (const std::string& w : r.warnings) out << "Warning: " << shown(w) << "\n";
  out << "No DATA.FIL written: it holds the equal-ripple functions of the interactive "
         "programs\n";
}

// The DATA.FIL to write (a.output, else DATA.FIL).
std::string approx_target(const ApproxArgs& a) {
  return a.output.empty() ? std::string(kDataFileName) : a.output;
}

void run_approx(const ApproxArgs& a, std::ostream& out) {
  check_standard_output({{"--output", a.output}}, a.json);
  const std::string target = approx_target(a);
  const ApproxRequirements q = lowpass_requirements(a, command_unit("", a.edge));
  const ResponseDesign response = design_response(response_requirements(a, q));
  if (!response.equal_ripple) {
    show_response_design(a, response, q, out);
    return;
  }
  const ApproxDesign& design = *response.equal_ripple;
  write_data_fil(target, design, q, &out);
  if (target == kStandardOutputName) return;  // DATA.FIL alone
  if (a.json) {
    out << json_text(shown(approx_json(design, q)));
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
  for (const std::string& w : design.warnings) out << "Warning: " << shown(w) << "\n";
  for (const std::string& n : response.notes) out << "Note: " << shown(n) << "\n";
  out << "Wrote " << target << "\n";
}

DesignRequest design_request(const ApproxArgs& a, const SynthArgs& sa,
                             const ResponseArgs& resp) {
  const FrequencyUnit unit = command_unit(sa.unit, a.edge);
  const ResponseRequest responses = response_request(resp, unit);
  check_standard_output({{"--output", a.output},
                         {"--netlist", sa.netlist},
                         {"--touchstone", sa.touchstone},
                         {"--schematic", sa.schematic},
                         {"--ltspice", sa.ltspice},
                         {"--csv", resp.csv},
                         {"--plot", resp.plot},
                         {"--step", resp.step},
                         {"--impulse", resp.impulse}},
                        sa.json);
  DesignRequest r;
  r.ladder = ladder_request(sa, responses);
  r.ladder.time = time_delay_request(resp);
  ask_for_files(file_names(sa, resp), r.ladder);
  r.ladder.unit = edge_unit(unit);
  r.type = parse_filter_type(a.type);
  if (r.type == FilterType::kLowPass) {
    r.approx = lowpass_requirements(a, unit);
  } else {
    r.edges_hz = frequencies_hz(quantity("edge"), frequency_list(quantity("edge"), a.edge), unit);
    if (!a.stopband.empty()) {
      r.stop_edges_hz = frequencies_hz(quantity("stopband"),
                                       frequency_list(quantity("stopband"), a.stopband), unit);
    }
    if (const auto ratio = theta_ratio(a)) {
      r.stop_edges_hz = stop_edges_of_ratio(r.type, r.edges_hz, *ratio);
    }
    r.approx = approx_requirements(a, Real113(1), std::nullopt, unit);
  }
  r.data_fil = !a.output.empty();
  const ResponseRequirements rr = response_requirements(a, r.approx);
  r.response = rr.kind;
  r.ripple_given = rr.ripple_given;
  r.edge_loss_db = rr.edge_loss_db;
  r.equal_terminations = rr.equal_terminations;
  r.unequal_terminations = a.terminations == "unequal";
  if (!a.reflection_zeros.empty()) {
    if (a.reflection_zeros != "minimum" && a.reflection_zeros != "maximum") {
      raise_bad_input(quantity("reflection_zeros") + " " + quoted_text(a.reflection_zeros) +
                      " is neither minimum nor maximum");
    }
    r.reflection_zeros = a.reflection_zeros == "minimum" ? RootChoice::kMinimumPhase
                                                         : RootChoice::kMaximumPhase;
  }
  r.load = a.load;
  return r;
}

DesignResult design_result(const ApproxArgs& a, const SynthArgs& sa,
                           const ResponseArgs& resp) {
  return realized(design_request(a, sa, resp), sa);
}

// What explore takes beside the options of design: the specification file
// that stands in for the requirements, and how much to show.
struct ExploreArgs {
  std::string file;  // "": the requirements
  std::string top = "10";
  std::string threads = "0";
};

// A count typed as digits alone, at most `most`.
std::size_t count_option(const std::string& option, const std::string& text,
                         std::size_t most) {
  const bool digits = !text.empty() && text.size() <= 9 &&
                      std::all_of(text.begin(), text.end(),
                                  [](char c) { return c >= '0' && c <= '9'; });
  if (!digits || std::stoul(text) > most) {
    raise_bad_input(option + ": " + quoted_text(text) + " is not a whole number from 0 to " +
                    std::to_string(most));
  }
  return std::stoul(text);
}

// explore: the requirements of design (or a DATA.FIL as FILE, as for synth)
// through design/explore.h; it writes no file.
struct ExploreRun {
  ExploreResult result;
  std::size_t top = 0;  // candidates shown
};

// `data_fil`, when given, is the text that stands for FILE.
ExploreRun explore_run(const ApproxArgs& a, const SynthArgs& sa, const ResponseArgs& resp,
                       const ExploreArgs& x, const std::string* data_fil) {
  const FileOptions files = {{"--output", a.output},   {"--netlist", sa.netlist},
                             {"--schematic", sa.schematic}, {"--ltspice", sa.ltspice},
                             {"--touchstone", sa.touchstone}, {"--csv", resp.csv},
                             {"--plot", resp.plot}};
  for (const auto& [option, value] : files) {
    if (!value.empty()) raise_bad_input(std::string("explore writes no files: ") + option + " is for design");
  }
  if (!sa.removal.empty()) raise_bad_input("explore realizes every removal order: --removal is for design");
  if (resp.time_asked()) {
    raise_bad_input("explore compares ideal ladders: the time responses and the equalizer "
                    "are for design and synth");
  }
  ExploreRequest e;
  e.rank = parse_explore_rank(sa.rank.value_or("spread"));
  const std::size_t top = count_option(quantity("top"), x.top, 1000000);
  e.threads =
      static_cast<unsigned>(count_option(quantity("threads"), x.threads, kMaxExploreThreads));
  if (!x.file.empty() || data_fil) {
    if (!a.edge.empty() || !a.ripple.empty() || !a.reflection.empty()) {
      raise_bad_input("explore takes requirements (--ripple, --edge, ...) or a FILE, not both");
    }
    SynthArgs synth = sa;
    synth.file = x.file;
    e.synth = synth_request(synth, resp, data_fil);
  } else {
    if (a.edge.empty()) raise_bad_input("explore needs the requirements (--edge, ...) or a FILE");
    e.design = design_request(a, sa, resp);
  }
  return {explore(e), top};
}

void run_explore(const ApproxArgs& a, const SynthArgs& sa, const ResponseArgs& resp,
                 const ExploreArgs& x, std::ostream& out) {
  const ExploreRun r = explore_run(a, sa, resp, x, nullptr);
  if (sa.json) {
    out << json_text(shown(explore_json(r.result, r.top)));
  } else {
    out << shown(explore_table_text(r.result, r.top));
  }
}


// Longest refusal line: what a terminal shows on one or two lines.
constexpr std::size_t kMaxRefusal = 160;

std::string quoted_command_line(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& arg : args) {
    if (!line.empty()) line += ' ';
    line += arg;
  }
  return line;
}

}  // namespace

namespace {

// The option table of every subcommand: one CLI11 set-up for the command,
// run_zladder_quietly and zladder_option_kind. Only the subcommand named is
// set up (its options are most of the command's own time); without one, all
// of them, for the usage. The options are bound to the members, so the
// object stays where it was made.
//
// Every value an option is bound to lives in ZladderValues, with the value
// it has before a parse: reset() puts them all back, so that a table set up
// once can be parsed again (run_zladder_quietly reuses one per thread).
struct ZladderValues {
  SynthArgs synth;
  ResponseArgs response;
  ApproxArgs approx;
  ApproxArgs design_approx;
  SynthArgs design_synth;
  ResponseArgs design_response;
  std::string serve_host = "127.0.0.1";
  int serve_port = 8080;
  ApproxArgs explore_approx;
  SynthArgs explore_synth;
  ResponseArgs explore_response;
  ExploreArgs explore;
};

struct Zladder : ZladderValues {
  CLI::App app{"zladder: passive LC ladder filters, from requirements to parts",
               "zladder"};
  CLI::App* synth_cmd = nullptr;
  CLI::App* approx_cmd = nullptr;
  CLI::App* design_cmd = nullptr;
  CLI::App* serve_cmd = nullptr;
  CLI::App* explore_cmd = nullptr;

  explicit Zladder(const std::string& named) {
    app.require_subcommand(1);
    const bool all = named != "synth" && named != "approx" && named != "design" &&
                     named != "explore" && named != "serve";
    if (all || named == "synth") {
      synth_cmd = app.add_subcommand(
          "synth", "Ladder from a normalized specification (DATA.FIL)");
      synth_cmd->add_option("FILE", synth.file, "The specification")
          ->capture_default_str();
      add_synth_options(*synth_cmd, synth);
      add_response_options(*synth_cmd, response);
    }
    if (all || named == "approx") {
      approx_cmd = app.add_subcommand(
          "approx", "Lowest order and best zeros from requirements; writes DATA.FIL");
      add_approx_options(*approx_cmd, approx, /*design=*/false);
    }
    if (all || named == "design") {
      design_cmd = app.add_subcommand("design", "Requirements to ladder in one step");
      add_approx_options(*design_cmd, design_approx, /*design=*/true);
      add_synth_options(*design_cmd, design_synth);
      add_response_options(*design_cmd, design_response);
    }
    if (all || named == "serve") {
      serve_cmd = app.add_subcommand("serve", "The design page in a browser, at http://HOST:PORT/");
      serve_cmd->add_option("--host", serve_host,
                            "Address to listen on (the loopback one unless given)")
          ->capture_default_str();
      serve_cmd->add_option("--port", serve_port, "Port (0: a free one)")
          ->capture_default_str()
          ->check(CLI::Range(0, 65535));
    }
    if (all || named == "explore") {
      // The options of design, and FILE: a DATA.FIL in place of the
      // requirements (then --edge is not needed).
      explore_cmd = app.add_subcommand(
          "explore", "Every removal order in both forms, realized, checked and ranked");
      explore_cmd->add_option("FILE", explore.file,
                              "A specification (DATA.FIL) in place of the requirements");
      add_approx_options(*explore_cmd, explore_approx, /*design=*/true);
      explore_cmd->get_option("--edge")->required(false);
      add_synth_options(*explore_cmd, explore_synth);
      add_response_options(*explore_cmd, explore_response);
      explore_cmd->add_option("--top", explore.top, "Candidates shown, best first (0: all)")
          ->capture_default_str();
      explore_cmd->add_option("--threads", explore.threads,
                              "Threads (0: one per core)")
          ->capture_default_str();
    }
  }
  Zladder(const Zladder&) = delete;
  Zladder& operator=(const Zladder&) = delete;

  // The table as the set-up left it: the bound values back to their
  // defaults and CLI11's results of the last parse (also one that failed)
  // cleared. The options themselves are never changed after the set-up.
  void reset() {
    static_cast<ZladderValues&>(*this) = ZladderValues();
    app.clear();
  }

  // Parses args (args[0] the program name); CLI11's failures raised.
  void parse(const std::vector<std::string>& args) {
    std::vector<std::string> rest(args.size() > 1 ? args.begin() + 1 : args.end(),
                                  args.end());
    std::reverse(rest.begin(), rest.end());  // CLI11 takes them last first
    app.parse(rest);
  }
};

std::string subcommand_of(const std::vector<std::string>& args) {
  return args.size() > 1 ? args[1] : "";
}

// The table of a quiet run of `command`: set up once per thread and
// subcommand (the set-up is most of a keyword run's own time) and reset
// before each use. A name that is no subcommand, and a run started while
// the thread's table is in use, get a table of their own.
class QuietTable {
 public:
  explicit QuietTable(const std::string& command) {
    if (command == "synth" || command == "approx" || command == "design" ||
        command == "explore") {
      thread_local std::map<std::string, Cached> tables;
      Cached& c = tables[command];
      if (!c.in_use) {
        if (c.table) {
          c.table->reset();
        } else {
          c.table = std::make_unique<Zladder>(command);
        }
        c.in_use = true;
        cached_ = &c;
        z_ = c.table.get();
        return;
      }
    }
    own_ = std::make_unique<Zladder>(command);
    z_ = own_.get();
  }
  ~QuietTable() {
    if (cached_ != nullptr) cached_->in_use = false;
  }
  QuietTable(const QuietTable&) = delete;
  QuietTable& operator=(const QuietTable&) = delete;

  Zladder& get() { return *z_; }

 private:
  struct Cached {
    std::unique_ptr<Zladder> table;
    bool in_use = false;
  };
  Cached* cached_ = nullptr;
  std::unique_ptr<Zladder> own_;
  Zladder* z_ = nullptr;
};

}  // namespace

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

const std::map<std::string, OptionKind>* zladder_options(const std::string& command) {
  // Read once from the table with every subcommand set up; never changed
  // after, so that threads share it.
  static const std::map<std::string, std::map<std::string, OptionKind>> table = [] {
    std::map<std::string, std::map<std::string, OptionKind>> t;
    Zladder z("");
    for (const CLI::App* sub : z.app.get_subcommands({})) {
      std::map<std::string, OptionKind>& options = t[sub->get_name()];
      for (const CLI::Option* o : sub->get_options()) {
        for (const std::string& name : o->get_lnames()) {
          // --help is no option of a keyword run.
          if (name == "help") continue;
          options["--" + name] = o->get_expected_min() == 0 ? OptionKind::kFlag
                                 : o->get_type_name() == kFileTypeName
                                     ? OptionKind::kFile
                                 : o->get_type_name() == kFrequencyTypeName
                                     ? OptionKind::kFrequency
                                     : OptionKind::kValue;
        }
      }
    }
    return t;
  }();
  const auto it = table.find(command);
  return it == table.end() ? nullptr : &it->second;
}

std::optional<OptionKind> zladder_option_kind(const std::string& command,
                                              const std::string& option) {
  const std::map<std::string, OptionKind>* options = zladder_options(command);
  if (options == nullptr) return std::nullopt;
  const auto it = options->find(option);
  if (it == options->end()) return std::nullopt;
  return it->second;
}

QuietRun run_zladder_quietly(const std::vector<std::string>& args,
                             const std::string* data_fil) {
  QuietTable table(subcommand_of(args));
  Zladder& z = table.get();
  try {
    z.parse(args);
  } catch (const CLI::ParseError& e) {
    raise_bad_input(e.what());
  }
  const std::string command_line = quoted_command_line(args);
  QuietRun run;
  if (z.approx_cmd && *z.approx_cmd) {
    // As run_approx: a response that no DATA.FIL holds gives its object
    // alone.
    const ApproxRequirements q =
        lowpass_requirements(z.approx, command_unit("", z.approx.edge));
    const ResponseDesign response = design_response(response_requirements(z.approx, q));
    if (!response.equal_ripple) {
      refuse_response_data_fil(z.approx, response);
      run.json = response_design_json(response, q);
    } else {
      run.json = approx_json(*response.equal_ripple, q);
      run.files.push_back(
          {approx_target(z.approx), data_fil_text(*response.equal_ripple, q)});
    }
    spell_strings(run.json, key_spelling);
    return run;
  }
  if (z.explore_cmd && *z.explore_cmd) {
    const ExploreRun r = explore_run(z.explore_approx, z.explore_synth, z.explore_response,
                                     z.explore, data_fil);
    run.json = explore_json(r.result, r.top);
    spell_strings(run.json, key_spelling);
    return run;
  }
  std::optional<DesignResult> result;
  DesignFileNames names;
  if (z.synth_cmd && *z.synth_cmd) {
    result = synth_result(z.synth, z.response, data_fil);
    names = file_names(z.synth, z.response);
  } else if (z.design_cmd && *z.design_cmd) {
    result = design_result(z.design_approx, z.design_synth, z.design_response);
    names = file_names(z.design_synth, z.design_response, z.design_approx.output);
  } else {
    raise_bad_input(quoted_text(subcommand_of(args)) + " has no keyword form");
  }
  if (!result->refusal.empty()) raise_bad_input(result->refusal);
  run.json = result_json(*result);
  spell_strings(run.json, key_spelling);
  run.files = design_files(*result, names, command_line, key_spelling);
  return run;
}

int run_zladder(const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err, ServeFunction serve) {
  Zladder z(subcommand_of(args));
  CLI::App& app = z.app;
  try {
    z.parse(args);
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
  if (z.serve_cmd && *z.serve_cmd) {
    if (!serve) {
      err << refusal_line("serve: this program has no page server");
      return 1;
    }
    return serve(z.serve_host, z.serve_port, out, err);
  }
  const std::string command_line = quoted_command_line(args);
  try {
    if (z.synth_cmd && *z.synth_cmd) {
      show_result(synth_result(z.synth, z.response, nullptr), file_names(z.synth, z.response),
                  command_line, z.synth.json, out);
    }
    if (z.approx_cmd && *z.approx_cmd) run_approx(z.approx, out);
    if (z.design_cmd && *z.design_cmd) {
      show_result(design_result(z.design_approx, z.design_synth, z.design_response),
                  file_names(z.design_synth, z.design_response, z.design_approx.output),
                  command_line, z.design_synth.json, out);
    }
    if (z.explore_cmd && *z.explore_cmd) {
      run_explore(z.explore_approx, z.explore_synth, z.explore_response, z.explore, out);
    }
    out.flush();
    return 0;
  } catch (const Failure& f) {
    out.flush();
    err << refusal_line(f.line(option_spelling));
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
