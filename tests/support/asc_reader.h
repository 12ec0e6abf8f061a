// Reading circuits back from the texts that zladder writes, independently
// of the writers: an LTspice schematic (.asc) from its symbols' pins, wires
// and flags, and the SPICE deck (export/netlist.h) with its sub-circuit
// flattened, both into one flat list of two-terminal elements, and the
// comparison of two such lists up to the naming of the nodes.
#ifndef ZLADDER_TESTS_SUPPORT_ASC_READER_H_
#define ZLADDER_TESTS_SUPPORT_ASC_READER_H_

#include <map>
#include <string>
#include <vector>

namespace zl::test {

struct FlatElement {
  std::string name;  // in upper case
  char kind = 'R';   // 'R', 'C', 'L' or 'V'
  double value = 0;  // ohms, farads, henries; a source: its AC amplitude
  std::string a, b;  // nodes; a source: + then -; "0" is ground
};

struct FlatCircuit {
  std::vector<FlatElement> elements;
  std::vector<std::string> directives;  // .asc: the TEXT lines that start with '!'
  std::vector<std::string> comments;    // .asc: the TEXT lines that start with ';'
};

// An .asc text as LTspice joins it. Pins of the symbols res, cap, ind and
// voltage from their R0 offsets (res and ind (16,16) and (16,96), cap (16,0)
// and (16,64), voltage (0,16) + and (0,96) -), turned by R90, R180, R270
// (a quarter turn clockwise each, y down: (x,y) -> (-y,x)) or mirrored
// first by M0..M270 ((x,y) -> (-x,y)). A net is every point joined: the two
// ends of a wire, and any wire end, pin or flag that lies on a wire (its
// ends or its interior: LTspice joins a point that touches a wire
// anywhere); wires that merely cross are not joined. A flag names its net
// ("0" ground); other nets are named "N1", "N2", ... (skipping the names
// of flags, which SPICE compares without case) Values are numbers
// (LTspice's scale letters f p n u m k meg g t are read too); a source's
// value is "AC <amplitude>" (anything else is refused). SpiceLine
// Rser=X on an inductor becomes a series resistor "RQ_<name>" (none when
// X is 0) through an internal node, Rpar=X on a capacitor a parallel one;
// an inductor without Rser is refused (LTspice would give it a resistance
// of its own). Anything malformed (an unknown line or symbol, a symbol
// without InstName or Value, a flag or pin on no wire and no other pin, two
// flags of different names on one net, a symbol with both pins on one net)
// throws std::runtime_error.
FlatCircuit read_asc(const std::string& text);

// A deck of export/netlist.h: the bench's elements (VS with its AC
// amplitude, RS, RL, RDC_OUT, VSHORT) and the sub-circuit's elements with
// X1's pins put in for `in` and `out` and the other nodes prefixed "X1."; a
// loss resistor written as an expression (a constant Q) throws.
FlatCircuit read_deck(const std::string& text);

// Empty when the two circuits are the same: the same elements by name
// (ignoring case), kind and value (within 1e-12 relative), joining the same
// nodes under one renaming of the nodes ("0" to "0"), sources with the
// polarity kept and their amplitudes left out (the .asc sets its own). The
// DC-path resistors RDC_<k> of both are compared as a set: each joins ground
// to a node of one group of nodes that only capacitors separate (the group
// its circuit's other DC paths leave floating), one per group, of the same
// value. An inductor "L.." in series with its loss resistor "RQ_L.."
// through a node that only the two reach is one element for the
// comparison (the side the resistor is drawn on is the model's, not the
// circuit's). Otherwise the first difference found, in words. With node_map,
// the renaming found (a's nodes to b's) is stored there.
std::string circuit_difference(const FlatCircuit& a, const FlatCircuit& b,
                               std::map<std::string, std::string>* node_map = nullptr);

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SUPPORT_ASC_READER_H_
