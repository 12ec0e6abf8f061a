// `zladder design --form tee` proved in ngspice and against the pi form:
// for a table of designs of the four types (odd and even orders, singly and
// doubly terminated, 50 and 600 ohm, band-pass from 5 % to 100 %) the tee
// deck's loss is the pi deck's at every point of a common sweep and meets
// the masks of the requirements; the JSON, the table and the deck name the
// same elements and nodes; the responses that take the network (Q, CSV,
// yield, plot) agree between the forms. The catalogue indices --reflection
// and --theta give the design of the ripple and stop band they stand for,
// against the closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/zladder_harness.h"

namespace zl::test {
namespace {

constexpr double kTol = 1e-3;  // dB, the masks as ngspice measures them

struct FormCase {
  std::string name;
  Args args;  // after "design"
};

void PrintTo(const FormCase& c, std::ostream* os) {
  *os << "design";
  for (const std::string& a : c.args) *os << " " << a;
}

struct FormRun {
  nlohmann::json json;
  std::string deck, table;
};

// The design in `form`, with its JSON and deck (and the table of a second
// run).
FormRun design_in(const WorkFolder& work, const Args& args, const std::string& form) {
  Args all = {"design"};
  all.insert(all.end(), args.begin(), args.end());
  all.insert(all.end(), {"--form", form});
  Args with_json = all;
  with_json.insert(with_json.end(), {"--json", "--netlist", form + ".cir"});
  const ProcessResult r = run_zladder_in(work.path(), with_json);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  FormRun run;
  run.json = parsed_json(r.out);
  run.deck = work.read(form + ".cir");
  const ProcessResult t = run_zladder_in(work.path(), all);
  EXPECT_EQ(t.status, 0) << t.err;
  run.table = t.out;
  return run;
}

struct Band {
  double lo = 0, hi = 0;
};

class FormSpiceTest : public testing::TestWithParam<FormCase> {};

TEST_P(FormSpiceTest, TeeDeckHasThePiLossAndMeetsTheMasks) {
  if (!have_ngspice()) GTEST_SKIP() << "ngspice is not installed";
  const Args& args = GetParam().args;
  WorkFolder work;
  const FormRun pi = design_in(work, args, "pi");
  const FormRun tee = design_in(work, args, "tee");
  ASSERT_TRUE(pi.json.is_object() && tee.json.is_object());
  EXPECT_EQ(pi.json.at("form"), "pi");
  EXPECT_EQ(tee.json.at("form"), "tee");
  EXPECT_EQ(tee.json.at("order"), pi.json.at("order"));
  EXPECT_EQ(tee.json.at("zeros"), pi.json.at("zeros"));
  EXPECT_TRUE(tee.json.at("analysis").at("agrees_with_design").get<bool>());

  // The terminations: the dual's, and from an ideal source for a singly
  // terminated ladder whose pi form ends open.
  const double rs = std::stod(option_of(args, "--impedance").value_or("50"));
  const bool single = option_of(args, "--termination").value_or("double") == "single";
  const int order = pi.json.at("order").get<int>();
  if (!single) {
    EXPECT_EQ(tee.json.at("source_ohms").get<double>(), rs);
    EXPECT_NEAR(tee.json.at("load_ohms").get<double>() * pi.json.at("load_ohms").get<double>(),
                rs * rs, 1e-9 * rs * rs);
  } else if (pi.table.find("far end open") != std::string::npos) {
    EXPECT_EQ(tee.json.at("source_ohms").get<double>(), 0);
    EXPECT_EQ(tee.json.at("load_ohms").get<double>(), rs);
    EXPECT_NE(tee.table.find("Ideal voltage source (0 ohm), load "), std::string::npos)
        << tee.table;
    EXPECT_NE(tee.deck.find("\nVS in 0 DC 0 AC 1\n"), std::string::npos);
    EXPECT_EQ(tee.deck.find("\nRS "), std::string::npos);
  } else {
    EXPECT_EQ(tee.json.at("source_ohms").get<double>(), rs);
    EXPECT_TRUE(tee.json.at("load_ohms").is_null());
    EXPECT_NE(tee.table.find("far end open"), std::string::npos) << tee.table;
  }

  // Every element of the JSON, in its order, is a row of the table and a
  // line of the deck between the same nodes; the first is number 1 in
  // series (L1, or the high-pass's C1).
  const auto& elements = tee.json.at("elements");
  ASSERT_EQ(elements.size(), pi.json.at("elements").size());
  ASSERT_FALSE(elements.empty());
  EXPECT_EQ(elements[0].at("name"), option_of(args, "--type") == "highpass" ? "C1" : "L1");
  EXPECT_EQ(elements[0].at("branch"), "series");
  std::size_t at = 0;
  for (const auto& e : elements) {
    const std::string name = e.at("name");
    EXPECT_NE(tee.deck.find("\n" + name + " " + e.at("from").get<std::string>() + " " +
                            e.at("to").get<std::string>() + " "),
              std::string::npos)
        << name << "\n" << tee.deck;
    const std::size_t row = tee.table.find("\n" + name + " ", at);
    EXPECT_NE(row, std::string::npos) << name << " in table order";
    if (row != std::string::npos) at = row;
  }

  // ngspice on both decks over one sweep: the same loss at every point
  // (deep in a notch both are merely deep). 1e-4 dB: ngspice's own solution
  // in double of the two circuits differs by some 1e-5 dB in the pass band
  // of the 5 % band-pass (the analysis of the project finds the two within
  // 1e-9 dB, tests/design/ladder_form_test.cpp); an element off by a part
  // in ten thousand moves the loss there by far more.
  const double per = hertz_per(option_of(args, "--unit").value_or("Hz"));
  std::vector<double> e = numbers_of(*option_of(args, "--edge"));
  std::vector<double> s = numbers_of(*option_of(args, "--stopband"));
  for (double& x : e) x *= per;
  for (double& x : s) x *= per;
  std::vector<double> all = e;
  all.insert(all.end(), s.begin(), s.end());
  const double lo = *std::min_element(all.begin(), all.end()) / 20;
  const double hi = *std::max_element(all.begin(), all.end()) * 20;
  const std::vector<LossRow> a = spice_sweep(work.path(), pi.deck, lo, hi, 400);
  const std::vector<LossRow> b = spice_sweep(work.path(), tee.deck, lo, hi, 400);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 400u);
  for (std::size_t k = 0; k < a.size(); ++k) {
    ASSERT_EQ(a[k].hz, b[k].hz);
    if (a[k].db > 100) {
      EXPECT_GT(b[k].db, 90) << a[k].hz << " Hz";
    } else {
      EXPECT_NEAR(a[k].db, b[k].db, 1e-4 * std::max(1.0, a[k].db)) << a[k].hz << " Hz";
    }
  }

