// The SVG schematic: for designs of every type (the four-element arms of
// the band types, long ladders wrapped onto rows, singly and doubly
// terminated) and for ladders built by hand (an ideal source, shorted and
// open far ends), the picture renders in rsvg-convert at its own size;
// every element is drawn once with its name and value; no symbol or label
// overlaps another, no wire runs through one, everything lies inside the
// picture and the rows keep within their width; and the text of the caller
// is escaped.
#include "export/schematic_svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/failure.h"
#include "tests/support/ngspice.h"
#include "tests/support/process.h"
#include "tests/support/schematic_cases.h"
#include "transient/allpass_section.h"

namespace zl {
namespace {

using test::hand_cases;
using test::schematic_cases;
using test::design_case_request;

bool have_rsvg() { return std::system("rsvg-convert --version > /dev/null 2>&1") == 0; }

// The width and height in a PNG's IHDR chunk; {0, 0} when the file is no
// PNG.
std::pair<long, long> png_size(const std::string& bytes) {
  static const std::string kSignature = "\x89PNG\r\n\x1a\n";
  if (bytes.size() < 24 || bytes.compare(0, 8, kSignature) != 0 ||
      bytes.compare(12, 4, "IHDR") != 0) {
    return {0, 0};
  }
  auto be32 = [&](std::size_t at) {
    long v = 0;
    for (int k = 0; k < 4; ++k) v = v * 256 + static_cast<unsigned char>(bytes[at + k]);
    return v;
  };
  return {be32(16), be32(20)};
}

// How often `needle` occurs in `text`.
int occurrences(const std::string& text, const std::string& needle) {
  int n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

// The value of a text such as "327.433 nF": a number, a blank, an SI
// prefix (micro written as U+00B5, as people read it) and the unit; NaN
// when it is not of that form.
double prefixed_value(const std::string& text, const std::string& unit) {
  std::istringstream in(text);
  double x;
  std::string rest;
  if (!(in >> x >> rest) || rest.size() < unit.size() ||
      rest.compare(rest.size() - unit.size(), unit.size(), unit) != 0) {
    return std::nan("");
  }
  const std::string prefix = rest.substr(0, rest.size() - unit.size());
  const std::map<std::string, double> scale = {
      {"f", 1e-15}, {"p", 1e-12}, {"n", 1e-9}, {"\xC2\xB5", 1e-6}, {"m", 1e-3},
      {"", 1},      {"k", 1e3},   {"M", 1e6},  {"G", 1e9}};
  const auto it = scale.find(prefix);
  return it == scale.end() ? std::nan("") : x * it->second;
}

bool inside(const GridBox& b, int width, int height) {
  return b.left >= 0 && b.top >= 0 && b.right <= width && b.bottom <= height;
}

// Whether the segment a-b runs through the interior of box (touching its
// edge, as a lead ending at a pin does, is not running through it).
bool runs_through(const LayoutWire& w, const GridBox& b) {
  const GridBox s{std::min(w.a.x, w.b.x), std::min(w.a.y, w.b.y),
                  std::max(w.a.x, w.b.x), std::max(w.a.y, w.b.y)};
  if (s.left == s.right) {  // vertical
    return s.left > b.left && s.left < b.right && s.top < b.bottom && s.bottom > b.top;
  }
  return s.top > b.top && s.top < b.bottom && s.left < b.right && s.right > b.left;
}

// The checks of one network's layout and picture (with an equalizer after
// it, and a row width, when given); `what` names it.
void check_schematic(const Network& net, const std::string& what,
                     const EqualizerCircuit& equalizer = {}, int max_row_width = 0) {
  SCOPED_TRACE(what);
  SchematicOptions o;
  o.title = what + " <&> \"schematic\"";
  o.equalizer = equalizer;
  if (max_row_width > 0) o.max_row_width = max_row_width;
  const SchematicLayout layout = schematic_layout(net, o);
  // Every part of the equalizer drawn once, the last at its output node.
  for (const EqualizerPart& p : equalizer_parts(equalizer, "in", "out")) {
    int n = 0;
    for (const PlacedSymbol& s : layout.symbols) n += s.name == p.name && s.drawn;
    EXPECT_EQ(n, p.kind == 'K' ? 0 : 1) << p.name;
  }
  if (!equalizer.empty()) {
    EXPECT_EQ(layout.output_net, kEqualizerOutput);
  }

  // Every element once, with its name and value; the terminations drawn.
  std::map<std::string, int> drawn;
  for (const PlacedSymbol& s : layout.symbols) {
    if (s.drawn) ++drawn[s.name];
  }
  for (const Element& e : net.elements) {
    EXPECT_EQ(drawn[e.name], 1) << e.name;
  }
  EXPECT_EQ(drawn["VS"], 1);
  EXPECT_EQ(drawn["RS"], net.source_ohms > 0 ? 1 : 0);
  EXPECT_EQ(drawn["RL"], net.far_end == FarEnd::kLoad ? 1 : 0);
  EXPECT_EQ(drawn["VSHORT"], net.far_end == FarEnd::kShort ? 1 : 0);
  for (const PlacedSymbol& s : layout.symbols) {
    if (s.role == SymbolRole::kDcPath || s.role == SymbolRole::kOpenEnd) {
      EXPECT_FALSE(s.drawn) << s.name;
    }
  }

  // No two drawn things overlap; no wire runs through a symbol or a label;
  // all inside the picture.
  std::vector<std::pair<std::string, GridBox>> boxes;
  for (const PlacedSymbol& s : layout.symbols) {
    if (!s.drawn) continue;
    boxes.push_back({s.name + " symbol", s.body});
    boxes.push_back({s.name + " label", s.label});
    EXPECT_TRUE(inside(s.body, layout.width, layout.height)) << s.name;
    EXPECT_TRUE(inside(s.label, layout.width, layout.height)) << s.name;
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      EXPECT_FALSE(boxes_overlap(boxes[i].second, boxes[j].second))
          << boxes[i].first << " and " << boxes[j].first;
    }
  }
  for (const LayoutWire& w : layout.wires) {
    if (!w.drawn) continue;
    EXPECT_TRUE(w.a.x == w.b.x || w.a.y == w.b.y);
    for (const auto& [name, box] : boxes) {
      EXPECT_FALSE(runs_through(w, box))
          << "wire (" << w.a.x << "," << w.a.y << ")-(" << w.b.x << "," << w.b.y
          << ") through " << name;
    }
  }
  // Joins only at end points: no wire end, pin or flag inside another wire,
  // no two wires overlapping or crossing (the simulator-only ones too).
  std::vector<GridPoint> ends;
  for (const LayoutWire& w : layout.wires) {
    ends.push_back(w.a);
    ends.push_back(w.b);
  }
  for (const PlacedSymbol& s : layout.symbols) {
    ends.push_back(s.pin1);
    ends.push_back(s.pin2);
  }
  for (const NetFlag& f : layout.flags) ends.push_back(f.at);
  auto interior = [](const LayoutWire& w, GridPoint p) {
    if (w.a.x == w.b.x) {
      return p.x == w.a.x && p.y > std::min(w.a.y, w.b.y) && p.y < std::max(w.a.y, w.b.y);
    }
    return p.y == w.a.y && p.x > std::min(w.a.x, w.b.x) && p.x < std::max(w.a.x, w.b.x);
  };
  for (const LayoutWire& w : layout.wires) {
    for (const GridPoint& p : ends) {
      EXPECT_FALSE(interior(w, p)) << "(" << p.x << "," << p.y << ") inside the wire ("
                                   << w.a.x << "," << w.a.y << ")-(" << w.b.x << ","
                                   << w.b.y << ")";
    }
    for (const LayoutWire& v : layout.wires) {
      if (&v == &w) continue;
      const bool wv = w.a.x == w.b.x, vv = v.a.x == v.b.x;
      if (wv == vv) continue;  // parallel: overlaps put an end inside (above)
      const LayoutWire& h = wv ? v : w;
      const LayoutWire& u = wv ? w : v;
      const GridPoint cross{u.a.x, h.a.y};
      EXPECT_FALSE(interior(h, cross) && interior(u, cross))
          << "wires cross at (" << cross.x << "," << cross.y << ")";
    }
  }
  // Rows wrap: none wider than asked unless one column alone is.
  EXPECT_LE(layout.width, o.max_row_width + 64);
  EXPECT_GE(layout.rows, 1);

  // The picture: every name and value as the text of one label, the title
  // escaped.
  const std::string svg = schematic_svg(layout, o.title);
  for (const Element& e : net.elements) {
    EXPECT_EQ(occurrences(svg, ">" + e.name + "<"), 1) << e.name;
    const PlacedSymbol* s = nullptr;
    for (const PlacedSymbol& p : layout.symbols) {
      if (p.role == SymbolRole::kElement && p.name == e.name) s = &p;
    }
    ASSERT_NE(s, nullptr) << e.name;
    EXPECT_NEAR(prefixed_value(s->value_text, e.kind == ElementKind::kCapacitor ? "F" : "H"),
                e.value, 5e-6 * e.value)
        << e.name << " " << s->value_text;
    EXPECT_GE(occurrences(svg, ">" + s->value_text + "<"), 1) << e.name;
  }
  EXPECT_EQ(occurrences(svg, "&lt;&amp;&gt; &quot;schematic&quot;"), 2);
  EXPECT_EQ(svg.find("<&>"), std::string::npos);
  for (const char* unit : {"F<", "H<", "V<"}) {
    EXPECT_EQ(svg.find(std::string(" u") + unit), std::string::npos) << unit;
  }
  EXPECT_EQ(svg.find("href"), std::string::npos);  // no external reference
  EXPECT_EQ(svg.find("url("), std::string::npos);

  if (!have_rsvg()) GTEST_SKIP() << "rsvg-convert is not installed";
  test::WorkFolder work;
  work.write("s.svg", svg);
  const std::string cmd = "cd " + test::shell_quoted(work.path().string()) +
                          " && rsvg-convert -o s.png s.svg 2> err.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << work.read("err.txt");
  const auto [w, h] = png_size(work.read("s.png"));
  EXPECT_EQ(w, layout.width);
  EXPECT_EQ(h, layout.height);
}

class SchematicDesignTest : public testing::TestWithParam<test::DesignCase> {};

TEST_P(SchematicDesignTest, RendersEveryElementOnceWithoutOverlaps) {
  const DesignResult r = design_filter(design_case_request(GetParam()));
  check_schematic(r.output.synthesis.network, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Designs, SchematicDesignTest, testing::ValuesIn(schematic_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SchematicTest, HandBuiltLaddersRender) {
  for (const test::HandCase& c : hand_cases()) check_schematic(c.network, c.name);
}

// A ladder with a delay equalizer after it: sections of every kind (coupled
// coils below Q = 1, no shunt coil at 1, a shunt coil above), on one row and
// wrapped onto several, pass every check of the layout and the picture.
TEST(SchematicTest, EqualizerSectionsAreDrawnAsBridgedTs) {
  const Network net = design_filter(design_case_request(schematic_cases().front())).extras.modified;
  EqualizerCircuit e;
  e.ohms = net.load_ohms;
  for (const auto& [w0, q] : {std::pair{2000.0, 0.4}, {4000.0, 1.0}, {6000.0, 2.5}}) {
    const BridgedT t = bridged_t(lattice_arms({w0, q}, net.load_ohms));
    e.sections.push_back({t.coil_h, t.coupling, t.bridge_f, t.shunt_h, t.shunt_f});
  }
  check_schematic(net, "equalized", e);
  check_schematic(net, "equalized, wrapped", e, kMinRowWidth);
  Network single = net;
  single.far_end = FarEnd::kOpen;
  SchematicOptions o;
  o.equalizer = e;
  EXPECT_THROW(schematic_layout(single, o), Failure);
}

TEST(SchematicTest, LongLaddersWrapOntoRowsAndKeepTheirOrder) {
  const DesignResult r = design_filter(design_case_request(schematic_cases()[2]));
  const Network& net = r.output.synthesis.network;
  ASSERT_EQ(net.elements.size(), 21u);
  SchematicOptions o;
  const SchematicLayout layout = schematic_layout(net, o);
  EXPECT_GE(layout.rows, 2);
  // Read like text: each element right of the one before on its row, or on
  // a row further down.
  const PlacedSymbol* before = nullptr;
  for (const PlacedSymbol& s : layout.symbols) {
    if (s.role != SymbolRole::kElement) continue;
    if (before) {
      const bool right = s.pin1.x > before->pin1.x;
      const bool lower = s.body.top > before->body.bottom;
      EXPECT_TRUE(right || lower) << before->name << " then " << s.name;
    }
    before = &s;
  }
  // A narrower width gives more rows, a wider one fewer.
  o.max_row_width = kMinRowWidth;
  EXPECT_GT(schematic_layout(net, o).rows, layout.rows);
  o.max_row_width = 100000;
  EXPECT_EQ(schematic_layout(net, o).rows, 1);
}

TEST(SchematicTest, RefusesWhatItCannotDraw) {
  Network net = test::hand_ladder({1, 1, 1}, true, 50, FarEnd::kLoad);
  SchematicOptions o;
  o.max_row_width = kMinRowWidth - 1;
  EXPECT_THROW(schematic_layout(net, o), Failure);
  o = SchematicOptions{};
  Network unset = net;
  unset.elements[1].to.clear();
  EXPECT_THROW(schematic_layout(unset, o), Failure);
  Network astray = net;
  astray.elements[2].from = "n7";  // a shunt arm at a node the rail never reaches
  EXPECT_THROW(schematic_layout(astray, o), Failure);
  Network grounded = net;
  grounded.elements[1].to = "0";  // a series arm into ground
  EXPECT_THROW(schematic_layout(grounded, o), Failure);
  Network long_name = net;
  long_name.elements[0].name = "C" + std::string(kMaxSchematicName, '1');
  EXPECT_THROW(schematic_layout(long_name, o), Failure);
  long_name.elements[0].name.pop_back();
  EXPECT_NO_THROW(schematic_layout(long_name, o));
}

TEST(SchematicTest, EscapesTextAndReplacesMalformedBytes) {
  EXPECT_EQ(xml_text("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
  EXPECT_EQ(xml_text("x\ty\x01z"), "x y z");
  EXPECT_EQ(xml_text("50 \xCE\xA9"), "50 \xCE\xA9");
  EXPECT_EQ(xml_text("\xFF\xCE"), "??");
  EXPECT_EQ(xml_text("\xED\xA0\x80"), "???");  // a surrogate
  EXPECT_EQ(xml_text("\xC0\xAF"), "??");       // an overlong form
}

}  // namespace
}  // namespace zl
