#include "export/schematic_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "common/si_value.h"
#include "export/netlist.h"

namespace zl {

namespace {

// A value for the drawing: si_value's text with the micro prefix written
// as the sign people read, U+00B5 (the SPICE and LTspice texts keep "u").
// The units drawn (F, H, V, the ohm sign) hold no "u" of their own, so the
// one after the blank is the prefix.
std::string drawn_value(double value, const std::string& unit) {
  std::string t = si_value(value, unit);
  const std::size_t at = t.find(" u");
  if (at != std::string::npos) t.replace(at + 1, 1, "\xC2\xB5");
  return t;
}

// The grid of the sheet: every position below is a multiple of it, so that
// the LTspice schematic lands on its editor's grid.
constexpr int kGrid = 16;
// An element's slot along its arm: the symbol (pins 64 or 80 apart) and a
// lead of at least a grid step at each end.
constexpr int kSlot = 128;
// Across a horizontal element: the body below the axis, and the body and the
// two label lines above it.
constexpr int kHorizontalBelow = 32;
constexpr int kHorizontalAbove = 64;
// Across a vertical element: the body left of the axis; the label starts
// this far right of it.
constexpr int kVerticalLeft = 32;
constexpr int kLabelOffset = 22;
// Room kept right of the widest label line, about one character.
constexpr int kLabelRightPad = 8;
// The two label lines (name above, value below) at the SVG's 12 px font:
// their baselines a line pitch apart, a box reaching a descent below the
// value's baseline and a capital's height above the name's.
constexpr int kLinePitch = 16;
constexpr int kTextDescent = 4;
constexpr int kCapHeight = 12;
// Beside a vertical symbol the lines are centred on its middle: the name's
// baseline this far above it, the value's a pitch below that; the box
// starts a pitch above the middle.
constexpr int kVerticalNameRise = 3;
// Above a horizontal symbol the value's baseline clears the widest body
// (the capacitor's, 16 across its axis) by a descent; the centred box
// reaches a pixel past the text at each side.
constexpr int kHorizontalValueRise = 20;
constexpr int kHorizontalLabelPad = 1;
// Between the rails: at least one slot.
constexpr int kMinRowHeight = kSlot;
// Above the top rail: at least the labels of one horizontal element.
constexpr int kMinRowAbove = kHorizontalAbove;
constexpr int kMargin = 32;        // left and right; the connector's lane
constexpr int kRowStart = 64;      // first column of a row
constexpr int kColumnGap = 16;     // rail between two columns
constexpr int kTitleBaseline = 24;
constexpr int kFirstRowTop = 40;
// From a row's ground rail to the next row's top: the ground mark, the
// connector's lane and a gap.
constexpr int kBelowGround = 32;   // the ground mark
constexpr int kConnectorDrop = 48;
constexpr int kRowGap = 80;
// The source's column: its pins and a grid step beyond each.
constexpr int kSourceLeads = 2 * kGrid;
// The simulation-only DC-path resistors below the drawing: this many a row,
// each in a cell wide enough for the symbol and a label such as
// "RDC_12 / 1.00000 GΩ", and tall enough for a slot and the space to the
// next row; its flag stands a lead above the resistor's upper pin.
constexpr int kDcPathsPerRow = 8;
constexpr int kDcPathLead = 2 * kGrid;
constexpr int kDcPathCellWidth = 10 * kGrid;
constexpr int kDcPathCellHeight = kSlot + 3 * kGrid;

// A bridged T's bridge: its axis this far above the rail, so that the line
// coils' labels (kHorizontalAbove) and the bridge capacitor's body below
// its axis (kHorizontalBelow) are a grid step apart.
constexpr int kBridgeRise = kHorizontalAbove + kHorizontalBelow + kGrid;

// Half the width of each symbol's body across its axis.
int body_half_width(SymbolKind k) {
  switch (k) {
    case SymbolKind::kCapacitor: return 16;
    case SymbolKind::kInductor: return 12;
    case SymbolKind::kResistor: return 10;
    case SymbolKind::kVoltageSource: return 22;
  }
  return 16;
}

// The distance between the pins of the LTspice symbols (cap 64; res, ind
// and voltage 80: see export/ltspice.cpp).
int pin_span(SymbolKind k) { return k == SymbolKind::kCapacitor ? 64 : 80; }

int round_up_to_grid(int x) { return (x + kGrid - 1) / kGrid * kGrid; }

// The width of a label line at the SVG's 12 px sans-serif font, generously
// estimated (a digit is about 7.6 px wide, a capital up to 9 px): 8 px a
// character, counting code points, not bytes.
int text_width(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return 8 * n;
}

int label_width(const std::string& name, const std::string& value) {
  return std::max(text_width(name), text_width(value));
}

// Right of a vertical symbol's axis: its label, `label` wide, and the pad.
int vertical_label_extent(int label) {
  return round_up_to_grid(kLabelOffset + label + kLabelRightPad);
}

// Along a horizontal symbol: its slot, or its label, `label` wide, with a
// lead at each end.
int horizontal_slot(int label) {
  return std::max(kSlot, round_up_to_grid(label + 2 * kGrid));
}

struct Extent {
  int along = 0;  // length along the arm
  int pos = 0;    // across, on the side of the labels (up, or right)
  int neg = 0;    // across, the other side
};

// Where an arm is drawn: local (u along, v across) to the sheet.
struct Frame {
  bool vertical = false;
  int ox = 0, oy = 0;
  GridPoint at(int u, int v) const {
    return vertical ? GridPoint{ox + v, oy + u} : GridPoint{ox + u, oy - v};
  }
};

GridBox box_of(GridPoint a, GridPoint b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
          std::max(a.y, b.y)};
}

class Builder {
 public:
  Builder(const Network& n, SchematicLayout& out) : net_(n), out_(out) {}