  // The masks on the tee deck alone, densely.
  const std::string type = option_of(args, "--type").value_or("lowpass");
  std::vector<Band> pass, stop;
  if (type == "lowpass") {
    pass = {{0.01 * e[0], e[0]}};
    stop = {{s[0], 30 * s[0]}};
  } else if (type == "highpass") {
    pass = {{e[0], 100 * e[0]}};
    stop = {{s[0] / 100, s[0]}};
  } else if (type == "bandpass") {
    pass = {{e[0], e[1]}};
    stop = {{s[0] / 100, s[0]}, {s[1], 30 * s[1]}};
  } else {
    pass = {{e[0] / 100, e[0]}, {e[1], 100 * e[1]}};
    stop = {{s[0], s[1]}};
  }
  const double amax = pi.json.at("ripple_db").get<double>();
  const double offset = single && order % 2 == 0 ? amax : 0.0;
  const double amin = std::stod(*option_of(args, "--loss"));
  for (const Band& band : pass) {
    const std::vector<LossRow> rows = spice_sweep(work.path(), tee.deck, band.lo, band.hi,
                                                  std::max(2000, static_cast<int>(
                                                      2000 / std::log10(band.hi / band.lo))));
    ASSERT_GT(rows.size(), 1000u);
    double top = -std::numeric_limits<double>::infinity();
    for (const LossRow& p : rows) {
      if (p.hz < band.lo * (1 - 1e-12) || p.hz > band.hi * (1 + 1e-12)) continue;
      EXPECT_GE(p.db, -offset - kTol) << p.hz << " Hz";
      EXPECT_LE(p.db, amax - offset + kTol) << p.hz << " Hz";
      top = std::max(top, p.db);
    }
    EXPECT_NEAR(top, amax - offset, kTol);  // the ripple reaches its bound
  }
  for (const Band& band : stop) {
    for (const LossRow& p : spice_sweep(work.path(), tee.deck, band.lo, band.hi, 2000)) {
      if (p.hz < band.lo * (1 - 1e-12) || p.hz > band.hi * (1 + 1e-12)) continue;
      EXPECT_GE(p.db, amin - offset - kTol) << p.hz << " Hz";
    }
  }
}

const FormCase kCases[] = {
    {"LowpassOddDoubly", {"--ripple", "0.5", "--edge", "1000", "--stopband", "2000",
                          "--loss", "60"}},
    {"LowpassOddSingly600", {"--ripple", "0.5", "--edge", "1000", "--stopband", "2000",
                             "--loss", "60", "--termination", "single", "--impedance", "600"}},
    {"LowpassEvenDoubly600", {"--ripple", "0.1", "--edge", "1000", "--stopband", "1500",
                              "--loss", "50", "--impedance", "600"}},
    {"LowpassEvenSingly", {"--ripple", "0.1", "--edge", "1000", "--stopband", "1500",
                           "--loss", "50", "--termination", "single"}},
    {"ChebyshevOddSinglyInKilohertz",
     {"--chebyshev", "--ripple", "0.5", "--edge", "10", "--stopband", "20", "--loss", "40",
      "--termination", "single", "--unit", "kHz"}},
    {"HighpassDoubly600", {"--type", "highpass", "--ripple", "0.5", "--edge", "1000",
                           "--stopband", "500", "--loss", "40", "--impedance", "600"}},
    {"HighpassSingly", {"--type", "highpass", "--ripple", "0.5", "--edge", "1000",
                        "--stopband", "400", "--loss", "45", "--termination", "single"}},
    {"BandpassFivePercent", {"--type", "bandpass", "--ripple", "0.1", "--edge", "975,1025",
                             "--stopband", "950,1050", "--loss", "40"}},
    {"BandpassHundredPercentSingly600",
     {"--type", "bandpass", "--ripple", "1", "--edge", "618.034,1618.034", "--stopband",
      "300,3000", "--loss", "45", "--termination", "single", "--impedance", "600"}},
    {"BandstopDoubly", {"--type", "bandstop", "--ripple", "0.5", "--edge", "1000,3000",
                        "--stopband", "1500,2000", "--loss", "40"}},
    {"BandstopSingly600", {"--type", "bandstop", "--ripple", "0.25", "--edge", "900,1100",
                           "--stopband", "980,1020", "--loss", "30", "--termination",
                           "single", "--impedance", "600"}},
};

INSTANTIATE_TEST_SUITE_P(Designs, FormSpiceTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FormCase>& i) { return i.param.name; });

