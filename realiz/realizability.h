// Which structures of section codes realize a function, decided before any
// element is extracted, and why the others cannot.
//
// The function has NZ finite transmission zeros and M zeros at infinity
// (order 2*NZ + M). Codes, as in structure.h: 1 = shunt capacitor and a
// series branch of a capacitor and an inductor in parallel (one finite zero),
// 2 = shunt capacitor, 3 = series inductor.
//
// A structure realizes the function exactly when
//   - it has NZ + M codes, each 1, 2 or 3, exactly NZ of them 1;
//   - every 2 that has a successor is followed by a 3, and every 1 or 3 by a
//     1 or a 2 (a shunt capacitor is followed by a series element and a
//     series element by a shunt capacitor: two alike would merge into one);
//   - doubly terminated, it ends with a 2 or a 3.
// The last condition is one of the zeros at infinity. At infinite frequency
// a shunt capacitor is a short, a series inductor an open, and the tank of a
// code-1 section is its capacitor: the shunt capacitor of a code-1 section
// and the tank's capacitor form a capacitive divider with the next shunt
// capacitor, which stays finite, so a code-1 section adds no zero at
// infinity and the 2s and 3s give the M. A code-1 section at the load end
// has no shunt capacitor after its tank, only the load resistor: its own
// shunt capacitor then shorts the line at infinity and the ladder has M + 1
// zeros there where the function has M. The loss differs by decibels, and
// no precision mends it. A singly terminated ladder ends in a short after a
// series branch, into which the tank's capacitor passes a finite current at
// infinity: there a code-1 section may come last. Whether the first section
// is a series inductor or a shunt capacitor makes no difference: the same
// polynomials are read as an impedance or as an admittance, and the ladder
// is the dual one.
//
// So a doubly terminated ladder of these sections needs M >= 1: an even
// order with no zero at infinity (M = 0) realizes only singly terminated.
// Whether the order is even matters only through M (order = 2*NZ + M).
//
// These rules were found by realizing every code sequence of orders 2 to 9
// at 113 bits, elliptic, Chebyshev and typed-zero functions, singly and
// doubly terminated, and comparing the loss of each ladder with the closed
// form of the function (tests/realiz/realizability_test.cpp): the
// structures that these functions accept are exactly those whose loss
// agrees. Which removal order gives every element above 0 is a separate
// question that these rules do not decide.
//
// The refusals are one line each of at most 150 characters, worded for the
// options of the zladder command (--structure, --termination, --infinity):
// the structure as given (its first 6 codes), the cause, and what to give
// instead (a structure that realizes the function, when the line holds it,
// else the word to omit --structure, which gives that structure).
// REALIZ's dialogue does not use them: it asks for the structure again on
// its own terms.
#ifndef ZLADDER_REALIZ_REALIZABILITY_H_
#define ZLADDER_REALIZ_REALIZABILITY_H_

#include <optional>
#include <string>
#include <vector>

namespace zl {

// Why no structure of these sections realizes the function of NZ finite
// zeros and M zeros at infinity so terminated: the function with M = 0
// doubly terminated. nullopt when some structure realizes it. NZ and M
// negative, or no section at all, are refused too.
std::optional<std::string> function_refusal(int NZ, int M,
                                            bool doubly_terminated);

// A structure that realizes the function, the one taken when none is given:
// the NZ code-1 sections, then 2, 3, 2, ... for the M single elements.
// Doubly terminated it ends with a 2 or 3 whenever M >= 1. Empty for
// negative counts.
std::vector<int> default_codes(int NZ, int M);

// Why `codes` cannot realize the function, or nullopt when it does: the
// function's own refusal first, then the first rule above that the codes
// break, each line ending with a structure that would do.
std::optional<std::string> structure_refusal(int NZ, int M,
                                             bool doubly_terminated,
                                             const std::vector<int>& codes);

}  // namespace zl

#endif  // ZLADDER_REALIZ_REALIZABILITY_H_
