/*
 * Holds the rows that say which keys the four subcommands take, and answers lookups over them by
 * subcommand and key name. A row carries a mask of subcommand bits; command_bit turns a Command
 * into its one bit, and the lookups walk the table from the top and test that bit against the
 * mask. They hand out pointers into the constant table, so callers own nothing and may keep and
 * compare them. A key may stand in two rows with different kinds or help, and the masks of such
 * rows must not overlap, since a lookup stops at its first match.
 */
#include "api/key_table.h"

#include <cstring>

namespace zl {

namespace {

// The values are the separate bits 1, 2, 4 and 8, so they combine with |. D | X is 12: a row for
// design and explore that approx (1) and synth (2) pass over.
constexpr unsigned A = kApproxBit, S = kSynthBit, D = kDesignBit, X = kExploreBit;
// 1 | 4 | 8 = 13, without synth's bit: 13 & 2 is 0, so synth has no ripple, loss or order key, and
// a lookup of one there finds nothing.
constexpr unsigned kRequirements = A | D | X;  // approx, design and explore
// 2 | 4 | 8 = 14, without approx's bit 1, so approx gets none of the rows that carry this mask. A
// key that approx shares, such as json, has a row of its own for it; adding A here would give
// approx two json rows.
constexpr unsigned kLadder = S | D | X;        // every command that makes a ladder

using K = KeyKind;

// In the order of the command's help: the requirements, the ladder's
// options, the responses', explore's own. A key whose help differs between
// approx and the others has a row for each, side by side.
const KeySpec kKeys[] = {
    // The requirements.
    {"ripple", K::kNumber, "dB", nullptr, "Pass-band ripple in dB", kRequirements},
    {"reflection", K::kNumber, "%", nullptr,
     "Reflection coefficient in percent, in place of {ripple} "
     "(ripple -10*log10(1 - rho^2) dB)",
     kRequirements},
    {"edge", K::kFrequency, "Hz", nullptr,
     "Pass-band edge (a frequency typed without a unit is in Hz, and refused when another "
     "names its unit)",
     A, A},
    {"edge", K::kFrequencyList, "Hz", nullptr,
     "Pass-band edge (F1,F2 for band-pass and band-stop)", D | X, D},
    {"stopband", K::kFrequency, "Hz", nullptr, "Stop-band edge", A},
    {"stopband", K::kFrequencyList, "Hz", nullptr,
     "Stop-band edge (F3,F4 for band-pass and band-stop)", D | X},
    {"theta", K::kNumber, "degrees", nullptr,
     "Modular angle in degrees, in place of {stopband} "
     "(the stop-band edge over the pass-band edge is 1/sin(theta))",
     A},
    {"theta", K::kNumber, "degrees", nullptr,
     "Modular angle in degrees, in place of {stopband}: "
     "the prototype's stop-band edge over its pass-band edge is 1/sin(theta)",
     D | X},
    {"loss", K::kNumber, "dB", nullptr, "Least stop-band loss in dB", kRequirements},
    {"order", K::kInteger, "", nullptr, "Fixed order", kRequirements},
    {"infinity", K::kInteger, "", nullptr, "Zeros at infinity", kRequirements},
    {"chebyshev", K::kFlag, "", nullptr, "All zeros at infinity ({response} chebyshev)",
     kRequirements},
    {"response", K::kChoice, "", nullptr,
     "elliptic (default), chebyshev, butterworth, bessel, legendre or "
     "inverse-chebyshev",
     kRequirements},
    {"edge_loss", K::kNumber, "dB", nullptr,
     "Loss at the edge in dB of butterworth, bessel, legendre and "
     "inverse-chebyshev, in place of {ripple} (default the half-power point, "
     "10*log10(2) = 3.0103 dB)",
     kRequirements},
    {"terminations", K::kChoice, "", nullptr,
     "equal: an even-order elliptic or Chebyshev function transformed "
     "so that the load equals the source",
     A},
    {"terminations", K::kChoice, "", nullptr,
     "equal or unequal: a doubly terminated even-order elliptic or Chebyshev "
     "design has equal ones by default (its function transformed so that "
     "the load equals the source); unequal keeps the untransformed "
     "function and its own load",
     D | X},
    {"reflection_zeros", K::kChoice, "", nullptr,
     "minimum (default) or maximum: the side of the reflection zeros of a "
     "ladder of the general synthesis (the other, mirrored ladder of the "
     "same loss)",
     D | X},
    {"load", K::kNumber, "ohm", nullptr,
     "Load in ohms (default: the source's); any load for butterworth, "
     "chebyshev, bessel and legendre",
     D | X},
    {"zeros", K::kFrequencyList, "Hz", nullptr,
     "Finite zero frequencies F1,F2,...", kRequirements},
    {"stop", K::kText, "", nullptr,
     "Stop-band segment F1..F2:LOSS (low-pass; F2 left out: to infinity), given once for each "
     "segment, in place of {stopband} and {loss}",
     D, 0, false, true},
    {"output", K::kFile, "", nullptr,
     "The DATA.FIL to write (default DATA.FIL; - standard output)", A},
    {"output", K::kFile, "", nullptr, "Also write the DATA.FIL to this file (- standard output)",
     D | X},
    {"type", K::kChoice, "", "lowpass", "lowpass, highpass, bandpass or bandstop", D | X},
    {"json", K::kFlag, "", nullptr, "One JSON object on standard output", A, 0, true},

    // The ladder.
    {"removal", K::kList, "", nullptr,
     "Order of zero removal, zero numbers of the file (e.g. 2,1), or "
     "best: the top candidate of explore by {rank}",
     kLadder},
    {"rank", K::kChoice, "", nullptr,
     "What {removal} best, {form} best and explore rank by: spread (the "
     "default; {form} best: buildable), inductance, sensitivity, yield (with "
     "{tolerance}) or buildable (every element in the range first, then spread)",
     kLadder},
    {"termination", K::kChoice, "", "double", "single or double", kLadder},
    {"structure", K::kList, "", nullptr,
     "Section codes (e.g. 1,1,2): 1 shunt C and series L-C tank, "
     "2 shunt C, 3 series L",
     kLadder},
    {"impedance", K::kNumber, "ohm", "50", "Source resistance in ohms", kLadder},
    {"unit", K::kChoice, "", nullptr,
     "Unit of the table and of frequencies typed without one: rad/s, Hz, kHz, MHz, GHz "
     "(default: the table in the edge's unit, and a frequency typed without one in Hz when "
     "no frequency names another unit, else refused: write its unit)",
     kLadder},
    {"precision", K::kChoice, "", "auto",
     "auto (56 bits when the check agrees, else 113), 56 or 113", kLadder},
    {"form", K::kChoice, "", "pi",
     "pi or tee, the dual ladder: a series arm first (low-pass: a "
     "series L, the zeros in shunt series L-C branches); best: the top "
     "candidate of explore by rank; band-pass: an equivalent ladder "
     "FIRST.LAST (e.g. shunt-c.series-l) as explore lists it; all-pole band-pass: "
     "coupled-c or coupled-l, parallel resonators coupled by series capacitors or "
     "inductors, tuned",
     kLadder},
    {"resonator_inductance", K::kText, "H", nullptr,
     "Every resonator's inductor of {form} coupled-c or coupled-l, with its unit "
     "(10nH; prefixes p, n, u, m; default twice the least that couples both "
     "terminations); of the other band-pass forms every resonator to ground's, by "
     "Norton's transformations",
     D},
    {"json", K::kFlag, "", nullptr, "One JSON object on standard output", kLadder, 0, true},
    {"netlist", K::kFile, "", nullptr, "Write a SPICE deck to this file (- standard output)",
     kLadder},
    {"schematic", K::kFile, "", nullptr,
     "Write the schematic as an SVG picture (- standard output)", kLadder},
    {"ltspice", K::kFile, "", nullptr,
     "Write the schematic as an LTspice .asc file (- standard output)", kLadder},
    {"touchstone", K::kFile, "", nullptr,
     "Write the S-parameters as a Touchstone file (.s2p) at the "
     "CSV table's frequencies (- standard output)",
     kLadder},

    // The responses.
    {"plot", K::kFile, "", nullptr, "Write the response as an SVG picture (- standard output)",
     kLadder},
    {"csv", K::kFile, "", nullptr, "Write the response as a CSV table (- standard output)",
     kLadder},
    {"points", K::kInteger, "", "1001",
     "Frequencies of the plot, and of the CSV and Touchstone tables' log grid "
     "(beside 200 over each pass and transition band) or {sweep}",
     kLadder},
    {"frequencies", K::kFrequencyList, "Hz", nullptr,
     "The CSV and Touchstone tables' frequencies (F1,F2,...)", kLadder},
    {"sweep", K::kFrequencyList, "Hz", nullptr,
     "START,STOP: the tables' frequencies a uniform sweep of {points} between "
     "them, in place of the band-aware default",
     kLadder},
    {"sweep_scale", K::kChoice, "", nullptr,
     "log or lin: the uniform sweep's spacing (default log; alone, over the "
     "plotted range)",
     kLadder},
    {"q_inductor", K::kNumber, "", nullptr, "Quality factor of the inductors", kLadder},
    {"q_capacitor", K::kNumber, "", nullptr, "Quality factor of the capacitors", kLadder},
    {"q_at", K::kFrequency, "Hz", nullptr,
     "Fix the loss of the Q at this frequency (default: constant Q)", kLadder},
    {"l_srf", K::kFrequency, "Hz", nullptr,
     "Self-resonant frequency of every inductor: a capacitance across it that "
     "resonates with it there",
     kLadder},
    {"c_esl", K::kText, "H", nullptr,
     "Series inductance (ESL) of every capacitor, in H or with its unit, e.g. 0.5nH", kLadder},
    {"c_esr", K::kNumber, "ohm", nullptr, "Series resistance (ESR) of every capacitor, in ohms",
     kLadder},
    {"l_range", K::kText, "H", nullptr,
     "MIN,MAX: the inductances parts are made in, e.g. 0.5nH,1uH (prefixes p, n, "
     "u, m; default 0.1nH,10H)",
     kLadder},
    {"c_range", K::kText, "F", nullptr,
     "MIN,MAX: the capacitances parts are made in, e.g. 0.1pF,1uF (prefixes p, n, "
     "u, m; default 0.1pF,10mF)",
     kLadder},
    {"eseries", K::kText, "", nullptr,
     "Standard values of E6, E12, E24, E48, E96 or E192 for every element, or per kind: "
     "C=E24,L=E12 (a kind not named keeps its exact values)",
     kLadder},
    {"snap", K::kChoice, "", nullptr,
     "best: the combination of neighbouring standard values that meets the mask with the "
     "largest margin, then the largest yield (default); nearest: each element's nearest value",
     kLadder},
    {"parts", K::kChoice, "", nullptr,
     "parallel: two standard parts for an element where one cannot come within 1 % (or its "
     "tolerance), capacitors in parallel and inductors in series (default: one part)",
     kLadder},
    {"parts_file", K::kText, "", nullptr,
     "Choose the standard values from the parts of this CSV file (header "
     "kind,value,tolerance_pct,q,q_at,srf,esr,esl)",
     kLadder},
    {"tolerance", K::kText, "%", nullptr,
     "Monte-Carlo yield with elements within +-PCT %, or per kind: C=2,L=5",
     kLadder},
    {"trials", K::kInteger, "", "1000", "Trials of the yield run", kLadder},
    {"seed", K::kInteger, "", "1", "Seed of the yield run", kLadder},
    {"ripple_margin", K::kNumber, "dB", "0.1",
     "Pass-band loss allowed above the ripple in the yield run (dB)", kLadder},
    {"step", K::kFile, "", nullptr,
     "Write the step response as a CSV table (time_s and the response normalized "
     "to the DC or pass-band gain; a band-pass: the carrier at its centre switched "
     "on) (- standard output)",
     kLadder},
    {"impulse", K::kFile, "", nullptr,
     "Write the impulse response as a CSV table (- standard output)", kLadder},
    {"envelope", K::kFlag, "", nullptr,
     "A band-pass's tables show the carrier's envelope in place of the carrier", kLadder},
    {"time", K::kText, "s", nullptr,
     "Span of the time tables in seconds (or with s, ms, us, ns; default: until "
     "the response has settled); their rows are {points}",
     kLadder},
    {"time_figures", K::kFlag, "", nullptr,
     "Show the step's figures (overshoot, rise, delay, settling) and the group "
     "delay's without a table",
     kLadder},
    {"equalize", K::kText, "", nullptr,
     "N all-pass lattice sections after the filter that flatten its group delay "
     "over the pass band (1 to 12), or auto: the fewest for {delay_ripple}",
     kLadder},
    {"delay_ripple", K::kText, "s", nullptr,
     "The greatest peak-to-peak group delay over the pass band for {equalize} auto "
     "(seconds, or with s, ms, us, ns)",
     kLadder},
    {"max_loss", K::kNumber, "dB", nullptr,
     "Greatest pass-band loss of a passing yield trial (dB; default: "
     "the ripple, or with a Q the nominal lossy ladder's greatest "
     "pass-band loss, plus {ripple_margin})",
     kLadder},

    // explore's own.
    {"top", K::kInteger, "", "10", "Candidates shown, best first (0: all)", X},
    {"threads", K::kInteger, "", "0", "Threads (0: one per core)", X},
};

}  // namespace

// Matches the whole name, letter for letter: "design" gives kDesign, while "Design", "des" and the
// empty text give none. The names here and in command_name must stay the same four, or a name
// printed by one would not be read back by the other.
std::optional<Command> command_named(std::string_view name) {
  if (name == "approx") return Command::kApprox;
  if (name == "synth") return Command::kSynth;
  if (name == "design") return Command::kDesign;
  if (name == "explore") return Command::kExplore;
  // Any other name, serve among them, ends here, so the caller has to test the result before using
  // it.
  return std::nullopt;
}

// The inverse of command_named. The texts are string literals, so the pointer stays valid and the
// caller frees nothing. key_texts.cpp builds strings straight from it, which is why it must not be
// null.
const char* command_name(Command c) {
  // With no default case, a compiler that warns about unhandled enumerators can point here, and at
  // command_bit, when a Command is added.
  switch (c) {
    case Command::kApprox: return "approx";
    case Command::kSynth: return "synth";
    case Command::kDesign: return "design";
    case Command::kExplore: return "explore";
  }
  // Reached when the value is none of the four enumerators, as after a cast from an integer; the
  // empty text can still be printed or appended.
  return "";
}

// Gives one bit, to be tested with & against a row's mask. For design it is 4: 4 & 12 is 4, a row
// of design and explore, and 4 & 1 is 0, a row of approx alone. A new Command needs a bit that no
// other has, and a place in the masks at the top.
unsigned command_bit(Command c) {
  switch (c) {
    case Command::kApprox: return kApproxBit;
    case Command::kSynth: return kSynthBit;
    case Command::kDesign: return kDesignBit;
    case Command::kExplore: return kExploreBit;
  }
  // A mask of 0 shares no bit with a row, so for a value outside the enumerators command_keys
  // comes back empty and both lookups give null.
  return 0;
}

// Filters the table in one pass and keeps its order, which makes the order of the rows part of the
// result. For approx the list starts ripple, reflection, edge, stopband; its edge is the
// single-frequency row, while design gets the row that takes a list. Command-only rows such as
// json are left in, so a caller that does not want them has to skip them itself.
std::vector<const KeySpec*> command_keys(Command command) {
  std::vector<const KeySpec*> keys;
  // By reference, so that the address taken below is that of the table's row. With a copy it would
  // be the address of a loop variable that is gone after the turn, and it would not match the
  // pointers that key_spec and key_row give.
  for (const KeySpec& k : kKeys) {
    if (k.commands & command_bit(command)) keys.push_back(&k);
  }
  return keys;
}

// Passes over command-only rows, so json gives null just as an unknown key does. The name must
// equal the row's in full, with underscores: "q_inductor" is found and "q-inductor" is not, so a
// caller has to convert the spelling first.
const KeySpec* key_spec(Command command, std::string_view key) {
  for (const KeySpec& k : kKeys) {
    // The mask test picks between two rows of one name. For theta and approx the first row matches
    // (1 & 1); for theta and explore it is passed over (1 & 8 is 0) and the second is returned (12
    // & 8 is 8). The names are compared by their characters, not by address, because one side is a
    // string_view.
    if ((k.commands & command_bit(command)) && !k.command_only && key == k.key) return &k;
  }
  return nullptr;
}

// KeyTexts checks its keys through this lookup, so a json flag can be stored there, while
// script_request goes through key_spec and does not find it.
const KeySpec* key_row(Command command, std::string_view key) {
  for (const KeySpec& k : kKeys) {
    if ((k.commands & command_bit(command)) && key == k.key) return &k;
  }
  return nullptr;
}

std::string help_text(const KeySpec& k, Spelling spell) {
  std::string text;
  for (const char* c = k.help; *c != '\0'; ++c) {
    // An opening brace with no closing one after it gives null here and is copied as an ordinary
    // character, so the loop does not run past the end of the text.
    const char* close = *c == '{' ? std::strchr(c, '}') : nullptr;
    if (close == nullptr) {
      text += *c;
      continue;
    }
    // For "{ripple}" close is 7 characters after c, so the name is 7 - 1 = 6 characters from c +
    // 1, without either brace. The view points into the help text and has no null at its end, so
    // `spell` must go by its length.
    text += spell(std::string_view(c + 1, static_cast<std::size_t>(close - c - 1)));
    // Leaves c on the closing brace, and the loop's ++c steps over it. Setting c to close + 1
    // would lose the character after the brace, such as the space in "{ripple} (default".
    c = close;
  }
  return text;
}

// The words are string literals, so the caller frees nothing. A new KeyKind needs a case here, or
// it is shown as an empty text.
const char* kind_words(KeyKind kind) {
  switch (kind) {
    case KeyKind::kFrequency: return "frequency";
    case KeyKind::kFrequencyList: return "frequency list";
    case KeyKind::kNumber: return "number";
    case KeyKind::kInteger: return "whole number";
    case KeyKind::kList: return "list";
    case KeyKind::kText: return "text";
    case KeyKind::kChoice: return "choice";
    case KeyKind::kFlag: return "flag";
    case KeyKind::kFile: return "file";
  }
  return "";
}

}  // namespace zl
