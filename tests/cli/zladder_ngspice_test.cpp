// `zladder design ... --netlist` proved in ngspice: the deck's insertion
// loss against the requirements that were typed (ripple, edges, least
// stop-band loss), the notch at every transmission zero the JSON names, the
// closed-form Chebyshev loss, and with a finite Q the run's CSV at every
// point of the deck's own sweep, for both loss models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cli/design_output.h"
#include "design/ladder_synthesis.h"
#include "tests/cli/zladder_harness.h"
#include "tests/support/prototype.h"

namespace zl::test {
namespace {

constexpr double kTol = 1e-3;  // dB
// The loss at a transmission zero must stand this far above the least
// stop-band loss (a lossless notch reads far deeper in ngspice).
constexpr double kNotchDb = 40;

struct SpiceCase {
  std::string name;
  Args args;  // after "design"
};

std::string case_name(const testing::TestParamInfo<SpiceCase>& i) {
  return i.param.name;
}

void PrintTo(const SpiceCase& c, std::ostream* os) {
  *os << "design";
  for (const std::string& a : c.args) *os << " " << a;
}

struct Band {
  double lo = 0, hi = 0;  // Hz
};

// What the typed requirements say about the ladder's loss, in Hz and dB, on
// the scale of ngspice's insertion loss: the pass band shifted by the offset
// of a singly terminated even order (0 dB at w = 0, a gain of the ripple at
// its peaks), the least stop-band loss the asked one as measured.
struct Masks {
  std::vector<Band> pass, stop;
  std::vector<double> pass_edges;  // loss AMAX there
  std::vector<double> stop_edges;  // at least AMIN there
  double amax = 0;
  double offset = 0;
  std::optional<double> amin;
};

// The design's run: status, JSON and deck.
struct Designed {
  nlohmann::json json;
  std::string deck;
};

Designed design_with_deck(const WorkFolder& work, const Args& args) {
  Args all = {"design"};
  all.insert(all.end(), args.begin(), args.end());
  all.insert(all.end(), {"--json", "--netlist", "deck.cir"});
  const ProcessResult r = run_zladder_in(work.path(), all);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  Designed d;
  d.json = parsed_json(r.out);
  d.deck = work.read("deck.cir");
  EXPECT_FALSE(d.deck.empty());
  return d;
}

double offset_of(const Args& args, const nlohmann::json& j) {
  const bool single = option_of(args, "--termination").value_or("double") == "single";
  return single && j.at("order").get<int>() % 2 == 0
             ? std::stod(*option_of(args, "--ripple"))
             : 0.0;
}

// Every point of the sweep, in [lo, hi].
std::vector<LossRow> within(const std::vector<LossRow>& rows, const Band& b) {
  std::vector<LossRow> out;
  for (const LossRow& p : rows) {
    if (p.hz >= b.lo * (1 - 1e-12) && p.hz <= b.hi * (1 + 1e-12)) out.push_back(p);
  }
  return out;
}

// A dense log sweep over the band: at least 2000 points per decade and 2000
// points in all.
std::vector<LossRow> dense(const WorkFolder& work, const std::string& deck,
                             const Band& b) {
  const double decades = std::log10(b.hi / b.lo);
  const int per = std::max(2000, static_cast<int>(std::ceil(2000 / decades)));
  return within(spice_sweep(work.path(), deck, b.lo, b.hi, per), b);
}

void expect_masks(const WorkFolder& work, const std::string& deck,
                  const Masks& m) {
  const double top = m.amax - m.offset, bottom = -m.offset;
  for (const Band& b : m.pass) {
    SCOPED_TRACE("pass band " + std::to_string(b.lo) + " to " + std::to_string(b.hi) + " Hz");
    const std::vector<LossRow> rows = dense(work, deck, b);
    ASSERT_GT(rows.size(), 1000u);
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const LossRow& p : rows) {
      EXPECT_GE(p.db, bottom - kTol) << p.hz << " Hz";
      EXPECT_LE(p.db, top + kTol) << p.hz << " Hz";
      lo = std::min(lo, p.db);
      hi = std::max(hi, p.db);
    }
    // Equal ripple: the loss touches both bounds inside every pass band.
    EXPECT_NEAR(lo, bottom, kTol);
    EXPECT_NEAR(hi, top, kTol);
  }
  for (double f : m.pass_edges) {
    EXPECT_NEAR(spice_loss_at(work.path(), deck, f), top, kTol) << "pass edge " << f << " Hz";
  }
  if (!m.amin) return;
  const double floor = *m.amin - kTol;
  for (const Band& b : m.stop) {
    SCOPED_TRACE("stop band " + std::to_string(b.lo) + " to " + std::to_string(b.hi) + " Hz");
    const std::vector<LossRow> rows = dense(work, deck, b);
    ASSERT_GT(rows.size(), 1000u);
    for (const LossRow& p : rows) EXPECT_GE(p.db, floor) << p.hz << " Hz";
  }
  for (double f : m.stop_edges) {
    EXPECT_GE(spice_loss_at(work.path(), deck, f), floor) << "stop edge " << f << " Hz";
  }
}

void expect_notches(const WorkFolder& work, const std::string& deck,
                    const std::vector<double>& zeros_hz, const Masks& m) {
  const double deep = m.amin.value_or(60) - m.offset + kNotchDb;
  // A ten-millionth to either side: at the zero itself the lossless ladder's
  // output is exactly 0, whose loss ngspice cannot take.
  for (double f : zeros_hz) {
    for (double side : {1 - 1e-7, 1 + 1e-7}) {
      const double db = spice_loss_at(work.path(), deck, f * side);
      EXPECT_GT(db, deep) << "zero at " << f << " Hz";
    }
  }
}

// A doubly terminated even order of an equal-ripple response has equal
// terminations unless --terminations unequal is given or they cannot be
// had: the deck's load is its source, and the JSON says so.
void expect_default_terminations(const Args& args, const nlohmann::json& j,
                                 const std::string& deck) {
  const bool flat = option_of(args, "--response").has_value() &&
                    *option_of(args, "--response") != "chebyshev" &&
                    *option_of(args, "--response") != "elliptic";
  if (flat || j.at("order").get<int>() % 2 != 0 ||
      option_of(args, "--termination").value_or("double") != "double") {
    return;
  }
  const std::string ohms = option_of(args, "--impedance").value_or("50");
  // Unequal when asked, or where equal ones cannot be had (past the
  // transformation's orders), which a note says.
  bool unequal = option_of(args, "--terminations") == std::string("unequal");
  for (const auto& n : j.at("notes")) {
    unequal = unequal || n.get<std::string>().rfind(
                             "equal terminations by default could not be had", 0) == 0;
  }
  EXPECT_EQ(j.at("load_ohms").get<double>() == std::stod(ohms), !unequal);
  EXPECT_EQ(deck.find("\nRL out 0 " + ohms + "\n") != std::string::npos, !unequal) << deck;
  EXPECT_EQ(j.value("terminations", std::string()), unequal ? "" : "equal");
}

// ---- Low-pass designs.

class LowpassSpiceTest : public testing::TestWithParam<SpiceCase> {};

TEST_P(LowpassSpiceTest, LossMeetsTheRequirementsInNgspice) {
  if (!have_ngspice()) GTEST_SKIP() << "ngspice is not installed";
  const Args& args = GetParam().args;
  WorkFolder work;
  const Designed d = design_with_deck(work, args);
  const nlohmann::json& j = d.json;
  ASSERT_TRUE(j.is_object());

  const double per = hertz_per(option_of(args, "--unit").value_or("Hz"));
  const double edge = std::stod(*option_of(args, "--edge")) * per;
  Masks m;
  m.amax = std::stod(*option_of(args, "--ripple"));
  m.offset = offset_of(args, j);
  m.pass = {{0.01 * edge, edge}};
  m.pass_edges = {edge};
  std::optional<double> ws;
  if (const auto s = option_of(args, "--stopband")) ws = std::stod(*s) * per;
  if (const auto loss = option_of(args, "--loss")) {
    m.amin = std::stod(*loss);
  } else if (ws) {
    m.amin = j.at("min_stopband_loss_db").get<double>();  // what --order gives
  }
  if (ws) {
    m.stop = {{*ws, 30 * *ws}};
    m.stop_edges = {*ws};
  }
  expect_masks(work, d.deck, m);

  // The zeros the JSON names (in hertz): as many as it says, above the
  // stop-band edge, each a notch of the ladder.
  std::vector<double> zeros;
  for (const auto& z : j.at("zeros")) zeros.push_back(z.at("frequency").get<double>());
  EXPECT_EQ(static_cast<int>(zeros.size()), j.at("finite_zeros").get<int>());
  if (has_flag(args, "--chebyshev")) {
    EXPECT_TRUE(zeros.empty());
  }
  if (const auto inf = option_of(args, "--infinity")) {
    EXPECT_EQ(j.at("zeros_at_infinity").get<int>(), std::stoi(*inf));
  }
  for (double f : zeros) {
    if (ws) {
      EXPECT_GT(f, *ws);
    }
  }
  expect_notches(work, d.deck, zeros, m);
  expect_default_terminations(args, j, d.deck);

  // A Chebyshev-type ladder has the closed-form loss at the stop-band edge.
  // With equal terminations (an even order's default) it is the untransformed
  // loss at sqrt(w1^2 + (1 - w1^2) x^2), w1 = cos((n - 1) pi / 2n) the lowest
  // zero of T_n, which the transformation moves to 0.
  if (has_flag(args, "--chebyshev") && ws) {
    const int n = j.at("order").get<int>();
    long double x = static_cast<long double>(*ws / edge);
    if (j.value("terminations", std::string()) == "equal") {
      const long double pi = 3.14159265358979323846264338327950288L;
      const long double w1 = std::cos((n - 1) * pi / (2 * n));
      x = std::sqrt(w1 * w1 + (1 - w1 * w1) * x * x);
    }
    const long double want = equal_ripple_loss_db(n, static_cast<long double>(m.amax), x);
    EXPECT_NEAR(spice_loss_at(work.path(), d.deck, *ws),
                static_cast<double>(want) - m.offset, kTol);
  }

  // The source resistance typed is the deck's.
  const std::string ohms = option_of(args, "--impedance").value_or("50");
  EXPECT_NE(d.deck.find("\nRS src in " + ohms + "\n"), std::string::npos) << d.deck;

  // The deck as it stands sweeps from a hundredth of the edge and writes its
  // loss beside itself.
  const std::vector<LossRow> as_is = run_deck_as_is(work.path(), "deck.cir");
  ASSERT_FALSE(as_is.empty());
  EXPECT_NEAR(as_is.front().hz / (0.01 * edge), 1, 1e-6);
  EXPECT_GT(as_is.back().hz, edge);
}

const SpiceCase kLowpass[] = {
    {"OddElliptic", {"--ripple", "0.5", "--edge", "1000", "--stopband", "2000", "--loss", "60"}},
    {"OddEllipticSingly600Ohm",
     {"--ripple", "0.5", "--edge", "1000", "--stopband", "2000", "--loss", "60",
      "--termination", "single", "--impedance", "600"}},
    // Even orders: equal terminations by default, their own load when asked.
    {"EvenTypeB", {"--ripple", "0.1", "--edge", "1000", "--stopband", "1500", "--loss", "50"}},
    {"EvenTypeBUnequal",
     {"--ripple", "0.1", "--edge", "1000", "--stopband", "1500", "--loss", "50",
      "--terminations", "unequal"}},
    {"EvenOrderFour600Ohm",
     {"--ripple", "0.5", "--edge", "14.35", "--stopband", "28", "--order", "4",
      "--impedance", "600", "--unit", "MHz"}},
    {"ChebyshevEvenByOrderAt1HzDefault",
     {"--chebyshev", "--ripple", "1", "--edge", "1", "--order", "6", "--stopband", "2",
      "--unit", "Hz"}},
    {"EvenTypeBSingly",
     {"--ripple", "0.1", "--edge", "1000", "--stopband", "1500", "--loss", "50",
      "--termination", "single"}},
    // Searched for the asked loss plus the ripple that a singly terminated
    // even order gives away (order 6 fell 0.57 dB short of 66 dB).
    {"SinglyOrderSearchCountsTheRipple",
     {"--ripple", "1", "--edge", "1", "--stopband", "1.5", "--loss", "66", "--unit", "MHz",
      "--termination", "single"}},
    {"SinglyEvenChebyshevByLoss",
     {"--chebyshev", "--ripple", "0.5", "--edge", "1000", "--stopband", "2000", "--loss", "30.3",
      "--termination", "single"}},
    {"EvenSingly113BitAt1Hz",
     {"--ripple", "0.1", "--edge", "1", "--stopband", "1.5", "--loss", "50",
      "--termination", "single", "--precision", "113", "--unit", "Hz"}},
    {"OddElliptic113Bit600Ohm",
     {"--ripple", "0.5", "--edge", "1000", "--stopband", "2000", "--loss", "60",
      "--precision", "113", "--impedance", "600"}},
    {"ThreeAtInfinityAt2450MHz",
     {"--ripple", "0.2", "--edge", "2450", "--stopband", "3000", "--loss", "60",
      "--infinity", "3", "--unit", "MHz"}},
    {"ThreeAtInfinitySinglyOrder11",
     {"--ripple", "0.5", "--edge", "1000", "--stopband", "1100", "--loss", "70",
      "--infinity", "3", "--termination", "single"}},
    {"SteepOrder11InKilohertz",
     {"--ripple", "0.01", "--edge", "100", "--stopband", "120", "--loss", "80", "--unit", "kHz"}},
    {"EvenInRadiansPerSecond",
     {"--ripple", "0.25", "--edge", "6283.185", "--stopband", "9000", "--loss", "45",
      "--unit", "rad/s"}},
    {"ChebyshevOddByLoss",
     {"--chebyshev", "--ripple", "0.5", "--edge", "1000", "--stopband", "2000", "--loss", "40"}},
    {"ChebyshevEvenByOrderAt1Hz",
     {"--chebyshev", "--ripple", "1", "--edge", "1", "--order", "6", "--stopband", "2",
      "--unit", "Hz", "--terminations", "unequal"}},
    {"ChebyshevEvenSingly",
     {"--chebyshev", "--ripple", "0.5", "--edge", "10", "--order", "4", "--stopband", "20",
      "--termination", "single", "--unit", "kHz"}},
    {"ChebyshevOdd113BitSingly",
     {"--chebyshev", "--ripple", "0.1", "--edge", "2450", "--order", "7", "--unit", "MHz",
      "--precision", "113", "--termination", "single", "--impedance", "75"}},
    // Order 19 at the default precision: the 56-bit check disagrees, so the
    // 113-bit ladder is the one the deck holds.
    {"SteepOrder19AtTheDefaultPrecision",
     {"--ripple", "0.1", "--edge", "1e6", "--stopband", "1.05e6", "--loss", "130"}},
};

INSTANTIATE_TEST_SUITE_P(Designs, LowpassSpiceTest, testing::ValuesIn(kLowpass),
                         case_name);

// ---- High-pass, band-pass and band-stop designs.

class BandSpiceTest : public testing::TestWithParam<SpiceCase> {};

TEST_P(BandSpiceTest, LossMeetsTheRequirementsInNgspice) {
  if (!have_ngspice()) GTEST_SKIP() << "ngspice is not installed";
  const Args& args = GetParam().args;
  WorkFolder work;
  const Designed d = design_with_deck(work, args);
  const nlohmann::json& j = d.json;
  ASSERT_TRUE(j.is_object());

  const std::string type = *option_of(args, "--type");
  const double per = hertz_per(option_of(args, "--unit").value_or("Hz"));
  std::vector<double> e = numbers_of(*option_of(args, "--edge"));
  std::vector<double> s = numbers_of(*option_of(args, "--stopband"));
  for (double& x : e) x *= per;
  for (double& x : s) x *= per;
  Masks m;
  m.amax = std::stod(*option_of(args, "--ripple"));
  m.offset = offset_of(args, j);
  m.amin = std::stod(*option_of(args, "--loss"));
  m.pass_edges = e;
  m.stop_edges = s;
  int zeros_per_prototype_zero = 2;
  if (type == "highpass") {
    ASSERT_EQ(e.size(), 1u);
    ASSERT_EQ(s.size(), 1u);
    m.pass = {{e[0], 100 * e[0]}};
    m.stop = {{s[0] / 100, s[0]}};
    zeros_per_prototype_zero = 1;
  } else if (type == "bandpass") {
    ASSERT_EQ(e.size(), 2u);
    ASSERT_EQ(s.size(), 2u);
    m.pass = {{e[0], e[1]}};
    m.stop = {{s[0] / 100, s[0]}, {s[1], 30 * s[1]}};
  } else {
    ASSERT_EQ(type, "bandstop");
    ASSERT_EQ(e.size(), 2u);
    ASSERT_EQ(s.size(), 2u);
    m.pass = {{e[0] / 100, e[0]}, {e[1], 100 * e[1]}};
    m.stop = {{s[0], s[1]}};
  }
  EXPECT_EQ(j.at("type"), type);
  expect_masks(work, d.deck, m);

  std::vector<double> zeros;
  for (const auto& z : j.at("zeros")) zeros.push_back(z.at("frequency").get<double>());
  EXPECT_EQ(static_cast<int>(zeros.size()),
            zeros_per_prototype_zero * j.at("finite_zeros").get<int>());
  expect_notches(work, d.deck, zeros, m);
  expect_default_terminations(args, j, d.deck);
}

const SpiceCase kBands[] = {
    {"Highpass",
     {"--type", "highpass", "--ripple", "0.5", "--edge", "1000", "--stopband", "500",
      "--loss", "40"}},
    {"HighpassChebyshevSinglyEven",
     {"--type", "highpass", "--chebyshev", "--ripple", "0.5", "--edge", "1000",
      "--stopband", "400", "--loss", "30", "--termination", "single"}},
    {"BandpassAt2GHz",
     {"--type", "bandpass", "--ripple", "0.5", "--edge", "1800e6,2200e6", "--stopband",
      "1600e6,2500e6", "--loss", "40", "--unit", "Hz"}},
    {"BandpassArithmeticStopBand",
     {"--type", "bandpass", "--ripple", "0.2", "--edge", "1000,2000", "--stopband",
      "500,2500", "--loss", "50"}},
    {"BandpassFivePercent113Bit",
     {"--type", "bandpass", "--ripple", "0.1", "--edge", "975,1025", "--stopband",
      "950,1050", "--loss", "40", "--precision", "113"}},
    {"BandpassHundredPercentKilohertz",
     {"--type", "bandpass", "--ripple", "1", "--edge", "0.618034,1.618034", "--stopband",
      "0.3,3", "--loss", "45", "--unit", "kHz", "--impedance", "600"}},
    {"Bandstop",
     {"--type", "bandstop", "--ripple", "0.5", "--edge", "1000,3000", "--stopband",
      "1500,2000", "--loss", "40"}},
    {"BandpassEvenOrderDefault",
     {"--type", "bandpass", "--ripple", "0.1", "--edge", "2.4e9,2.5e9", "--stopband",
      "2.3e9,2.6e9", "--order", "4", "--loss", "40"}},
    {"HighpassEvenChebyshevDefault",
     {"--type", "highpass", "--chebyshev", "--ripple", "0.5", "--edge", "1000",
      "--stopband", "400", "--loss", "30", "--order", "4"}},
    {"BandstopSingly",
     {"--type", "bandstop", "--ripple", "0.25", "--edge", "900,1100", "--stopband",
      "980,1020", "--loss", "30", "--termination", "single"}},
    // An order-18 prototype at the default precision, made at 113 bits.
    {"SteepHighpassOrder18AtTheDefaultPrecision",
     {"--type", "highpass", "--ripple", "0.1", "--edge", "1e6", "--stopband", "0.95e6",
      "--loss", "120"}},
};

INSTANTIATE_TEST_SUITE_P(Designs, BandSpiceTest, testing::ValuesIn(kBands), case_name);

// ---- Finite Q and the deck's own sweep: ngspice's loss of the deck that
// zladder writes, run as it stands, is the loss of zladder's own CSV at
// every frequency of the deck's sweep, across the pass and stop bands, for
// the constant Q and for the loss fixed by --q-at; and the sweep holds at
// least kBandPoints points over each pass band (and over each stop band of
// a band-pass), in one file sorted by frequency.
//
// The tolerance, 1e-6 dB (relative above 1 dB): the deck holds every value
// and loss coefficient to 15 significant digits and ngspice solves in
// double, which moves the loss of these ladders by well under 1e-9 dB; the
// CSV's 12 digits are 1e-12 relative. A model off by what the two models
// differ by (0.1 dB and more near the band edges) fails it by five orders.

class FiniteQSpiceTest : public testing::TestWithParam<SpiceCase> {};

struct CsvLoss {
  double hz = 0, db = 0;
};

// The rows of zladder's CSV: frequency and insertion loss.
std::vector<CsvLoss> csv_loss(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "frequency_hz,insertion_loss_db,return_loss_db,group_delay_s");
  std::vector<CsvLoss> rows;
  while (std::getline(in, line)) {
    CsvLoss r;
    char comma = 0;
    std::istringstream fields(line);
    fields >> r.hz >> comma >> r.db;
    EXPECT_FALSE(fields.fail()) << line;
    rows.push_back(r);
  }
  return rows;
}

