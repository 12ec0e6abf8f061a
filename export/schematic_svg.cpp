#include "export/schematic_svg.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zl {

namespace {

// The length of a well-formed UTF-8 sequence at s[i] (1 to 4 bytes; no
// overlong forms, surrogates or code points above U+10FFFF), 0 when it is
// malformed.
std::size_t utf8_length(const std::string& s, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  unsigned lo = 0x80, hi = 0xBF;  // the second byte's range
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char d = static_cast<unsigned char>(s[i + k]);
    if (d < (k == 1 ? lo : 0x80) || d > (k == 1 ? hi : 0xBF)) return 0;
  }
  return n;
}

std::string num(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", x);
  return buf;
}

std::string pt(double x, double y) { return num(x) + " " + num(y); }

// A symbol drawn in its own frame: u along from pin 1 (0) to pin 2 (span),
// v across, positive on the side of its label (up for a horizontal symbol,
// right for a vertical one).
struct SymbolFrame {
  const PlacedSymbol& s;
  double at_x(double u, double v) const {
    return s.vertical ? s.pin1.x + v : s.pin1.x + u;
  }
  double at_y(double u, double v) const {
    return s.vertical ? s.pin1.y + u : s.pin1.y - v;
  }
  std::string p(double u, double v) const { return pt(at_x(u, v), at_y(u, v)); }
  double span() const {
    return s.vertical ? s.pin2.y - s.pin1.y : s.pin2.x - s.pin1.x;
  }
};

std::string symbol_svg(const PlacedSymbol& s) {
  const SymbolFrame f{s};
  const double L = f.span();
  const double mid = L / 2;
  std::string d;  // the path
  std::string extra;
  switch (s.kind) {
    case SymbolKind::kCapacitor: {
      const double gap = 5;
      d = "M" + f.p(0, 0) + " L" + f.p(mid - gap, 0) + " M" + f.p(mid - gap, -16) +
          " L" + f.p(mid - gap, 16) + " M" + f.p(mid + gap, -16) + " L" +
          f.p(mid + gap, 16) + " M" + f.p(mid + gap, 0) + " L" + f.p(L, 0);
      break;
    }
    case SymbolKind::kInductor: {
      // Four turns of 12 over the middle 48, on the label's side.
      const double start = mid - 24;
      d = "M" + f.p(0, 0) + " L" + f.p(start, 0);
      for (int k = 0; k < 4; ++k) {
        d += " A6 6 0 0 1 " + f.p(start + 12 * (k + 1), 0);
      }
      d += " L" + f.p(L, 0);
      break;
    }
    case SymbolKind::kResistor: {
      // A zigzag of six strokes over the middle 48.
      const double start = mid - 24;
      d = "M" + f.p(0, 0) + " L" + f.p(start, 0);
      for (int k = 0; k < 6; ++k) {
        d += " L" + f.p(start + 4 + 8 * k, (k % 2 == 0) ? 8 : -8);
      }
      d += " L" + f.p(start + 48, 0) + " L" + f.p(L, 0);
      break;
    }
    case SymbolKind::kVoltageSource: {
      if (s.role == SymbolRole::kShortEnd) {
        d = "M" + f.p(0, 0) + " L" + f.p(L, 0);
        break;
      }
      const double r = 20;
      d = "M" + f.p(0, 0) + " L" + f.p(mid - r, 0) + " M" + f.p(mid + r, 0) +
          " L" + f.p(L, 0);
      extra += "<circle cx=\"" + num(f.at_x(mid, 0)) + "\" cy=\"" +
               num(f.at_y(mid, 0)) + "\" r=\"" + num(r) + "\"/>";
      // A sine inside, the + sign at pin 1.
      const double cx = f.at_x(mid, 0), cy = f.at_y(mid, 0);
      extra += "<path d=\"M" + pt(cx - 10, cy) + " Q" + pt(cx - 5, cy - 10) + " " +
               pt(cx, cy) + " T" + pt(cx + 10, cy) + "\"/>";
      const double px = f.at_x(mid - 13, 0), py = f.at_y(mid - 13, 0);
      extra += "<path d=\"M" + pt(px - 3, py) + " L" + pt(px + 3, py) + " M" +
               pt(px, py - 3) + " L" + pt(px, py + 3) + "\"/>";
      break;
    }
  }
  return "<path d=\"" + d + "\"/>" + extra;
}

