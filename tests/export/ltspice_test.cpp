// The LTspice schematic read back: its symbols' pins from the standard
// symbols' offsets and rotations, its wires joined where they touch, its
// flags naming nets (tests/support/asc_reader.h), give the circuit of the
// SPICE deck element by element and node by node, for the design files of
// every type and for ladders built by hand (an ideal source, shorted and
// open ends, fixed losses); its flags name the deck's nodes; the circuit
// read back, run in ngspice with the schematic's own sweep and loss
// expression, gives the analysis' insertion loss (so the source's amplitude
// makes the output read the loss); a reader that misses a fault would fail
// on the faults planted here; and what cannot be drawn is refused.
#include "export/ltspice.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/response.h"
#include "common/failure.h"
#include "design/design_files.h"
#include "export/netlist.h"
#include "tests/support/asc_reader.h"
#include "tests/support/ngspice.h"
#include "tests/support/process.h"
#include "tests/support/schematic_cases.h"

namespace zl {
namespace {

using test::circuit_difference;
using test::FlatCircuit;
using test::FlatElement;
using test::read_asc;
using test::read_deck;

constexpr double kPi = 3.14159265358979323846;

struct DesignFiles {
  Network network;  // the ladder the files describe
  std::string deck, asc;
  FilterMasks masks;
};

DesignFiles design_files(const test::DesignCase& c) {
  DesignRequest r = test::design_case_request(c);
  DesignFileNames names;
  names.netlist = "f.cir";
  names.ltspice = "f.asc";
  ask_for_files(names, r.ladder);
  const DesignResult d = design_filter(r);
  DesignFiles f;
  f.network = d.extras.modified;
  f.masks = d.output.masks;
  for (const FileText& t : design_files(d, names, "", key_spelling)) {
    if (t.path == "f.cir") f.deck = t.text;
    if (t.path == "f.asc") f.asc = t.text;
  }
  return f;
}

LtspiceOptions sweep(double start, double stop) {
  LtspiceOptions o;
  o.start_hz = start;
  o.stop_hz = stop;
  o.pass_bands = {{0, 1000}};
  o.stop_bands = {{2000, 1e300}};
  return o;
}

NetlistOptions deck_sweep(double start, double stop) {
  NetlistOptions o;
  o.start_hz = start;
  o.stop_hz = stop;
  o.data_file = "f.loss.txt";
  return o;
}

const FlatElement* find(const FlatCircuit& c, const std::string& name) {
  for (const FlatElement& e : c.elements) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

// The schematic read back is the deck's circuit; its flags name the deck's
// nodes; the source's amplitude makes V(out) read the loss.
void expect_same_circuit(const Network& net, const std::string& deck,
                         const std::string& asc) {
  FlatCircuit a, b;
  ASSERT_NO_THROW(a = read_asc(asc)) << asc;
  ASSERT_NO_THROW(b = read_deck(deck)) << deck;
  std::map<std::string, std::string> renaming;
  EXPECT_EQ(circuit_difference(a, b, &renaming), "") << asc << "\n" << deck;
  for (const auto& [from, to] : renaming) {
    if (from[0] == 'N' && from.find_first_not_of("0123456789", 1) == std::string::npos) {
      continue;  // a net without a flag
    }
    if (from.rfind("Q_", 0) == 0) continue;  // inside an inductor with its Rser
    EXPECT_TRUE(to == from || to == "X1." + from) << from << " is the deck's " << to;
  }
  const FlatElement* vs = find(a, "VS");
  ASSERT_NE(vs, nullptr);
  const bool divides = net.far_end == FarEnd::kLoad && net.source_ohms > 0;
  const double amplitude = divides ? 2 * std::sqrt(net.source_ohms / net.load_ohms) : 1;
  EXPECT_NEAR(vs->value, amplitude, 1e-14 * amplitude);  // written to 15 digits
  // Every element of the network once, as drawn.
  for (const Element& e : net.elements) {
    std::string name = e.name;
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const FlatElement* x = find(a, name);
    ASSERT_NE(x, nullptr) << e.name;
    EXPECT_EQ(x->kind, e.kind == ElementKind::kCapacitor ? 'C' : 'L');
  }
}

class LtspiceDesignTest : public testing::TestWithParam<test::DesignCase> {};

TEST_P(LtspiceDesignTest, ReadsBackAsTheDecksCircuit) {
  const DesignFiles f = design_files(GetParam());
  ASSERT_FALSE(f.deck.empty());
  ASSERT_FALSE(f.asc.empty());
  expect_same_circuit(f.network, f.deck, f.asc);
  // One sweep over the plot's range, one measure a band.
  const FlatCircuit a = read_asc(f.asc);
  int ac = 0, meas = 0;
  for (const std::string& d : a.directives) {
    ac += d.rfind(".ac dec ", 0) == 0;
    meas += d.rfind(".meas AC ", 0) == 0;
  }
  EXPECT_EQ(ac, 1);
  EXPECT_EQ(meas, static_cast<int>(f.masks.pass_bands.size() + f.masks.stop_bands.size()));
}

INSTANTIATE_TEST_SUITE_P(Designs, LtspiceDesignTest, testing::ValuesIn(test::schematic_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LtspiceTest, HandBuiltLaddersAndFixedLossesReadBack) {
  std::vector<test::HandCase> cases = test::hand_cases();
  Network lossy = test::hand_ladder({1.2, 0.9, 1.4, 0.7, 1.1}, true, 50, FarEnd::kLoad);
  set_quality(lossy, 40, 300, 2 * kPi * 1000);
  cases.push_back({"FixedLosses", lossy});
  for (const test::HandCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_same_circuit(c.network, netlist_text(c.network, deck_sweep(10, 1e5)),
                        ltspice_asc(c.network, sweep(10, 1e5)));
  }
}

// The circuit read back as an ngspice deck, swept as the schematic's .ac
// says (at fewer points) with the loss expression of its .meas.
std::vector<test::LossRow> run_read_back(const FlatCircuit& c, const test::WorkFolder& work) {
  std::string sweep_line, loss;
  for (const std::string& d : c.directives) {
    if (d.rfind(".ac dec ", 0) == 0) {
      std::istringstream in(d);
      std::string ac, dec, n, f1, f2;
      in >> ac >> dec >> n >> f1 >> f2;
      sweep_line = "ac dec 10 " + f1 + " " + f2;
    }
    if (d.rfind(".meas AC ", 0) == 0 && loss.empty()) {
      std::istringstream in(d);
      std::string meas, ac, name, kind;
      in >> meas >> ac >> name >> kind >> loss;
    }
  }
  EXPECT_FALSE(sweep_line.empty());
  EXPECT_FALSE(loss.empty());
  std::string deck = "read back\n";
  for (const test::FlatElement& e : c.elements) {
    char v[40];
    std::snprintf(v, sizeof v, "%.15g", e.value);
    deck += e.name + " " + e.a + " " + e.b + " " +
            (e.kind == 'V' ? std::string("DC 0 AC ") + v : std::string(v)) + "\n";
  }
  deck += ".control\nset wr_singlescale\nset wr_vecnames\noption numdgt=15\n" + sweep_line +
          "\nlet il_db = " + loss + "\nwrdata read.txt il_db\nquit 0\n.endc\n.end\n";
  work.write("read.cir", deck);
  return test::run_ngspice(work.path(), work.path() / "read.cir", work.path() / "read.txt").rows;
}

TEST(LtspiceTest, TheCircuitReadBackGivesTheLossInNgspice) {
  if (!test::have_ngspice()) GTEST_SKIP() << "ngspice is not installed";
  std::vector<std::pair<std::string, Network>> cases;
  for (const char* name : {"LowpassOddDoubly", "BandpassWideSingly600", "BandstopDoubly600"}) {
    for (const test::DesignCase& c : test::schematic_cases()) {
      if (std::string(c.name) == name) cases.push_back({name, design_files(c).network});
    }
  }
  for (const test::HandCase& c : test::hand_cases()) cases.push_back({c.name, c.network});
  ASSERT_EQ(cases.size(), 6u);
  for (const auto& [name, net] : cases) {
    SCOPED_TRACE(name);
    test::WorkFolder work;
    const std::vector<test::LossRow> rows =
        run_read_back(read_asc(ltspice_asc(net, sweep(20, 20000))), work);
    ASSERT_GE(rows.size(), 20u);
    for (const test::LossRow& r : rows) {
      const double want = insertion_loss_db(net, 2 * kPi * r.hz);
      if (want > 100) continue;  // near a zero: rounding, not the circuit
      EXPECT_NEAR(r.db, want, 1e-6 * std::max(1.0, want)) << r.hz << " Hz";
    }
  }
}

// Faults planted in a good schematic: the reader throws or finds the
// circuit changed.
TEST(LtspiceTest, PlantedFaultsAreFound) {
  const DesignFiles f = design_files(test::schematic_cases()[5]);  // band-pass
  const FlatCircuit deck = read_deck(f.deck);
  auto judged_faulty = [&](const std::string& asc) {
    try {
      return circuit_difference(read_asc(asc), deck) != "";
    } catch (const std::runtime_error&) {
      return true;
    }
  };
  ASSERT_FALSE(judged_faulty(f.asc));
  std::vector<std::string> lines;
  std::istringstream in(f.asc);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  auto joined = [](const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& l : v) s += l + "\n";
    return s;
  };
  int wires = 0, symbols = 0, values = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::vector<std::string> m = lines;
    const std::string& l = lines[k];
    if (l.rfind("WIRE ", 0) == 0) {
      m.erase(m.begin() + static_cast<long>(k));  // a wire left out
      EXPECT_TRUE(judged_faulty(joined(m))) << "without " << l;
      ++wires;
    } else if (l.rfind("SYMBOL ", 0) == 0 && l.find(" R0") != std::string::npos) {
      m[k].replace(m[k].find(" R0"), 3, " R180");  // turned about its origin
      EXPECT_TRUE(judged_faulty(joined(m))) << l << " turned";
      ++symbols;
    } else if (l.rfind("SYMATTR Value ", 0) == 0 && l.find("AC") == std::string::npos) {
      char v[40];  // a value off by 0.1 %
      std::snprintf(v, sizeof v, "%.15g", 1.001 * std::stod(l.substr(14)));
      m[k] = std::string("SYMATTR Value ") + v;
      EXPECT_TRUE(judged_faulty(joined(m))) << l << " changed";
      ++values;
    }
  }
  EXPECT_GT(wires, 20);
  EXPECT_GT(symbols, 5);
  EXPECT_GT(values, 10);
  // A line node's flag renamed to ground shorts it.
  std::vector<std::string> m = lines;
  for (std::string& l : m) {
    if (l.rfind("FLAG ", 0) == 0 && l.substr(l.rfind(' ') + 1) == "n1") {
      l = l.substr(0, l.rfind(' ') + 1) + "0";
    }
  }
  EXPECT_TRUE(judged_faulty(joined(m)));
}

TEST(LtspiceTest, RefusesWhatLtspiceCannotHold) {
  Network net = test::hand_ladder({1.2, 0.9, 1.4}, true, 50, FarEnd::kLoad);
  set_quality(net, 50, std::numeric_limits<double>::infinity());  // constant Q
  EXPECT_THROW(ltspice_asc(net, sweep(10, 1e5)), Failure);
  Network lossless = test::hand_ladder({1.2, 0.9, 1.4}, true, 50, FarEnd::kLoad);
  EXPECT_THROW(ltspice_asc(lossless, sweep(1e5, 10)), Failure);
  EXPECT_THROW(ltspice_asc(lossless, sweep(0, 10)), Failure);
  LtspiceOptions o = sweep(10, 1e5);
  o.points_per_decade = 0;
  EXPECT_THROW(ltspice_asc(lossless, o), Failure);
  Network badname = lossless;
  badname.elements[0].name = "C 1";
  EXPECT_THROW(ltspice_asc(badname, sweep(10, 1e5)), Failure);
}

}  // namespace
}  // namespace zl

