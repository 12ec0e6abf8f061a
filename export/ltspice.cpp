#include "export/ltspice.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/quantity_name.h"
#include "export/spice_text.h"

namespace zl {

namespace {

// The standard symbols, as the format places them: a symbol's pins lie at
// fixed offsets from its origin (the SYMBOL line's x y), given here for the
// unrotated orientation R0:
//   res      (16, 16) and (16, 96)
//   cap      (16, 0)  and (16, 64)
//   ind      (16, 16) and (16, 96)
//   voltage  (0, 16) (+) and (0, 96) (-)
// and rotated about the origin, with y pointing down: R90 takes (x, y) to
// (-y, x), a quarter turn clockwise on the screen (so a horizontal res at
// origin (X, Y) has its pins at (X-96, Y+16) and (X-16, Y+16)). Only R0
// (vertical) and R90 (horizontal) are written.
struct PinOffsets {
  GridPoint a, b;  // pin 1 and pin 2 at R0
};

PinOffsets pin_offsets(SymbolKind k) {
  switch (k) {
    case SymbolKind::kResistor: return {{16, 16}, {16, 96}};
    case SymbolKind::kCapacitor: return {{16, 0}, {16, 64}};
    case SymbolKind::kInductor: return {{16, 16}, {16, 96}};
    case SymbolKind::kVoltageSource: return {{0, 16}, {0, 96}};
  }
  return {};
}

const char* symbol_name(SymbolKind k) {
  switch (k) {
    case SymbolKind::kResistor: return "res";
    case SymbolKind::kCapacitor: return "cap";
    case SymbolKind::kInductor: return "ind";
    case SymbolKind::kVoltageSource: return "voltage";
  }
  return "";
}

GridPoint r90(GridPoint p) { return {-p.y, p.x}; }
GridPoint plus(GridPoint a, GridPoint b) { return {a.x + b.x, a.y + b.y}; }
GridPoint minus(GridPoint a, GridPoint b) { return {a.x - b.x, a.y - b.y}; }

std::string xy(GridPoint p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// The SYMBOL line and its attributes.
std::string symbol_lines(const PlacedSymbol& s, const Element* e) {
  const PinOffsets off = pin_offsets(s.kind);
  GridPoint origin;
  const char* rotation = "R0";
  if (s.vertical) {
    origin = minus(s.pin1, off.a);
    if (plus(origin, off.b) != s.pin2) {
      throw std::logic_error("ltspice: pins of " + s.name + " off the symbol's");
    }
  } else {
    // R90 puts pin 1's offset right of pin 2's: the layout's pin 2 (right).
    if (s.kind == SymbolKind::kVoltageSource) {
      throw std::logic_error("ltspice: a horizontal source");
    }
    rotation = "R90";
    origin = minus(s.pin2, r90(off.a));
    if (plus(origin, r90(off.b)) != s.pin1) {
      throw std::logic_error("ltspice: pins of " + s.name + " off the symbol's");
    }
  }
  std::string t = "SYMBOL " + std::string(symbol_name(s.kind)) + " " + xy(origin) +
                  " " + rotation + "\n";
  if (!s.vertical) {
    // The name above the symbol and the value below it, as the editor places
    // them on a turned part.
    t += "WINDOW 0 0 56 VBottom 2\nWINDOW 3 32 56 VTop 2\n";
  }
  t += "SYMATTR InstName " + one_line(s.name) + "\n";
  std::string value;
  switch (s.role) {
    case SymbolRole::kSource: value = "AC " + spice_number(s.value); break;
    case SymbolRole::kShortEnd: value = "0"; break;
    default: value = spice_number(s.value);
  }
  t += "SYMATTR Value " + value + "\n";
  if (e != nullptr) {
    // The part's own model: an inductor's Rser inside its Cpar, a
    // capacitor's Rser and Lser in series and its Rpar across the whole, as
    // analysis/element_model.h places them.
    std::string line;
    if (e->kind == ElementKind::kInductor) {
      const double r = std::isinf(e->q) ? 0 : e->loss_w * e->value / e->q;
      line = "Rser=" + spice_number(r);
      if (e->parallel_c > 0) line += " Cpar=" + spice_number(e->parallel_c);
    } else {
      if (e->series_r > 0 || e->series_l > 0) line = "Rser=" + spice_number(e->series_r);
      if (e->series_l > 0) line += " Lser=" + spice_number(e->series_l);
      if (!std::isinf(e->q)) {
        line += std::string(line.empty() ? "" : " ") + "Rpar=" +
                spice_number(e->q / (e->loss_w * e->value));
      }
    }
    if (!line.empty()) t += "SYMATTR SpiceLine " + line + "\n";
  }
  return t;
}

bool positive_finite(double x) { return std::isfinite(x) && x > 0; }

void check_options(const LtspiceOptions& o) {
  if (!positive_finite(o.start_hz) || !positive_finite(o.stop_hz) ||
      !(o.stop_hz > o.start_hz)) {
    raise_bad_input("LTspice schematic: the sweep " + spice_number(o.start_hz) + " to " +
                    spice_number(o.stop_hz) + " Hz is not a frequency interval above 0");
  }
  if (o.points_per_decade < 1 || o.points_per_decade > kMaxLtspicePointsPerDecade) {
    raise_bad_input("LTspice schematic: " + std::to_string(o.points_per_decade) +
                    " points per decade is outside 1.." +
                    std::to_string(kMaxLtspicePointsPerDecade));
  }
  if (o.band_points < 3 || o.band_points > kMaxBandPoints) {
    raise_bad_input("LTspice schematic: " + std::to_string(o.band_points) +
                    " points per band is outside 3.." + std::to_string(kMaxBandPoints));
  }
}

// A band clipped to the sweep; false when nothing is left of it (NaN ends
// included).
bool clip(const SweepBand& b, const LtspiceOptions& o, SweepBand& out) {
  out.low_hz = std::max(b.low_hz, o.start_hz);
  out.high_hz = std::min(b.high_hz, o.stop_hz);
  return out.high_hz > out.low_hz;
}

// Points a decade: the least that gives band_points points over every pass
// band, at least points_per_decade, at most the bound.
int points_per_decade(const LtspiceOptions& o) {
  double n = o.points_per_decade;
  for (const SweepBand& b : o.pass_bands) {
    SweepBand c;
    if (!clip(b, o, c)) continue;
    const double decades = std::log10(c.high_hz / c.low_hz);
    if (decades > 0) n = std::max(n, std::ceil((o.band_points - 1) / decades));
  }
  return static_cast<int>(std::min<double>(n, kMaxLtspicePointsPerDecade));
}

}  // namespace

std::string ltspice_loss_expression(const SchematicLayout& layout,
                                    const Network& network) {
  if (layout.far_end == FarEnd::kShort) {
    return "-20*log10(" + spice_number(network.source_ohms) + "*mag(I(VSHORT)))";
  }
  return "-20*log10(mag(V(" + layout.output_net + ")))";
}

std::string ltspice_asc(const Network& network, const LtspiceOptions& options) {
  check_network(network);
  for (const Element& e : network.elements) {
    const char letter = e.kind == ElementKind::kCapacitor ? 'C' : 'L';
    if (!is_spice_word(e.name) || std::toupper(static_cast<unsigned char>(e.name[0])) != letter) {
      raise_bad_input("LTspice schematic: \"" + one_line(e.name) +
                      "\" is not the name of " +
                      (letter == 'C' ? "a capacitor" : "an inductor"));
    }
    if (!is_spice_word(e.from) || !is_spice_word(e.to)) {
      raise_bad_input("LTspice schematic: a node of " + e.name +
                      " is not a name of letters, digits and '_'");
    }
    if (!std::isinf(e.q) && e.loss_w == 0) {
      raise_bad_input("LTspice schematic: the constant Q of " + one_line(e.name) +
                      " has no LTspice part: fix the loss at one frequency (" + quantity("q_at") +
                      ")");
    }
    if (!std::isinf(e.q)) {
      const double r = e.kind == ElementKind::kInductor ? e.loss_w * e.value / e.q
                                                       : e.q / (e.loss_w * e.value);
      if (!positive_finite(r)) {
        raise_bad_input("LTspice schematic: the loss resistance of " +
                        one_line(e.name) + " is not a finite number above 0");
      }
    }
  }
  check_options(options);
  SchematicOptions so;
  so.max_row_width = options.max_row_width;
  so.equalizer = options.equalizer;
  const SchematicLayout layout = schematic_layout(network, so);

  std::string t = "Version 4\n";
  const int text_top = layout.sheet_height + 32;
  std::vector<std::string> texts;  // the TEXT lines' contents
  if (!options.title.empty()) texts.push_back(";" + one_line(options.title));
  for (const std::string& c : options.comments) texts.push_back(";" + one_line(c));
  const std::string loss = ltspice_loss_expression(layout, network);
  texts.push_back(";Insertion loss in dB: " + loss +
                  " (the source's amplitude makes the output read it)");
  for (const EqualizerPart& p : equalizer_parts(options.equalizer, "in", "out")) {
    if (p.kind == 'K') texts.push_back("!" + p.name + " " + p.a + " " + p.b + " " + spice_number(p.value));
  }
  texts.push_back("!.ac dec " + std::to_string(points_per_decade(options)) + " " +
                  spice_number(options.start_hz) + " " + spice_number(options.stop_hz));
  int k = 0;
  for (const SweepBand& b : options.pass_bands) {
    SweepBand c;
    if (!clip(b, options, c)) continue;
    texts.push_back("!.meas AC pass_max_" + std::to_string(++k) + " MAX " + loss +
                    " FROM " + spice_number(c.low_hz) + " TO " + spice_number(c.high_hz));
  }
  k = 0;
  for (const SweepBand& b : options.stop_bands) {
    SweepBand c;
    if (!clip(b, options, c)) continue;
    texts.push_back("!.meas AC stop_min_" + std::to_string(++k) + " MIN " + loss +
                    " FROM " + spice_number(c.low_hz) + " TO " + spice_number(c.high_hz));
  }
  const int height = text_top + 32 * static_cast<int>(texts.size()) + 32;
  t += "SHEET 1 " + std::to_string(std::max(layout.width, 880)) + " " +
       std::to_string(std::max(height, 680)) + "\n";
  for (const LayoutWire& w : layout.wires) {
    t += "WIRE " + xy(w.a) + " " + xy(w.b) + "\n";
  }
  for (const NetFlag& f : layout.flags) {
    t += "FLAG " + xy(f.at) + " " + f.net + "\n";
  }
  for (const PlacedSymbol& s : layout.symbols) {
    // An equalizer's coil is lossless: Rser=0 as the ladder's are.
    Element lossless;
    lossless.kind = s.kind == SymbolKind::kInductor ? ElementKind::kInductor
                                                    : ElementKind::kCapacitor;
    lossless.value = s.value;
    t += symbol_lines(s, s.role == SymbolRole::kElement     ? &network.elements.at(s.element)
                         : s.role == SymbolRole::kEqualizer ? &lossless
                                                            : nullptr);
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    t += "TEXT 32 " + std::to_string(text_top + 32 * static_cast<int>(i)) +
         " Left 2 " + texts[i] + "\n";
  }
  return t;
}

}  // namespace zl