  std::string value_text(const Element& e) const {
    return drawn_value(e.value, e.kind == ElementKind::kCapacitor ? "F" : "H");
  }

  Extent element_extent(const Element& e, bool vertical) const {
    const int w = label_width(e.name, value_text(e));
    Extent x;
    if (vertical) {
      x.along = kSlot;
      x.neg = kVerticalLeft;
      x.pos = vertical_label_extent(w);
    } else {
      x.along = horizontal_slot(w);
      x.neg = kHorizontalBelow;
      x.pos = kHorizontalAbove;
    }
    return x;
  }

  Extent extent(const Arm& arm, bool vertical, int depth = 0) const {
    if (depth > kMaxArmDepth) raise_bad_input("Schematic: arms nested too deep");
    switch (arm.form) {
      case Arm::Form::kElement:
        return element_extent(net_.elements.at(arm.element), vertical);
      case Arm::Form::kSeries: {
        Extent x;
        for (const Arm& p : arm.parts) {
          const Extent e = extent(p, vertical, depth + 1);
          x.along += e.along;
          x.pos = std::max(x.pos, e.pos);
          x.neg = std::max(x.neg, e.neg);
        }
        return x;
      }
      case Arm::Form::kParallel: {
        Extent x;
        int offset = 0;
        for (std::size_t k = 0; k < arm.parts.size(); ++k) {
          const Extent e = extent(arm.parts[k], vertical, depth + 1);
          if (k == 0) {
            x.neg = e.neg;
          } else {
            offset += e.neg;
          }
          x.along = std::max(x.along, e.along);
          x.pos = offset + e.pos;
          offset += e.pos;
        }
        x.along += 2 * parallel_lead(vertical);
        return x;
      }
    }
    return {};
  }

  // Across a vertical arm the bars of a parallel part are horizontal: a lead
  // at each end keeps them off the rails (and off another bar) that the
  // arm's ends may lie on.
  static int parallel_lead(bool vertical) { return vertical ? kGrid : 0; }

  // The parallel parts' axes across the arm.
  std::vector<int> parallel_offsets(const Arm& arm, bool vertical) const {
    std::vector<int> offsets;
    int offset = 0;
    for (std::size_t k = 0; k < arm.parts.size(); ++k) {
      const Extent e = extent(arm.parts[k], vertical);
      if (k > 0) offset += e.neg;
      offsets.push_back(offset);
      offset += e.pos;
    }
    return offsets;
  }

  // The two nodes an arm joins (in no order).
  std::pair<std::string, std::string> terminals(const Arm& arm) const {
    switch (arm.form) {
      case Arm::Form::kElement: {
        const Element& e = net_.elements.at(arm.element);
        return {e.from, e.to};
      }
      case Arm::Form::kParallel:
        return terminals(arm.parts.at(0));
      case Arm::Form::kSeries: {
        std::map<std::string, int> count;
        for (const Arm& p : arm.parts) {
          const auto t = terminals(p);
          ++count[t.first];
          ++count[t.second];
        }
        std::vector<std::string> ends;
        for (const auto& [node, c] : count) {
          if (c % 2 == 1) ends.push_back(node);
        }
        if (ends.size() != 2) {
          raise_bad_input("Schematic: the parts of a series arm do not chain "
                          "through their nodes");
        }
        return {ends[0], ends[1]};
      }
    }
    return {};
  }

  void wire(GridPoint a, GridPoint b, bool drawn = true) {
    if (a != b) out_.wires.push_back({a, b, drawn});
  }

  // Places an element in the slot [u0, u0 + along] on the axis v of the
  // frame, entered from node `start`; returns the node it leaves by.
  std::string place_element(std::size_t index, const Frame& f, int u0, int v,
                            int along, const std::string& start) {
    const Element& e = net_.elements.at(index);
    std::string n1, n2;
    if (e.from == start) {
      n1 = e.from;
      n2 = e.to;
    } else if (e.to == start) {
      n1 = e.to;
      n2 = e.from;
    } else {
      raise_bad_input("Schematic: " + e.name + " does not join node " + start +
                      " where its arm reaches it");
    }
    PlacedSymbol s;
    s.kind = e.kind == ElementKind::kCapacitor ? SymbolKind::kCapacitor
                                                : SymbolKind::kInductor;
    s.role = SymbolRole::kElement;
    s.element = index;
    s.name = e.name;
    s.value = e.value;
    s.value_text = value_text(e);
    s.vertical = f.vertical;
    const int span = pin_span(s.kind);
    const int p1 = u0 + (along - span) / 2 / kGrid * kGrid;
    s.pin1 = f.at(p1, v);
    s.pin2 = f.at(p1 + span, v);
    s.net1 = n1;
    s.net2 = n2;
    wire(f.at(u0, v), s.pin1);
    wire(s.pin2, f.at(u0 + along, v));
    finish_symbol(s, p1 + span / 2, f, v);
    out_.symbols.push_back(std::move(s));
    return n2;
  }