// ngspice's loss of the deck zladder writes with `q`, at the deck's own
// sweep, beside zladder's CSV at those frequencies.
struct Compared {
  std::vector<LossRow> spice;
  std::vector<CsvLoss> csv;
  std::string deck;
  nlohmann::json q;  // the JSON's analysis.q (null without a Q)
  nlohmann::json json;
};

Compared spice_and_csv(const Args& design_args, const Args& q) {
  WorkFolder work;
  Args args = design_args;
  args.insert(args.end(), q.begin(), q.end());
  Designed d = design_with_deck(work, args);
  Compared c;
  c.deck = d.deck;
  c.q = d.json.at("analysis").value("q", nlohmann::json());
  c.json = d.json;
  c.spice = run_deck_as_is(work.path(), "deck.cir");
  std::string list;
  char f[40];
  for (const LossRow& r : c.spice) {
    std::snprintf(f, sizeof f, "%s%.17g", list.empty() ? "" : ",", r.hz);
    list += f;
  }
  Args csv = {"design"};
  csv.insert(csv.end(), args.begin(), args.end());
  csv.insert(csv.end(), {"--csv", "table.csv", "--frequencies", list});
  const ProcessResult r = run_zladder_in(work.path(), csv);
  EXPECT_EQ(r.status, 0) << r.err;
  c.csv = csv_loss(work.read("table.csv"));
  EXPECT_EQ(c.csv.size(), c.spice.size());
  return c;
}

