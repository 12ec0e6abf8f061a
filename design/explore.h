// Every removal order of a design, in both ladder forms, realized, checked
// and ranked: the candidates a designer chooses among.
//
// Each order is realized exactly as `design --removal` (or `synth
// --removal`) of that order realizes it: the same design core, the same
// precision rule (auto: 56 bits when its check agrees, else 113), the same
// check; so a candidate's elements are bit for bit those of that run. The
// tee candidate of an order is the dual of its pi ladder
// (design/ladder_form.h), which has the same transfer function: no second
// synthesis. The orders are shared among threads by an atomic index and
// every result is stored at its order's place, so the candidates and their
// ranking are the same for any number of threads.
#ifndef ZLADDER_DESIGN_EXPLORE_H_
#define ZLADDER_DESIGN_EXPLORE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/yield_interval.h"
#include "design/design.h"

namespace zl {

// The orders that are realized: every permutation of 1..NZ up to
// kMaxAllOrders zeros (5040 of seven), beyond that kOrderSample distinct
// permutations drawn from `seed` (Fisher-Yates, SplitMix64), in
// lexicographic order. No finite zero: one, empty, order.
inline constexpr int kMaxAllOrders = 7;
inline constexpr std::size_t kOrderSample = 5040;
std::vector<std::vector<int>> removal_orders(int NZ, std::uint64_t seed);

// kBuildable: the candidates whose elements all lie in the buildable range
// first, each group by spread.
enum class ExploreRank { kSpread, kInductance, kSensitivity, kYield, kBuildable };

// "spread", "inductance", "sensitivity", "yield" or "buildable"; anything
// else is refused (bad input) as a value of --rank.
ExploreRank parse_explore_rank(const std::string& text);
const char* explore_rank_name(ExploreRank rank);

struct ExploreRequest {
  // Exactly one of the two: requirements (`design`) or a DATA.FIL
  // (`synth`). Their removal and form are set per candidate; their netlist,
  // plot, CSV and DATA.FIL output are not made. A tolerance in the
  // responses gives every candidate its yield.
  std::optional<DesignRequest> design;
  std::optional<SynthRequest> synth;
  ExploreRank rank = ExploreRank::kSpread;
  // 0: std::thread::hardware_concurrency(); never more than the orders or
  // kMaxExploreThreads.
  unsigned threads = 0;
  std::uint64_t sample_seed = 1;  // of the orders beyond seven zeros
  // The work the orders may take, in nanoseconds of one core summed over
  // the threads, charged per order by design/explore.cpp's cost table:
  // 8 s, so that a run with its output ends within 10 s on one core. A
  // run that would pass it keeps the orders realized before it was
  // reached, the same for any threads.
  double work_bound_ns = 8e9;
};

inline constexpr unsigned kMaxExploreThreads = 256;

// The figures of a realized ladder (every element above 0, its check
// agreeing with the design).
struct CandidateFigures {
  // Largest over smallest value of the inductors, of the capacitors (1
  // when there is one of the kind or none).
  double inductance_spread = 1, capacitance_spread = 1;
  double total_inductance = 0, total_capacitance = 0;  // henries, farads
  // The smallest and the largest element as a normalized value (an
  // inductor's reactance, a capacitor's susceptance times the resistance,
  // at the first pass-band edge: R0 the source resistance, or the load's
  // with an ideal voltage source), so that inductors and capacitors
  // compare; for a low-pass these are the prototype's values.
  double min_element = 0, max_element = 0;
  std::string min_element_name, max_element_name;
  // The largest |dIL/d(ln x)| over the pass band and the elements, in dB
  // per percent (design/sensitivity.h).
  double sensitivity_db_per_percent = 0;
  std::optional<double> yield;  // with a tolerance: 0 to 1
  // Its 95 % interval (analysis/yield_interval.h), with the yield.
  std::optional<YieldInterval> yield_interval;
  // The elements outside the request's buildable range, in ladder order
  // (empty: every element can be bought).
  std::vector<std::string> outside_range;
};

struct Candidate {
  std::vector<int> removal;
  LadderForm form = LadderForm::kPi;
  // An equivalent band-pass ladder (design/band_ladders.h): its name, its
  // removal then the band-pass order (inf as -1); "" for pi and tee.
  std::string band_form;
  // An equivalent ladder's load, and whether it is another than its form's
  // own (the pi's, or the tee's for a dual) where Norton's transformations
  // could not move it there: such ladders rank after every other.
  std::optional<double> load_ohms;
  bool load_differs = false;
  // A design of the general synthesis: the side of its reflection zeros
  // (its removal the synthesis' own, empty); none for the z-domain orders.
  std::optional<RootChoice> reflection_zeros;
  bool realizable = false;
  std::optional<CandidateFigures> figures;  // realizable ones only
  Precision precision = Precision::k56;     // of a realizable one
  // Not realizable: why (an element not above 0, the check, a numeric
  // failure at both precisions), one line.
  std::string reason;
  // Its place, from 1: ranked by yield, a candidate whose yield lies within
  // the 95 % interval of the first of its group shares that one's place (the
  // trials cannot tell them apart); else its position.
  std::size_t rank = 0;
};

struct ExploreResult {
  int NZ = 0;
  std::size_t orders = 0;  // realized; candidates = orders times the forms
  // A sample of the orders: more than seven zeros, or the work bound
  // reached (then `orders` says how many were kept).
  bool sampled = false;
  bool with_yield = false;  // a tolerance was given: the figures hold a yield
  // The candidates are a general design's two sides of the reflection
  // zeros in both forms (`orders` is then 2: the sides), not removal orders.
  bool reflection_sides = false;
  std::vector<LadderForm> forms;
  // A doubly terminated band-pass design: the orders of its equivalent
  // band-pass ladders looked at (each shunt first and its dual), whether
  // they are a sample; the realizable ones are among the candidates.
  std::size_t band_orders = 0;
  bool band_sampled = false;
  // Which coupled-resonator forms were not designed because they would
  // have passed the work bound, one line; "" when none was left out.
  std::string coupled_note;
  // What the candidates' terminations are, as design says it: equal by
  // default (the even order's function transformed), or why they could not
  // be had; "" otherwise.
  std::string terminations_note;
  // In rank order: realizable first, those whose load differs from their
  // form's own last among them, by the figure of the rank (spread:
  // the larger of the two spreads, ascending; inductance: the total
  // inductance, ascending; sensitivity: ascending; yield: descending), ties
  // by the removal order (lexicographic), then the form (pi first); then
  // the others by removal and form. Figures that agree to 32 bits (some
  // 9.6 digits) are ties: the spreads of the two forms of one order are
  // the same numbers but for their rounding.
  std::vector<Candidate> candidates;
};

// A design of a response that the general synthesis realizes (Butterworth,
// Bessel, Legendre, inverse Chebyshev) has for candidates the minimum- and
// the maximum-phase side of its reflection zeros, each in both forms.
// Refused (bad input): neither or both requests given, --terminations equal
// or a load (their side is the load's), --reflection-zeros (explore lists
// both), --rank yield without
// a tolerance, a Q or standard values asked for (the candidates are ideal
// ladders, their yield that of exact values), yields whose work (candidates
// times trials times points) would take more than 8 s on one core, and whatever the design core refuses for every order (the
// requirements, the options; the refusal of the first order is raised). A
// failure of one order only makes that candidate not realizable.
ExploreResult explore(const ExploreRequest& request);

// A candidate's form as --form names it, and its removal as --removal
// takes it.
std::string candidate_form_name(const Candidate& c);
std::string candidate_removal_text(const Candidate& c);

// Runs run(i) for the indices 0..n-1 on `threads` threads (1 or fewer:
// on this one); run returns true for a refusal of the whole run. Every
// index below the lowest refused one is run, indices above it may not be.
// Returns the lowest refused index (n: none), the same for any threads.
std::size_t run_until_refused(std::size_t n, unsigned threads,
                              const std::function<bool(std::size_t)>& run);

// The figures of a ladder: spreads, totals, normalized extremes, the worst
// sensitivity over the pass bands of the masks (16 points per band and
// order of the prototype, and the edges). No yield.
CandidateFigures candidate_figures(const Network& net, const FilterMasks& m,
                                   int order);

// `design --removal best` (or `synth`): the request's design realized with
// the removal order and the form of the top candidate of explore(request)
// by its rank, and a note that says which it took. Refused (bad input) as
// explore refuses, and when no candidate is realizable.
DesignResult realize_best(const ExploreRequest& request);

}  // namespace zl

#endif  // ZLADDER_DESIGN_EXPLORE_H_
