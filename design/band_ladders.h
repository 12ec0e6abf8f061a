// The equivalent band-pass ladders of a design: every canonic ladder of the
// band-pass function of its prototype (synthesis/bandpass_extraction.h),
// denormalized, named and chosen.
//
// A ladder is given by its order of removal of the zeros (0 for the zeros
// at 0, inf for those at infinity, 1, 2, ... for the finite band-pass zeros
// in ascending frequency) and starts with a shunt arm; its dual (at the
// source resistance, design/ladder_form.h) starts with a series arm and is
// asked for by its own name with the same order, as the tee form keeps the
// pi form's removal. Adjacent removals in one place make one arm: a shunt
// C and L in parallel ("lc"), a trap of a finite zero beside them ("+trap"),
// likewise in the line. Names: "<first>.<last>", each branch "shunt-" or
// "series-" and its words (design/form_names.h); elements are numbered by
// their branch from the source, "C3" and "L3" in branch 3, with "a", "b"
// when a branch holds two of a kind.
//
// The orders enumerated are every distinct one (the multiset permutations
// of the tokens) with each finite zero before the last whole removal of the
// pole it shifts, less those that only swap the two removals of one arm
// (the same ladder), less the one of today's pi ladder (an all-pole
// function's inf,0,inf,0,...: the transformed prototype itself).
#ifndef ZLADDER_DESIGN_BAND_LADDERS_H_
#define ZLADDER_DESIGN_BAND_LADDERS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/network.h"
#include "common/real.h"
#include "synthesis/bandpass_admittance.h"
#include "synthesis/bandpass_extraction.h"

namespace zl {

// The normalized pi prototype of a band-pass design and its band: what the
// equivalent ladders are synthesized from.
struct BandPrototype {
  Network network;                  // pi form, 1 ohm, edge 1 rad/s, a load
  std::vector<long double> values;  // its element values to more digits
  long double center_rad_s = 0;     // w0 = 2 pi sqrt(F1 F2)
  long double relative_bandwidth = 0;  // (F2 - F1) / sqrt(F1 F2)
  long double ohms = 0;             // the source resistance
};

// The band-pass function of a prototype, ready for its ladders.
struct BandFunction {
  BandAdmittance y;
  int M = 0;
  std::vector<WorkReal> zeros;  // normalized, ascending
  std::vector<bool> above;      // each above the centre
  Real113 bandwidth;
  long double center_rad_s = 0, ohms = 0;
  long double load_ohms = 0;  // the transformed prototype's load
  std::vector<BandCheckPoint> check_points;  // of the self-check, computed once
};

// Refused (bad input): a prototype that bandpass_admittance refuses, one
// without a zero at infinity (no zeros at 0 and infinity to order).
BandFunction band_function(const BandPrototype& p);

// The orders of the function (see above), in lexicographic order of their
// tokens (inf as -1): all of them while the tokens have at most
// kMaxBandOrderPermutations distinct permutations (every one is then looked
// at), else up to kBandOrderSample distinct ones drawn from `seed`
// (shuffles by SplitMix64, at most kBandOrderDraws of them), `sampled` set.
inline constexpr double kMaxBandOrderPermutations = 40320;  // 8!: the order-6 elliptic's 10080
inline constexpr std::size_t kBandOrderSample = 2000;
inline constexpr std::size_t kBandOrderDraws = 200000;
struct BandOrders {
  std::vector<std::vector<int>> orders;
  bool sampled = false;
};
BandOrders band_orders(const BandFunction& f, std::uint64_t seed = 1);

struct BandNetwork {
  Network network;  // denormalized, nodes assigned
  std::string form;  // its name
  std::vector<int> removal;
  Real113 self_check_db;
  // The load the order itself ends in, when Norton's transformations
  // (design/norton.h) moved it to the prototype's.
  std::optional<double> load_moved_from;
};

// The ladder of an order, shunt first, or its dual. An order that ends in
// another load than the transformed prototype's has it set to that one by
// Norton's transformations where its like pairs can (norton_load), else
// keeps its own. Refused as extract_band_ladder refuses.
BandNetwork band_network(const BandFunction& f, const std::vector<int>& removal, bool dual);

// The ladder of a name: with a removal, that order's (refused when it
// gives a ladder of another name: which); without one, of the orders that
// give that name the one of the smallest spread (the larger of the
// inductors' and the capacitors' largest over smallest value; ties: the
// first order). Refused (bad input): a name no order gives, and what
// band_network refuses of a removal given.
BandNetwork choose_band_ladder(const BandFunction& f, const std::string& name,
                               const std::vector<int>& removal);

// The larger of the inductors' and the capacitors' spread.
double band_spread(const Network& net);

// The dual of a shunt-first ladder (design/ladder_form.h, at the source
// resistance), named.
BandNetwork band_dual(const BandNetwork& n);

// The name of a band ladder from its branches (the pattern of
// design/form_names.h).
std::string band_form_name(const Network& net);

// True when a name asks for the dual of the shunt-first ladders: its first
// branch is a series arm.
bool band_form_is_dual(const std::string& name);

// --removal of a band ladder: "inf", "0" and zero numbers, comma-separated.
// Refused (bad input): anything else.
std::vector<int> parse_band_removal(const std::string& text);

}  // namespace zl

#endif  // ZLADDER_DESIGN_BAND_LADDERS_H_