  // Body, label box and text positions of a symbol whose pins are set; the
  // middle of its pins is at u_mid on the axis v of the frame.
  static void finish_symbol(PlacedSymbol& s, int u_mid, const Frame& f, int v) {
    const int half = body_half_width(s.kind);
    const int w = label_width(s.name, s.value_text);
    const GridBox pins = box_of(s.pin1, s.pin2);
    const GridPoint mid = f.at(u_mid, v);
    if (f.vertical) {
      s.body = {pins.left - half, pins.top, pins.right + half, pins.bottom};
      const int x = mid.x + kLabelOffset;
      s.name_at = {x, mid.y - kVerticalNameRise};
      s.value_at = {x, s.name_at.y + kLinePitch};
      s.label = {x, mid.y - kLinePitch, x + w, s.value_at.y + kTextDescent};
    } else {
      s.body = {pins.left, pins.top - half, pins.right, pins.bottom + half};
      s.value_at = {mid.x, mid.y - kHorizontalValueRise};
      s.name_at = {mid.x, s.value_at.y - kLinePitch};
      s.label = {mid.x - w / 2 - kHorizontalLabelPad, s.name_at.y - kCapHeight,
                 mid.x + w / 2 + kHorizontalLabelPad, s.value_at.y + kTextDescent};
    }
  }

  // Places an arm with its start at (u0, v) of the frame, along `along`
  // (at least its own length: a shorter arm gets a lead to the end).
  std::string place(const Arm& arm, const Frame& f, int u0, int v, int along,
                    const std::string& start) {
    const Extent x = extent(arm, f.vertical);
    switch (arm.form) {
      case Arm::Form::kElement:
        return place_element(arm.element, f, u0, v, along, start);
      case Arm::Form::kSeries: {
        std::vector<bool> used(arm.parts.size(), false);
        std::string node = start;
        int u = u0;
        for (std::size_t placed = 0; placed < arm.parts.size(); ++placed) {
          std::size_t k = 0;
          while (k < arm.parts.size()) {
            if (!used[k]) {
              const auto t = terminals(arm.parts[k]);
              if (t.first == node || t.second == node) break;
            }
            ++k;
          }
          if (k == arm.parts.size()) {
            raise_bad_input("Schematic: no part of a series arm continues "
                            "from node " + node);
          }
          used[k] = true;
          const int a = extent(arm.parts[k], f.vertical).along;
          node = place(arm.parts[k], f, u, v, a, node);
          u += a;
        }
        wire(f.at(u, v), f.at(u0 + along, v));
        return node;
      }
      case Arm::Form::kParallel: {
        const std::vector<int> offsets = parallel_offsets(arm, f.vertical);
        const int lead = parallel_lead(f.vertical);
        const int b0 = u0 + lead, b1 = u0 + x.along - lead;  // the bars
        wire(f.at(u0, v), f.at(b0, v));
        std::string end;
        for (std::size_t k = 0; k < arm.parts.size(); ++k) {
          const int a = extent(arm.parts[k], f.vertical).along;
          const std::string e = place(arm.parts[k], f, b0, v + offsets[k], a, start);
          if (k == 0) {
            end = e;
          } else if (e != end) {
            raise_bad_input("Schematic: the parts of a parallel arm end at "
                            "nodes " + end + " and " + e);
          }
          wire(f.at(b0 + a, v + offsets[k]), f.at(b1, v + offsets[k]));
          if (k > 0) {
            // The bars, in pieces between the parts so that every join is
            // at a wire's end.
            wire(f.at(b0, v + offsets[k - 1]), f.at(b0, v + offsets[k]));
            wire(f.at(b1, v + offsets[k - 1]), f.at(b1, v + offsets[k]));
          }
        }
        wire(f.at(b1, v), f.at(u0 + along, v));
        return end;
      }
    }
    return start;
  }

