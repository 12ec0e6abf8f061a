// The S-parameters of a ladder as a Touchstone file (.s2p), the form that
// circuit and EM simulators, network analysers and S-parameter viewers read.
//
// The file holds S11, S21, S12 and S22 at every frequency given, in hertz,
// each as its real and imaginary part (RI) with 15 significant digits,
// referred to the ports' own resistances (analysis/scattering.h):
//   - equal references (within 1e-9, relative: the rounding of an odd-order
//     ladder's load; both are then the source resistance): Touchstone 1.1, the option line "# HZ S RI R <ohms>"
//     and lines "f S11 S21 S12 S22";
//   - unequal ones (an even-order ladder with its load, a singly terminated
//     ladder whose open or shorted port is referred to the other port's
//     resistance, said in a comment): Touchstone 2.0, with [Version] 2.0,
//     the option line, [Number of Ports] 2, [Two-Port Data Order] 12_21,
//     [Number of Frequencies], [Reference] with both resistances,
//     [Network Data], lines "f S11 S12 S21 S22" (the 12_21 order), [End].
// The comment lines ("! ") come first: the caller's, then the references.
#ifndef ZLADDER_EXPORT_TOUCHSTONE_H_
#define ZLADDER_EXPORT_TOUCHSTONE_H_

#include <string>
#include <vector>

#include "analysis/network.h"
#include "export/equalizer_circuit.h"

namespace zl {

struct TouchstoneOptions {
  // Lines of the comment block, without "! " (a line end or another byte
  // outside printable ASCII in one is written as '?', so that a comment
  // stays one line).
  std::vector<std::string> comments;
  // A delay equalizer after the ladder (export/equalizer_circuit.h): the
  // file then holds the cascade, the ladder's S-parameters followed by the
  // sections' (export/equalizer_scattering.h), port 2 at the equalizer's
  // output, and a comment says so. Only after a ladder with a load whose
  // resistance is the equalizer's (else bad input).
  EqualizerCircuit equalizer;
};

// The file's text ("\n" line ends). Refused (bad input): a network that
// check_network refuses, a frequency not finite and above 0, no frequency.
std::string touchstone_text(const Network& net, const std::vector<double>& frequencies_hz,
                            const TouchstoneOptions& options);

}  // namespace zl

#endif  // ZLADDER_EXPORT_TOUCHSTONE_H_