std::string text_svg(GridPoint at, const std::string& text, bool middle) {
  return "<text x=\"" + std::to_string(at.x) + "\" y=\"" + std::to_string(at.y) +
         "\"" + (middle ? " text-anchor=\"middle\"" : "") + ">" + xml_text(text) +
         "</text>";
}

}  // namespace

std::string xml_text(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t n = utf8_length(text, i);
    if (n == 0) {
      out += '?';
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(text, i, n);
      i += n;
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += (c < 0x20 || c == 0x7f) ? ' ' : static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

std::string schematic_svg(const SchematicLayout& layout, const std::string& title) {
  const int w = layout.width, h = layout.height;
  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
         "\" height=\"" + std::to_string(h) + "\" viewBox=\"0 0 " +
         std::to_string(w) + " " + std::to_string(h) + "\">\n";
  if (!title.empty()) svg += "<title>" + xml_text(title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<g fill=\"none\" stroke=\"black\" stroke-width=\"1.5\" "
         "stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
  // Wires, one path.
  std::string d;
  std::map<GridPoint, int> ends;  // wire ends and pins at each point
  for (const LayoutWire& wr : layout.wires) {
    if (!wr.drawn) continue;
    d += "M" + pt(wr.a.x, wr.a.y) + " L" + pt(wr.b.x, wr.b.y) + " ";
    ++ends[wr.a];
    ++ends[wr.b];
  }
  if (!d.empty()) {
    d.pop_back();
    svg += "<path d=\"" + d + "\"/>\n";
  }
  for (const PlacedSymbol& s : layout.symbols) {
    if (!s.drawn) continue;
    svg += symbol_svg(s) + "\n";
    ++ends[s.pin1];
    ++ends[s.pin2];
  }
  // Ground marks.
  for (const NetFlag& f : layout.flags) {
    if (!f.drawn || f.net != "0") continue;
    const int x = f.at.x, y = f.at.y;
    svg += "<path d=\"M" + pt(x, y) + " L" + pt(x, y + 8) + " M" + pt(x - 12, y + 8) +
           " L" + pt(x + 12, y + 8) + " M" + pt(x - 8, y + 12) + " L" +
           pt(x + 8, y + 12) + " M" + pt(x - 4, y + 16) + " L" + pt(x + 4, y + 16) +
           "\"/>\n";
  }
  svg += "</g>\n";
  // Dots where three or more wires and pins meet.
  svg += "<g fill=\"black\" stroke=\"none\">";
  for (const auto& [p, n] : ends) {
    if (n >= 3) {
      svg += "<circle cx=\"" + std::to_string(p.x) + "\" cy=\"" +
             std::to_string(p.y) + "\" r=\"3\"/>";
    }
  }
  svg += "</g>\n";
  // The terminals: the open end as an open circle.
  if (layout.far_end == FarEnd::kOpen) {
    for (const GridPoint& p : {layout.far_end_at, layout.far_end_ground}) {
      svg += "<circle cx=\"" + std::to_string(p.x) + "\" cy=\"" + std::to_string(p.y) +
             "\" r=\"4\" fill=\"white\" stroke=\"black\" stroke-width=\"1.5\"/>\n";
    }
  }
  svg += "<g font-family=\"sans-serif\" font-size=\"12\" fill=\"black\">\n";
  if (!title.empty()) {
    svg += text_svg({16, layout.title_y}, title, false) + "\n";
  }
  for (const PlacedSymbol& s : layout.symbols) {
    if (!s.drawn) continue;
    if (s.role == SymbolRole::kShortEnd) {
      svg += text_svg(s.name_at, s.value_text, false) + "\n";
      continue;
    }
    svg += text_svg(s.name_at, s.name, !s.vertical) +
           text_svg(s.value_at, s.value_text, !s.vertical) + "\n";
  }
  if (layout.far_end == FarEnd::kOpen) {
    svg += text_svg({layout.far_end_at.x + 10, layout.far_end_at.y + 18}, "open end",
                    false) +
           "\n";
  }
  svg += "</g>\n</svg>\n";
  return svg;
}

std::string schematic_svg(const Network& network, const SchematicOptions& options) {
  return schematic_svg(schematic_layout(network, options), options.title);
}

}  // namespace zl