double greatest_difference(const Compared& a, const Compared& b) {
  double d = 0;
  for (std::size_t i = 0; i < a.spice.size() && i < b.csv.size(); ++i) {
    d = std::max(d, std::fabs(a.spice[i].db - b.csv[i].db));
  }
  return d;
}

TEST_P(FiniteQSpiceTest, DeckAndCsvAgreeAcrossTheBandsForBothModels) {
  if (!have_ngspice()) GTEST_SKIP() << "ngspice is not installed";
  const Args& args = GetParam().args;
  const Args q = {"--q-inductor", "80", "--q-capacitor", "400"};
  const std::vector<double> edges = numbers_of(*option_of(args, "--edge"));
  const std::vector<double> stops = numbers_of(*option_of(args, "--stopband"));
  // The loss fixed at the upper pass-band edge, written with its unit.
  char at[40];
  std::snprintf(at, sizeof at, "%.17gHz", edges.back());
  Args fixed = q;
  fixed.insert(fixed.end(), {"--q-at", at});
  const Compared constant_q = spice_and_csv(args, q);
  const Compared fixed_q = spice_and_csv(args, fixed);
  for (const Compared* c : {&constant_q, &fixed_q}) {
    SCOPED_TRACE(c == &constant_q ? "constant Q" : "loss fixed at the edge");
    ASSERT_EQ(c->spice.size(), c->csv.size());
    ASSERT_FALSE(c->spice.empty());
    for (std::size_t i = 0; i < c->spice.size(); ++i) {
      EXPECT_NEAR(c->csv[i].hz / c->spice[i].hz, 1, 1e-11);
      EXPECT_NEAR(c->spice[i].db, c->csv[i].db, 1e-6 * std::max(1.0, std::fabs(c->csv[i].db)))
          << c->spice[i].hz << " Hz";
      // A lossy ladder loses more than nothing everywhere.
      EXPECT_GT(c->spice[i].db, 0) << c->spice[i].hz << " Hz";
    }
    // The sweep: one file, strictly ascending; every pass band (and every
    // stop band of a band-pass, clipped to the sweep) at least kBandPoints
    // points.
    std::vector<Band> dense;
    if (edges.size() == 1) {
      dense = {{c->spice.front().hz, edges[0]}};
    } else {
      dense = {{c->spice.front().hz, stops[0]}, {edges[0], edges[1]},
               {stops[1], c->spice.back().hz}};
    }
    for (std::size_t i = 1; i < c->spice.size(); ++i) {
      ASSERT_GT(c->spice[i].hz, c->spice[i - 1].hz) << i;
    }
    for (const Band& b : dense) {
      EXPECT_GE(within(c->spice, b).size(), static_cast<std::size_t>(kBandPoints))
          << b.lo << " to " << b.hi << " Hz";
    }
  }
  // The two models are two circuits: the deck of one is not the CSV of the
  // other (five orders above the tolerance somewhere in the sweep).
  EXPECT_GT(greatest_difference(constant_q, fixed_q), 0.1);
  EXPECT_GT(greatest_difference(fixed_q, constant_q), 0.1);
  EXPECT_NE(fixed_q.deck.find("fixed series loss resistor"), std::string::npos);
  EXPECT_NE(constant_q.deck.find("r={"), std::string::npos);
  EXPECT_EQ(fixed_q.deck.find("r={"), std::string::npos);
  // The JSON says which model its figures are of.
  EXPECT_TRUE(constant_q.q.at("q_at_hz").is_null());
  EXPECT_DOUBLE_EQ(fixed_q.q.at("q_at_hz").get<double>(), edges.back());
}

