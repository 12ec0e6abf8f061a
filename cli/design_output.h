// What `zladder synth` and `zladder design` show of a ladder: the table, the
// JSON object and the netlist's design comments.
#ifndef ZLADDER_CLI_DESIGN_OUTPUT_H_
#define ZLADDER_CLI_DESIGN_OUTPUT_H_

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "analysis/network.h"
#include "cli/ladder_check.h"
#include "cli/ladder_synthesis.h"

namespace zl {

// The requirements a design was made from, or (`synth`) the stop band that
// the specification's zeros imply.
struct DesignRequirements {
  std::optional<double> stopband_edge;        // unit of the edge
  std::optional<double> min_stopband_loss_db;  // least loss from it up
};

// A high-pass, band-pass or band-stop design: its type and, for the band
// types, centre and bandwidth in hertz.
struct BandInfo {
  std::string type;  // "highpass", "bandpass", "bandstop"
  std::vector<double> edges_hz, stop_edges_hz;
  std::optional<double> center_hz, bandwidth_hz;
  // The transmission zeros in hertz, ascending, each with the image z of the
  // prototype zero it comes from (a zero at 0 Hz or infinity is left out).
  std::vector<ZeroValue> zeros;
};

struct DesignOutput {
  std::string command;  // "synth" or "design"
  std::string command_line;
  // The ladder; for the other types than the low-pass its network is the
  // transformed one, while its zeros stay the prototype's (those in hertz
  // are band->zeros).
  Synthesis synthesis;
  std::optional<BandInfo> band;
  std::optional<DesignRequirements> requirements;
  FilterMasks masks;
  LossCheck check;
};

// One element of the ladder as the table and the JSON list show it.
struct ElementEntry {
  const Element* element = nullptr;
  Place branch = Place::kShunt;
  std::optional<double> resonance;  // series L-C tank: its zero frequency
};

// The elements in ladder order, each with the place of its arm.
std::vector<ElementEntry> element_entries(const Synthesis& s);

// The readable table: the design, its notes (with a note when some value
// lies outside what ngspice solves, ngspice_range_note), the elements, the
// terminations, the check line; "\n" line ends.
std::string table_text(const DesignOutput& d);

// The JSON object (keys in the documented order).
nlohmann::ordered_json json_value(const DesignOutput& d);

// The netlist's comment lines: order, ripple, edge, zeros, terminations and
// the command that made it.
std::vector<std::string> netlist_comments(const DesignOutput& d);

}  // namespace zl

#endif  // ZLADDER_CLI_DESIGN_OUTPUT_H_
