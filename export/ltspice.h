// The ladder as an LTspice schematic (.asc, "Version 4"), drawn from the
// same layout as the SVG schematic (export/schematic_layout.h): the standard
// cap, ind, res and voltage symbols at the layout's pins, its wires, a ground
// flag "0" on each row's ground rail and a flag naming every line node
// ("in", "n1", ..., "out", and "src" between the source and its
// resistance), an `.ac` directive over the sweep and `.meas` directives of
// the insertion loss over every pass and stop band.
//
// The source's AC amplitude makes the output voltage read the loss: 1 V, or
// 2*sqrt(Rs/RL) with a source resistance and a load (the available power of
// the source then reaches the load as |V(out)|^2), so that -20*log10 of the
// output's magnitude is the insertion loss as analysis/network.h defines it,
// as the SPICE deck's (export/netlist.h) il_db is; the shorted far end reads
// Rs times the current of its 0 V source. The sub-circuit of the deck
// appears as the drawing itself: the same element names, values (15
// significant digits) and nodes, and the same simulator-only resistors: a
// DC path of kDcPathOhmsRatio times the larger termination to ground for
// each group of nodes that only capacitors reach (placed below the drawing
// and joined to the group's first node in it by flags), and at an open far
// end kDcPathOhmsRatio times the source resistance.
#ifndef ZLADDER_EXPORT_LTSPICE_H_
#define ZLADDER_EXPORT_LTSPICE_H_

#include <string>
#include <vector>

#include "analysis/network.h"
#include "export/netlist.h"
#include "export/schematic_layout.h"

namespace zl {

struct LtspiceOptions {
  std::string title;                  // a comment line on the sheet
  std::vector<std::string> comments;  // more comment lines
  // The sweep: `.ac dec N start_hz stop_hz`, N at least points_per_decade
  // and enough for `band_points` points over the narrowest pass band.
  double start_hz = 0;
  double stop_hz = 0;
  int points_per_decade = 100;
  int band_points = kBandPoints;
  // `.meas AC pass_max_<k> MAX <loss> FROM low TO high` over each pass band
  // and `.meas AC stop_min_<k> MIN <loss> ...` over each stop band, both
  // clipped to the sweep (a band the clipping empties is left out).
  std::vector<SweepBand> pass_bands, stop_bands;
  int max_row_width = SchematicOptions{}.max_row_width;
  // A delay equalizer after the ladder, drawn as the layout draws it
  // (export/schematic_layout.h), each coupled pair of coils a directive
  // "K<name> L<a> L<b> k".
  EqualizerCircuit equalizer;
};

// The points a decade that `.ac dec` is given at most.
inline constexpr int kMaxLtspicePointsPerDecade = 100000;

// The .asc text. Refused (bad input): what schematic_layout refuses; a
// constant Q (Element::q finite with loss_w 0), which no LTspice part holds
// (a Q fixed at a frequency is the inductor's Rser or the capacitor's Rpar;
// design fixes a constant Q's loss at the pass band's centre before drawing);
// a sweep whose ends are not finite numbers above 0 with the stop above the
// start; points a decade outside 1..kMaxLtspicePointsPerDecade; band points
// outside 3..kMaxBandPoints. Every inductor carries its Rser (0 when
// lossless: LTspice would otherwise give it a series resistance of its
// own). Text given by the caller is written with control characters as
// blanks.
std::string ltspice_asc(const Network& network, const LtspiceOptions& options);

// The output and the loss expression that the `.meas` directives use:
// "-20*log10(mag(V(out)))", or with a shorted far end
// "-20*log10(<Rs>*mag(I(VSHORT)))".
std::string ltspice_loss_expression(const SchematicLayout& layout,
                                    const Network& network);

}  // namespace zl

#endif  // ZLADDER_EXPORT_LTSPICE_H_
