// From a normalized specification to the element values of a ladder, with
// every answer of the two interactive programs given beforehand.
//
// At 56 bits the computation is exactly that of MODES and REALIZ: the
// specification is read from the text of DATA.FIL, the natural modes and the
// impedance polynomials are found, written into the text of DAT1.FIL and
// read back from it (so that its 16-digit rounding is the same), and both
// extraction passes run as REALIZ runs them; the element values equal the
// printed ones. At 113 bits the same steps run on Real113 without the text
// in between, and the frequency scale uses the true pi instead of REALIZ's
// single-precision one.
#ifndef ZLADDER_DESIGN_LADDER_SYNTHESIS_H_
#define ZLADDER_DESIGN_LADDER_SYNTHESIS_H_

#include <optional>
#include <string>
#include <vector>

#include "analysis/network.h"
#include "common/failure.h"
#include "common/real.h"
#include "modes/intake.h"
#include "realiz/report.h"

namespace zl {

enum class Termination { kSingle = 1, kDouble = 2 };
enum class Precision { k56 = 56, k113 = 113 };
// The ladder's form: kPi, the synthesis' own (a shunt capacitor first, the
// finite zeros in series parallel-LC tanks), or kTee, its dual
// (design/ladder_form.h: a series inductor first, the zeros in shunt
// series-LC branches).
enum class LadderForm { kPi, kTee };

struct SynthesisRequest {
  std::string data_fil;  // the text of DATA.FIL
  // The specification in 113 bits, when it is known more exactly than the
  // 16 digits of the text (a design from requirements); used at 113 bits.
  std::optional<BasicSpecification<Real113>> exact;
  std::vector<int> removal;  // zero numbers of the file; empty: the default
  Termination termination = Termination::kDouble;
  std::vector<int> structure;  // section codes; empty: the default
  std::string impedance = "50";  // ohms, as typed
  std::string unit = "H";        // R, H, K or M, as REALIZ takes them; G: GHz
  Precision precision = Precision::k56;
  // The pi of the frequency scale at 56 bits: REALIZ's single-precision one
  // (false), whose ladders have the interactive programs' digits, or the
  // true pi rounded to the Real (true), whose ladder has its pass-band edge
  // at the typed frequency, not 1e-7 (relative) beside it. 113 bits always
  // take the true pi.
  bool true_pi = false;
  // The share of the removal search's work bound this synthesis may spend:
  // two runs (56 bits, then 113) share one bound.
  double search_share = 1;
};

struct ModeValue {
  double re = 0, im = 0, q = 0;  // normalized to the pass-band edge
};

struct ZeroValue {
  double frequency = 0;  // in the unit of the edge
  double z = 0;          // image sqrt(1 - 1/omega^2)
};

struct SlotValue {
  int k = 0;
  SlotForm form = SlotForm::kCapacitor;
  double C = 0, L = 0;  // farads, henries
  double ZF = 0;        // kResonant: zero frequency, in the unit of the edge
  long double Cn = 0, Ln = 0;  // normalized: 1 ohm, edge 1 rad/s
};

struct Synthesis {
  int order = 0, NZ = 0, M = 0;
  double ripple_db = 0;
  double edge = 0;    // WP, in its unit
  std::string unit;   // "R", "H", "K", "M" or "G"
  double edge_rad_s = 0;  // W0 as the elements were scaled with it
  Termination termination = Termination::kDouble;
  Precision precision = Precision::k56;
  std::vector<int> removal;    // as used, zero numbers of the file
  std::vector<int> structure;  // as used
  double source_ohms = 0;
  std::optional<double> load_ohms;  // doubly terminated only
  std::optional<long double> load_ratio;  // RLOAD/RIN, doubly terminated
  std::vector<ZeroValue> zeros;     // in ascending frequency
  std::vector<ModeValue> modes;
  // The sections as the synthesis extracted them: those of the pi form,
  // whatever `form` says.
  std::vector<SlotValue> slots;
  LadderForm form = LadderForm::kPi;  // of `network`
  // An equivalent band-pass ladder's name (design/band_ladders.h), its
  // removal then the band-pass order (0, inf as -1, zero numbers); "" for
  // the pi and tee forms.
  std::string band_form;
  Network network;              // the elements as a circuit, nodes named
  std::vector<std::string> notes;  // what was chosen on the user's behalf
};

// The zeros of the file in ascending frequency (ascending z), as numbers
// 1..NZ of the file.
std::vector<int> zeros_by_frequency(const Specification& spec);

// The classical removal order: the lowest zero in the middle section and the
// others alternately outward, the second lowest after it, the third before
// it, and so on; zeros 1..5 in ascending frequency give 5,3,1,2,4.
std::vector<int> classical_removal(const Specification& spec);

// The shunt-capacitor-first structure: NZ code-1 sections, then 2, 3, 2, ...
// for the M single elements.
std::vector<int> default_structure(int NZ, int M);

// The ladder of the slots as a circuit, with the slots' normalized values
// (source 1 ohm, edge 1 rad/s): the low-pass prototype.
Network prototype_network(const Synthesis& s);
// The prototype's element values in long double, in element order.
std::vector<long double> prototype_values(const Synthesis& s);

// Runs the synthesis. A removal given must be a permutation of 1..NZ, a
// structure given must fit the function (realiz/realizability.h), the impedance must
// be above 0 and the unit one of REALIZ's letters. Without a removal, the
// classical order is tried first and then every other order (all of them up
// to seven zeros, the first 5040 beyond) until every element comes out
// above 0; the notes say so. The search moves on only from an order that
// gives an element not above 0, and ends, refused with a word on --removal,
// when its work (root-search iterations and a share for the rest of each
// attempt) reaches a fixed bound: a few seconds at most. A ladder with an
// element not above 0 is refused; when every order was tried, the refusal
// asks for gentler requirements instead. Failures of the numeric steps (a root
// search that does not converge, a division by zero) are raised as they are,
// at once, with the name of their step and their kind, whatever order
// they came from: the caller may retry at 113 bits.
Synthesis synthesize(const SynthesisRequest& request);

// The refusal of a ladder with an element not above 0 for the removal order
// given or for every order tried (bad input): at 56 bits this can be the
// rounding of a steep design, which the caller may retry at 113 bits.
class NoPositiveLadder : public Failure {
 public:
  explicit NoPositiveLadder(std::string message)
      : Failure(FailureKind::kBadInput, std::move(message)) {}
};

}  // namespace zl

#endif  // ZLADDER_DESIGN_LADDER_SYNTHESIS_H_
