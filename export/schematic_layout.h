// The ladder as a drawing: placed symbols, wires, net flags and labels on
// one grid, the common ground of the SVG schematic (export/schematic_svg.h)
// and the LTspice schematic (export/ltspice.h), so that both show one
// circuit in one arrangement.
//
// Coordinates are integers in the units of an LTspice sheet (its grid is 16),
// x to the right and y downwards; the SVG draws one unit as one pixel.
//
// The drawing: a voltage source and its resistance at the left (the source
// alone when its resistance is 0), then the branches from left to right, a
// series arm in the top rail, a shunt arm hanging from it down to the ground
// rail, and the far end (the load resistor, or the open or shorted end of a
// singly terminated ladder). Within an arm, parts in series follow each other
// along the arm and parts in parallel stand side by side across it (above
// the rail for a series arm, to the right for a shunt arm), each element with
// its name and value beside it. A ladder wider than
// SchematicOptions::max_row_width is wrapped onto rows at line nodes: the
// rail runs from the end of one row down past its ground rail, back to the
// left margin and into the next row, and each row has its own ground rail
// with its own ground mark.
//
// Connections: every wire ends where it joins something (another wire's
// end, a symbol's pin, a flag); no wire end, pin or flag lies on another
// wire's interior, and wires cross nowhere. A reader that joins wires at
// their end points alone therefore sees the same nets as one that also joins
// ends lying on a wire's interior.
#ifndef ZLADDER_EXPORT_SCHEMATIC_LAYOUT_H_
#define ZLADDER_EXPORT_SCHEMATIC_LAYOUT_H_

#include <string>
#include <vector>

#include "analysis/network.h"
#include "export/equalizer_circuit.h"

namespace zl {

struct GridPoint {
  int x = 0;
  int y = 0;
  bool operator==(const GridPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const GridPoint& o) const { return !(*this == o); }
  bool operator<(const GridPoint& o) const {
    return x != o.x ? x < o.x : y < o.y;
  }
};

// An axis-aligned rectangle, left <= right and top <= bottom.
struct GridBox {
  int left = 0, top = 0, right = 0, bottom = 0;
};

enum class SymbolKind { kCapacitor, kInductor, kResistor, kVoltageSource };

// What a symbol is in the circuit.
enum class SymbolRole {
  kElement,     // a capacitor or inductor of the ladder
  kSource,      // the AC voltage source
  kSourceR,     // the source resistance
  kLoad,        // the load resistance
  kShortEnd,    // a 0 V source that measures the current of a shorted far end
  kOpenEnd,     // a resistor of kDcPathOhmsRatio times the source resistance
                // that gives an open far end a DC path (simulation only)
  kDcPath,      // a resistor that gives nodes only capacitors reach a DC path
                // to ground (simulation only)
  kEqualizer,   // a coil or capacitor of the delay equalizer after the ladder
};

struct PlacedSymbol {
  SymbolKind kind = SymbolKind::kCapacitor;
  SymbolRole role = SymbolRole::kElement;
  std::string name;   // "C1", "L2", "RS", "RL", "VS", "VSHORT", "RDC_1", ...
  std::size_t element = 0;  // kElement: index into Network::elements
  double value = 0;   // farads, henries, ohms; a source: its AC amplitude (V)
  std::string value_text;  // with an SI prefix: "327.433 nF", "50 Ω"
  // Pin 1 lies above pin 2 (vertical) or left of it (horizontal); a source's
  // pin 1 is its + terminal.
  GridPoint pin1, pin2;
  bool vertical = true;
  std::string net1, net2;  // the nets of the pins ("0" is ground)
  // Whether the SVG draws it: the simulator's DC paths (kOpenEnd, kDcPath)
  // are left out of the picture, where the open end is drawn as a terminal
  // and the short end as a wire.
  bool drawn = true;
  GridBox body;   // the symbol, pins included
  GridBox label;  // the name and value text
  // The text: name at name_at, value at value_at (baselines); start-anchored
  // for a vertical symbol, centred for a horizontal one.
  GridPoint name_at, value_at;
};

struct LayoutWire {
  GridPoint a, b;  // horizontal or vertical, a != b
  bool drawn = true;
};

// A net name at a point where a wire ends or a pin lies: "0" is ground
// (drawn as the ground mark), the others name the ladder's nodes ("in",
// "out", "n1", ..., the nodes inside arms that a DC path reaches, "src").
struct NetFlag {
  GridPoint at;
  std::string net;
  bool drawn = false;  // ground marks are drawn; node names are not
};

struct SchematicLayout {
  std::vector<PlacedSymbol> symbols;
  std::vector<LayoutWire> wires;
  std::vector<NetFlag> flags;
  int rows = 1;
  // The drawn area (margins included) and, below it, the simulation-only
  // symbols; sheet_height covers both.
  int width = 0, height = 0, sheet_height = 0;
  int title_y = 0;  // baseline of the title line
  std::string output_net;  // "out", or "in" for a ladder without a series arm
  FarEnd far_end = FarEnd::kLoad;
  GridPoint far_end_at;      // the output terminal
  GridPoint far_end_ground;  // the ground rail's end below it
};

struct SchematicOptions {
  std::string title;  // one line above the drawing; "" for none
  // Rows wrap before a branch that would reach past this width; at least
  // kMinRowWidth.
  int max_row_width = 1280;
  // A delay equalizer after the ladder (export/equalizer_circuit.h), drawn
  // between the ladder's output and the load: each section a bridged T, its
  // line coils in the top rail, the bridge capacitor above them from the
  // section's input to its output, the shunt arm from the middle node down
  // to the ground rail; coupled coils carry their k in the first coil's
  // value text. Its output node is "eq_out", the layout's output_net. Only
  // after a ladder into a load (refused otherwise: bad input).
  EqualizerCircuit equalizer;
};

inline constexpr int kMinRowWidth = 480;
// The output node of a drawn delay equalizer.
inline constexpr const char* kEqualizerOutput = "eq_out";
// More branches than this are refused: the layout's integers stay far from
// overflow and the picture within what a viewer opens.
inline constexpr std::size_t kMaxSchematicBranches = 400;
inline constexpr std::size_t kMaxSchematicElements = 2000;
inline constexpr std::size_t kMaxSchematicName = 64;  // bytes of an element name

// The layout of a network that passes check_network, with its nodes assigned
// (every element's from/to set, as assign_nodes does, each arm's parts
// chained through them from the line node before it). Refused (bad input):
// a network that check_network refuses, an element whose nodes are not set
// or do not chain through its arm, a series arm that does not end at a new
// line node or a shunt arm that does not end at ground, a maximum row width
// under kMinRowWidth, more than kMaxSchematicBranches branches or
// kMaxSchematicElements elements, an element name longer than
// kMaxSchematicName.
//
// The source: amplitude 1 V, or 2*sqrt(Rs/RL) with a source resistance and a
// load, so that the output voltage in dB is minus the insertion loss as
// analysis/network.h defines it (for the shorted end, Rs times the current
// of the 0 V source). Every element's value text has six significant digits.
SchematicLayout schematic_layout(const Network& network,
                                 const SchematicOptions& options);

// Boxes overlap when their interiors meet (touching edges do not).
bool boxes_overlap(const GridBox& a, const GridBox& b);

}  // namespace zl

#endif  // ZLADDER_EXPORT_SCHEMATIC_LAYOUT_H_
