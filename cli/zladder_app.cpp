#include "cli/zladder_app.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <memory>
#include <sstream>

#include "cli/design_output.h"
#include "cli/frequency_unit.h"
#include "cli/ladder_check.h"
#include "cli/ladder_synthesis.h"
#include "cli/option_values.h"
#include "common/failure.h"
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
  cmd.add_option("--netlist", a.netlist, "Write a SPICE deck to this file");
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    raise_bad_input("Cannot read \"" + path + "\"");
  }
  return text.str();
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

double edge_hz(const Synthesis& s) {
  return s.edge_rad_s * (0.5 / 3.14159265358979323846);
}

void write_outputs(const DesignOutput& d, const SynthArgs& a,
                   std::ostream& out) {
  if (!a.netlist.empty()) {
    const Synthesis& s = d.synthesis;
    NetlistOptions n;
    n.title = "zladder " + d.command + ": order " + std::to_string(s.order) +
              " low-pass LC ladder";
    n.comments = netlist_comments(d);
    n.loss_frequency_hz = edge_hz(s);
    n.start_hz = 0.01 * edge_hz(s);
    const bool stop = d.requirements && d.requirements->stopband_edge;
    n.stop_hz = stop ? 10 * *d.requirements->stopband_edge / s.edge * edge_hz(s)
                     : 100 * edge_hz(s);
    write_netlist(a.netlist, s.network, n);
  }
  if (a.json) {
    out << json_text(json_value(d));
  } else {
    out << table_text(d);
  }
}

// Ends a run whose ladder the check finds off the design.
void require_agreement(const DesignOutput& d) {
  if (!d.check.agrees) {
    raise_bad_input("The loss of the realized ladder disagrees with the "
                    "design by more than 1e-06 dB");
  }
}

void run_synth(const SynthArgs& a, const std::string& command_line,
               std::ostream& out) {
  SynthesisRequest r = synthesis_request(a);
  r.data_fil = read_text(a.file);
  DesignOutput d;
  d.command = "synth";
  d.command_line = command_line;
  d.synthesis = synthesize(r);
  d.check = check_ladder(d.synthesis, std::nullopt, std::nullopt);
  write_outputs(d, a, out);
  require_agreement(d);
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
  CLI::App app{"zladder: passive LC ladder filters, from requirements to parts"};
  app.require_subcommand(1);
  SynthArgs synth;
  CLI::App* synth_cmd = app.add_subcommand(
      "synth", "Ladder from a normalized specification (DATA.FIL)");
  synth_cmd->add_option("FILE", synth.file, "The specification")
      ->capture_default_str();
  add_synth_options(*synth_cmd, synth);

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
    err << "zladder: " << e.what() << "\n";
    return 1;
  }
  const std::string command_line = quoted_command_line(args);
  try {
    if (*synth_cmd) run_synth(synth, command_line, out);
    out.flush();
    return 0;
  } catch (const Failure& f) {
    out.flush();
    err << "zladder: " << f.line() << "\n";
    return 1;
  }
}

}  // namespace zl
