#include "export/schematic_layout.h"

#include <algorithm>
#include <cmath>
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
      x.pos = round_up_to_grid(kLabelOffset + w + 8);
    } else {
      x.along = std::max(kSlot, round_up_to_grid(w + 2 * kGrid));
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
    if (f.vertical) {
      s.body = {pins.left - half, pins.top, pins.right + half, pins.bottom};
      const GridPoint mid = f.at(u_mid, v);
      s.name_at = {mid.x + kLabelOffset, mid.y - 3};
      s.value_at = {mid.x + kLabelOffset, mid.y + 13};
      s.label = {mid.x + kLabelOffset, mid.y - 16, mid.x + kLabelOffset + w,
                 mid.y + 17};
    } else {
      s.body = {pins.left, pins.top - half, pins.right, pins.bottom + half};
      const GridPoint mid = f.at(u_mid, v);
      s.value_at = {mid.x, mid.y - 20};
      s.name_at = {mid.x, mid.y - 36};
      s.label = {mid.x - w / 2 - 1, mid.y - 48, mid.x + w / 2 + 1, mid.y - 16};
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
  enum class Kind { kSource, kSourceR, kSeries, kShunt, kFarEnd };
  Kind kind = Kind::kSource;
  const Arm* arm = nullptr;  // kSeries, kShunt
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

}  // namespace

bool boxes_overlap(const GridBox& a, const GridBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom &&
         b.top < a.bottom;
}

SchematicLayout schematic_layout(const Network& network,
                                 const SchematicOptions& options) {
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
  SchematicLayout out;
  out.far_end = network.far_end;
  Builder b(network, out);
  const bool ideal = network.source_ohms == 0 && network.far_end == FarEnd::kLoad;

  // The columns and their sizes.
  std::vector<Column> columns;
  PlacedSymbol vs_template = terminal_symbol(
      SymbolKind::kVoltageSource, SymbolRole::kSource, "VS",
      network.far_end == FarEnd::kLoad && !ideal
          ? 2 * std::sqrt(network.source_ohms / network.load_ohms)
          : 1.0,
      "");
  vs_template.value_text = volts_text(vs_template.value);
  {
    Column c;
    c.kind = Column::Kind::kSource;
    c.width = kVerticalLeft +
              round_up_to_grid(kLabelOffset +
                               label_width(vs_template.name, vs_template.value_text) + 8);
    c.height = pin_span(SymbolKind::kVoltageSource) + 2 * kGrid;
    columns.push_back(c);
  }
  const std::string ohm = "\xCE\xA9";  // the ohm sign, U+03A9
  if (!ideal) {
    Column c;
    c.kind = Column::Kind::kSourceR;
    c.width = std::max(kSlot, round_up_to_grid(
                                  label_width("RS", drawn_value(network.source_ohms, ohm)) +
                                  2 * kGrid));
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
  {
    Column c;
    c.kind = Column::Kind::kFarEnd;
    const std::string text = network.far_end == FarEnd::kLoad
                                 ? drawn_value(network.load_ohms, ohm)
                                 : std::string("short end");
    c.width = network.far_end == FarEnd::kOpen
                  ? kVerticalLeft + 96  // "open end" beside the terminal
                  : kVerticalLeft + round_up_to_grid(kLabelOffset +
                                                     label_width("RL", text) + 8);
    c.height = kSlot;
    columns.push_back(c);
  }

  // Rows: greedy, a column goes to the next row when it would reach past
  // the width.
  std::vector<std::vector<std::size_t>> rows(1);
  {
    int x = kRowStart;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const int end = x + columns[k].width + kColumnGap + kMargin;
      if (end > options.max_row_width && !rows.back().empty()) {
        rows.emplace_back();
        x = kRowStart;
      }
      rows.back().push_back(k);
      x += columns[k].width + kColumnGap;
    }
  }
  out.rows = static_cast<int>(rows.size());
  out.title_y = kTitleBaseline;

  // Placement.
  NetGroups groups;
  groups.add("0");
  std::string node;  // the line node of the rail's cursor
  GridPoint cursor;  // the rail's end so far
  std::set<std::string> flagged;
  auto flag = [&](GridPoint at, const std::string& net, bool drawn) {
    out.flags.push_back({at, net, drawn});
    flagged.insert(net);
  };
  int top = kFirstRowTop;
  int width = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    int above = kMinRowAbove, height = kMinRowHeight;
    for (std::size_t k : rows[r]) {
      above = std::max(above, columns[k].above);
      height = std::max(height, columns[k].height);
    }
    const int rail = top + above;
    const int ground = rail + height;
    std::vector<GridPoint> ground_joins;
    int x = kRowStart;
    if (r > 0) {
      // The connector from the row above comes down the left margin.
      const GridPoint lane{kMargin, rail};
      b.wire(cursor, lane);
      cursor = lane;
    }
    for (std::size_t k : rows[r]) {
      const Column& c = columns[k];
      switch (c.kind) {
        case Column::Kind::kSource: {
          PlacedSymbol s = vs_template;
          const int ax = x + kVerticalLeft;
          const int span = pin_span(s.kind);
          const int y1 = rail + (height - span) / 2 / kGrid * kGrid;
          s.pin1 = {ax, y1};
          s.pin2 = {ax, y1 + span};
          s.net1 = ideal ? "in" : "src";
          s.net2 = "0";
          b.wire({ax, rail}, s.pin1);
          b.wire(s.pin2, {ax, ground});
          Frame f{true, ax, rail};
          Builder::finish_symbol(s, y1 - rail + span / 2, f, 0);
          out.symbols.push_back(s);
          groups.join(s.net1, "0");
          ground_joins.push_back({ax, ground});
          cursor = {ax, rail};
          node = s.net1;
          flag(cursor, node, false);
          break;
        }
        case Column::Kind::kSourceR: {
          PlacedSymbol s = terminal_symbol(SymbolKind::kResistor, SymbolRole::kSourceR,
                                           "RS", network.source_ohms,
                                           drawn_value(network.source_ohms, ohm));
          b.wire(cursor, {x, rail});
          const int span = pin_span(s.kind);
          const int p1 = (c.width - span) / 2 / kGrid * kGrid;
          Frame f{false, x, rail};
          s.vertical = false;
          s.pin1 = f.at(p1, 0);
          s.pin2 = f.at(p1 + span, 0);
          s.net1 = node;
          s.net2 = "in";
          b.wire({x, rail}, s.pin1);
          b.wire(s.pin2, {x + c.width, rail});
          Builder::finish_symbol(s, p1 + span / 2, f, 0);
          out.symbols.push_back(s);
          groups.join(s.net1, s.net2);
          cursor = {x + c.width, rail};
          node = "in";
          flag(cursor, node, false);
          break;
        }
        case Column::Kind::kSeries: {
          b.wire(cursor, {x, rail});
          Frame f{false, x, rail};
          const std::string end = b.place(*c.arm, f, 0, 0, c.width, node);
          if (end == node || end == "0") {
            raise_bad_input("Schematic: a series arm does not lead from node " +
                            node + " to a new line node");
          }
          node = end;
          cursor = {x + c.width, rail};
          if (flagged.count(node) == 0) flag(cursor, node, false);
          break;
        }
        case Column::Kind::kShunt: {
          // The parts of a parallel arm hang from the rail side by side, each
          // down to the ground rail: its bars are the rails.
          std::vector<const Arm*> parts;
          std::vector<int> offsets;
          if (c.arm->form == Arm::Form::kParallel) {
            for (const Arm& p : c.arm->parts) parts.push_back(&p);
            offsets = b.parallel_offsets(*c.arm, true);
          } else {
            parts.push_back(c.arm);
            offsets.push_back(0);
          }
          for (std::size_t k = 0; k < parts.size(); ++k) {
            const int ax = x + c.extent.neg + offsets[k];
            b.wire(cursor, {ax, rail});
            cursor = {ax, rail};
            const int along = b.extent(*parts[k], true).along;
            Frame f{true, ax, rail};
            const std::string end = b.place(*parts[k], f, 0, 0, along, node);
            if (end != "0") {
              raise_bad_input("Schematic: a shunt arm from node " + node +
                              " does not end at ground");
            }
            b.wire({ax, rail + along}, {ax, ground});
            ground_joins.push_back({ax, ground});
          }
          break;
        }
        case Column::Kind::kFarEnd: {
          const int ax = x + kVerticalLeft;
          b.wire(cursor, {ax, rail});
          cursor = {ax, rail};
          out.far_end_at = cursor;
          out.output_net = node;
          if (flagged.count(node) == 0) flag(cursor, node, false);
          PlacedSymbol s;
          switch (network.far_end) {
            case FarEnd::kLoad:
              s = terminal_symbol(SymbolKind::kResistor, SymbolRole::kLoad, "RL",
                                  network.load_ohms, drawn_value(network.load_ohms, ohm));
              break;
            case FarEnd::kOpen: {
              const double r = kDcPathOhmsRatio * network.source_ohms;
              s = terminal_symbol(SymbolKind::kResistor, SymbolRole::kOpenEnd,
                                  "RDC_OUT", r, drawn_value(r, ohm));
              break;
            }
            case FarEnd::kShort:
              s = terminal_symbol(SymbolKind::kVoltageSource, SymbolRole::kShortEnd,
                                  "VSHORT", 0, "short end");
              break;
          }
          const int span = pin_span(s.kind);
          const int y1 = rail + (height - span) / 2 / kGrid * kGrid;
          s.pin1 = {ax, y1};
          s.pin2 = {ax, y1 + span};
          s.net1 = node;
          s.net2 = "0";
          b.wire(cursor, s.pin1, s.drawn);
          b.wire(s.pin2, {ax, ground}, s.drawn);
          Frame f{true, ax, rail};
          Builder::finish_symbol(s, y1 - rail + span / 2, f, 0);
          if (s.role == SymbolRole::kOpenEnd) s.label = s.body;  // not drawn
          out.symbols.push_back(s);
          groups.join(node, "0");
          // The ground rail reaches the far end in every case: an open end is
          // the port between the two terminals.
          ground_joins.push_back({ax, ground});
          out.far_end_ground = {ax, ground};
          break;
        }
      }
      x += c.width + kColumnGap;
    }
    // The ground rail, in pieces between its joins, and its mark at the
    // left end. A row without a shunt arm has none.
    std::sort(ground_joins.begin(), ground_joins.end());
    for (std::size_t k = 1; k < ground_joins.size(); ++k) {
      b.wire(ground_joins[k - 1], ground_joins[k]);
    }
    if (!ground_joins.empty()) flag(ground_joins.front(), "0", true);
    const int row_end = x;  // a rail step past the last column
    width = std::max(width, row_end + kMargin);
    if (r + 1 < rows.size()) {
      // The connector: out of the row's end, down past its ground rail,
      // back to the left margin.
      const int lane_y = ground + kConnectorDrop;
      const GridPoint corner{row_end, rail};
      b.wire(cursor, corner);
      b.wire(corner, {row_end, lane_y});
      b.wire({row_end, lane_y}, {kMargin, lane_y});
      cursor = {kMargin, lane_y};
      top = ground + kRowGap;
    } else {
      top = ground + kBelowGround;
    }
  }
  out.width = width;
  out.height = top + kGrid;

  // Every element's DC path, as the deck's bench sees it.
  for (const PlacedSymbol& s : out.symbols) {
    groups.add(s.net1);
    groups.add(s.net2);
    if (s.kind != SymbolKind::kCapacitor) groups.join(s.net1, s.net2);
  }
  // One resistor to ground for each group of nodes that only capacitors
  // reach, at the group's first node in the drawing; below the drawing and
  // joined by flags.
  const double dc_ohms =
      kDcPathOhmsRatio * (network.far_end == FarEnd::kLoad
                              ? std::max(network.source_ohms, network.load_ohms)
                              : network.source_ohms);
  std::set<std::string> done;
  const std::string ground_root = groups.root("0");
  std::vector<std::pair<std::string, GridPoint>> floating;
  for (const PlacedSymbol& s : out.symbols) {
    for (const auto& [n, p] : {std::make_pair(s.net1, s.pin1), std::make_pair(s.net2, s.pin2)}) {
      const std::string r = groups.root(n);
      if (r == ground_root || done.count(r)) continue;
      done.insert(r);
      floating.push_back({n, p});
    }
  }
  int sheet = out.height;
  for (std::size_t k = 0; k < floating.size(); ++k) {
    const auto& [n, p] = floating[k];
    if (flagged.count(n) == 0) flag(p, n, false);
    const int col = static_cast<int>(k % 8), row = static_cast<int>(k / 8);
    const int ax = kRowStart + 160 * col;
    const int y0 = out.height + kGrid + 176 * row;
    PlacedSymbol s = terminal_symbol(SymbolKind::kResistor, SymbolRole::kDcPath,
                                     "RDC_" + std::to_string(k + 1), dc_ohms,
                                     drawn_value(dc_ohms, ohm));
    s.pin1 = {ax, y0 + 2 * kGrid};
    s.pin2 = {ax, y0 + 2 * kGrid + pin_span(s.kind)};
    s.net1 = n;
    s.net2 = "0";
    b.wire({ax, y0}, s.pin1, false);
    b.wire(s.pin2, {ax, y0 + kSlot}, false);
    Frame f{true, ax, y0};
    Builder::finish_symbol(s, 2 * kGrid + pin_span(s.kind) / 2, f, 0);
    out.symbols.push_back(s);
    out.flags.push_back({{ax, y0}, n, false});
    out.flags.push_back({{ax, y0 + kSlot}, "0", false});
    sheet = std::max(sheet, y0 + kSlot + kGrid);
  }
  out.sheet_height = sheet;
  return out;
}

}  // namespace zl