// The responses that take the network: with one Q for inductors and
// capacitors (the dual of a lossy inductor is a capacitor of the same Q),
// the lossy figures and the CSV come out the same for both forms, and so
// does the yield of a doubly terminated ladder (its trials vary the
// elements in the same order, and the dual of each trial is the other
// form's trial).
TEST(FormOutputs, QCsvYieldAndPlotAgreeBetweenTheForms) {
  for (const std::string termination : {"double", "single"}) {
    SCOPED_TRACE(termination);
    WorkFolder work;
    const Args base = {"design", "--ripple", "0.5", "--edge", "1000", "--stopband", "2000",
                       "--loss", "50", "--termination", termination, "--q-inductor", "80",
                       "--q-capacitor", "80", "--tolerance", "2", "--trials", "300",
                       "--points", "301", "--json"};
    nlohmann::json j[2];
    std::string csv[2];
    int k = 0;
    for (const std::string form : {"pi", "tee"}) {
      Args a = base;
      a.insert(a.end(), {"--form", form, "--csv", form + ".csv", "--plot", form + ".svg"});
      const ProcessResult r = run_zladder_in(work.path(), a);
      ASSERT_EQ(r.status, 0) << r.err;
      j[k] = parsed_json(r.out);
      csv[k] = work.read(form + ".csv");
      const std::string svg = work.read(form + ".svg");
      EXPECT_NE(svg.find("<svg"), std::string::npos);
      EXPECT_NE(svg.find("</svg>"), std::string::npos);
      ++k;
    }
    const auto& qa = j[0].at("analysis").at("q");
    const auto& qb = j[1].at("analysis").at("q");
    EXPECT_NEAR(qa.at("edge_loss_db").get<double>(), qb.at("edge_loss_db").get<double>(), 1e-9);
    EXPECT_NEAR(qa.at("min_stopband_loss_db").get<double>(),
                qb.at("min_stopband_loss_db").get<double>(), 1e-8);
    // The trials vary the elements by their place in the list: the same
    // elements when the tee keeps the order (doubly terminated), not when it
    // is reversed.
    if (termination == "double") {
      EXPECT_EQ(j[0].at("tolerance").at("yield"), j[1].at("tolerance").at("yield"));
    }
    EXPECT_GT(j[1].at("tolerance").at("yield").get<double>(), 0);
    // The CSV: frequency, insertion loss, return loss, group delay. The
    // return loss is the same into a load from a resistive source only.
    std::istringstream a(csv[0]), b(csv[1]);
    std::string la, lb;
    int rows = 0;
    std::getline(a, la);
    std::getline(b, lb);
    EXPECT_EQ(la, lb);
    while (std::getline(a, la) && std::getline(b, lb)) {
      double x[4], y[4];
      char c;
      std::istringstream fa(la), fb(lb);
      fa >> x[0] >> c >> x[1] >> c >> x[2] >> c >> x[3];
      fb >> y[0] >> c >> y[1] >> c >> y[2] >> c >> y[3];
      ASSERT_FALSE(fa.fail() || fb.fail()) << la << " / " << lb;
      EXPECT_EQ(x[0], y[0]);
      if (x[1] < 100) {
        EXPECT_NEAR(x[1], y[1], 1e-9 * std::max(1.0, x[1])) << la;
        EXPECT_NEAR(x[3], y[3], 1e-9 * std::fabs(x[3]) + 1e-15) << la;
        if (termination == "double" && x[2] < 100) {
          EXPECT_NEAR(x[2], y[2], 1e-8) << la;
        }
      }
      ++rows;
    }
    EXPECT_GT(rows, 301 + 200);  // the log grid, and 200 over the pass band at least
  }
}

