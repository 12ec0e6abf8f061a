// `--schematic` and `--ltspice` as a user runs them: for synth and design,
// both files written beside the deck, the same texts as on the standard
// output with `-`, the .asc read back as the deck's circuit; a constant Q
// drawn with its loss fixed at the pass band's centre; and the refusals (two
// options on the standard output, a folder as the target) leave no file
// behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/cli/zladder_harness.h"
#include "tests/support/asc_reader.h"

namespace zl::test {
namespace {

const Args kDesign = {"design", "--ripple", "0.5", "--edge", "1MHz", "--stopband", "2MHz",
                      "--loss", "60", "--impedance", "75"};

Args with(Args a, const Args& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

TEST(ZladderSchematic, DesignWritesBothBesideTheDeckAndTheSameOnStandardOutput) {
  WorkFolder work;
  const ProcessResult r = run_zladder_in(
      work.path(),
      with(kDesign, {"--netlist", "f.cir", "--schematic", "f.svg", "--ltspice", "f.asc"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = work.read("f.svg"), asc = work.read("f.asc");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find(">C1<"), std::string::npos);
  EXPECT_EQ(circuit_difference(read_asc(asc), read_deck(work.read("f.cir"))), "");

  const ProcessResult s = run_zladder_in(work.path(), with(kDesign, {"--schematic", "-"}));
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.out, svg);
  const ProcessResult a = run_zladder_in(work.path(), with(kDesign, {"--ltspice", "-"}));
  ASSERT_EQ(a.status, 0) << a.err;
  // The comment naming the command that made it differs; the circuit not.
  EXPECT_EQ(circuit_difference(read_asc(a.out), read_asc(asc)), "");
}

TEST(ZladderSchematic, SynthOfTheExampleInTheTeeForm) {
  WorkFolder work;
  work.write("DATA.FIL", read_file(std::string(ZL_SOURCE_DIR) + "/examples/elliptic5/DATA.FIL"));
  const ProcessResult r = run_zladder_in(
      work.path(), {"synth", "--form", "tee", "--netlist", "e.cir", "--ltspice", "e.asc",
                    "--schematic", "e.svg"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(circuit_difference(read_asc(work.read("e.asc")), read_deck(work.read("e.cir"))),
            "");
  EXPECT_NE(work.read("e.svg").find(">L1<"), std::string::npos);  // a series L first
}

// No LTspice part holds a constant Q: the schematic fixes its loss at the
// pass band's centre, which its comment and a note name, so that it is the
// circuit of the deck that --q-at that frequency writes, and each loss
// resistor is w L / Q (inductors, in series) or Q / (w C) (capacitors, in
// parallel) there.
TEST(ZladderSchematic, ConstantQIsDrawnWithItsLossFixedAtThePassBandsCentre) {
  struct Case {
    const char* name;
    Args design;
    double centre_hz;
  };
  const Case cases[] = {
      {"low-pass", {"--ripple", "0.1", "--edge", "14.35MHz", "--stopband", "28MHz",
                    "--loss", "50"}, 7.175e6},
      {"high-pass", {"--type", "highpass", "--ripple", "0.5", "--edge", "1kHz", "--stopband",
                     "500Hz", "--loss", "40"}, 2000},
      {"band-pass", {"--type", "bandpass", "--ripple", "0.1", "--edge", "2.4GHz,2.5GHz",
                     "--stopband", "2.3GHz,2.6GHz", "--loss", "40"}, std::sqrt(2.4e9 * 2.5e9)},
      {"band-stop", {"--type", "bandstop", "--ripple", "0.5", "--edge", "1kHz,4kHz",
                     "--stopband", "1.5kHz,2.5kHz", "--loss", "30"}, 500},
  };
  const double q_l = 80, q_c = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkFolder work;
    Args design = {"design"};
    design.insert(design.end(), c.design.begin(), c.design.end());
    design = with(design, {"--q-inductor", "80", "--q-capacitor", "300"});
    const ProcessResult constant =
        run_zladder_in(work.path(), with(design, {"--ltspice", "c.asc", "--json"}));
    ASSERT_EQ(constant.status, 0) << constant.err;
    char at[40];
    std::snprintf(at, sizeof at, "%.17gHz", c.centre_hz);
    const ProcessResult fixed = run_zladder_in(
        work.path(), with(design, {"--q-at", at, "--netlist", "f.cir"}));
    ASSERT_EQ(fixed.status, 0) << fixed.err;
    const FlatCircuit asc = read_asc(work.read("c.asc"));
    EXPECT_EQ(circuit_difference(asc, read_deck(work.read("f.cir"))), "");

    const double w = 2 * M_PI * c.centre_hz;
    int resistors = 0;
    for (const FlatElement& e : asc.elements) {
      if (e.name.rfind("RQ_", 0) != 0) continue;
      ++resistors;
      const std::string of = e.name.substr(3);
      const auto part = std::find_if(asc.elements.begin(), asc.elements.end(),
                                     [&](const FlatElement& x) { return x.name == of; });
      ASSERT_NE(part, asc.elements.end()) << e.name;
      const double want = part->kind == 'L' ? w * part->value / q_l : q_c / (w * part->value);
      EXPECT_NEAR(e.value / want, 1, 1e-12) << e.name;
    }
    const auto parts = std::count_if(asc.elements.begin(), asc.elements.end(),
                                     [](const FlatElement& e) {
                                       return e.kind == 'L' || e.kind == 'C';
                                     });
    EXPECT_EQ(resistors, parts);  // every part lossy

    const nlohmann::json j = parsed_json(constant.out);
    bool noted = false;
    for (const auto& n : j.at("notes")) {
      noted = noted || n.get<std::string>().rfind("Q constant in the design", 0) == 0;
    }
    EXPECT_TRUE(noted) << j.at("notes");
    const std::string text = work.read("c.asc");
    EXPECT_NE(text.find(";Q constant in the design"), std::string::npos);
    EXPECT_NE(text.find("the pass band's centre (--q-at sets another)"), std::string::npos);
  }
}

TEST(ZladderSchematic, RefusalsWriteNothing) {
  struct Case {
    Args extra;
    const char* message;  // a part of the one line
  };
  const Case cases[] = {
      {{"--schematic", "-", "--ltspice", "-"}, "standard output"},
      {{"--schematic", "f.svg", "--ltspice", "folder"}, "Is a directory"},
  };
  for (const Case& c : cases) {
    WorkFolder work;
    std::filesystem::create_directory(work.path() / "folder");
    const ProcessResult r =
        run_zladder_in(work.path(), with(kDesign, with({"--netlist", "f.cir"}, c.extra)));
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(work.exists("f.cir")) << c.message;
    EXPECT_FALSE(work.exists("f.asc")) << c.message;
    EXPECT_FALSE(work.exists("f.svg")) << c.message;
  }
}

}  // namespace
}  // namespace zl::test