 private:
  const Network& net_;
  SchematicLayout& out_;
};

// A column of the drawing, from left to right.
struct Column {
  enum class Kind { kSource, kSourceR, kSeries, kShunt, kBridgedT, kFarEnd };
  Kind kind = Kind::kSource;
  const Arm* arm = nullptr;  // kSeries, kShunt
  std::size_t section = 0;   // kBridgedT: index into the equalizer's sections
  int first_coil = 0;        // kBridgedT: the slot of the coil from the input
  Extent extent;             // along the arm, across it
  int width = 0;             // on the sheet
  int above = 0;             // above the top rail
  int height = 0;            // below the top rail (shunt: the arm's length)
};

PlacedSymbol terminal_symbol(SymbolKind kind, SymbolRole role, std::string name,
                             double value, std::string value_text) {
  PlacedSymbol s;
  s.kind = kind;
  s.role = role;
  s.name = std::move(name);
  s.value = value;
  s.value_text = std::move(value_text);
  s.drawn = role != SymbolRole::kOpenEnd && role != SymbolRole::kDcPath;
  return s;
}

// Union-find over net names: the groups that DC paths join.
class NetGroups {
 public:
  void add(const std::string& n) { parent_.emplace(n, n); }
  void join(const std::string& a, const std::string& b) {
    add(a);
    add(b);
    parent_[root(a)] = root(b);
  }
  std::string root(const std::string& n) {
    std::string r = n;
    while (parent_.at(r) != r) r = parent_.at(r);
    return r;
  }

 private:
  std::map<std::string, std::string> parent_;
};

std::string volts_text(double v) { return "AC " + drawn_value(v, "V"); }

const std::string kOhm = "\xCE\xA9";  // the ohm sign, U+03A9
// The far end's text beside an open terminal (drawn by the SVG).
const std::string kOpenEndText = "open end";

// The refusals of schematic_layout beyond check_network's.
void check_layout_input(const Network& network, const SchematicOptions& options) {
  check_network(network);
  if (options.max_row_width < kMinRowWidth) {
    raise_bad_input("Schematic: a row width under " +
                    std::to_string(kMinRowWidth) + " is too narrow");
  }
  if (network.branches.size() > kMaxSchematicBranches) {
    raise_bad_input("Schematic: more than " +
                    std::to_string(kMaxSchematicBranches) + " branches");
  }
  if (network.elements.size() > kMaxSchematicElements) {
    raise_bad_input("Schematic: more than " +
                    std::to_string(kMaxSchematicElements) + " elements");
  }
  for (const Element& e : network.elements) {
    if (e.name.size() > kMaxSchematicName) {
      raise_bad_input("Schematic: an element name longer than " +
                      std::to_string(kMaxSchematicName) + " bytes");
    }
    if (e.from.empty() || e.to.empty() || e.from == e.to) {
      raise_bad_input("Schematic: the nodes of " + e.name + " are not set");
    }
  }
}

// A source of no resistance into a load: the ladder's input is the source.
bool ideal_source(const Network& network) {
  return network.source_ohms == 0 && network.far_end == FarEnd::kLoad;
}

// The voltage source, its pins not yet placed.
PlacedSymbol source_symbol(const Network& network) {
  PlacedSymbol vs = terminal_symbol(
      SymbolKind::kVoltageSource, SymbolRole::kSource, "VS",
      network.far_end == FarEnd::kLoad && !ideal_source(network)
          ? 2 * std::sqrt(network.source_ohms / network.load_ohms)
          : 1.0,
      "");
  vs.value_text = volts_text(vs.value);
  return vs;
}

// The parts of section `k` of the equalizer (between placeholder nodes:
// their names and values), and the value text each is drawn with: a
// coupled pair's k beside the first coil's value.
std::vector<EqualizerPart> section_parts(const EqualizerCircuit& e, std::size_t k,
                                         const std::string& in, const std::string& out) {
  std::vector<EqualizerPart> all = equalizer_parts(e, in, out);
  std::vector<EqualizerPart> mine;
  for (EqualizerPart& p : all) {
    if (p.section == static_cast<int>(k + 1)) mine.push_back(std::move(p));
  }
  return mine;
}

std::string part_value_text(const EqualizerPart& p, const std::vector<EqualizerPart>& parts) {
  std::string t = drawn_value(p.value, p.kind == 'L' ? "H" : "F");
  for (const EqualizerPart& k : parts) {
    if (k.kind == 'K' && k.a == p.name) {
      char c[32];
      std::snprintf(c, sizeof c, ", k %.4g", k.value);
      t += c;
    }
  }
  return t;
}

// The part of `parts` named by its role's suffix ("A" the input coil, ...).
const EqualizerPart* part_named(const std::vector<EqualizerPart>& parts, char kind,
                                const std::string& suffix) {
  for (const EqualizerPart& p : parts) {
    if (p.kind == kind && p.name.size() > suffix.size() &&
        p.name.compare(p.name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return &p;
    }
  }
  return nullptr;
}

// The columns, left to right, each with its size.
std::vector<Column> sized_columns(const Network& network, const Builder& b,
                                  const PlacedSymbol& vs, const EqualizerCircuit& eq) {
  std::vector<Column> columns;
  {
    Column c;
    c.kind = Column::Kind::kSource;
    c.width = kVerticalLeft + vertical_label_extent(label_width(vs.name, vs.value_text));
    c.height = pin_span(SymbolKind::kVoltageSource) + kSourceLeads;
    columns.push_back(c);
  }
  if (!ideal_source(network)) {
    Column c;
    c.kind = Column::Kind::kSourceR;
    c.width = horizontal_slot(label_width("RS", drawn_value(network.source_ohms, kOhm)));
    c.above = kHorizontalAbove;
    columns.push_back(c);
  }
  for (const Branch& br : network.branches) {
    Column c;
    c.kind = br.place == Place::kSeries ? Column::Kind::kSeries : Column::Kind::kShunt;
    c.arm = &br.arm;
    c.extent = b.extent(br.arm, br.place == Place::kShunt);
    if (c.kind == Column::Kind::kSeries) {
      c.width = c.extent.along;
      c.above = c.extent.pos;
    } else {
      c.width = c.extent.neg + c.extent.pos;
      // The parts of a parallel arm hang from the rail themselves (below).
      c.height = c.extent.along;
      if (br.arm.form == Arm::Form::kParallel) {
        c.height = 0;
        for (const Arm& p : br.arm.parts) {
          c.height = std::max(c.height, b.extent(p, true).along);
        }
      }
    }
    columns.push_back(c);
  }
  for (std::size_t k = 0; k < eq.sections.size(); ++k) {
    const std::vector<EqualizerPart> parts = section_parts(eq, k, "in", "out");
    const EqualizerPart* la = part_named(parts, 'L', "A");
    const EqualizerPart* lb = part_named(parts, 'L', "B");
    const EqualizerPart* ca = part_named(parts, 'C', "A");
    const EqualizerPart* cb = part_named(parts, 'C', "B");
    const EqualizerPart* lc = part_named(parts, 'L', "C");
    Column c;
    c.kind = Column::Kind::kBridgedT;
    c.section = k;
    c.first_coil = horizontal_slot(label_width(la->name, part_value_text(*la, parts)));
    const int second = horizontal_slot(label_width(lb->name, part_value_text(*lb, parts)));
    int shunt_label = label_width(cb->name, part_value_text(*cb, parts));
    if (lc) shunt_label = std::max(shunt_label, label_width(lc->name, part_value_text(*lc, parts)));
    c.width = std::max({c.first_coil + second,
                        horizontal_slot(label_width(ca->name, part_value_text(*ca, parts))),
                        c.first_coil + vertical_label_extent(shunt_label)});
    c.width = round_up_to_grid(c.width);
    c.above = kBridgeRise + kHorizontalAbove;
    c.height = lc ? 2 * kSlot : kSlot;
    columns.push_back(c);
  }
  {
    Column c;
    c.kind = Column::Kind::kFarEnd;
    const std::string text = network.far_end == FarEnd::kLoad
                                 ? drawn_value(network.load_ohms, kOhm)
                                 : std::string("short end");
    c.width = kVerticalLeft + vertical_label_extent(network.far_end == FarEnd::kOpen
                                                        ? text_width(kOpenEndText)
                                                        : label_width("RL", text));
    c.height = kSlot;
    columns.push_back(c);
  }
  return columns;
}

// The rows: greedy, a column goes to the next row when it would reach past
// the width (a row holds at least one column).
std::vector<std::vector<std::size_t>> wrapped_rows(const std::vector<Column>& columns,
                                                   int max_row_width) {
  std::vector<std::vector<std::size_t>> rows(1);
  int x = kRowStart;
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const int end = x + columns[k].width + kColumnGap + kMargin;
    if (end > max_row_width && !rows.back().empty()) {
      rows.emplace_back();
      x = kRowStart;
    }
    rows.back().push_back(k);
    x += columns[k].width + kColumnGap;
  }
  return rows;
}

// The placement from left to right: the rail's end so far (the cursor) and
// its line node, the nets flagged, the groups that DC paths join, and the
// current row's rails and the points where its ground rail is joined.
class Placement {
 public:
  Placement(const Network& network, SchematicLayout& out, Builder& b, PlacedSymbol vs,
            const EqualizerCircuit& eq)
      : net_(network), out_(out), b_(b), vs_(std::move(vs)), eq_(eq) {
    groups_.add("0");
  }