const SpiceCase kFiniteQ[] = {
    {"LowpassElliptic",
     {"--ripple", "0.5", "--edge", "1000", "--stopband", "2000", "--loss", "60"}},
    {"Bandpass",
     {"--type", "bandpass", "--ripple", "0.5", "--edge", "1.8e9,2.2e9", "--stopband",
      "1.6e9,2.5e9", "--loss", "40"}},
};

INSTANTIATE_TEST_SUITE_P(Designs, FiniteQSpiceTest, testing::ValuesIn(kFiniteQ),
                         case_name);

// ---- The parts' parasitics: the deck holds them as elements of the
// sub-circuit (the inductors' own capacitance, the capacitors' ESL and
// ESR), and ngspice's loss of it is the CSV's at every frequency of its
// sweep to 1e-6 dB, with a constant Q, with the loss fixed at the edge,
// and for parts without loss, whose moved zeros the JSON names: ngspice
// finds the notch there, not at the ideal ladder's zero.

class ParasiticsSpiceTest : public testing::TestWithParam<SpiceCase> {};

TEST_P(ParasiticsSpiceTest, DeckAndCsvAgreeAndTheZerosMove) {
  if (!have_ngspice()) GTEST_SKIP() << "ngspice is not installed";
  const Args& args = GetParam().args;
  const std::vector<double> edges = numbers_of(*option_of(args, "--edge"));
  char at[40];
  std::snprintf(at, sizeof at, "%.17gHz", edges.back());
  // Parts of some tenth of a dB's effect at each: a 2 GHz band-pass's
  // shunt capacitors of some 10 pF take an ESL of 50 pH.
  const bool rf = GetParam().name == "Bandpass";
  const Args lossless_parts = {"--l-srf", rf ? "9e9" : "300e6", "--c-esl",
                               rf ? "0.05nH" : "0.4nH"};
  Args parasitics = lossless_parts;
  parasitics.insert(parasitics.end(), {"--c-esr", "0.08"});
  Args constant_q = {"--q-inductor", "120", "--q-capacitor", "800"};
  constant_q.insert(constant_q.end(), parasitics.begin(), parasitics.end());
  Args fixed_q = constant_q;
  fixed_q.insert(fixed_q.end(), {"--q-at", at});
  const Compared plain = spice_and_csv(args, {"--q-inductor", "120", "--q-capacitor", "800"});
  const Compared runs[] = {spice_and_csv(args, constant_q), spice_and_csv(args, fixed_q),
                           spice_and_csv(args, lossless_parts)};
  for (const Compared& c : runs) {
    ASSERT_EQ(c.spice.size(), c.csv.size());
    ASSERT_FALSE(c.spice.empty());
    for (std::size_t i = 0; i < c.spice.size(); ++i) {
      EXPECT_NEAR(c.csv[i].hz / c.spice[i].hz, 1, 1e-11);
      EXPECT_NEAR(c.spice[i].db, c.csv[i].db, 1e-6 * std::max(1.0, std::fabs(c.csv[i].db)))
          << c.spice[i].hz << " Hz";
    }
    EXPECT_NE(c.deck.find("CP_L"), std::string::npos);
    EXPECT_NE(c.deck.find("LS_C"), std::string::npos);
  }
  EXPECT_NE(runs[0].deck.find("RS_C"), std::string::npos);
  EXPECT_EQ(runs[2].deck.find("RS_C"), std::string::npos);
  // The parasitics change the response: by more than a tenth of a dB
  // somewhere (five orders above the agreement).
  EXPECT_GT(greatest_difference(plain, runs[0]), 0.1);
  // The moved zeros of the lossless parts: a notch far deeper than the
  // least stop-band loss at each, where the ideal zero now is not one.
  const nlohmann::json& zeros = runs[2].json.at("analysis").at("parasitics").at("zeros");
  ASSERT_FALSE(zeros.empty());
  WorkFolder work;
  work.write("deck.cir", runs[2].deck);
  int moved = 0;
  for (const nlohmann::json& z : zeros) {
    for (const nlohmann::json& f : z.at("with_parasitics_hz")) {
      EXPECT_GT(spice_loss_at(work.path(), runs[2].deck, f.get<double>()), 120)
          << z.at("elements") << " at " << f;
    }
    const nlohmann::json& ideal = z.at("ideal_hz");
    if (!ideal.empty() && ideal.size() == z.at("with_parasitics_hz").size()) {
      for (std::size_t i = 0; i < ideal.size(); ++i) {
        // Both parasitics lower a resonant branch's zeros.
        EXPECT_LT(z.at("with_parasitics_hz")[i].get<double>(), ideal[i].get<double>())
            << z.at("elements");
        EXPECT_LT(spice_loss_at(work.path(), runs[2].deck, ideal[i].get<double>()), 100)
            << z.at("elements");
        ++moved;
      }
    }
  }
  EXPECT_GT(moved, 0);
}

