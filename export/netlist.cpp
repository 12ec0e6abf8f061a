#include "export/netlist.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "common/file_writer.h"
#include "export/spice_text.h"

namespace zl {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The bench's bound on the loss in dB: a loss at or above it (or NaN) is not
// a result. No ladder of positive finite elements has a loss near it.
constexpr const char* kFiniteLossBound = "1e300";

// A node or element name as SPICE compares it.
std::string folded(const std::string& name) {
  std::string s = name;
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool positive_finite(double x) { return std::isfinite(x) && x > 0; }

void check_positive(const std::string& what, double x) {
  if (!positive_finite(x)) {
    raise_bad_input("Netlist: " + what + " " + spice_number(x) +
                    " is not a finite number above 0");
  }
}

void check_node_name(const std::string& element, const std::string& node) {
  if (!is_spice_word(node)) {
    raise_bad_input("Netlist: node \"" + one_line(node) + "\" of " + element +
                    " is not a SPICE node name");
  }
  if (folded(node) == "gnd") {
    raise_bad_input("Netlist: node \"" + node + "\" of " + element +
                    " would be ground in ngspice");
  }
}

// Remembers names as SPICE compares them and refuses two that it would
// take for one.
class NameSet {
 public:
  explicit NameSet(const char* what) : what_(what) {}
  // Adds name; a different spelling of a name already held is refused.
  void add(const std::string& name) {
    const auto [it, inserted] = spelling_.emplace(folded(name), name);
    if (!inserted && it->second != name) {
      raise_bad_input(std::string("Netlist: ") + what_ + " \"" + it->second +
                      "\" and \"" + name + "\" are one name in SPICE");
    }
  }
  bool holds(const std::string& name) const {
    return spelling_.count(folded(name)) != 0;
  }

 private:
  const char* what_;
  std::map<std::string, std::string> spelling_;  // folded -> first spelling
};

void check_element(const Element& e, NameSet& elements, NameSet& nodes) {
  const char letter = e.kind == ElementKind::kCapacitor ? 'c' : 'l';
  if (!is_spice_word(e.name) ||
      std::tolower(static_cast<unsigned char>(e.name[0])) != letter) {
    raise_bad_input("Netlist: \"" + one_line(e.name) + "\" is not the SPICE name of " +
                    (letter == 'c' ? "a capacitor" : "an inductor"));
  }
  elements.add(e.name);
  check_positive("value of " + e.name, e.value);
  if (!(e.q > 0)) check_positive("Q of " + e.name, e.q);  // NaN or <= 0
  if (!(std::isfinite(e.loss_w) && e.loss_w >= 0)) {
    raise_bad_input("Netlist: loss frequency of " + e.name + " " +
                    spice_number(e.loss_w) + " rad/s is not finite and at least 0");
  }
  for (const auto& [x, what] : {std::pair(e.parallel_c, "parallel capacitance of "),
                                std::pair(e.series_l, "series inductance of "),
                                std::pair(e.series_r, "series resistance of ")}) {
    if (x != 0) check_positive(what + e.name, x);
  }
  if (e.kind == ElementKind::kInductor ? e.series_l != 0 || e.series_r != 0
                                       : e.parallel_c != 0) {
    raise_bad_input("Netlist: " + e.name + " has the parasitics of the other kind");
  }
  check_node_name(e.name, e.from);
  check_node_name(e.name, e.to);
  if (folded(e.from) == folded(e.to)) {
    raise_bad_input("Netlist: both ends of " + e.name + " are node " + e.from);
  }
  nodes.add(e.from);
  nodes.add(e.to);
}

void check_options(const NetlistOptions& o) {
  check_positive("sweep start", o.start_hz);
  check_positive("sweep stop", o.stop_hz);
  if (!(o.stop_hz > o.start_hz)) {
    raise_bad_input("Netlist: sweep stop " + spice_number(o.stop_hz) +
                    " Hz is not above its start " + spice_number(o.start_hz) +
                    " Hz");
  }
  if (o.points_per_decade < 1 || o.points_per_decade > kMaxPointsPerDecade) {
    raise_bad_input("Netlist: " + std::to_string(o.points_per_decade) +
                    " points per decade is outside 1.." +
                    std::to_string(kMaxPointsPerDecade));
  }
  if (o.dense_bands.size() > kMaxDenseBands) {
    raise_bad_input("Netlist: " + std::to_string(o.dense_bands.size()) +
                    " dense bands are more than " +
                    std::to_string(kMaxDenseBands));
  }
  for (const SweepBand& b : o.dense_bands) {
    if (!(std::isfinite(b.low_hz) && b.low_hz >= 0 && b.high_hz > b.low_hz)) {
      raise_bad_input("Netlist: dense band " + spice_number(b.low_hz) +
                      " to " + spice_number(b.high_hz) +
                      " Hz is not a frequency interval");
    }
  }
  // ngspice's `ac lin 2` gives one point.
  if (o.band_points < 3 || o.band_points > kMaxBandPoints) {
    raise_bad_input("Netlist: " + std::to_string(o.band_points) +
                    " points per band is outside 3.." +
                    std::to_string(kMaxBandPoints));
  }
  // ngspice reads the file name of its commands in lower case (quoted or
  // not), so a name with capitals would be written under another one.
  const std::string symbols = "._-+/,=@%~";
  bool ok = !o.data_file.empty() && o.data_file.size() <= kMaxDataFileName;
  for (char c : o.data_file) {
    const unsigned char u = static_cast<unsigned char>(c);
    ok = ok && (std::islower(u) || std::isdigit(u) || c == ' ' ||
                symbols.find(c) != std::string::npos);
  }
  if (!ok) {
    raise_bad_input("Netlist: \"" + one_line(o.data_file.substr(0, 80)) +
                    "\" is not a data file name for ngspice (lower-case "
                    "letters, digits, blanks and " + symbols + " only)");
  }
}

// Groups of nodes joined by DC paths (inductors, resistors, sources).
class DcGroups {
 public:
  void add_node(const std::string& n) { parent_.emplace(folded(n), folded(n)); }
  void join(const std::string& a, const std::string& b) {
    add_node(a);
    add_node(b);
    parent_[root(folded(a))] = root(folded(b));
  }
  // One node of each group that ground is not in, in name order.
  std::vector<std::string> floating_representatives() {
    std::set<std::string> roots;
    const std::string ground = root("0");
    for (auto& entry : parent_) {
      const std::string r = root(entry.first);
      if (r != ground) roots.insert(r);
    }
    return {roots.begin(), roots.end()};
  }

 private:
  std::string root(const std::string& n) {
    std::string r = n;
    while (parent_.at(r) != r) r = parent_.at(r);
    parent_[n] = r;
    return r;
  }
  std::map<std::string, std::string> parent_;
};

// A node name unlike every name in `nodes`, which then holds it.
std::string fresh_node(const std::string& base, NameSet& nodes) {
  std::string name = base;
  for (int k = 1; nodes.holds(name); ++k) name = base + "_" + std::to_string(k);
  nodes.add(name);
  return name;
}

struct DeckLines {
  std::string text;
  void line(const std::string& s) { text += s + "\n"; }
  void comment(const std::string& s) { line("* " + s); }
};

// The guard of the constant-Q resistors: max(hertz, g) with g a millionth
// of the sweep's start, so that every swept frequency is above it and the
// operating point (hertz = 0) still has finite resistances.
constexpr double kHertzGuardRatio = 1e-6;

// The capacitor's own branch from `from` to `to`: the capacitor, after its
// series inductance and resistance when it has them (through internal nodes),
// their DC path joined.
void write_capacitor(DeckLines& deck, const Element& e, NameSet& nodes, DcGroups& dc) {
  std::string at = e.from;
  if (e.series_l > 0) {
    const std::string next = fresh_node("esl_" + e.name, nodes);
    deck.line("LS_" + e.name + " " + at + " " + next + " " + spice_number(e.series_l));
    dc.join(at, next);
    at = next;
  }
  if (e.series_r > 0) {
    const std::string next = fresh_node("esr_" + e.name, nodes);
    deck.line("RS_" + e.name + " " + at + " " + next + " " + spice_number(e.series_r));
    dc.join(at, next);
    at = next;
  }
  deck.line(e.name + " " + at + " " + e.to + " " + spice_number(e.value));
}

// The parasitics' comment and the inductor's own capacitance across it.
void comment_parasitics(DeckLines& deck, const Element& e) {
  if (e.parallel_c > 0) {
    deck.comment(e.name + ": own capacitance CP_" + e.name + " across it (self-resonance " +
                 spice_number(1 / (2 * kPi * std::sqrt(e.value * e.parallel_c))) + " Hz)");
  }
  if (e.series_l > 0 || e.series_r > 0) {
    deck.comment(e.name + ": series inductance " + spice_number(e.series_l) +
                 " H and resistance " + spice_number(e.series_r) + " ohm" +
                 (std::isinf(e.q) ? "" : ", the loss resistor across the whole part"));
  }
}

void write_parallel_c(DeckLines& deck, const Element& e) {
  if (e.parallel_c > 0) {
    deck.line("CP_" + e.name + " " + e.from + " " + e.to + " " + spice_number(e.parallel_c));
  }
}

void write_element(DeckLines& deck, const Element& e, double hertz_guard,
                   NameSet& nodes, DcGroups& dc) {
  const std::string value = spice_number(e.value);
  dc.add_node(e.from);
  dc.add_node(e.to);
  comment_parasitics(deck, e);
  if (std::isinf(e.q)) {
    if (e.kind == ElementKind::kInductor) {
      deck.line(e.name + " " + e.from + " " + e.to + " " + value);
      write_parallel_c(deck, e);
      dc.join(e.from, e.to);
    } else {
      write_capacitor(deck, e, nodes, dc);
    }
    return;
  }
  const std::string q_text = spice_number(e.q);
  const bool inductor = e.kind == ElementKind::kInductor;
  std::string r;  // the loss resistor's value
  if (e.loss_w == 0) {
    // k*f is wL/Q (inductor) or wC/Q (capacitor) at f Hz.
    const double k = 2 * kPi * e.value / e.q;
    check_positive("loss coefficient of " + e.name, k);
    // The resistance at the guard, the largest (capacitor) or least
    // (inductor) the analysis meets.
    check_positive("loss resistance of " + e.name,
                   inductor ? k * hertz_guard : 1 / (k * hertz_guard));
    const std::string kf = spice_number(k) + "*max(hertz," +
                           spice_number(hertz_guard) + ")";
    r = inductor ? "r={" + kf + "}" : "r={1/(" + kf + ")}";
    deck.comment(e.name + ": Q = " + q_text + " at every frequency, " +
                 (inductor ? "series loss resistor wL/Q"
                           : "parallel loss resistor Q/(wC)"));
  } else {
    const double x = inductor ? e.loss_w * e.value / e.q
                              : e.q / (e.loss_w * e.value);
    check_positive("loss resistance of " + e.name, x);
    r = spice_number(x);
    deck.comment(e.name + ": Q = " + q_text + " at " +
                 spice_number(e.loss_w / (2 * kPi)) + " Hz, fixed " +
                 (inductor ? "series loss resistor w0L/Q"
                           : "parallel loss resistor Q/(w0C)"));
  }
  if (inductor) {
    const std::string mid = fresh_node("q_" + e.name, nodes);
    deck.line(e.name + " " + e.from + " " + mid + " " + value);
    deck.line("RQ_" + e.name + " " + mid + " " + e.to + " " + r);
    write_parallel_c(deck, e);
    dc.join(e.from, mid);
    dc.join(mid, e.to);
  } else {
    write_capacitor(deck, e, nodes, dc);
    deck.line("RQ_" + e.name + " " + e.from + " " + e.to + " " + r);
    dc.join(e.from, e.to);
  }
}

// An ideal voltage source: no source resistor, the source at "in".
bool ideal_source(const Network& n) {
  return n.source_ohms == 0 && n.far_end == FarEnd::kLoad;
}

void check_terminations(const Network& n) {
  if (!ideal_source(n)) check_positive("source resistance", n.source_ohms);
  if (n.far_end == FarEnd::kLoad) check_positive("load resistance", n.load_ohms);
}

double larger_termination(const Network& n) {
  return n.far_end == FarEnd::kLoad ? std::max(n.source_ohms, n.load_ohms)
                                    : n.source_ohms;
}

void write_subcircuit(DeckLines& deck, const Network& network,
                      const NetlistOptions& options, NameSet& nodes) {
  const double guard = kHertzGuardRatio * options.start_hz;
  deck.line(".subckt zladder in out");
  DcGroups dc;
  // The bench gives both ports a DC path to ground.
  dc.join("in", "0");
  dc.join("out", "0");
  for (const Element& e : network.elements) {
    write_element(deck, e, guard, nodes, dc);
  }
  const std::vector<std::string> floating = dc.floating_representatives();
  if (!floating.empty()) {
    const std::string r = spice_number(kDcPathOhmsRatio * larger_termination(network));
    deck.comment("DC paths to ground for nodes that only capacitors reach, so "
                 "that an operating point exists; at " + r +
                 " ohms they leave the loss as it is");
    for (std::size_t k = 0; k < floating.size(); ++k) {
      deck.line("RDC_" + std::to_string(k + 1) + " " + floating[k] + " 0 " + r);
    }
  }
  deck.line(".ends");
}

// The sub-circuit of the equalizer's bridged T sections; their names are
// added to the deck's, so that none is taken for a ladder's element.
void write_equalizer(DeckLines& deck, const EqualizerCircuit& e, NameSet& elements) {
  deck.comment("Delay equalizer: " + std::to_string(e.sections.size()) +
               " all-pass sections after the ladder, each a bridged T that is all-pass "
               "between " + spice_number(e.ohms) + " ohms (LE<k>A, LE<k>B line coils, KE<k> "
               "their coupling, CE<k>A bridge, LE<k>C and CE<k>B shunt arm)");
  deck.line(".subckt zl_equalizer in out");
  for (const EqualizerPart& p : equalizer_parts(e, "in", "out")) {
    elements.add(p.name);
    // "K<name> L<a> L<b> k" couples two coils; the others are two-terminal.
    deck.line(p.name + " " + p.a + " " + p.b + " " + spice_number(p.value));
  }
  deck.line(".ends");
}

// The bench's output node: "out", or "in" for a ladder without a series arm
// (no element reaches "out"), whose input is its output.
std::string output_node(const Network& n) {
  for (const Element& e : n.elements) {
    if (folded(e.from) == "out" || folded(e.to) == "out") return "out";
  }
  return "in";
}

// The bench's far end at node `out` and the expression of the insertion
// loss in dB.
std::string write_far_end(DeckLines& deck, const Network& n,
                          const std::string& out) {
  const std::string rs = spice_number(n.source_ohms);
  switch (n.far_end) {
    case FarEnd::kLoad: {
      const std::string rl = spice_number(n.load_ohms);
      deck.line("RL " + out + " 0 " + rl);
      if (ideal_source(n)) return "-db(v(" + out + "))";
      return "-db(2*sqrt(" + rs + "/" + rl + ")*v(" + out + "))";
    }
    case FarEnd::kOpen: {
      const std::string r = spice_number(kDcPathOhmsRatio * n.source_ohms);
      deck.comment("Open far end: " + r +
                   " ohms keep a DC path to ground without loading it");
      deck.line("RDC_OUT " + out + " 0 " + r);
      return "-db(v(" + out + "))";
    }
    case FarEnd::kShort:
      deck.comment("Shorted far end: the current of this 0 V source is the "
                   "output");
      deck.line("VSHORT " + out + " 0 DC 0");
      return "-db(" + rs + "*i(vshort))";
  }
  return {};
}

std::string loss_definition(const Network& n) {
  if (ideal_source(n)) {
    return "insertion loss from the ideal voltage source into the load: "
           "20*log10(|Vs|/|V(out)|)";
  }
  switch (n.far_end) {
    case FarEnd::kLoad:
      return "insertion loss relative to the available power of the source: "
             "-20*log10(2*|V(out)|/|Vs|*sqrt(Rs/RL))";
    case FarEnd::kOpen:
      return "insertion loss at the open end: 20*log10(|Vs|/|V(out)|)";
    case FarEnd::kShort:
      return "insertion loss at the shorted end: 20*log10(|Vs/Rs|/|I(out)|)";
  }
  return {};
}

// One analysis of the sweep: `ac dec points low high` (points a decade) or
// `ac lin points low high`.
struct SweepPiece {
  bool linear = false;
  long long points = 0;
  double low_hz = 0, high_hz = 0;
};

// The dense bands in ascending order.
std::vector<SweepBand> sorted_bands(const NetlistOptions& o) {
  std::vector<SweepBand> bands = o.dense_bands;
  std::sort(bands.begin(), bands.end(), [](const SweepBand& a, const SweepBand& b) {
    return a.low_hz < b.low_hz;
  });
  return bands;
}

// The dense bands clipped to the sweep, in ascending order; bands that the
// clipping empties left out. (They neither overlap nor touch: refused.)
std::vector<SweepBand> clipped_bands(const NetlistOptions& o) {
  std::vector<SweepBand> bands;
  for (const SweepBand& b : sorted_bands(o)) {
    const SweepBand c{std::max(b.low_hz, o.start_hz), std::min(b.high_hz, o.stop_hz)};
    if (c.high_hz > c.low_hz) bands.push_back(c);
  }
  return bands;
}

// The pieces of the sweep in ascending, disjoint order. ngspice's `ac dec
// n a b` holds floor(n*log10(b/a)) + 1 points from a to b, both ends among
// them; `ac lin n a b` n points. Between the dense bands the log sweep runs
// from one step above the band below to one step under the band above
// (none where the gap is narrower), so that no frequency comes twice.
std::vector<SweepPiece> sweep_pieces(const NetlistOptions& o) {
  const double ppd = o.points_per_decade;
  const double step = std::pow(10.0, 1 / ppd);
  std::vector<SweepPiece> pieces;
  double from = o.start_hz;  // the next log piece's start
  auto log_piece = [&](double to) {
    if (!(to > from)) return;
    // ngspice loops for ever on an `ac dec` of one point (its step is the
    // ratio of the ends to the power 1/0), and its `ac lin 2` sweeps the
    // start alone: a gap shorter than a step is swept by its ends and its
    // middle.
    if (ppd * std::log10(to / from) >= 1) {
      pieces.push_back({false, o.points_per_decade, from, to});
    } else {
      pieces.push_back({true, 3, from, to});
    }
  };
  for (const SweepBand& b : clipped_bands(o)) {
    log_piece(b.low_hz == o.start_hz ? from : b.low_hz / step);
    const double decades = std::log10(b.high_hz / b.low_hz);
    if (ppd * decades >= o.band_points - 1) {
      pieces.push_back({false, o.points_per_decade, b.low_hz, b.high_hz});
    } else if (b.high_hz < 2 * b.low_hz) {
      // Narrower than an octave: evenly spread, as a log step of a few
      // parts in 10^15 could not be.
      pieces.push_back({true, o.band_points, b.low_hz, b.high_hz});
    } else {
      // The density that gives band_points - 1 steps; ceil of a figure at
      // most band_points / log10(2), far within a long long.
      const long long n =
          static_cast<long long>(std::ceil((o.band_points - 1) / decades * (1 + 1e-12)));
      pieces.push_back({false, n, b.low_hz, b.high_hz});
    }
    from = b.high_hz * step;
  }
  log_piece(o.stop_hz);  // none when the last band reaches the stop
  return pieces;
}

std::string data_file_path(const std::string& name) {
  return name[0] == '/' ? name : "$inputdir/" + name;
}

}  // namespace

std::string netlist_text(const Network& network, const NetlistOptions& options) {
  NameSet elements("elements");
  NameSet nodes("nodes");
  nodes.add("0");
  nodes.add("in");
  nodes.add("out");
  for (const Element& e : network.elements) {
    check_element(e, elements, nodes);
  }
  check_terminations(network);
  check_options(options);
  const std::vector<SweepBand> bands = sorted_bands(options);
  for (std::size_t k = 1; k < bands.size(); ++k) {
    if (!(bands[k].low_hz > bands[k - 1].high_hz)) {
      raise_bad_input("Netlist: dense bands " + spice_number(bands[k - 1].low_hz) +
                      " to " + spice_number(bands[k - 1].high_hz) + " Hz and " +
                      spice_number(bands[k].low_hz) + " to " +
                      spice_number(bands[k].high_hz) + " Hz overlap or touch");
    }
  }

  DeckLines deck;
  deck.line(options.title.empty() ? "zladder" : one_line(options.title));
  for (const std::string& c : options.comments) deck.comment(one_line(c));
  const std::string range_note = ngspice_range_note(network);
  if (!range_note.empty()) deck.comment("Warning: " + range_note);
  write_subcircuit(deck, network, options, nodes);
  const bool equalized = !options.equalizer.empty();
  if (equalized) {
    if (network.far_end != FarEnd::kLoad) {
      raise_bad_input("Netlist: a delay equalizer follows a ladder into a load only");
    }
    write_equalizer(deck, options.equalizer, elements);
  }
  if (ideal_source(network)) {
    deck.comment("Test bench: an ideal 1 V AC source (0 ohm) at the input");
    deck.line("VS in 0 DC 0 AC 1");
  } else {
    deck.comment("Test bench: a 1 V AC source with its source resistance");
    deck.line("VS src 0 DC 0 AC 1");
    deck.line("RS src in " + spice_number(network.source_ohms));
  }
  const std::string out = output_node(network);
  if (out == "in") {
    deck.comment("No series arm: the ladder's input is its output");
  }
  std::string far = out;
  if (equalized) {
    const std::string lout = out == "in" ? std::string("in") : std::string("lout");
    deck.line("X1 in " + lout + " zladder");
    deck.line("X2 " + lout + " out zl_equalizer");
    far = "out";
  } else {
    deck.line("X1 in " + out + " zladder");
  }
  const std::string loss = write_far_end(deck, network, far);
  deck.line(".control");
  deck.line("set wr_singlescale");
  deck.line("set wr_vecnames");
  // wrdata writes numdgt + 1 significant digits.
  deck.line("option numdgt=15");
  deck.comment(loss_definition(network));
  deck.comment("frequency in Hz and il_db, beside the deck unless the name is "
               "absolute, swept in ascending pieces");
  deck.line("set outfile = \"" + data_file_path(options.data_file) + "\"");
  // Each piece runs only when the one before gave a finite loss at every
  // point: `destroy all` first, so that an analysis that fails leaves no
  // il_db (the plot before it gone), and the test of a vector that does not
  // exist is false, as is that of an infinite or NaN value. A failure thus
  // falls through every `end` to `quit 1`; without a quit, batch mode would
  // go on to look for output lines and end with status 1 too.
  deck.comment("status 0 only when the loss is finite at every point");
  const std::vector<SweepPiece> pieces = sweep_pieces(options);
  std::string indent;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const SweepPiece& p = pieces[k];
    deck.line(indent + "destroy all");
    deck.line(indent + "ac " + (p.linear ? "lin " : "dec ") +
              std::to_string(p.points) + " " + spice_number(p.low_hz) + " " +
              spice_number(p.high_hz));
    deck.line(indent + "let il_db = " + loss);
    deck.line(indent + "wrdata $outfile il_db");
    if (k == 0) {
      // The pieces after the first add their rows below the header.
      deck.line(indent + "set appendwrite");
      deck.line(indent + "unset wr_vecnames");
    }
    deck.line(indent + "if vecmin(abs(il_db) lt " +
              std::string(kFiniteLossBound) + ")");
    indent += "  ";
  }
  deck.line(indent + "quit 0");
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    indent.resize(indent.size() - 2);
    deck.line(indent + "end");
  }
  deck.line("quit 1");
  deck.line(".endc");
  deck.line(".end");
  return deck.text;
}

