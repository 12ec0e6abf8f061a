// `--schematic` and `--ltspice` as a user runs them: for synth and design,
// both files written beside the deck, the same texts as on the standard
// output with `-`, the .asc read back as the deck's circuit; and the
// refusals (a constant Q for --ltspice, two options on the standard output,
// a folder as the target) leave no file behind.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(ZladderSchematic, RefusalsWriteNothing) {
  struct Case {
    Args extra;
    const char* message;  // a part of the one line
  };
  const Case cases[] = {
      {{"--schematic", "f.svg", "--q-inductor", "50", "--ltspice", "f.asc"}, "constant Q"},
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