  void place_rows(const std::vector<Column>& columns,
                  const std::vector<std::vector<std::size_t>>& rows) {
    int top = kFirstRowTop;
    int width = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      int above = kMinRowAbove;
      height_ = kMinRowHeight;
      for (std::size_t k : rows[r]) {
        above = std::max(above, columns[k].above);
        height_ = std::max(height_, columns[k].height);
      }
      rail_ = top + above;
      ground_ = rail_ + height_;
      ground_joins_.clear();
      if (r > 0) {
        // The connector from the row above comes down the left margin.
        const GridPoint lane{kMargin, rail_};
        b_.wire(cursor_, lane);
        cursor_ = lane;
      }
      int x = kRowStart;
      for (std::size_t k : rows[r]) {
        place_column(columns[k], x);
        x += columns[k].width + kColumnGap;
      }
      lay_ground_rail();
      const int row_end = x;  // a rail step past the last column
      width = std::max(width, row_end + kMargin);
      if (r + 1 < rows.size()) {
        connect_to_next_row(row_end);
        top = ground_ + kRowGap;
      } else {
        top = ground_ + kBelowGround;
      }
    }
    out_.width = width;
    out_.height = top + kGrid;
  }

  // One resistor to ground for each group of nodes that only capacitors
  // reach, at the group's first node in the drawing; below the drawing and
  // joined by flags.
  void add_dc_paths() {
    // Every element's DC path, as the deck's bench sees it.
    for (const PlacedSymbol& s : out_.symbols) {
      groups_.add(s.net1);
      groups_.add(s.net2);
      if (s.kind != SymbolKind::kCapacitor) groups_.join(s.net1, s.net2);
    }
    const double dc_ohms =
        kDcPathOhmsRatio * (net_.far_end == FarEnd::kLoad
                                ? std::max(net_.source_ohms, net_.load_ohms)
                                : net_.source_ohms);
    std::set<std::string> done;
    const std::string ground_root = groups_.root("0");
    std::vector<std::pair<std::string, GridPoint>> floating;
    for (const PlacedSymbol& s : out_.symbols) {
      for (const auto& [n, p] :
           {std::make_pair(s.net1, s.pin1), std::make_pair(s.net2, s.pin2)}) {
        const std::string r = groups_.root(n);
        if (r == ground_root || done.count(r)) continue;
        done.insert(r);
        floating.push_back({n, p});
      }
    }
    int sheet = out_.height;
    for (std::size_t k = 0; k < floating.size(); ++k) {
      const auto& [n, p] = floating[k];
      if (flagged_.count(n) == 0) flag(p, n, false);
      const int col = static_cast<int>(k % kDcPathsPerRow);
      const int row = static_cast<int>(k / kDcPathsPerRow);
      const int ax = kRowStart + kDcPathCellWidth * col;
      const int y0 = out_.height + kGrid + kDcPathCellHeight * row;
      PlacedSymbol s = terminal_symbol(SymbolKind::kResistor, SymbolRole::kDcPath,
                                       "RDC_" + std::to_string(k + 1), dc_ohms,
                                       drawn_value(dc_ohms, kOhm));
      s.pin1 = {ax, y0 + kDcPathLead};
      s.pin2 = {ax, y0 + kDcPathLead + pin_span(s.kind)};
      s.net1 = n;
      s.net2 = "0";
      b_.wire({ax, y0}, s.pin1, false);
      b_.wire(s.pin2, {ax, y0 + kSlot}, false);
      Frame f{true, ax, y0};
      Builder::finish_symbol(s, kDcPathLead + pin_span(s.kind) / 2, f, 0);
      out_.symbols.push_back(s);
      out_.flags.push_back({{ax, y0}, n, false});
      out_.flags.push_back({{ax, y0 + kSlot}, "0", false});
      sheet = std::max(sheet, y0 + kSlot + kGrid);
    }
    out_.sheet_height = sheet;
  }

