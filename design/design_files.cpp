#include "design/design_files.h"

#include <boost/math/constants/constants.hpp>
#include <cmath>
#include <utility>

#include "export/ltspice.h"
#include "export/netlist.h"
#include "export/schematic_svg.h"
#include "export/touchstone.h"

namespace zl {

namespace {

// The first line of the circuit files (the deck, the LTspice schematic, the
// Touchstone file): the command and the design.
std::string circuit_title(const DesignOutput& d) {
  return "zladder " + d.command + ": " + design_title(d);
}

// Their comment lines: the netlist's, and the standard series the elements
// were rounded to.
std::vector<std::string> circuit_comments(const DesignOutput& d, const ResponseExtras& x,
                                          const std::string& made_by) {
  std::vector<std::string> c = netlist_comments(d, made_by);
  if (x.eseries && x.eseries->plain) {
    c.push_back(std::string("Elements rounded to ") + eseries_name(x.eseries->series) +
                " values");
  } else if (x.eseries) {
    c.push_back("Elements at the standard values chosen (" + x.eseries->words + ")");
  }
  if (x.parasitics) {
    c.push_back("Parts with their parasitics: the inductors' own capacitance, the "
                "capacitors' series inductance and resistance");
  }
  return c;
}

// Where the simulators' sweeps start: the plot's start for the other types,
// two decades below the edge for a low-pass, whose log sweep then shows the
// loss from its flat part on.
double sweep_start_hz(const DesignOutput& d) {
  return d.band ? d.masks.plot_min_hz : 0.01 * d.masks.edge_hz;
}

// Every element of a constant Q gets its loss fixed at `loss_w` (rad/s).
void fix_loss_at(Network& net, double loss_w) {
  for (Element& e : net.elements) {
    if (!std::isinf(e.q) && e.loss_w == 0) e.loss_w = loss_w;
  }
}

// The equalizer's sections (rad/s); none without one.
std::vector<AllPassSection> equalizer_sections(const DesignResult& r) {
  std::vector<AllPassSection> out;
  if (!r.time || !r.time->equalizer) return out;
  for (const EqualizerSectionReport& s : r.time->equalizer->sections) out.push_back(s.section);
  return out;
}

// The plot's time panel: the response the time figures are of, when a
// plot and the time responses are asked for; kPlotTimePoints times.
constexpr long kPlotTimePoints = 801;
PlotTimeResponse plot_time(const DesignResult& r, const DesignFileNames& names) {
  if (names.plot.empty() || !r.time || !r.time->time) return {};
  TimeSamples s = figures_response(r.extras.modified, r.output.masks, *r.time, kPlotTimePoints);
  return {std::move(s.t_s), std::move(s.value), std::move(s.heading)};
}

// The equalizer's sections as the circuit files hold them; none without one.
EqualizerCircuit equalizer_circuit(const DesignResult& r) {
  EqualizerCircuit c;
  if (!r.time || !r.time->equalizer) return c;
  c.ohms = r.time->equalizer->ohms;
  for (const EqualizerSectionReport& s : r.time->equalizer->sections) {
    c.sections.push_back(
        {s.bridged.coil_h, s.bridged.coupling, s.bridged.bridge_f, s.bridged.shunt_h, s.bridged.shunt_f});
  }
  return c;
}

}  // namespace

void ask_for_files(const DesignFileNames& names, LadderRequest& l) {
  l.netlist = !names.netlist.empty();
  l.schematic = !names.schematic.empty();
  l.ltspice = !names.ltspice.empty();
  l.touchstone = !names.touchstone.empty();
  l.responses.csv = !names.csv.empty();
  l.responses.plot = !names.plot.empty();
  l.time.step_csv = !names.step_csv.empty();
  l.time.impulse_csv = !names.impulse_csv.empty();
}

std::vector<FileText> design_files(const DesignResult& result, const DesignFileNames& names,
                                   const std::string& made_by, Spelling spell) {
  const DesignOutput& d = result.output;
  std::vector<FileText> files;
  if (!names.data_fil.empty() && !result.data_fil.empty()) {
    files.push_back({names.data_fil, result.data_fil});
  }
  if (!names.netlist.empty()) {
    NetlistOptions n;
    n.title = circuit_title(d);
    n.comments = circuit_comments(d, result.extras, made_by);
    n.start_hz = sweep_start_hz(d);
    n.stop_hz = d.masks.plot_max_hz;
    // At least kBandPoints points over each pass band, and over each stop
    // band of the band types (a low-pass or high-pass stop band is the log
    // sweep's already), beside the log sweep.
    for (const FrequencyBand& b : d.masks.pass_bands) {
      n.dense_bands.push_back({b.low_hz, b.high_hz});
    }
    if (d.band) {
      for (const FrequencyBand& b : d.masks.stop_bands) {
        n.dense_bands.push_back({b.low_hz, b.high_hz});
      }
    }
    // A deck on the standard output names its data file as a deck
    // "zladder.cir" would.
    const std::string deck =
        names.netlist == kStandardOutputName ? std::string("zladder.cir") : names.netlist;
    n.equalizer = equalizer_circuit(result);
    files.push_back({names.netlist, netlist_file_text(deck, result.extras.modified, n)});
  }
  if (!names.schematic.empty() || !names.ltspice.empty()) {
    // Both drawings, like the deck, of the ladder with its standard values
    // and losses.
    if (!names.schematic.empty()) {
      SchematicOptions o;
      o.title = design_title(d);
      o.equalizer = equalizer_circuit(result);
      files.push_back({names.schematic, schematic_svg(result.extras.modified, o)});
    }
    if (!names.ltspice.empty()) {
      LtspiceOptions o;
      o.title = circuit_title(d);
      o.equalizer = equalizer_circuit(result);
      o.comments = circuit_comments(d, result.extras, made_by);
      // No LTspice part holds a constant Q: its fixed resistors give the Q
      // at one frequency, the pass band's centre unless q_at names one.
      Network drawn = result.extras.modified;
      if (result.extras.q && !(result.extras.q->q_at_hz > 0)) {
        fix_loss_at(drawn, 2 * boost::math::constants::pi<double>() * schematic_q_hz(d));
        o.comments.push_back(spelled(constant_q_words(d), spell));
      }
      o.start_hz = sweep_start_hz(d);
      o.stop_hz = d.masks.plot_max_hz;
      for (const FrequencyBand& b : d.masks.pass_bands) {
        o.pass_bands.push_back({b.low_hz, b.high_hz});
      }
      for (const FrequencyBand& b : d.masks.stop_bands) {
        o.stop_bands.push_back({b.low_hz, b.high_hz});
      }
      files.push_back({names.ltspice, ltspice_asc(drawn, o)});
    }
  }
  for (FileText& f : response_files(d.synthesis.network, result.extras, d.masks,
                                    result.responses, names.csv, names.plot,
                                    equalizer_sections(result), plot_time(result, names))) {
    files.push_back(std::move(f));
  }
  if (!names.touchstone.empty()) {
    TouchstoneOptions t;
    t.comments.push_back(circuit_title(d));
    for (const std::string& c : circuit_comments(d, result.extras, made_by)) {
      t.comments.push_back(c);
    }
    if (result.extras.q) {
      t.comments.push_back("Q of the inductors " + shown_figure(result.extras.q->q_inductor, 6) +
                           ", of the capacitors " + shown_figure(result.extras.q->q_capacitor, 6) +
                           (result.extras.q->q_at_hz > 0
                                ? ", loss fixed at " + shown_figure(result.extras.q->q_at_hz) + " Hz"
                                : ", constant"));
    }
    const std::vector<double> f = table_frequencies_hz(d.masks, result.responses);
    t.equalizer = equalizer_circuit(result);
    files.push_back({names.touchstone, touchstone_text(result.extras.modified, f, t)});
  }
  if (result.time && !names.step_csv.empty()) {
    files.push_back({names.step_csv, step_csv_text(result.extras.modified, d.masks, *result.time)});
  }
  if (result.time && !names.impulse_csv.empty()) {
    files.push_back(
        {names.impulse_csv, impulse_csv_text(result.extras.modified, d.masks, *result.time)});
  }
  return files;
}

}  // namespace zl