const SpiceCase kParasitics[] = {
    {"Lowpass",
     {"--ripple", "0.1", "--edge", "14.35e6", "--stopband", "28e6", "--loss", "50",
      "--impedance", "50"}},
    {"Bandpass",
     {"--type", "bandpass", "--ripple", "0.5", "--edge", "1.8e9,2.2e9", "--stopband",
      "1.6e9,2.5e9", "--loss", "40"}},
};

INSTANTIATE_TEST_SUITE_P(Designs, ParasiticsSpiceTest, testing::ValuesIn(kParasitics),
                         case_name);

// Parts of a parts file with their own ESL, ESR and self-resonance beside
// the uniform ones: the chosen parts' own reach the deck and the CSV alike,
// and the JSON names them per element.
TEST(PartsFileParasiticsSpiceTest, TheChosenPartsOwnReachTheDeckAndTheCsv) {
  if (!have_ngspice()) GTEST_SKIP() << "ngspice is not installed";
  WorkFolder stock;
  stock.write("parts.csv",
              "kind,value,tolerance_pct,q,q_at,srf,esr,esl\n"
              "# capacitors with their own ESL and ESR, or none given\n"
              "C,180pF,2,,,,0.05,0.6nH\nC,220pF,2,,,,0.04,0.7nH\nC,200pF,2,,,,,\n"
              "C,39pF,2,,,,,\nC,47pF,2,,,,0.1,0.5nH\nC,56pF,2,,,,,\n"
              "C,330pF,2,,,,,\nC,390pF,2,,,,0.03,0.9nH\nC,470pF,2,,,,,\n"
              "C,15pF,2,,,,,\nC,18pF,2,,,,,\nC,270pF,2,,,,,\n"
              "L,560nH,5,120,14MHz,250MHz,,\nL,680nH,5,100,14MHz,220MHz,,\n"
              "L,620nH,5,,,,,\nL,820nH,5,,,,,\n");
  const Args args = {"--ripple", "0.1", "--edge", "14.35e6", "--stopband", "28e6", "--loss",
                     "50", "--impedance", "50", "--q-inductor", "150", "--q-capacitor",
                     "1000", "--q-at", "14.35e6", "--l-srf", "400e6", "--parts-file",
                     (stock.path() / "parts.csv").string()};
  const Compared c = spice_and_csv(args, {});
  ASSERT_EQ(c.spice.size(), c.csv.size());
  ASSERT_FALSE(c.spice.empty());
  for (std::size_t i = 0; i < c.spice.size(); ++i) {
    EXPECT_NEAR(c.spice[i].db, c.csv[i].db, 1e-6 * std::max(1.0, std::fabs(c.csv[i].db)))
        << c.spice[i].hz << " Hz";
  }
  // Every chosen capacitor of the file with its own ESL carries it in the
  // deck and the JSON; the inductors without an SRF of their own take the
  // uniform one.
  const nlohmann::json& parts = c.json.at("analysis").at("parasitics").at("parts");
  const nlohmann::json& elements = c.json.at("elements");
  ASSERT_EQ(parts.size(), elements.size());
  int own = 0;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::string name = elements[k].at("name");
    if (parts[k].is_null() || parts[k].at("esl_h").is_null()) continue;
    char line[96];
    std::snprintf(line, sizeof line, "LS_%s ", name.c_str());
    const std::size_t at = c.deck.find(line);
    ASSERT_NE(at, std::string::npos) << name;
    const std::string row = c.deck.substr(at, c.deck.find('\n', at) - at);
    EXPECT_NEAR(numbers_of(row.substr(row.rfind(' ') + 1)).at(0), parts[k].at("esl_h").get<double>(),
                1e-24)
        << row;
    ++own;
  }
  EXPECT_GT(own, 0);
}