 private:
  void flag(GridPoint at, const std::string& net, bool drawn) {
    out_.flags.push_back({at, net, drawn});
    flagged_.insert(net);
  }

  void place_column(const Column& c, int x) {
    switch (c.kind) {
      case Column::Kind::kSource: place_source(x); break;
      case Column::Kind::kSourceR: place_source_resistance(c, x); break;
      case Column::Kind::kSeries: place_series(c, x); break;
      case Column::Kind::kShunt: place_shunt(c, x); break;
      case Column::Kind::kBridgedT: place_bridged_t(c, x); break;
      case Column::Kind::kFarEnd: place_far_end(x); break;
    }
  }

  // A vertical symbol from the rail down to the ground rail at ax, centred
  // in the row's height on the grid, from node `top_net` to ground.
  void place_to_ground(PlacedSymbol& s, int ax, const std::string& top_net) {
    const int span = pin_span(s.kind);
    const int y1 = rail_ + (height_ - span) / 2 / kGrid * kGrid;
    s.pin1 = {ax, y1};
    s.pin2 = {ax, y1 + span};
    s.net1 = top_net;
    s.net2 = "0";
  }

  void place_source(int x) {
    PlacedSymbol s = vs_;
    const int ax = x + kVerticalLeft;
    place_to_ground(s, ax, ideal_source(net_) ? "in" : "src");
    b_.wire({ax, rail_}, s.pin1);
    b_.wire(s.pin2, {ax, ground_});
    Frame f{true, ax, rail_};
    Builder::finish_symbol(s, s.pin1.y - rail_ + pin_span(s.kind) / 2, f, 0);
    out_.symbols.push_back(s);
    groups_.join(s.net1, "0");
    ground_joins_.push_back({ax, ground_});
    cursor_ = {ax, rail_};
    node_ = s.net1;
    flag(cursor_, node_, false);
  }

