// Refusals of `zladder`: one line on standard error that starts with
// "zladder: ", nothing on standard output, the status 1, and the work folder
// as it was: no new file, the old DATA.FIL and deck byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/zladder_harness.h"

namespace zl::test {
namespace {

// One command line that must be refused, with what its refusal has to say. The table kCases fills
// it by position, so the order of the fields matters: an entry that stops after the arguments gets
// with_outputs true and an empty says, and a new field belongs at the end with a default, or the
// existing entries shift.
struct RefusalCase {
  // Becomes the last part of the googletest name through case_name, so it must be unique within
  // kCases, not empty, and made of letters and digits, without spaces or hyphens.
  std::string name;
  // The arguments after the program's name, the subcommand first. Plain file names such as
  // DATA.FIL mean the files of the case's own work folder; files of the source tree are given
  // through source().
  Args args;
  // Whether the case also asks for every output file (deck, table, plot),
  // none of which may then be written.
  bool with_outputs = true;
  // A part of the refusal's line, where the case's cause must be named
  // (empty: any one-line refusal).
  std::string says = {};
};

// Googletest finds this function by argument-dependent lookup when it describes a parameter, so it
// has to stay in the namespace of RefusalCase. It shows the case's own arguments, not the output
// options that the test may add after them.
void PrintTo(const RefusalCase& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << a << " ";
}

// Takes a snapshot that the test compares before and after the run: the path relative to `dir`
// mapped to the file's bytes. It goes down into subfolders, so a file left deeper in the folder
// shows up too. Times and permissions are not part of it.
std::map<std::string, std::string> folder_files(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    // A folder has no text to read, so it gets a fixed marker in place of one. That gives it an
    // entry of its own, and a folder which the command creates before it refuses counts as a new
    // entry just as a file does.
    files[std::filesystem::relative(e.path(), dir).string()] =
        e.is_regular_file() ? read_file(e.path()) : "<folder>";
  }
  return files;
}

// Holds no state: the test body builds its own work folder, so no case sees the files of another
// and the cases can run alone or in any order.
class RefusalTest : public testing::TestWithParam<RefusalCase> {};

// The steps depend on their order: fill the folder, take the snapshot, run the command, check its
// output, take the second snapshot and compare. Most checks are EXPECT, so a wrong status or
// message still lets the folder comparison run and one failing case reports everything that went
// wrong.
TEST_P(RefusalTest, OneLineStatusOneAndNoFileTouched) {
  const RefusalCase& c = GetParam();
  WorkFolder work;
  // The old files: the DATA.FIL of examples/elliptic5 (two finite
  // zeros, one at infinity) and a deck, CSV table and plot of an older run.
  work.write("DATA.FIL", read_file(source("examples/elliptic5/DATA.FIL")));
  // The deck and the plot carry the names that the added output options point to, so a refusal
  // that comes after an output was opened shows as changed bytes. The old table is named by no
  // option; it only has to survive. The contents are short because nothing but their bytes is
  // compared.
  work.write("old.cir", "* an older deck\n.end\n");
  work.write("old.csv", "frequency_hz,insertion_loss_db,return_loss_db,group_delay_s\n");
  work.write("old.svg", "<svg/>\n");
  // Must come after the last write above and before the run; a file written later would be
  // reported as one that the command created.
  const auto before = folder_files(work.path());
  // DATA.FIL, old.cir, old.csv and old.svg. With an empty folder the comparison at the end would
  // hold without showing anything, so the test stops here if the setup did not take place. Another
  // prepared file needs this count raised.
  ASSERT_EQ(before.size(), 4u);

  Args args = c.args;
  // Off in the cases that name their own --netlist, --csv or --plot, where the option would
  // otherwise be given twice, and also for `approx` and for the empty command line.
  if (c.with_outputs) {
    // Two existing files and one new name, so that both kinds of damage can be seen: an old file
    // overwritten or cut short, and a new file left behind.
    args.insert(args.end(), {"--netlist", "old.cir", "--csv", "new.csv", "--plot", "old.svg"});
  }
  const ProcessResult r = run_zladder_in(work.path(), args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // Searching backwards from position 0 can match only at position 0, so this is a test of the
  // prefix; a match further on gives npos and fails.
  EXPECT_EQ(r.err.rfind("zladder: ", 0), 0u) << r.err;
  // Needed before the next check: on an empty text find() returns npos, and size() - 1 wraps round
  // to the same value, so the two would compare equal and an empty refusal would pass as one line.
  ASSERT_FALSE(r.err.empty());
  // The first line break is the last character, which means exactly one line, and a finished one.
  // For "zladder: x\n" both sides are 10; a second line would make the left side smaller, and a
  // missing line break would make it npos.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  // An empty `says` is found at position 0, so cases without an expected text pass here.
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  EXPECT_FALSE(names_internals(r.err)) << r.err;
  const auto after = folder_files(work.path());
  // Walks the second snapshot, which finds new entries and changed ones. An entry that has
  // disappeared is not met in this loop; the count after it covers that.
  for (const auto& [name, text] : after) {
    const auto old = before.find(name);
    if (old == before.end()) {
      ADD_FAILURE() << "new file " << name << " (" << text.size() << " bytes) after: " << r.err;
    } else {
      // Compared inside EXPECT_TRUE so that a failure prints the file's name and the refusal, not
      // the two whole texts as EXPECT_EQ would.
      EXPECT_TRUE(text == old->second) << name << " changed after: " << r.err;
    }
  }
  // Catches a deleted file: three entries left of four differ in number though each of the three
  // is unchanged. If one is deleted and another created, the counts agree, but the loop has
  // already reported the new one.
  EXPECT_EQ(after.size(), before.size());
}

// A base to which a case adds its one bad option. DATA.FIL has two finite zeros, so the removal
// order 1,2 names both, and the three zeros with the one at infinity go with structures of three
// codes such as 1,1,2. This constant and the next must be defined above kCases, which copies them
// while the program's static objects are initialised in order of definition.
const Args kSynth = {"synth", "DATA.FIL", "--removal", "1,2"};
// The base for `design`. Some expected texts depend on its numbers: the self-resonance cases give
// 800 and 1000 Hz against the edge of 1000 Hz, and one quotes that edge in its message.
const Args kLowpass = {"design", "--ripple", "0.5", "--edge", "1000", "--stopband", "2000",
                       "--loss", "60"};

// Appends and does not replace: an option already in `base` would stand twice on the command line.
// Cases that must alter or drop a basic option go through asked() instead. `base` is copied, so
// the shared constants stay as they are.
Args with(const Args& base, const Args& more) {
  Args a = base;
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

using Changes = std::vector<std::pair<std::string, std::string>>;

// `command` asked for 0.5 dB up to 1000 Hz and 40 dB from 2000 Hz, each of
// `changes` in place of the option of its name (an empty value leaves the
// option out) or after the others.
Args asked(const std::string& command, const Changes& changes) {
  Changes options = {
      {"--ripple", "0.5"}, {"--edge", "1000"}, {"--stopband", "2000"}, {"--loss", "40"}};
  // Applied in order, and the search also covers options added by earlier changes, so when a name
  // comes twice the last value wins. band() relies on this to let its caller override what it sets
  // itself.
  for (const auto& [name, value] : changes) {
    const auto same = std::find_if(options.begin(), options.end(),
                                   [&](const auto& o) { return o.first == name; });
    if (same == options.end()) {
      options.emplace_back(name, value);
    } else {
      // Keeps the option's place in the list. An empty value is stored here like any other and is
      // dropped only when the arguments are put together below.
      same->second = value;
    }
  }
  Args a = {command};
  for (const auto& [name, value] : options) {
    // For example, `design` with --ripple empty and --reflection 20 becomes: design --edge 1000
    // --stopband 2000 --loss 40 --reflection 20. Since empty means left out, an option with an
    // empty value cannot be asked for this way; the case PrecisionEmpty uses with() for that.
    if (!value.empty()) a.insert(a.end(), {name, value});
  }
  return a;
}

// A design of the band type `type` with these pass-band and stop-band edges.
Args band(const std::string& type, const std::string& edge, const std::string& stopband,
          const Changes& more = {}) {
  Changes changes = {{"--type", type}, {"--edge", edge}, {"--stopband", stopband}};
  // The caller's changes come last so that they win over the three above. For BandZerosGiven the
  // empty --loss removes the 40 dB and --zeros is added, which gives: design --ripple 0.5 --edge
  // 1000,3000 --stopband 1500,2000 --type bandstop --zeros 1.5.
  changes.insert(changes.end(), more.begin(), more.end());
  return asked("design", changes);
}

// The 2.45 GHz band-pass 100 MHz wide, whose smallest parts are not made.
Args narrow_band() {
  // The loss stays at the 40 dB of asked(). Two --eseries cases share this design: with --l-range
  // from 0.5nH the refusal names L1 at 154 pH, and with the default ranges it names a capacitance
  // below 100 fF. Changing the edges, the ripple or the impedance moves these values and so the
  // expected texts.
  return band("bandpass", "2.4GHz,2.5GHz", "2.3GHz,2.6GHz",
              {{"--ripple", "0.1"}, {"--impedance", "50"}});
}

// Each entry becomes a test of its own. The expected texts are parts of the command's messages,
// matched literally, so a message that is reworded has to be changed here as well. Where several
// causes could refuse the same line, the text shows that the intended one did. An entry that adds
// its own --netlist, --csv or --plot must set with_outputs to false.
const RefusalCase kCases[] = {
    // The answers of MODES and REALIZ.
    {"RemovalRepeated", {"synth", "DATA.FIL", "--removal", "1,1"}},
    {"RemovalTooLong", {"synth", "DATA.FIL", "--removal", "1,2,3"}},
    {"RemovalWithZero", {"synth", "DATA.FIL", "--removal", "0,2"}},
    {"RemovalNotANumber", {"synth", "DATA.FIL", "--removal", "1,x"}},
    {"StructureTooManyCodes", with(kSynth, {"--structure", "1,1,2,3"})},
    {"StructureTwoNotFollowedByThree", with(kSynth, {"--structure", "2,1,1"})},
    {"StructureWithoutTanks", with(kSynth, {"--structure", "2,3,2"})},
    {"StructureUnknownCode", with(kSynth, {"--structure", "1,1,4"})},
    // Structures and functions that no precision realizes, refused before
    // the extraction: a doubly terminated fifth order ending in a tank, and
    // an even order with no zero at infinity doubly terminated.
    {"StructureEndingInATankDoubly", with(kLowpass, {"--structure", "3,1,1"}), true,
     "--structure 3,1,1: doubly terminated it must end in 2 or 3 (a last code 1 adds"},
    {"StructureEndingInATankDoublyFromTheFile", with(kSynth, {"--structure", "3,1,1"}),
     true, "zero at infinity); give e.g. 1,1,2"},
    {"EvenOrderWithoutZeroAtInfinityDoubly",
     asked("design", {{"--edge", "1"}, {"--stopband", ""}, {"--loss", ""},
                      {"--zeros", "1.5,2.5"}, {"--infinity", "0"}}),
     true, "An even order with no zero at infinity has no doubly terminated ladder"},
    {"TerminationUnknown", with(kSynth, {"--termination", "triple"})},
    {"ImpedanceZero", with(kSynth, {"--impedance", "0"})},
    {"ImpedanceNegative", with(kSynth, {"--impedance", "-50"})},
    {"ImpedanceNotANumber", with(kSynth, {"--impedance", "50ohm"})},
    {"UnitUnknown", with(kSynth, {"--unit", "THz"})},
    {"PrecisionUnknown", with(kSynth, {"--precision", "64"})},
    {"EqualizeZero", with(kLowpass, {"--equalize", "0", "--step", "new-step.csv"}), true,
     "--equalize"},
    {"EqualizeAboveTheLimit", with(kLowpass, {"--equalize", "13"}), true, "1 to 12"},
    {"EqualizeNotANumber", with(kLowpass, {"--equalize", "many"}), true, "--equalize"},
    {"EqualizeAutoWithoutRipple", with(kLowpass, {"--equalize", "auto"}), true,
     "--delay-ripple"},
    {"DelayRippleZero", with(kLowpass, {"--equalize", "auto", "--delay-ripple", "0"}), true,
     "--delay-ripple"},
    {"DelayRippleNegative", with(kLowpass, {"--equalize", "auto", "--delay-ripple", "-1us"}),
     true, "--delay-ripple"},
    {"TimeZero", with(kLowpass, {"--time", "0", "--impulse", "new-impulse.csv"}), true, "--time"},
    {"TimeNegative", with(kLowpass, {"--time", "-2ms"}), true, "--time"},
    {"EqualizerOfASinglyTerminatedDesign",
     {"design", "--response", "butterworth", "--order", "4", "--edge", "1kHz", "--termination",
      "single", "--equalize", "2", "--step", "new-step.csv"},
     true, "singly terminated"},
    {"PrecisionInCapitals", with(kLowpass, {"--precision", "AUTO"}), true,
     "--precision \"AUTO\" is none of auto, 56, 113"},
    {"PrecisionEmpty", with(kLowpass, {"--precision", ""}), true,
     "--precision \"\" is none of auto, 56, 113"},
    {"SpecificationMissing", {"synth", "NONE.FIL"}, true, "Cannot read \"NONE.FIL\""},
    {"SpecificationIsAFolder", {"synth", "."}, true, "Cannot read \".\""},
    // A steep, nearly flat high-pass whose one zero leaves C1 below 0 at
    // both precisions: with every removal order tried, the refusal asks
    // for gentler requirements, not for a removal order.
    {"EveryRemovalOrderTried",
     {"design", "--type", "highpass", "--ripple", "0.028", "--edge", "1000000",
      "--stopband", "934579.439", "--order", "4", "--infinity", "2"},
     true,
     "Every removal order (1) gives an element not above 0 (the first: C1): no "
     "ladder of this structure; ask for a larger ripple or a wider transition band"},
    // REALIZ prints C1 below 0 for this removal when singly terminated.
    {"ElementBelowZero", {"synth", "DATA.FIL", "--removal", "2,1", "--termination", "single"}},
    // Files that cannot be written.
    {"NetlistInMissingFolder", with(kSynth, {"--netlist", "missing/deck.cir"}), false},
    {"CsvInMissingFolderAfterTheDeck",
     with(kLowpass, {"--netlist", "new.cir", "--csv", "missing/table.csv"}), false},
    {"PlotInMissingFolderAfterTheTable",
     with(kLowpass, {"--csv", "new.csv", "--plot", "missing/plot.svg"}), false},
    {"DeckInMissingFolderAfterTheSpecification",
     with(kLowpass, {"--output", "DATA.FIL", "--netlist", "missing/deck.cir"}), false},
    {"DeckOnAFolderAfterTheSpecification",
     with(kLowpass, {"--output", "DATA.FIL", "--netlist", "."}), false},
    // The response options.
    {"QInductorZero", with(kSynth, {"--q-inductor", "0"})},
    {"QCapacitorNegative", with(kLowpass, {"--q-capacitor", "-400"})},
    {"QAtZero", with(kLowpass, {"--q-inductor", "80", "--q-at", "0"}), true, "--q-at"},
    {"QAtNegative", with(kSynth, {"--q-inductor", "80", "--q-at", "-1MHz"}), true, "--q-at"},
    {"QAtNotANumber", with(kLowpass, {"--q-capacitor", "400", "--q-at", "edge"}), true,
     "--q-at"},
    {"QAtBareSiLetter", with(kSynth, {"--q-inductor", "80", "--q-at", "1M"}), true,
     "write 1MHz"},
    {"QAtInfinite", with(kLowpass, {"--q-inductor", "80", "--q-at", "inf"}), true, "--q-at"},
    {"QAtPastADouble", with(kLowpass, {"--q-inductor", "80", "--q-at", "1e400"}), true,
     "--q-at"},
    {"QAtWithoutQ", with(kLowpass, {"--q-at", "1000"}), true, "--q-at needs --q-inductor"},
    // The parts' parasitics: an inductor that resonates inside the pass band
    // (or at its edge) is no inductor there; no negative ESL or ESR.
    {"SrfInsideThePassBand", with(kLowpass, {"--l-srf", "800"}), true,
     "--l-srf: the self-resonance 800 Hz is not above the pass band's edge 1000 Hz"},
    {"SrfAtTheEdge", with(kLowpass, {"--l-srf", "1000"}), true, "pass band's edge"},
    {"SrfOfABandPassBelowItsUpperEdge",
     {"design", "--type", "bandpass", "--ripple", "0.5", "--edge", "1.8e9,2.2e9", "--stopband",
      "1.6e9,2.5e9", "--loss", "40", "--l-srf", "2e9"},
     true, "--l-srf: the self-resonance 2e+09 Hz is not above the pass band's edge 2.2e+09 Hz"},
    {"SrfOfAHighPassBelowItsEdge",
     {"design", "--type", "highpass", "--ripple", "0.5", "--edge", "1e6", "--stopband",
      "0.5e6", "--loss", "40", "--l-srf", "0.9e6"},
     true, "--l-srf: the self-resonance 900000 Hz is not above the pass band's edge 1000000 Hz"},
    {"SrfZero", with(kSynth, {"--l-srf", "0"}), true, "--l-srf"},
    {"SrfNotAFrequency", with(kLowpass, {"--l-srf", "high"}), true, "--l-srf"},
    {"EslNegative", with(kLowpass, {"--c-esl=-1nH"}), true, "--c-esl"},
    {"EslNotANumber", with(kLowpass, {"--c-esl", "1xH"}), true, "--c-esl"},
    {"EsrNegative", with(kSynth, {"--c-esr=-0.1"}), true, "--c-esr"},
    {"EsrInfinite", with(kLowpass, {"--c-esr", "inf"}), true, "--c-esr"},
    {"ParasiticsWithATimeResponse",
     with(kLowpass, {"--c-esl", "1e-9", "--time-figures"}), true, "parasitics"},
    {"ESeriesUnknown", with(kSynth, {"--eseries", "E7"})},
    // A part that is not made is not rounded to one: the element outside
    // the buildable range is named.
    {"ESeriesOutsideTheRange", with(narrow_band(), {"--eseries", "E24", "--l-range", "0.5nH,1uH"}),
     true, "--eseries: L1 = 154 pH is below the least inductance 500 pH"},
    {"ESeriesOutsideTheDefaultRange", with(narrow_band(), {"--eseries", "E24"}),
     true, "is below the least capacitance 100 fF"},
    {"LRangeMinAboveMax", with(kSynth, {"--l-range", "1uH,0.5nH"}), true, "MIN not below MAX"},
    {"LRangeEqualEnds", with(kLowpass, {"--l-range", "1uH,1uH"}), true, "MIN not below MAX"},
    {"LRangeNoUnit", with(kLowpass, {"--l-range", "0.5n,1u"}), true, "has no unit H"},
    {"LRangeBareNumbers", with(kSynth, {"--l-range", "1e-9,1e-6"}), true, "has no unit H"},
    {"LRangeFarads", with(kLowpass, {"--l-range", "1pF,1uF"}), true, "has no unit H"},
    {"LRangeNegative", with(kLowpass, {"--l-range", "-1nH,1uH"}), true, "negative"},
    {"CRangeZero", with(kLowpass, {"--c-range", "0pF,1uF"}), true, "not above 0"},
    {"CRangeOtherPrefix", with(kSynth, {"--c-range", "10fF,1uF"}), true, "prefix other than"},
    {"CRangeKiloPrefix", with(kLowpass, {"--c-range", "1pF,1kF"}), true, "prefix other than"},
    {"CRangeOneValue", with(kLowpass, {"--c-range", "1pF"}), true, "--c-range"},
    {"CRangeThreeValues", with(kLowpass, {"--c-range", "1pF,2pF,3pF"}), true, "--c-range"},
    {"CRangeNotANumber", with(kLowpass, {"--c-range", "pF,1uF"}), true, "--c-range"},
    {"CRangePastADouble", with(kLowpass, {"--c-range", "1pF,1e999uF"}), true, "--c-range"},
    {"ToleranceNegative", with(kLowpass, {"--tolerance", "-1"})},
    {"ToleranceHundred", with(kSynth, {"--tolerance", "100"})},
    {"TrialsZero", with(kSynth, {"--tolerance", "5", "--trials", "0"})},
    {"ToleranceZero", with(kLowpass, {"--tolerance", "0"}), true, "(0, 50]"},
    {"ToleranceKindAbove50", with(kLowpass, {"--tolerance", "C=2,L=51"}), true, "L=51"},
    {"ToleranceKindTwice", with(kLowpass, {"--tolerance", "C=2,C=3"}), true, "twice"},
    {"ToleranceNoKind", with(kLowpass, {"--tolerance", "C=2,5"}), true, "no kind"},
    {"EseriesKindUnknown", with(kLowpass, {"--eseries", "R=E12"}), true, "no kind of part"},
    {"EseriesOfAKindUnknown", with(kLowpass, {"--eseries", "C=E24,L=E7"}), true, "E7"},
    {"SnapWithoutSeries", with(kLowpass, {"--snap", "nearest"}), true, "--snap needs --eseries"},
    {"PartsUnknown", with(kLowpass, {"--eseries", "E12", "--parts", "three"}), true, "--parts"},
    {"SnapUnknown", with(kLowpass, {"--eseries", "E12", "--snap", "closest"}), true, "--snap"},
    {"PartsFileBadKind", with(kLowpass, {"--parts-file", source("tests/cli/parts_files/bad_kind.csv").string()}),
     true, "line 3: kind \"X\""},
    {"PartsFileBadTolerance",
     with(kLowpass, {"--parts-file", source("tests/cli/parts_files/bad_tolerance.csv").string()}), true,
     "line 3: tolerance_pct"},
    {"PartsFileBadUnit", with(kLowpass, {"--parts-file", source("tests/cli/parts_files/bad_unit.csv").string()}),
     true, "line 2: value"},
    {"PartsFileBadHeader",
     with(kLowpass, {"--parts-file", source("tests/cli/parts_files/bad_header.csv").string()}), true,
     "line 1"},
    {"PartsFileFieldOfTheOtherKind",
     with(kLowpass, {"--parts-file", source("tests/cli/parts_files/srf_on_capacitor.csv").string()}), true,
     "line 2: srf"},
    {"PartsFileMissing", with(kLowpass, {"--parts-file", "no-such-parts.csv"}), true,
     "no-such-parts.csv"},
    {"PartsFileAndEseries",
     with(kLowpass, {"--eseries", "E12", "--parts-file",
                     source("examples/parts14mhz/parts.csv").string()}),
     true, "one of them"},
    {"MaxLossNegative", with(kLowpass, {"--tolerance", "1", "--max-loss", "-0.5"}), true,
     "--max-loss"},
    {"MaxLossNotANumber", with(kSynth, {"--tolerance", "1", "--max-loss", "1dB"}), true,
     "--max-loss"},
    {"MaxLossInfinite", with(kLowpass, {"--tolerance", "1", "--max-loss", "inf"}), true,
     "--max-loss"},
    {"MaxLossNaN", with(kSynth, {"--tolerance", "1", "--max-loss", "nan"}), true, "--max-loss"},
    {"MaxLossPastADouble", with(kLowpass, {"--tolerance", "1", "--max-loss", "1e400"}), true,
     "--max-loss"},
    {"MaxLossWithoutTolerance", with(kLowpass, {"--max-loss", "1"}), true, "--max-loss"},
    {"PointsOne", with(kLowpass, {"--points", "1"})},
    {"FrequencyNegative", with(kSynth, {"--frequencies", "100,-5"})},
    // The work of the responses, refused before the design is computed.
    {"TrialsTimesPointsAboveTheBound",
     with(kSynth, {"--tolerance", "5", "--trials", "1000000"}), true,
     "lower --trials or --points"},
    {"PlotPointsAboveItsLimit", with(kLowpass, {"--points", "500000"}), true,
     "more than the plot holds (199199): lower --points"},
    // What the approximation refuses; approx would write DATA.FIL.
    {"ApproxRippleZero", asked("approx", {{"--ripple", "0"}}), false},
    {"ApproxRippleNegative", asked("approx", {{"--ripple", "-0.5"}}), false},
    {"ApproxStopbandAtEdge", asked("approx", {{"--stopband", "1000"}}), false},
    {"ApproxStopbandBelowEdge", asked("approx", {{"--stopband", "900"}}), false},
    {"ApproxLossMissing", asked("approx", {{"--loss", ""}}), false},
    {"ApproxEdgeNegative", asked("approx", {{"--edge", "-1000"}}), false},
    {"DesignRippleZeroWithOutput",
     asked("design", {{"--ripple", "0"}, {"--output", "DATA.FIL"}})},
    {"DesignStopbandNegative", asked("design", {{"--stopband", "-2000"}})},
    // The band types.
    {"TypeUnknown", asked("design", {{"--type", "allpass"}})},
    {"HighpassStopbandAboveEdge", band("highpass", "1000", "1500")},
    {"HighpassNegative", band("highpass", "-1000", "-500")},
    {"BandpassEdgesReversed", band("bandpass", "2000,1000", "500,3000")},
    {"BandpassStopEdgesReversed", band("bandpass", "1000,2000", "3000,500")},
    {"BandpassStopOverlapsPass", band("bandpass", "1000,2000", "1200,2500")},
    {"BandpassNegativeEdge", band("bandpass", "-1000,2000", "500,3000")},
    {"BandpassOneEdge", band("bandpass", "1000", "500,3000")},
    {"BandstopEdgesReversed", band("bandstop", "3000,1000", "1500,2000")},
    {"BandstopStopOverlapsPass", band("bandstop", "1000,3000", "900,2000")},
    {"BandZerosGiven",
     band("bandstop", "1000,3000", "1500,2000", {{"--loss", ""}, {"--zeros", "1.5"}})},
    // The ladder form and the catalogue indices.
    {"FormUnknown", with(kLowpass, {"--form", "t"}), true, "--form \"t\" is none of pi, tee, best"},
    {"FormInCapitals", with(kSynth, {"--form", "TEE"}), true, "--form \"TEE\""},
    {"ReflectionZero", asked("design", {{"--ripple", ""}, {"--reflection", "0"}}), true,
     "--reflection: 0 is not inside (0, 100)"},
    {"ReflectionHundred", asked("design", {{"--ripple", ""}, {"--reflection", "100"}}), true,
     "--reflection: 100 is not inside (0, 100)"},
    {"ReflectionNegative", asked("design", {{"--ripple", ""}, {"--reflection", "-20"}}), true,
     "--reflection"},
    {"ReflectionNotANumber", asked("design", {{"--ripple", ""}, {"--reflection", "20%"}}), true,
     "--reflection"},
    {"ReflectionWithRipple", asked("design", {{"--reflection", "20"}}), true,
     "--reflection and --ripple both give the pass-band ripple"},
    {"RippleNorReflection", asked("design", {{"--ripple", ""}}), true,
     "--ripple or --reflection is needed"},
    {"ApproxReflectionWithRipple", asked("approx", {{"--reflection", "20"}}), false,
     "--reflection and --ripple"},
    {"ThetaZero", asked("design", {{"--stopband", ""}, {"--theta", "0"}}), true,
     "--theta: 0 is not inside (0, 90)"},
    {"ThetaNinety", asked("design", {{"--stopband", ""}, {"--theta", "90"}}), true,
     "--theta: 90 is not inside (0, 90)"},
    {"ThetaNegative", asked("design", {{"--stopband", ""}, {"--theta", "-21"}}), true, "--theta"},
    {"ThetaNaN", asked("design", {{"--stopband", ""}, {"--theta", "nan"}}), true, "--theta"},
    {"ThetaWithStopband", asked("design", {{"--theta", "21"}}), true,
     "--theta and --stopband both give the stop band"},
    {"ApproxThetaAbove90", asked("approx", {{"--stopband", ""}, {"--theta", "120"}}), false,
     "--theta"},
    {"BandpassThetaWithStopband", band("bandpass", "1000,2000", "500,3000", {{"--theta", "30"}}),
     true, "--theta and --stopband"},
    // The command line itself.
    {"UnknownOption", with(kSynth, {"--colour", "red"})},
    {"NoSubcommand", {}, false},
};

// Without this the tests would be numbered by their place in the table, and adding an entry in the
// middle would rename those after it.
std::string case_name(const testing::TestParamInfo<RefusalCase>& i) { return i.param.name; }

// Runs the test body once for each entry of kCases, under names such as
// Inputs/RefusalTest.OneLineStatusOneAndNoFileTouched/RemovalRepeated, which can be given to
// --gtest_filter to run a single refusal.
INSTANTIATE_TEST_SUITE_P(Inputs, RefusalTest, testing::ValuesIn(kCases), case_name);

}  // namespace
}  // namespace zl::test
