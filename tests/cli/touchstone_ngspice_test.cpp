// `--touchstone` against ngspice's own S-parameter analysis (.sp, port
// sources with portnum and z0) of the circuit of the product's deck: the
// sub-circuit of --netlist between two ports of the Touchstone file's
// references, at the file's frequencies, every part to 1e-9. And the file
// against the CSV of the same run (the loss is -20 log10 |S21| of the
// modified ladder, Q and standard values included).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/zladder_app.h"
#include "tests/support/ngspice.h"
#include "tests/support/process.h"

namespace zl {
namespace {

using test::WorkFolder;

struct Case {
  const char* name;
  std::vector<std::string> args;  // after "zladder design"
  double start_hz, stop_hz;       // a lin sweep of kPoints points
};

constexpr int kPoints = 41;

struct Touchstone {
  bool version2 = false;
  double r1 = 0, r2 = 0;
  std::vector<std::vector<double>> rows;  // f, then S11 S21 S12 S22 (re, im)
};

Touchstone read_touchstone(const std::string& text) {
  Touchstone t;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '!') continue;
    if (line.rfind("[Version] 2.0", 0) == 0) t.version2 = true;
    if (line.rfind("# HZ S RI R ", 0) == 0) t.r1 = t.r2 = std::stod(line.substr(12));
    if (line.rfind("[Reference] ", 0) == 0) {
      std::istringstream r(line.substr(12));
      r >> t.r1 >> t.r2;
    }
    if (line[0] == '[' || line[0] == '#') continue;
    std::istringstream row(line);
    std::vector<double> v;
    double x;
    while (row >> x) v.push_back(x);
    EXPECT_EQ(v.size(), 9u) << line;
    if (v.size() != 9) continue;
    if (t.version2) {  // 12_21: S11 S12 S21 S22, back into S11 S21 S12 S22
      std::swap(v[3], v[5]);
      std::swap(v[4], v[6]);
    }
    t.rows.push_back(v);
  }
  return t;
}

struct DesignRun {
  int status = 0;
  std::string out, err;
};

DesignRun run_design_in(const WorkFolder& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"zladder", "design"});
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::ostringstream out, err;
  DesignRun r;
  r.status = run_zladder(args, out, err);
  std::filesystem::current_path(here);
  r.out = out.str();
  r.err = err.str();
  return r;
}

std::string run_in(const WorkFolder& dir, std::vector<std::string> args) {
  const DesignRun r = run_design_in(dir, std::move(args));
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

std::string hz_list(const Case& c) {
  std::string list;
  for (int k = 0; k < kPoints; ++k) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17gHz",
                  c.start_hz + k * (c.stop_hz - c.start_hz) / (kPoints - 1));
    list += (k ? "," : "") + std::string(buf);
  }
  return list;
}