// The table says when a ladder's values lie outside what ngspice solves
// (export/netlist.h): the cheby5 ladder as synthesized has no such note,
// the same ladder at an impedance level 1e-300 times lower (inductors and
// source below kNgspiceLeastValue, capacitors above kNgspiceGreatestValue)
// has one naming them.
TEST(NgspiceRangeNoteTest, TheTableNotesValuesOutsideWhatNgspiceSolves) {
  SynthesisRequest request;
  request.data_fil = read_file(source("examples/cheby5/DATA.FIL"));
  request.termination = Termination::kSingle;
  DesignOutput d;
  d.command = "synth";
  d.synthesis = synthesize(request);
  const std::string note = "Note: element values outside what ngspice solves";
  EXPECT_EQ(table_text(d).find(note), std::string::npos) << table_text(d);

  Network& net = d.synthesis.network;
  for (Element& e : net.elements) {
    e.value = e.kind == ElementKind::kCapacitor ? e.value * 1e300 : e.value * 1e-300;
  }
  net.source_ohms *= 1e-300;
  const std::string table = table_text(d);
  const std::size_t at = table.find(note);
  ASSERT_NE(at, std::string::npos) << table;
  const std::string line = table.substr(at, table.find('\n', at) - at);
  EXPECT_EQ(line, "Note: " + ngspice_range_note(net));
  for (const Element& e : net.elements) {
    EXPECT_NE(line.find(e.name + " = "), std::string::npos) << e.name << line;
  }
  EXPECT_NE(line.find("source "), std::string::npos) << line;
}

}  // namespace
}  // namespace zl::test