  void place_source_resistance(const Column& c, int x) {
    PlacedSymbol s = terminal_symbol(SymbolKind::kResistor, SymbolRole::kSourceR, "RS",
                                     net_.source_ohms, drawn_value(net_.source_ohms, kOhm));
    b_.wire(cursor_, {x, rail_});
    const int span = pin_span(s.kind);
    const int p1 = (c.width - span) / 2 / kGrid * kGrid;
    Frame f{false, x, rail_};
    s.vertical = false;
    s.pin1 = f.at(p1, 0);
    s.pin2 = f.at(p1 + span, 0);
    s.net1 = node_;
    s.net2 = "in";
    b_.wire({x, rail_}, s.pin1);
    b_.wire(s.pin2, {x + c.width, rail_});
    Builder::finish_symbol(s, p1 + span / 2, f, 0);
    out_.symbols.push_back(s);
    groups_.join(s.net1, s.net2);
    cursor_ = {x + c.width, rail_};
    node_ = "in";
    flag(cursor_, node_, false);
  }

  void place_series(const Column& c, int x) {
    b_.wire(cursor_, {x, rail_});
    Frame f{false, x, rail_};
    const std::string end = b_.place(*c.arm, f, 0, 0, c.width, node_);
    if (end == node_ || end == "0") {
      raise_bad_input("Schematic: a series arm does not lead from node " + node_ +
                      " to a new line node");
    }
    node_ = end;
    cursor_ = {x + c.width, rail_};
    if (flagged_.count(node_) == 0) flag(cursor_, node_, false);
  }

  // The parts of a parallel arm hang from the rail side by side, each down
  // to the ground rail: its bars are the rails.
  void place_shunt(const Column& c, int x) {
    std::vector<const Arm*> parts;
    std::vector<int> offsets;
    if (c.arm->form == Arm::Form::kParallel) {
      for (const Arm& p : c.arm->parts) parts.push_back(&p);
      offsets = b_.parallel_offsets(*c.arm, true);
    } else {
      parts.push_back(c.arm);
      offsets.push_back(0);
    }
    for (std::size_t k = 0; k < parts.size(); ++k) {
      const int ax = x + c.extent.neg + offsets[k];
      b_.wire(cursor_, {ax, rail_});
      cursor_ = {ax, rail_};
      const int along = b_.extent(*parts[k], true).along;
      Frame f{true, ax, rail_};
      const std::string end = b_.place(*parts[k], f, 0, 0, along, node_);
      if (end != "0") {
        raise_bad_input("Schematic: a shunt arm from node " + node_ +
                        " does not end at ground");
      }
      b_.wire({ax, rail_ + along}, {ax, ground_});
      ground_joins_.push_back({ax, ground_});
    }
  }

  // An equalizer part in the slot [u0, u0 + along] on the axis of frame f,
  // from net a to net b.
  void place_part(const EqualizerPart& p, const std::vector<EqualizerPart>& parts, const Frame& f,
                  int u0, int along, const std::string& a, const std::string& b) {
    PlacedSymbol s = terminal_symbol(p.kind == 'L' ? SymbolKind::kInductor : SymbolKind::kCapacitor,
                                     SymbolRole::kEqualizer, p.name, p.value,
                                     part_value_text(p, parts));
    s.vertical = f.vertical;
    const int span = pin_span(s.kind);
    const int p1 = u0 + (along - span) / 2 / kGrid * kGrid;
    s.pin1 = f.at(p1, 0);
    s.pin2 = f.at(p1 + span, 0);
    s.net1 = a;
    s.net2 = b;
    b_.wire(f.at(u0, 0), s.pin1);
    b_.wire(s.pin2, f.at(u0 + along, 0));
    Builder::finish_symbol(s, p1 + span / 2, f, 0);
    out_.symbols.push_back(std::move(s));
  }

  // A bridged T section: the line coils in the rail, meeting at the middle
  // node; the bridge above them, joined to the rail at the section's ends;
  // the shunt arm from the middle node down to the ground rail.
  void place_bridged_t(const Column& c, int x) {
    const EqualizerCircuit& eq = eq_;
    const bool last = c.section + 1 == eq.sections.size();
    const std::string in = node_;
    const std::string out = last ? std::string(kEqualizerOutput) : "e" + std::to_string(c.section + 1);
    const std::vector<EqualizerPart> parts = section_parts(eq, c.section, in, out);
    const EqualizerPart* la = part_named(parts, 'L', "A");
    const EqualizerPart* lb = part_named(parts, 'L', "B");
    const EqualizerPart* ca = part_named(parts, 'C', "A");
    const EqualizerPart* cb = part_named(parts, 'C', "B");
    const EqualizerPart* lc = part_named(parts, 'L', "C");
    b_.wire(cursor_, {x, rail_});
    const int xm = x + c.first_coil, xe = x + c.width;
    const std::string& mid = la->b;
    place_part(*la, parts, Frame{false, x, rail_}, 0, c.first_coil, in, mid);
    place_part(*lb, parts, Frame{false, xm, rail_}, 0, xe - xm, mid, out);
    const int top = rail_ - kBridgeRise;
    b_.wire({x, rail_}, {x, top});
    b_.wire({xe, rail_}, {xe, top});
    place_part(*ca, parts, Frame{false, x, top}, 0, c.width, in, out);
    // The shunt arm: its coil (when it has one) and capacitor, centred in
    // the row's height.
    const int along = lc ? 2 * kSlot : kSlot;
    const int y0 = rail_ + (height_ - along) / 2 / kGrid * kGrid;
    b_.wire({xm, rail_}, {xm, y0});
    if (lc) {
      place_part(*lc, parts, Frame{true, xm, y0}, 0, kSlot, mid, lc->b);
      place_part(*cb, parts, Frame{true, xm, y0 + kSlot}, 0, kSlot, lc->b, "0");
    } else {
      place_part(*cb, parts, Frame{true, xm, y0}, 0, kSlot, mid, "0");
    }
    b_.wire({xm, y0 + along}, {xm, ground_});
    ground_joins_.push_back({xm, ground_});
    if (flagged_.count(mid) == 0) flag({xm, rail_}, mid, false);
    node_ = out;
    cursor_ = {xe, rail_};
    if (flagged_.count(node_) == 0) flag(cursor_, node_, false);
  }