namespace zl {
namespace {

// The magnitude and phase of a node over a linear sweep of a circuit given
// as SPICE lines.
std::vector<std::vector<double>> swept(const std::string& circuit, const std::string& node,
                                       const test::WorkFolder& work, const std::string& name) {
  const std::string deck = circuit +
                           ".control\nset wr_singlescale\nset wr_vecnames\noption numdgt=15\n"
                           "ac lin 200 5 1500\nlet mag = abs(v(" + node + "))\nlet ph = cph(v(" +
                           node + "))\nwrdata " + name + ".txt mag ph\nquit 0\n.endc\n.end\n";
  work.write(name + ".cir", deck);
  return test::run_ngspice_table(work.path(), work.path() / (name + ".cir"),
                                 work.path() / (name + ".txt"), {"frequency", "mag", "ph"})
      .rows;
}

// The LTspice schematic of an equalized design, read back with its
// coupling directives, is the deck's cascade: the same magnitude (but for
// the source's amplitude) and phase at the equalizer's output in ngspice.
TEST(LtspiceTest, TheEqualizerReadBackIsTheDecksCascade) {
  if (!test::have_ngspice()) GTEST_SKIP() << "ngspice is not installed";
  DesignRequest r = test::design_case_request(test::schematic_cases().front());
  r.ladder.time.equalize = 3;
  DesignFileNames names;
  names.netlist = "f.cir";
  names.ltspice = "f.asc";
  ask_for_files(names, r.ladder);
  const DesignResult d = design_filter(r);
  ASSERT_TRUE(d.time && d.time->equalizer);
  std::string deck, asc;
  for (const FileText& t : design_files(d, names, "", key_spelling)) {
    if (t.path == "f.cir") deck = t.text;
    if (t.path == "f.asc") asc = t.text;
  }
  const FlatCircuit c = read_asc(asc);
  std::string lines = "read back\n";
  double amplitude = 0;
  for (const FlatElement& e : c.elements) {
    char v[40];
    std::snprintf(v, sizeof v, "%.15g", e.value);
    if (e.kind == 'V') amplitude = e.value;
    lines += e.name + " " + e.a + " " + e.b + " " +
             (e.kind == 'V' ? std::string("DC 0 AC ") + v : std::string(v)) + "\n";
  }
  int couplings = 0;
  for (const std::string& k : c.directives) {
    if (k.rfind("KE", 0) == 0) {
      lines += k + "\n";
      ++couplings;
    }
  }
  for (const EqualizerSectionReport& s : d.time->equalizer->sections) {
    const std::string n = s.name.substr(1);
    for (const std::string& part : {"LE" + n + "A", "LE" + n + "B", "CE" + n + "A", "CE" + n + "B"}) {
      EXPECT_NE(find(c, part), nullptr) << part;
    }
    EXPECT_EQ(find(c, "LE" + n + "C") != nullptr, s.bridged.shunt_h > 0) << s.name;
  }
  const test::WorkFolder work;
  const auto a = swept(lines, kEqualizerOutput, work, "asc");
  const auto b = swept(deck.substr(0, deck.find(".control")), "out", work, "deck");
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i][1], amplitude * b[i][1], 1e-9 * amplitude * b[i][1]) << a[i][0] << " Hz";
    double dph = a[i][2] - b[i][2];
    while (dph > kPi) dph -= 2 * kPi;
    while (dph < -kPi) dph += 2 * kPi;
    EXPECT_NEAR(dph, 0, 1e-9) << a[i][0] << " Hz";
  }
  int coupled = 0;
  for (const EqualizerSectionReport& s : d.time->equalizer->sections) coupled += s.bridged.coupling > 0;
  EXPECT_EQ(couplings, coupled);
  EXPECT_GT(coupled, 0);  // the directive is exercised
}

}  // namespace
}  // namespace zl
