// What `zladder design` writes beside the element list: the CSV table (its
// grid, and its loss against ngspice's and its return loss against the
// lossless ladder's power balance), the SVG plot as a picture that a renderer
// takes, and the tolerance yield (0 % passes every trial, a wide tolerance
// does not, a seed repeats its figures).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/zladder_harness.h"

namespace zl::test {
namespace {

const Args kDesign = {"design", "--ripple", "0.5", "--edge", "1000", "--stopband", "2000",
                      "--loss", "60"};

struct CsvRow {
  double f = 0, il = 0, rl = 0, delay = 0;
};

struct Csv {
  std::string header;
  std::vector<CsvRow> rows;
};

double csv_number(const std::string& s) {
  if (s == "inf") return INFINITY;
  return std::stod(s);
}

Csv parse_csv(const std::string& text) {
  Csv c;
  std::istringstream in(text);
  std::getline(in, c.header);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    std::string x;
    while (std::getline(fields, x, ',')) f.push_back(x);
    EXPECT_EQ(f.size(), 4u) << line;
    if (f.size() != 4) continue;
    c.rows.push_back({csv_number(f[0]), csv_number(f[1]), csv_number(f[2]), csv_number(f[3])});
  }
  return c;
}

struct Written {
  ProcessResult run;
  nlohmann::json json;
};

Written design(const WorkFolder& work, const Args& more) {
  Args args = kDesign;
  args.insert(args.end(), more.begin(), more.end());
  args.push_back("--json");
  Written w{run_zladder_in(work.path(), args), {}};
  EXPECT_EQ(w.run.status, 0) << w.run.err;
  EXPECT_EQ(w.run.err, "");
  w.json = parsed_json(w.run.out);
  return w;
}

const char kHeader[] = "frequency_hz,insertion_loss_db,return_loss_db,group_delay_s";

// A lossless doubly terminated ladder passes what it does not reflect:
// 10^(-IL/10) + 10^(-RL/10) = 1.
void expect_power_balance(const CsvRow& r) {
  if (!std::isfinite(r.il) || r.il > 100) return;  // nothing passes
  const double reflected = 1 - std::pow(10.0, -r.il / 10);
  EXPECT_NEAR(r.rl, -10 * std::log10(reflected), 1e-4 * std::max(1.0, r.rl))
      << r.f << " Hz";
}

// Every row's loss is the one ngspice finds for the deck "deck.cir" that the
// same run wrote.
void expect_ngspice_loss(const WorkFolder& work, const Csv& c) {
  const std::string deck = work.read("deck.cir");
  for (const CsvRow& r : c.rows) {
    EXPECT_NEAR(r.il, spice_loss_at(work.path(), deck, r.f), 1e-6 * std::max(1.0, r.il))
        << r.f << " Hz";
  }
}

TEST(ZladderCsvTest, PointsGiveALogGridFromATenthOfTheEdgeToTenStopBandEdges) {
  WorkFolder work;
  design(work, {"--csv", "table.csv", "--points", "11", "--sweep-scale", "log", "--netlist",
                "deck.cir"});
  const Csv c = parse_csv(work.read("table.csv"));
  EXPECT_EQ(c.header, kHeader);
  ASSERT_EQ(c.rows.size(), 11u);
  EXPECT_NEAR(c.rows.front().f / 100, 1, 1e-6);
  EXPECT_NEAR(c.rows.back().f / 20000, 1, 1e-6);
  const double step = c.rows[1].f / c.rows[0].f;
  EXPECT_NEAR(step, std::pow(200.0, 0.1), 1e-9);
  for (std::size_t i = 1; i < c.rows.size(); ++i) {
    EXPECT_NEAR(c.rows[i].f / c.rows[i - 1].f, step, 1e-9) << i;
  }
  for (const CsvRow& r : c.rows) expect_power_balance(r);
  if (!have_ngspice()) GTEST_SKIP() << "ngspice is not installed";
  expect_ngspice_loss(work, c);
}

TEST(ZladderCsvTest, FrequenciesListGivesItsRowsInOrder) {
  WorkFolder work;
  const std::vector<double> f = {1000, 2000, 500, 12.5, 1e5};
  design(work, {"--csv", "table.csv", "--frequencies", "1000,2e3,500,12.5,100000",
                "--netlist", "deck.cir"});
  const Csv c = parse_csv(work.read("table.csv"));
  EXPECT_EQ(c.header, kHeader);
  ASSERT_EQ(c.rows.size(), f.size());
  for (std::size_t i = 0; i < f.size(); ++i) EXPECT_EQ(c.rows[i].f, f[i]);
  // The edge: the ripple; the stop-band edge: at least the least loss asked.
  EXPECT_NEAR(c.rows[0].il, 0.5, 1e-3);
  EXPECT_GE(c.rows[1].il, 60);
  for (const CsvRow& r : c.rows) expect_power_balance(r);
  if (!have_ngspice()) GTEST_SKIP() << "ngspice is not installed";
  expect_ngspice_loss(work, c);
}

TEST(ZladderPlotTest, SvgRendersToAPicture) {
  if (std::system("rsvg-convert --version > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "rsvg-convert is not installed";
  }
  WorkFolder work;
  design(work, {"--plot", "plot.svg", "--tolerance", "5", "--trials", "10"});
  const std::string svg = work.read("plot.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  const std::string cmd = "cd " + shell_quoted(work.path().string()) +
                          " && rsvg-convert plot.svg -o plot.png 2> rsvg.log";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << work.read("rsvg.log");
  const std::string png = work.read("plot.png");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

nlohmann::json tolerance_of(const Args& more) {
  WorkFolder work;
  const Written w = design(work, more);
  return w.json.is_object() ? w.json.at("tolerance") : nlohmann::json();
}

TEST(ZladderYieldTest, ZeroToleranceYieldsAllAndAWideOneLess) {
  const nlohmann::json none = tolerance_of({"--tolerance", "1e-9", "--trials", "20"});
  EXPECT_EQ(none.at("trials"), 20);
  EXPECT_EQ(none.at("yield").get<double>(), 1.0);
  const nlohmann::json wide = tolerance_of({"--tolerance", "20", "--trials", "200"});
  EXPECT_EQ(wide.at("trials"), 200);
  EXPECT_LT(wide.at("yield").get<double>(), 1.0);
  EXPECT_GE(wide.at("yield").get<double>(), 0.0);
  // With +-20 % the worst trial's pass-band loss exceeds the ripple and its
  // margin: that is what failed.
  EXPECT_GT(wide.at("worst_pass_band_loss_db").get<double>(), 0.5 + 0.1);
}

TEST(ZladderYieldTest, TheSeedRepeatsItsFigures) {
  const Args five = {"--tolerance", "5", "--trials", "300", "--seed", "7"};
  const nlohmann::json a = tolerance_of(five);
  const nlohmann::json b = tolerance_of(five);
  ASSERT_TRUE(a.is_object());
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.at("seed"), 7);
  const nlohmann::json other =
      tolerance_of({"--tolerance", "5", "--trials", "300", "--seed", "8"});
  EXPECT_NE(a.at("median_pass_band_loss_db"), other.at("median_pass_band_loss_db"));
}

}  // namespace
}  // namespace zl::test