  void place_far_end(int x) {
    const int ax = x + kVerticalLeft;
    b_.wire(cursor_, {ax, rail_});
    cursor_ = {ax, rail_};
    out_.far_end_at = cursor_;
    out_.output_net = node_;
    if (flagged_.count(node_) == 0) flag(cursor_, node_, false);
    PlacedSymbol s;
    switch (net_.far_end) {
      case FarEnd::kLoad:
        s = terminal_symbol(SymbolKind::kResistor, SymbolRole::kLoad, "RL", net_.load_ohms,
                            drawn_value(net_.load_ohms, kOhm));
        break;
      case FarEnd::kOpen: {
        const double r = kDcPathOhmsRatio * net_.source_ohms;
        s = terminal_symbol(SymbolKind::kResistor, SymbolRole::kOpenEnd, "RDC_OUT", r,
                            drawn_value(r, kOhm));
        break;
      }
      case FarEnd::kShort:
        s = terminal_symbol(SymbolKind::kVoltageSource, SymbolRole::kShortEnd, "VSHORT", 0,
                            "short end");
        break;
    }
    place_to_ground(s, ax, node_);
    b_.wire(cursor_, s.pin1, s.drawn);
    b_.wire(s.pin2, {ax, ground_}, s.drawn);
    Frame f{true, ax, rail_};
    Builder::finish_symbol(s, s.pin1.y - rail_ + pin_span(s.kind) / 2, f, 0);
    if (s.role == SymbolRole::kOpenEnd) s.label = s.body;  // not drawn
    out_.symbols.push_back(s);
    groups_.join(node_, "0");
    // The ground rail reaches the far end in every case: an open end is
    // the port between the two terminals.
    ground_joins_.push_back({ax, ground_});
    out_.far_end_ground = {ax, ground_};
  }

  // The ground rail, in pieces between its joins, and its mark at the left
  // end. A row without a shunt arm has none.
  void lay_ground_rail() {
    std::sort(ground_joins_.begin(), ground_joins_.end());
    for (std::size_t k = 1; k < ground_joins_.size(); ++k) {
      b_.wire(ground_joins_[k - 1], ground_joins_[k]);
    }
    if (!ground_joins_.empty()) flag(ground_joins_.front(), "0", true);
  }

  // The connector: out of the row's end, down past its ground rail, back to
  // the left margin.
  void connect_to_next_row(int row_end) {
    const int lane_y = ground_ + kConnectorDrop;
    const GridPoint corner{row_end, rail_};
    b_.wire(cursor_, corner);
    b_.wire(corner, {row_end, lane_y});
    b_.wire({row_end, lane_y}, {kMargin, lane_y});
    cursor_ = {kMargin, lane_y};
  }

  const Network& net_;
  SchematicLayout& out_;
  Builder& b_;
  const PlacedSymbol vs_;
  const EqualizerCircuit& eq_;
  NetGroups groups_;
  std::set<std::string> flagged_;
  std::string node_;  // the line node of the rail's cursor
  GridPoint cursor_;  // the rail's end so far
  int rail_ = 0, ground_ = 0, height_ = 0;  // the current row's
  std::vector<GridPoint> ground_joins_;
};

}  // namespace

bool boxes_overlap(const GridBox& a, const GridBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom &&
         b.top < a.bottom;
}

SchematicLayout schematic_layout(const Network& network,
                                 const SchematicOptions& options) {
  check_layout_input(network, options);
  SchematicLayout out;
  out.far_end = network.far_end;
  Builder b(network, out);
  PlacedSymbol vs = source_symbol(network);
  if (!options.equalizer.empty() && network.far_end != FarEnd::kLoad) {
    raise_bad_input("Schematic: a delay equalizer follows a ladder into a load only");
  }
  const std::vector<Column> columns = sized_columns(network, b, vs, options.equalizer);
  const std::vector<std::vector<std::size_t>> rows =
      wrapped_rows(columns, options.max_row_width);
  out.rows = static_cast<int>(rows.size());
  out.title_y = kTitleBaseline;
  Placement placement(network, out, b, std::move(vs), options.equalizer);
  placement.place_rows(columns, rows);
  placement.add_dc_paths();
  return out;
}

}  // namespace zl
