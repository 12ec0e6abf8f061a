// The design core: from requirements (`design`) or from a normalized
// specification (`synth`) to the ladder, its check against the design, the
// responses asked for beside it. No option parsing, no streams, no files,
// no paths: the caller parses, has the texts of the files it wants rendered
// (design/design_files.h), writes them and shows the result.
#ifndef ZLADDER_DESIGN_DESIGN_H_
#define ZLADDER_DESIGN_DESIGN_H_

#include <optional>
#include <string>
#include <vector>

#include "analysis/band_plan.h"
#include "approx/stop_mask.h"
#include "approx/approximation.h"
#include "approx/response_design.h"
#include "common/file_writer.h"
#include "design/band_ladders.h"
#include "design/coupled_form.h"
#include "design/filter_masks.h"
#include "design/form_names.h"
#include "design/ladder_check.h"
#include "design/ladder_synthesis.h"
#include "design/response_extras.h"
#include "synthesis/transfer_polynomials.h"
#include "design/time_delay.h"

namespace zl {

// The unit of the pass-band edge: REALIZ's letter, the name shown beside
// the figures in it, and hertz per unit (for the band types' edges).
struct EdgeUnit {
  std::string letter = "H";  // R, H, K or M (REALIZ's), or G for GHz
  std::string name = "Hz";
  double hertz_per_unit = 1;
};

// The arithmetic asked for: 56 bits (the digits of MODES and REALIZ), 113
// bits, or auto: the 56-bit ladder when its check agrees with the design
// and its loss is its function's to 5e-12 dB (design/precision_guarantee.h:
// its elements then within 1e-12 of the exact ones), else the 113-bit one
// (a numeric failure of the 56-bit synthesis, a root search that does not
// converge say, also leads to it).
enum class PrecisionChoice { kAuto, k56, k113 };

// "auto", "56" or "113".
const char* precision_choice_name(PrecisionChoice p);

// The answers of MODES and REALIZ, and the files beside the ladder.
struct LadderRequest {
  std::vector<int> removal;    // zero numbers of the file; empty: the default
  std::vector<int> structure;  // section codes; empty: the default
  Termination termination = Termination::kDouble;
  // kTee: the dual of the synthesized ladder (design/ladder_form.h); the
  // removal and the structure keep describing the pi form.
  LadderForm form = LadderForm::kPi;
  // The form by name (design/form_names.h): pi and tee set `form` as above;
  // best asks for explore's top candidate; a band ladder's name asks for
  // that equivalent band-pass ladder (design/band_ladders.h), `removal`
  // then being its order of removal (0, inf and the band-pass zeros).
  FormRequest form_asked;
  // A coupled-resonator form of a band-pass design (design/coupled_form.h)
  // in place of the exact ladder, which is then the pi form's.
  std::optional<CoupledFormRequest> coupled;
  // A band-pass design: every resonator to ground given this inductance by
  // Norton's transformations (design/norton.h); none: as synthesized.
  std::optional<double> resonator_henries;
  // Ohms as typed: REALIZ reads these digits, so the 56-bit ladder depends
  // on the text, not only on its value.
  std::string impedance = "50";
  EdgeUnit unit;
  PrecisionChoice precision = PrecisionChoice::kAuto;
  // Auto takes 113 bits at once where the 56-bit ladder is predicted to
  // fail (design/precision_prediction.h); false: it always tries 56 bits
  // first, as the test of the prediction does.
  bool predict_precision = true;
  // The circuit files asked for (their texts are rendered apart, by
  // design/design_files.h): what the notes of the ladder depend on.
  bool netlist = false, touchstone = false, schematic = false, ltspice = false;
  ResponseRequest responses;
  TimeDelayRequest time;  // the time responses and the equalizer
};

// `synth`: a ladder from the text of a DATA.FIL.
struct SynthRequest {
  std::string data_fil;
  LadderRequest ladder;
};

// `design`: a ladder from requirements. For the low-pass the edge and the
// stop-band edge of `approx` are in the unit of the edge; for the other
// types they are not used and the edges are given in hertz (the band
// plan's F1,F2 and F3,F4).
struct DesignRequest {
  FilterType type = FilterType::kLowPass;
  ApproxRequirements approx;
  std::vector<double> edges_hz, stop_edges_hz;  // the other types
  bool data_fil = false;  // the DATA.FIL asked for too
  LadderRequest ladder;
  // The response and its options beside `approx` (approx.ripple_db holds a
  // typed ripple only when ripple_given). The equal-ripple responses without
  // equal terminations or a load keep the z-domain path of MODES and REALIZ;
  // every other design runs the general synthesis at 113 bits
  // (design/general_design.h).
  ResponseKind response = ResponseKind::kElliptic;
  bool ripple_given = true;
  std::optional<Real113> edge_loss_db;  // flat responses; default the half-power point
  // The terminations of a doubly terminated even-order equal-ripple design:
  // equal (the transformation of an even order) when asked, or by default
  // unless `unequal_terminations` asks for the untransformed function and
  // its own load. design_filter sets `equal_by_default` for the default,
  // and `equal_refusal` when the default could not be had (why).
  bool equal_terminations = false;
  bool unequal_terminations = false;
  bool equal_by_default = false;
  std::string equal_refusal;
  std::string load;  // ohms as typed; "": the source's (or the function's own)
  // The side of the reflection zeros of a ladder of the general synthesis
  // (design/general_design.h); none: minimum phase, or what a load takes.
  // The z-domain path has the minimum-phase side alone.
  std::optional<RootChoice> reflection_zeros;
  // A low-pass stop-band mask whose design `approx` holds (checked, in the
  // unit of the edge): each segment's figures are given beside the design.
  std::vector<StopSegment> mask;
};

// The requirements a design was made from, or (`synth`) the stop band that
// the specification's zeros imply.
struct DesignRequirements {
  std::optional<double> stopband_edge;        // unit of the edge
  // The ladder's least loss from it up, as its deck measures it.
  std::optional<double> min_stopband_loss_db;
  // A mask's segments (ends in the unit of the edge, no high: to infinity)
  // with the design's least loss over each and its margin over the loss
  // asked, in dB.
  struct Segment {
    double low;
    std::optional<double> high;
    double loss_db, least_loss_db, margin_db;
  };
  std::vector<Segment> segments;
};

// A high-pass, band-pass or band-stop design: its type and, for the band
// types, centre and bandwidth in hertz.
struct BandInfo {
  std::string type;  // "highpass", "bandpass", "bandstop"
  std::vector<double> edges_hz, stop_edges_hz;
  std::optional<double> center_hz, bandwidth_hz;
  // The transmission zeros in hertz, ascending, each with the image z of the
  // prototype zero it comes from (a zero at 0 Hz or infinity is left out).
  std::vector<ZeroValue> zeros;
};

struct DesignOutput {
  std::string command;  // "synth" or "design"
  // The ladder; for the other types than the low-pass its network is the
  // transformed one, while its zeros stay the prototype's (those in hertz
  // are band->zeros).
  Synthesis synthesis;
  std::string unit_name;  // of synthesis.unit: "rad/s" for a prototype
  // The command's unit, in which the figures of a band type's hertz are
  // shown (a low-pass shows its own, unit_name).
  EdgeUnit shown_unit;
  std::optional<BandInfo> band;
  // A doubly terminated band-pass design: its pi prototype and band, from
  // which explore synthesizes the equivalent ladders.
  std::optional<BandPrototype> band_prototype;
  std::optional<DesignRequirements> requirements;
  FilterMasks masks;  // with the title
  LossCheck check;
  PrecisionChoice precision_requested = PrecisionChoice::kAuto;
  ResponseKind response = ResponseKind::kElliptic;
  bool equal_terminations = false;  // by the transformation of an even order
  bool equal_by_default = false;    // ... not asked for
  bool unequal_asked = false;       // --terminations unequal
  // Why the default equal terminations could not be had; "" when they were
  // or were not the default.
  std::string equal_refusal;
  bool load_given = false;          // --load, realized
  // A coupled-resonator form: what it is and how far off the function.
  std::optional<CoupledFigures> coupled;
  // What the approximation warns of (a least stop-band loss short of the
  // one asked for, say); the notes hold them too.
  std::vector<std::string> warnings;
};

// The greatest difference of the check's figures from the design's, in dB.
double check_difference_db(const LossCheck& c);

struct DesignResult {
  DesignOutput output;
  ResponseExtras extras;
  // The DATA.FIL of a design's z-domain synthesis; empty for synth and the
  // general synthesis.
  std::string data_fil;
  // The responses asked for, which the files' frequencies follow.
  ResponseRequest responses;
  // The time and delay figures of the ladder as the netlist holds it (with
  // the equalizer when one is asked); none when they could not be computed
  // and nothing of them was asked (a warning says why).
  std::optional<TimeDelayReport> time;
  // When the check finds the ladder off the design: the one line that
  // refuses the run (after the ladder has been shown). Empty otherwise.
  std::string refusal;
};

// Runs a design. Refused (bad input, one line) for requirements that
// approx, the band plan, the synthesis or the responses refuse. With
// PrecisionChoice::kAuto a note says which precision was used and why.
DesignResult design_filter(const DesignRequest& request);

// The DATA.FIL text of the z-domain synthesis of a request's requirements
// (the low-pass prototype's for the other types), as design_filter makes
// it. Refused as design_filter refuses the requirements.
std::string design_data_fil(const DesignRequest& request);

// Runs a synthesis of a DATA.FIL, checked against the stop band that its
// zeros imply.
DesignResult synthesize_specification(const SynthRequest& request);

// "singly terminated" or "doubly terminated".
std::string termination_words(const Synthesis& s);

// The transmission zeros as the table and the netlist list them: "1.5 kHz,
// 2.2 kHz; 1 at infinity" (a band type's in hertz, without the count).
std::string zeros_words(const DesignOutput& d);

// A frequency of the design for people (common/si_value.h's
// frequency_value): one in hertz of a band type in the command's unit, one
// of a low-pass in its own unit.
std::string band_frequency_words(const DesignOutput& d, double hz, int digits = 9);
// A frequency in hertz, in `unit` (with the prefix of hertz for Hz).
std::string frequency_words(const EdgeUnit& unit, double hz, int digits = 9);
std::string edge_frequency_words(const DesignOutput& d, double in_unit, int digits = 9);

// The line that refuses a ladder whose check disagrees: at 56 bits, that
// the precision falls short (--precision 113); at 113 bits, by how much
// and what no precision mends: the structure when one was given, else the
// function in this ladder form. At most 150 characters.
std::string disagreement_refusal(const DesignOutput& d, bool structure_given);

// The kind of the response as titles name it ("elliptic-type",
// "Chebyshev-type", "Butterworth", ...), and its pass band: "0.5 dB
// ripple", or for a flat response "3.0103 dB at the edge".
std::string response_words(const DesignOutput& d);
std::string pass_band_words(const DesignOutput& d);

// A figure as the titles, notes and comments show it: printf's %.*g.
std::string shown_figure(double x, int digits = 9);

// The one-line title of a design (the plot's, the netlist's).
std::string design_title(const DesignOutput& d);

// The netlist's comment lines: order, ripple, edge, zeros, terminations and
// `made_by`, what made it (a command line).
std::vector<std::string> netlist_comments(const DesignOutput& d, const std::string& made_by);

// Where a schematic fixes the loss of a constant Q (no LTspice part holds
// one): the pass band's centre in hertz, and the note that says so.
double schematic_q_hz(const DesignOutput& d);
std::string constant_q_words(const DesignOutput& d);

}  // namespace zl

#endif  // ZLADDER_DESIGN_DESIGN_H_