// `synth --form tee` of a DATA.FIL: each tee element is the pi element of
// its number with the other letter, of the value R^2*C or L/R^2 (doubly
// terminated at R = 600 ohm, so the order is kept), in the shunt place for
// a series one and back.
TEST(FormOutputs, SynthTeeValuesAreThePiValuesExchanged) {
  WorkFolder work;
  work.write("DATA.FIL", read_file(source("examples/elliptic5/DATA.FIL")));
  nlohmann::json j[2];
  int k = 0;
  for (const std::string form : {"pi", "tee"}) {
    const ProcessResult r = run_zladder_in(
        work.path(), {"synth", "DATA.FIL", "--impedance", "600", "--form", form, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    j[k++] = parsed_json(r.out);
  }
  EXPECT_EQ(j[1].at("form"), "tee");
  const double r2 = 600.0 * 600.0;
  const auto& pi = j[0].at("elements");
  const auto& tee = j[1].at("elements");
  ASSERT_EQ(pi.size(), tee.size());
  for (const auto& p : pi) {
    std::string name = p.at("name");
    const bool capacitor = name[0] == 'C';
    name[0] = capacitor ? 'L' : 'C';
    const auto t = std::find_if(tee.begin(), tee.end(),
                                [&](const auto& e) { return e.at("name") == name; });
    ASSERT_NE(t, tee.end()) << name;
    const double want = capacitor ? p.at("value").get<double>() * r2
                                  : p.at("value").get<double>() / r2;
    EXPECT_NEAR(t->at("value").get<double>() / want, 1, 1e-15) << name;
    EXPECT_NE(t->at("branch"), p.at("branch")) << name;
  }
  EXPECT_NEAR(j[1].at("load_ohms").get<double>() * j[0].at("load_ohms").get<double>(), r2,
              1e-9 * r2);
}

// C 03 20 21: order 3, rho = 20 %, theta = 21 degrees. The indices give
// the ripple -10*log10(1 - rho^2) and WS/WP = 1/sin(theta) (closed forms
// here in long double), the design of that ripple and stop band typed in
// full, and a pass band whose worst return loss, at the edge, is
// -20*log10(rho).
TEST(HandbookIndex, C032021IsTheDesignOfItsRippleAndStopBand) {
  WorkFolder work;
  const long double pi_ld = 3.141592653589793238462643383279502884L;
  const long double amax = -10 * std::log10(1 - 0.04L);
  const long double ratio = 1 / std::sin(21 * pi_ld / 180);
  const auto json_of = [&](const Args& a) {
    const ProcessResult r = run_zladder_in(work.path(), a);
    EXPECT_EQ(r.status, 0) << r.err;
    return parsed_json(r.out);
  };
  for (const std::string form : {"pi", "tee"}) {
    for (const std::string precision : {"56", "113"}) {
      SCOPED_TRACE(form + " at " + precision + " bits");
      const nlohmann::json byIndex =
          json_of({"design", "--order", "3", "--reflection", "20", "--theta", "21", "--edge",
                   "1000", "--form", form, "--precision", precision, "--json"});
      char r[64], ws[64];
      std::snprintf(r, sizeof r, "%.21Lg", amax);
      std::snprintf(ws, sizeof ws, "%.21Lg", 1000 * ratio);
      const nlohmann::json typed =
          json_of({"design", "--order", "3", "--ripple", r, "--stopband", ws, "--edge", "1000",
                   "--form", form, "--precision", precision, "--json"});
      EXPECT_NEAR(byIndex.at("ripple_db").get<double>(), static_cast<double>(amax), 1e-16);
      EXPECT_NEAR(byIndex.at("stopband_edge").get<double>(), static_cast<double>(1000 * ratio),
                  1e-12);
      EXPECT_EQ(byIndex.at("order"), 3);
      const auto& x = byIndex.at("elements");
      const auto& y = typed.at("elements");
      ASSERT_EQ(x.size(), y.size());
      for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(x[i].at("name"), y[i].at("name"));
        EXPECT_NEAR(x[i].at("value").get<double>() / y[i].at("value").get<double>(), 1, 1e-13);
      }
      EXPECT_NEAR(byIndex.at("min_stopband_loss_db").get<double>(),
                  typed.at("min_stopband_loss_db").get<double>(), 1e-9);
    }
  }
  // Doubly terminated, the reflection at the edge is rho: return loss
  // -20*log10(0.2) there (at 113 bits, whose frequency scale has the true
  // pi: the edge is then 1000 Hz to the last digits).
  const ProcessResult r = run_zladder_in(
      work.path(), {"design", "--order", "3", "--reflection", "20", "--theta", "21", "--edge",
                    "1000", "--precision", "113", "--csv", "-", "--frequencies", "1000"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream csv(r.out);
  std::string line;
  std::getline(csv, line);
  ASSERT_TRUE(std::getline(csv, line));
  double f = 0, il = 0, rl = 0;
  char c;
  std::istringstream(line) >> f >> c >> il >> c >> rl;
  EXPECT_NEAR(il, static_cast<double>(amax), 1e-9);
  EXPECT_NEAR(rl, static_cast<double>(-20 * std::log10(0.2L)), 1e-7);
}

// --theta for the band types is the prototype's WS/WP: the stop edges
// around the pass band's geometric centre that give it.
TEST(HandbookIndex, ThetaOfABandTypeIsItsPrototypesStopBand) {
  WorkFolder work;
  const long double pi_ld = 3.141592653589793238462643383279502884L;
  const long double ratio = 1 / std::sin(30 * pi_ld / 180);  // 2
  struct Band {
    const char* type;
    const char* edges;
    std::vector<double> stops;
  };
  const double f1 = 1000, f2 = 2000;
  auto around = [&](double width) {
    const double f4 = (width + std::sqrt(width * width + 4 * f1 * f2)) / 2;
    return std::vector<double>{f1 * f2 / f4, f4};
  };
  const Band bands[] = {
      {"highpass", "1000", {1000 / static_cast<double>(ratio)}},
      {"bandpass", "1000,2000", around(static_cast<double>(ratio) * (f2 - f1))},
      {"bandstop", "1000,2000", around((f2 - f1) / static_cast<double>(ratio))},
  };
  for (const Band& b : bands) {
    SCOPED_TRACE(b.type);
    const ProcessResult r =
        run_zladder_in(work.path(), {"design", "--type", b.type, "--ripple", "0.5", "--edge",
                                     b.edges, "--theta", "30", "--loss", "40", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = parsed_json(r.out);
    const auto& stops = j.at("stopband_edge");
    ASSERT_EQ(stops.size(), b.stops.size());
    for (std::size_t k = 0; k < stops.size(); ++k) {
      EXPECT_NEAR(stops[k].get<double>(), b.stops[k], 1e-9 * b.stops[k]);
    }
    EXPECT_TRUE(j.at("analysis").at("agrees_with_design").get<bool>());
  }
}

}  // namespace
}  // namespace zl::test