TEST(TouchstoneNgspice, SParametersOfTheDeckCircuit) {
  if (!test::have_ngspice()) GTEST_SKIP() << "ngspice is not installed";
  const Case cases[] = {
      {"low-pass",
       {"--ripple", "0.5", "--edge", "1e6", "--stopband", "2e6", "--loss", "60"},
       2e5, 4.2e6},
      {"band-pass with Q (order 4, unequal terminations)",
       {"--type", "bandpass", "--edge", "1.8GHz,2.2GHz", "--stopband", "1.6GHz,2.5GHz",
        "--ripple", "0.1", "--loss", "40", "--q-inductor", "80", "--q-capacitor", "300",
        "--terminations", "unequal"},
       1.5e9, 2.7e9},
      {"even order, unequal terminations, E24",
       {"--ripple", "0.5", "--edge", "1e6", "--order", "4", "--stopband", "2e6", "--loss", "30",
        "--impedance", "75", "--eseries", "E24", "--terminations", "unequal"},
       2e5, 4.2e6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkFolder dir;
    std::vector<std::string> args = c.args;
    for (const char* a : {"--netlist", "d.cir", "--touchstone", "d.s2p", "--csv", "d.csv"}) {
      args.push_back(a);
    }
    args.push_back("--frequencies");
    args.push_back(hz_list(c));
    run_in(dir, args);
    const Touchstone t = read_touchstone(dir.read("d.s2p"));
    ASSERT_EQ(t.rows.size(), static_cast<std::size_t>(kPoints));
    // Equal references (the odd-order low-pass) in 1.1, the even orders'
    // unequal ones in 2.0.
    EXPECT_EQ(t.version2, t.r1 != t.r2);
    EXPECT_EQ(t.r1 == t.r2, std::string(c.name) == "low-pass");

    // The deck's sub-circuit between the two ports.
    const std::string deck = dir.read("d.cir");
    const std::size_t from = deck.find(".subckt zladder in out");
    const std::size_t to = deck.find(".ends", from);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    char refs[200];
    std::snprintf(refs, sizeof refs,
                  "V1 p1 0 dc 0 ac 1 portnum 1 z0 %.17g\nX1 p1 p2 zladder\n"
                  "V2 p2 0 dc 0 ac 1 portnum 2 z0 %.17g\n",
                  t.r1, t.r2);
    char sweep[120];
    std::snprintf(sweep, sizeof sweep, "sp lin %d %.17g %.17g\n", kPoints, c.start_hz,
                  c.stop_hz);
    dir.write("sp.cir", "S-parameters of the deck's circuit\n" + deck.substr(from, to + 5 - from) +
                            "\n" + refs +
                            ".control\nset wr_singlescale\noption numdgt=15\n" + sweep +
                            "wrdata sp.txt S_1_1 S_2_1 S_1_2 S_2_2\nquit 0\n.endc\n.end\n");
    const std::string cmd = "cd " + test::shell_quoted(dir.path().string()) +
                            " && timeout 120 ngspice -b sp.cir > sp.log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << dir.read("sp.log");
    std::istringstream in(dir.read("sp.txt"));
    std::vector<std::vector<double>> spice;
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream row(line);
      std::vector<double> v;
      double x;
      while (row >> x) v.push_back(x);
      if (!v.empty()) spice.push_back(v);
    }
    ASSERT_EQ(spice.size(), t.rows.size());
    for (std::size_t i = 0; i < spice.size(); ++i) {
      ASSERT_EQ(spice[i].size(), 9u);
      EXPECT_NEAR(spice[i][0], t.rows[i][0], 1e-9 * t.rows[i][0]);
      for (int k = 1; k < 9; ++k) {
        EXPECT_NEAR(t.rows[i][k], spice[i][k], 1e-9) << "f " << t.rows[i][0] << " column " << k;
      }
    }

    // The CSV's loss is that of the same (modified) ladder.
    std::istringstream csv(dir.read("d.csv"));
    std::getline(csv, line);  // header
    for (std::size_t i = 0; std::getline(csv, line); ++i) {
      ASSERT_LT(i, t.rows.size());
      const double loss = std::stod(line.substr(line.find(',') + 1));
      const double s21 = std::hypot(t.rows[i][3], t.rows[i][4]);
      EXPECT_NEAR(-20 * std::log10(s21), loss, 1e-9 * std::max(1.0, loss));
    }
  }
}

// --touchstone is one of the run's files: written with the others or not
// at all, on the standard output alone, and for a singly terminated ladder
// with its open port referred to the source's resistance.
TEST(TouchstoneOption, OneOfTheRunsFiles) {
  const std::vector<std::string> req = {"--ripple", "0.5", "--edge", "1e6", "--stopband",
                                        "2e6", "--loss", "60", "--points", "5",
                                        "--sweep-scale", "log"};
  WorkFolder dir;
  std::filesystem::create_directory(dir.path() / "folder");
  std::vector<std::string> a = req;
  a.insert(a.end(), {"--netlist", "ok.cir", "--touchstone", "folder"});
  DesignRun r = run_design_in(dir, a);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Cannot write \"folder\""), std::string::npos) << r.err;
  EXPECT_FALSE(dir.exists("ok.cir"));

  a = req;
  a.insert(a.end(), {"--touchstone", "-"});
  r = run_design_in(dir, a);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("! zladder design: Order 5", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("! Made by: zladder design"), std::string::npos);
  EXPECT_NE(r.out.find("\n# HZ S RI R 50\n"), std::string::npos);
  EXPECT_EQ(read_touchstone(r.out).rows.size(), 5u);

  a.push_back("--json");
  r = run_design_in(dir, a);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--touchstone -"), std::string::npos) << r.err;

  a = req;
  a.insert(a.end(), {"--termination", "single", "--touchstone", "s.s2p"});
  r = run_design_in(dir, a);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = dir.read("s.s2p");
  EXPECT_NE(text.find("far end is open"), std::string::npos) << text;
  const Touchstone t = read_touchstone(text);
  EXPECT_EQ(t.r1, 50);
  EXPECT_EQ(t.r2, 50);
  for (const std::vector<double>& row : t.rows) {
    // Lossless: the power balance holds at the stated references too.
    EXPECT_NEAR(row[1] * row[1] + row[2] * row[2] + row[3] * row[3] + row[4] * row[4], 1,
                1e-12);
  }
}

}  // namespace
}  // namespace zl
