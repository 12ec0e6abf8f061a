// The SPICE deck of a ladder: a sub-circuit of its capacitors and inductors
// and a test bench that ngspice runs as it stands (`ngspice -b deck.cir`),
// writing the insertion loss over a frequency sweep to a data file.
#ifndef ZLADDER_EXPORT_NETLIST_H_
#define ZLADDER_EXPORT_NETLIST_H_

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/network.h"
#include "export/equalizer_circuit.h"

namespace zl {

// A frequency interval in Hz: low_hz may be 0, high_hz +infinity.
struct SweepBand {
  double low_hz = 0;
  double high_hz = 0;
};

// The least points a dense band of the sweep gets (its ends included): the
// pass band of a narrow band-pass is then drawn and checked point by point
// instead of by the two or three points a log sweep puts into it.
inline constexpr int kBandPoints = 200;

struct NetlistOptions {
  std::string title;                  // the deck's first line
  std::vector<std::string> comments;  // design lines, each written as "* ..."
  // (The loss of a finite Q is the model each element holds: Element::q
  // and Element::loss_w.)
  // The sweep: points per decade from start_hz to stop_hz, and within each
  // band of dense_bands (clipped to the sweep; no two overlap or touch) at
  // least band_points points.
  double start_hz = 0;
  double stop_hz = 0;
  int points_per_decade = 100;
  std::vector<SweepBand> dense_bands;
  int band_points = kBandPoints;
  // The data file that wrdata writes: a header line "frequency il_db", then
  // one line per point, the frequency in Hz and the insertion loss in dB. A
  // relative name is taken relative to the deck's folder (ngspice's
  // inputdir), whatever folder ngspice runs in.
  std::string data_file;
  // A delay equalizer after the ladder (export/equalizer_circuit.h); none
  // when empty. Its sections are the sub-circuit `zl_equalizer in out`,
  // between the ladder's output (node lout of the bench) and the load, so
  // that the loss and the phase at "out" are those of the cascade (each
  // section presents the load resistance to what drives it, so the ladder,
  // from a source resistance or an ideal source, sees its load). Only after
  // a ladder with a load (refused otherwise: bad input).
  EqualizerCircuit equalizer;
};

// Limits of the options: the sweep's points per decade and per dense band,
// the dense bands, and the length of the data file name.
inline constexpr int kMaxPointsPerDecade = 100000;
inline constexpr int kMaxBandPoints = 100000;
inline constexpr std::size_t kMaxDenseBands = 16;
inline constexpr std::size_t kMaxDataFileName = 1024;

// The deck:
//   - the title line, then the comment lines, and when some value lies
//     outside what ngspice solves, the ngspice_range_note as a comment;
//   - `.subckt zladder in out` with every element of the network as
//     <name> <from> <to> <value>, values as plain SI numbers with 15
//     significant digits (no scale suffixes); with a finite Q, an inductor
//     gets a series loss resistor through an internal node (its name unlike
//     every other node's) and a capacitor a parallel one, as the element's
//     model says (analysis/network.h), and a comment line says which:
//       constant Q (loss_w = 0): r={k*max(hertz,g)} with k = 2*pi*L/Q, and
//       r={1/(k*max(hertz,g))} with k = 2*pi*C/Q, which ngspice evaluates
//       at every frequency of the AC analysis, so that the deck holds
//       wL/Q and wC/Q exactly where the analysis does; g, a millionth of
//       the sweep's start, is below every swept frequency and only keeps
//       the operating point (hertz = 0) finite;
//       loss fixed at loss_w: loss_w*L/Q and Q/(loss_w*C) ohms;
//     every group of nodes that has no DC path to ground gets a
//     resistor of kDcPathOhmsRatio times the larger termination to ground,
//     so that ngspice finds an operating point (series capacitors of
//     high-pass and band-pass ladders); `.ends`;
//   - the bench: a 1 V AC source, the source resistance (none for an ideal
//     voltage source, source_ohms 0: the source is then at "in" and the
//     loss 20*log10(|Vs|/|V(out)|)), the sub-circuit and
//     the far end: the load resistor; for an open end a resistor of
//     kDcPathOhmsRatio times the source resistance (a DC path, said in a
//     comment); for a short end a 0 V source whose current is the output.
//     The output is node "out", or "in" when no element reaches "out" (a
//     ladder without a series arm);
//   - a .control block that sweeps the frequency in ascending, disjoint
//     pieces: `ac dec` at points_per_decade between the dense bands (`ac
//     lin 3` for a gap shorter than a step of it), and
//     over each dense band `ac dec` when that gives band_points points,
//     else, for a band narrower than an octave, `ac lin` of band_points
//     points, and for a wider one `ac dec` at the density that gives them.
//     After each piece it computes the insertion loss in dB as the FarEnd
//     comment of analysis/network.h defines it and appends it with the
//     frequency to the data file (one header line, then the rows of every
//     piece, in ascending frequency), and ends ngspice with status 1 as
//     soon as a piece fails (a failed analysis, a loss that cannot be
//     evaluated, an infinite or NaN loss: the file then holds the pieces
//     before it), else with status 0 after the last; `.end`.
// Text given by the caller (title, comments) is written with every control
// character replaced by a blank, so that it stays on its line.
//
// Refused (bad input): an element name that does not start with C (a
// capacitor) or L (an inductor) or that holds anything but letters, digits
// and '_'; two element names or two node names that SPICE (which ignores
// case) cannot tell apart; a node name that is empty, holds anything but
// letters, digits and '_', or is "gnd" (another name of ground in ngspice);
// an element whose ends are the same node; a value, Q, resistance or frequency that is not a
// finite number above 0 (Q may be +infinity); a sweep whose stop is not above
// its start; points per decade outside 1..kMaxPointsPerDecade; more than
// kMaxDenseBands dense bands, one whose low end is not finite and at least
// 0 or whose high end is not above its low end (NaN included), two that
// overlap or touch; band points
// outside 3..kMaxBandPoints (ngspice's `ac lin 2` gives one point); a data file
// name that is empty, longer than kMaxDataFileName, or holds anything but
// lower-case letters, digits, blanks and ._-+/,=@%~ (ngspice would read a
// quote, '$' or a backslash as part of its command language, and it reads
// every name in lower case).
inline constexpr double kDcPathOhmsRatio = 1e9;
std::string netlist_text(const Network& network, const NetlistOptions& options);

// The values, in farads, henries and ohms, that ngspice solves as the deck
// poses them. Found by scaling the impedance level (R and L times k, C over
// k) and the frequency (L and C over s, the sweep times s) of a fifth-order
// elliptic ladder of 50 ohms and 1 MHz, and comparing ngspice's loss with
// the unscaled one: it agreed within 1e-11 dB for k and s from 1e-280 to
// 1e280 in steps of 1e20 (values from 8e-286 to 5e281), and was wrong, with
// status 0 and nothing said, where values reached 8e-306 (k = 1e-300, by
// 0.03 dB), 5e-309 (s = 1e300, by 68 dB) or 5e301 (k = 1e300, by 68 dB).
// The range keeps 30 decades from where it failed; the decks of prototypes
// near its ends agree with their closed form. The designs of zladder lie
// far within it (those of 56 bits hold the values of a Real, about 3e-39
// to 2e38; at 113 bits an edge of 1e30 MHz and 1e-38 ohm give 1.7e-75 H):
// the check is for the decks of networks from elsewhere.
inline constexpr double kNgspiceLeastValue = 1e-250;
inline constexpr double kNgspiceGreatestValue = 1e250;

// The elements and terminations of `network` whose values lie outside
// [kNgspiceLeastValue, kNgspiceGreatestValue], as "C1 = 1e-260" (the
// terminations as "source 1e+300 ohm", "load ..."), in network order; empty
// when ngspice can solve them all.
std::vector<std::string> values_outside_ngspice(const Network& network);

// The note that says so, "element values outside what ngspice solves
// (1e-250 to 1e+250): C1 = 1e-260"; empty when there are none.
std::string ngspice_range_note(const Network& network);

// The data file of a deck at `deck`: its name with ".loss.txt" in place of
// its extension, in lower case (ngspice reads names so) and with every
// character that ngspice would misread replaced by '_': "Filter(1).cir"
// gives "filter_1_.loss.txt", which ngspice writes beside the deck.
std::string default_data_file(const std::filesystem::path& deck);

// netlist_text written to `path` by the writer of every file
// (common/file_writer.h: whole or not at all, a link's target written, a
// device written through, a folder or read-only file refused); an empty
// options.data_file becomes default_data_file(path).
void write_netlist(const std::filesystem::path& path, const Network& network,
                   const NetlistOptions& options);

// The text write_netlist writes to `path` (its data file defaulted), for a
// caller that writes several files together.
std::string netlist_file_text(const std::filesystem::path& path,
                              const Network& network,
                              const NetlistOptions& options);

}  // namespace zl

#endif  // ZLADDER_EXPORT_NETLIST_H_