std::vector<std::string> values_outside_ngspice(const Network& network) {
  std::vector<std::string> outside;
  auto judge = [&](const std::string& before, double value,
                   const std::string& after) {
    // Written so that NaN lies outside too.
    if (!(value >= kNgspiceLeastValue && value <= kNgspiceGreatestValue)) {
      outside.push_back(before + spice_number(value) + after);
    }
  };
  for (const Element& e : network.elements) {
    judge(one_line(e.name) + " = ", e.value, "");
  }
  if (!ideal_source(network)) judge("source ", network.source_ohms, " ohm");
  if (network.far_end == FarEnd::kLoad) {
    judge("load ", network.load_ohms, " ohm");
  }
  return outside;
}

std::string ngspice_range_note(const Network& network) {
  const std::vector<std::string> outside = values_outside_ngspice(network);
  if (outside.empty()) return {};
  std::string note = "element values outside what ngspice solves (" +
                     spice_number(kNgspiceLeastValue) + " to " +
                     spice_number(kNgspiceGreatestValue) + "): ";
  for (std::size_t i = 0; i < outside.size(); ++i) {
    note += (i == 0 ? "" : ", ") + outside[i];
  }
  return note;
}

std::string default_data_file(const std::filesystem::path& deck) {
  std::filesystem::path name = deck.filename();
  name.replace_extension(".loss.txt");
  std::string s = name.string();
  const std::string kept = "._-+,=@%~";
  for (char& c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) && u < 128) {
      c = static_cast<char>(std::tolower(u));
    } else if (kept.find(c) == std::string::npos) {
      c = '_';
    }
  }
  return s;
}

std::string netlist_file_text(const std::filesystem::path& path,
                              const Network& network,
                              const NetlistOptions& options) {
  NetlistOptions o = options;
  if (o.data_file.empty()) o.data_file = default_data_file(path);
  return netlist_text(network, o);
}

void write_netlist(const std::filesystem::path& path, const Network& network,
                   const NetlistOptions& options) {
  write_whole_file(path, netlist_file_text(path, network, options));
}

}  // namespace zl
