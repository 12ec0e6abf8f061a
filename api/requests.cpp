/*
 * Turns the typed texts of a command's keys into request structs for the design core and runs
 * them. The synth, design, approx and explore entry points share the same readers: ladder_request
 * takes the answers common to all ladders, and approx_requirements, or mask_requirements for a
 * stop-band mask, takes those of the response. Keys that contradict each other are refused while
 * the request is built, and a ladder is realized only from a finished request. An empty text
 * generally means that a key was left out. The readers keep no state between calls and lean on
 * raise_bad_input not returning.
 */
#include "api/requests.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "analysis/band_plan.h"
#include "api/bare_unit.h"
#include "analysis/element_range.h"
#include "api/frequency_unit.h"
#include "api/response_request.h"
#include "api/stop_segments.h"
#include "approx/mask_design.h"
#include "common/bounded_read.h"
#include "common/data_file.h"
#include "common/failure.h"
#include "common/file_writer.h"
#include "common/quantity_name.h"
#include "analysis/element_range.h"
#include "design/band_ladders.h"
#include "design/coupled_form.h"
#include "design/form_names.h"
#include "design/handbook_index.h"
#include "design/ladder_form.h"
#include "design/option_values.h"

namespace zl {

namespace {

// removal best: the removal order and form of explore's top candidate.
constexpr const char* kBestRemoval = "best";

// The unit of the edge as the design core takes it.
EdgeUnit edge_unit(FrequencyUnit unit) {
  EdgeUnit e;
  // The letter has to be set before hertz_per_unit is called below, which looks the scale up by
  // that letter.
  e.letter = std::string(1, unit_letter_of(unit));
  e.name = unit_symbol(unit);
  e.hertz_per_unit = hertz_per_unit(e.letter);
  return e;
}

// The answers of MODES and REALIZ read from the keys, with the response
// request read before them.
LadderRequest ladder_request(const KeyTexts& k, ResponseRequest responses) {
  LadderRequest r;
  r.responses = std::move(responses);
  r.form_asked = parse_form(k.text("form"));
  r.form = prototype_form(r.form_asked);
  // The coupled-resonator forms of a band-pass (design/coupled_form.h).
  // (design's key: synth and explore take the forms without it)
  static const std::string kNoInductance;
  // Looks the key up in the command's table first, so the text is asked for only where the command
  // has such a key. Otherwise the reference binds to the static empty string, which outlives it,
  // and both tests below see no inductance.
  const std::string& inductance = key_spec(k.command(), "resonator_inductance") != nullptr
                                      ? k.text("resonator_inductance")
                                      : kNoInductance;
  if (r.form_asked.kind == FormKind::kCoupled) {
    CoupledFormRequest c;
    // The dereference holds only while every name that parse_form marks as kCoupled is also known
    // to coupled_form_kind; a new coupled form must be added to both.
    c.kind = *coupled_form_kind(r.form_asked.name);
    if (!inductance.empty()) {
      c.resonator_h = parse_element_value("resonator_inductance", inductance, 'H');
    }
    r.coupled = c;
  } else if (!inductance.empty()) {
    // The other forms: every resonator to ground by Norton's
    // transformations (design/norton.h), for a band-pass design.
    r.resonator_henries = parse_element_value("resonator_inductance", inductance, 'H');
  }
  const std::string& removal = k.text("removal");
  // An empty removal and "best" both leave r.removal unset. The two are told apart later in
  // realized(), which looks at the key's text again, so nothing in the request itself records that
  // "best" was asked for.
  if (!removal.empty() && removal != kBestRemoval) {
    // A band ladder has its own removal syntax, so the form must be parsed before this point; the
    // other forms take a plain list of whole numbers.
    r.removal = r.form_asked.kind == FormKind::kBandLadder
                    ? parse_band_removal(removal)
                    : whole_list(quantity("removal"), removal);
  }
  if (!k.text("structure").empty()) {
    r.structure = whole_list(quantity("structure"), k.text("structure"));
  }
  // An empty text matches neither name and is refused like a wrong one, so the key must arrive
  // here with a value. The same holds for precision below.
  const std::string& termination = k.text("termination");
  if (termination == "single") {
    r.termination = Termination::kSingle;
  } else if (termination == "double") {
    r.termination = Termination::kDouble;
  } else {
    raise_bad_input(quantity("termination") + " \"" + termination +
                    "\" is neither single nor double");
  }
  r.impedance = k.text("impedance");
  // The edge is not consulted here, hence the empty second argument. design_request overwrites
  // this unit with one found from the edge's text as well; synth_request keeps it.
  r.unit = edge_unit(command_unit(k.text("unit"), ""));
  const std::string& precision = k.text("precision");
  if (precision == "auto") {
    r.precision = PrecisionChoice::kAuto;
  } else if (precision == "56") {
    r.precision = PrecisionChoice::k56;
  } else if (precision == "113") {
    r.precision = PrecisionChoice::k113;
  } else {
    raise_bad_input(quantity("precision") + " " + quoted_text(precision) +
                    " is none of auto, 56, 113");
  }
  return r;
}

// Refuses, before anything is computed, two file keys that name the
// standard output ("-"), and one that does with json, whose object goes
// there too.
void check_standard_output(const KeyTexts& k, std::initializer_list<const char*> files) {
  // Holds the first key in the list whose text is the standard output's name. With netlist and csv
  // both "-", the loop stores netlist, then meets csv and refuses the pair by name. With netlist
  // alone it ends normally, and only the json flag can still clash.
  const char* first = nullptr;
  for (const char* key : files) {
    if (k.text(key) != kStandardOutputName) continue;
    if (first != nullptr) {
      raise_bad_input(quantity(first) + " - and " + quantity(key) +
                      " - cannot both go to the standard output");
    }
    first = key;
  }
  if (first != nullptr && k.flag("json")) {
    raise_bad_input(quantity("json") + " and " + quantity(first) +
                    " - cannot both go to the standard output");
  }
}

// The files of a ladder's run that can go to the standard output.
#define ZL_LADDER_FILES "netlist", "touchstone", "schematic", "ltspice", "csv", "plot", "step", "impulse"

// The two overloads let realized() serve both kinds of request: the argument's type decides which
// member of the ExploreRequest is filled, and the other keeps its default.
ExploreRequest explore_request_of(const SynthRequest& r) {
  ExploreRequest e;
  e.synth = r;
  return e;
}
ExploreRequest explore_request_of(const DesignRequest& r) {
  ExploreRequest e;
  e.design = r;
  return e;
}
// Overloads again, for the plain path of realized(): one ladder from a specification or from
// design requirements, with no ranking.
DesignResult ladder_of(const SynthRequest& r) { return synthesize_specification(r); }
DesignResult ladder_of(const DesignRequest& r) { return design_filter(r); }

// The ladder of a request with the removal given, or with removal best the
// one realize_best takes by rank.
template <class Request>
DesignResult realized(const Request& r, const KeyTexts& k) {
  // The plain path needs both tests: form best has to reach the ranking even when no removal was
  // typed. A rank typed on this path would have no effect, so it is refused rather than ignored.
  if (k.text("removal") != kBestRemoval && r.ladder.form_asked.kind != FormKind::kBest) {
    if (k.given("rank")) {
      raise_bad_input(quantity("rank") + " is for " + quantity("removal") + " best and explore");
    }
    return ladder_of(r);
  }
  ExploreRequest e = explore_request_of(r);
  // form best ranks by the buildable range first; removal best by spread.
  const char* by = r.ladder.form_asked.kind == FormKind::kBest ? "buildable" : "spread";
  // A typed rank wins over either default. When form and removal are both best, the form decides
  // and the default is "buildable".
  e.rank = parse_explore_rank(k.given("rank") ? k.text("rank") : by);
  return realize_best(e);
}

}  // namespace

// Builds the request of a ladder from a specification. The keys are read and the standard output
// is checked before specification_text runs, so a clash between keys is reported without touching
// the file.
SynthRequest synth_request(const KeyTexts& k, const SpecificationSource& spec) {
  const ResponseRequest responses = response_request(k);
  check_standard_output(k, {ZL_LADDER_FILES});
  SynthRequest r;
  r.ladder = ladder_request(k, responses);
  r.ladder.time = time_delay_request(k);
  ask_for_files(file_names(k), r.ladder);
  r.data_fil = specification_text(spec);
  return r;
}

namespace {

// The ripple typed, or that of the reflection coefficient typed: one of
// them.
Real113 ripple_requirement(const KeyTexts& k) {
  // Gives the ripple from exactly one of two keys: a reflection is converted, a ripple is read as
  // it stands, and both together or neither are refused. Callers for which the ripple is optional
  // must therefore test the texts before calling.
  if (!k.text("reflection").empty()) {
    if (!k.text("ripple").empty()) {
      raise_bad_input(quantity("reflection") + " and " + quantity("ripple") +
                      " both give the pass-band ripple: give one");
    }
    return ripple_of_reflection(k.text("reflection"));
  }
  if (k.text("ripple").empty()) {
    raise_bad_input(quantity("ripple") + " or " + quantity("reflection") + " is needed");
  }
  return real_option<Real113>(quantity("ripple"), k.text("ripple"));
}

// The stop-band edge over the pass-band edge of the modular angle typed,
// if one is.
std::optional<Real113> theta_ratio(const KeyTexts& k) {
  // The result is a pure ratio without a unit. The low-pass multiplies its edge by it, while the
  // other types turn it into stop-band edges through stop_edges_of_ratio. Refusing stopband here
  // is what keeps the two callers from overwriting a typed stop band.
  if (k.text("theta").empty()) return std::nullopt;
  if (!k.text("stopband").empty()) {
    raise_bad_input(quantity("theta") + " and " + quantity("stopband") +
                    " both give the stop band: give one");
  }
  return stop_ratio_of_theta(k.text("theta"));
}

// The response: `response`, or the chebyshev flag, its synonym for
// chebyshev.
ResponseKind response_kind(const KeyTexts& k) {
  // With neither key the response is elliptic. The flag together with response chebyshev is
  // accepted as saying the same thing twice; the flag with another response is refused.
  const std::string& response = k.text("response");
  if (response.empty()) {
    return k.flag("chebyshev") ? ResponseKind::kChebyshev : ResponseKind::kElliptic;
  }
  const ResponseKind kind = parse_response(response);
  if (k.flag("chebyshev") && kind != ResponseKind::kChebyshev) {
    raise_bad_input(quantity("chebyshev") + " and " + quantity("response") + " " + response +
                    " exclude each other");
  }
  return kind;
}

// The response's keys beside the requirements.
ResponseRequirements response_requirements(const KeyTexts& k, const ApproxRequirements& q) {
  ResponseRequirements r;
  r.kind = response_kind(k);
  r.approx = q;
  // True for a typed reflection too, since ripple_requirement turns that into a ripple.
  r.ripple_given = !k.text("ripple").empty() || !k.text("reflection").empty();
  if (!k.text("edge_loss").empty()) {
    r.edge_loss_db = real_option<Real113>(quantity("edge_loss"), k.text("edge_loss"));
  }
  const std::string& terminations = k.text("terminations");
  if (!terminations.empty()) {
    if (terminations != "equal" && terminations != "unequal") {
      raise_bad_input(quantity("terminations") + " " + quoted_text(terminations) +
                      " is neither equal nor unequal");
    }
    // Assigned only when the key was typed, so a design that says nothing about terminations keeps
    // the member's default.
    r.equal_terminations = terminations == "equal";
  }
  return r;
}

int whole_option(const std::string& option, const std::string& text) {
  // Reuses the list parser and then insists on one entry, so "5" gives 5 and a list of two is
  // refused. The size test must come before front(), which is undefined on an empty vector.
  const std::vector<int> v = whole_list(option, text);
  if (v.size() != 1) raise_bad_input(option + ": \"" + text + "\" is not one whole number");
  return v.front();
}

// The requirements with the edge and stop-band edge given (the prototype's
// for the other types than the low-pass); typed zeros in `unit` unless
// they name their own.
ApproxRequirements approx_requirements(const KeyTexts& k, const Real113& edge,
                                       const std::optional<Real113>& stopband,
                                       FrequencyUnit unit) {
  ApproxRequirements q;
  const ResponseKind kind = response_kind(k);
  // An equal-ripple response cannot do without a ripple, so ripple_requirement is called even when
  // nothing was typed and then raises the error. For the other kinds the ripple is optional and is
  // read only if one of its keys has a text.
  if (is_equal_ripple(kind) || !k.text("ripple").empty() || !k.text("reflection").empty()) {
    q.ripple_db = ripple_requirement(k);
  }
  q.edge = edge;
  q.stopband = stopband;
  if (!k.text("loss").empty()) q.loss_db = real_option<Real113>(quantity("loss"), k.text("loss"));
  if (!k.text("order").empty()) q.order = whole_option(quantity("order"), k.text("order"));
  if (!k.text("infinity").empty()) {
    q.infinity = whole_option(quantity("infinity"), k.text("infinity"));
  }
  q.chebyshev = kind == ResponseKind::kChebyshev;
  if (!k.text("zeros").empty()) {
    const std::vector<FrequencyText> zeros = frequency_list(quantity("zeros"), k.text("zeros"));
    q.zeros = frequencies_in_unit(quantity("zeros"), zeros,
                                  BareUnit(k).of("zeros", zeros, k.text("zeros")), unit);
  }
  // One of loss, order or zeros must fix the size of the filter. Order 5 without a loss passes;
  // infinity alone does not.
  if (!q.loss_db && !q.order && q.zeros.empty()) {
    raise_bad_input(quantity("loss") + " is needed unless " + quantity("order") + " or " +
                    quantity("zeros") + " is given");
  }
  return q;
}

// The edge, which approx and design need (the command's table requires it
// before a request is made; a script's request may leave it out).
void require_edge(const KeyTexts& k) {
  if (!k.given("edge")) raise_bad_input(quantity("edge") + " is required");
}

// A stop-band mask given, to a command that takes one.
bool mask_given(const KeyTexts& k) {
  return key_spec(k.command(), "stop") != nullptr && !k.text("stop").empty();
}

// The requirements of a stop-band mask: the order, zeros and zeros at
// infinity that approx/mask_design places for it, which the design then
// realizes as typed zeros; the stop band from the mask's lowest end.
ApproxRequirements mask_requirements(const KeyTexts& k, const Real113& edge, FrequencyUnit unit) {
  // The mask decides all of these itself, so a typed value would be either overwritten or in
  // conflict.
  for (const char* key : {"stopband", "theta", "loss", "order", "infinity", "zeros"}) {
    if (!k.text(key).empty()) {
      raise_bad_input(quantity("stop") + " and " + quantity(key) + " exclude each other");
    }
  }
  if (response_kind(k) != ResponseKind::kElliptic) {
    raise_bad_input(quantity("stop") + " is for the elliptic response");
  }
  ApproxRequirements q;
  q.ripple_db = ripple_requirement(k);
  q.edge = edge;
  const MaskDesign m = design_for_mask(q.ripple_db, edge, stop_segments(k, unit));
  // Takes the first segment as the lowest, which needs design_for_mask to return at least one and
  // to keep them in rising order.
  q.stopband = m.segments.front().segment.low;
  // The loss stays unset: these requirements do not go through approx_requirements, and the order
  // and zeros from the mask take its place.
  q.order = m.design.order;
  q.infinity = m.design.zeros_at_infinity;
  q.zeros = m.design.frequency;
  return q;
}

// The low-pass requirements with every frequency in `unit`: a value that
// names its own unit converted (exactly between the hertz units).
ApproxRequirements lowpass_requirements(const KeyTexts& k, FrequencyUnit unit) {
  const BareUnit bare(k);
  // Parses one frequency and converts it to the common unit. BareUnit supplies the unit for a
  // number typed without one.
  const auto in_unit = [&](const char* key) {
    const FrequencyText f = frequency_option(quantity(key), k.text(key));
    return frequency_in_unit(quantity(key), f, bare.of(key, {f}, k.text(key)), unit);
  };
  const Real113 edge = in_unit("edge");
  // Returns before stopband and theta are looked at; mask_requirements has already refused them
  // beside a mask.
  if (mask_given(k)) {
    return mask_requirements(k, edge, unit);
  }
  std::optional<Real113> ws;
  if (!k.text("stopband").empty()) ws = in_unit("stopband");
  // At most one of these two assignments runs, because theta_ratio refuses a typed stopband. With
  // an edge of 2 and a ratio of 1.5 the stop band starts at 3.
  if (const auto ratio = theta_ratio(k)) ws = edge * *ratio;
  return approx_requirements(k, edge, ws, unit);
}

}  // namespace

DesignRequest design_request(const KeyTexts& k) {
  // Found first, with the edge's text to help, because the requirements, the mask segments and
  // typed zeros below are all converted to it.
  const FrequencyUnit unit = command_unit(k.text("unit"), k.text("edge"));
  const ResponseRequest responses = response_request(k);
  check_standard_output(k, {"output", ZL_LADDER_FILES});
  DesignRequest r;
  r.ladder = ladder_request(k, responses);
  r.ladder.time = time_delay_request(k);
  ask_for_files(file_names(k), r.ladder);
  // Replaces the unit that ladder_request set without seeing the edge, so it must stay after that
  // call.
  r.ladder.unit = edge_unit(unit);
  r.type = parse_filter_type(k.text("type"));
  if (r.type == FilterType::kLowPass) {
    r.approx = lowpass_requirements(k, unit);
    if (mask_given(k)) {
      // The segments are read again in the same unit as r.approx.edge, so that the mask and the
      // edge can be compared directly.
      r.mask = checked_lowpass_mask(r.approx.edge, stop_segments(k, unit));
    }
  } else {
    if (mask_given(k)) {
      raise_bad_input(quantity("stop") + " is for the low-pass");
    }
    const BareUnit bare(k);
    // The other filter types keep their edges in hertz whatever the unit typed, and a key may hold
    // several, so the whole list is converted at once.
    const auto in_hz = [&](const char* key) {
      const std::vector<FrequencyText> items = frequency_list(quantity(key), k.text(key));
      return frequencies_hz(quantity(key), items, bare.of(key, items, k.text(key)));
    };
    r.edges_hz = in_hz("edge");
    if (!k.text("stopband").empty()) r.stop_edges_hz = in_hz("stopband");
    if (const auto ratio = theta_ratio(k)) {
      r.stop_edges_hz = stop_edges_of_ratio(r.type, r.edges_hz, *ratio);
    }
    // These types are designed from a low-pass prototype whose edge is 1. Its stop band is left
    // empty here, since the real one travels in r.stop_edges_hz.
    r.approx = approx_requirements(k, Real113(1), std::nullopt, unit);
  }
  r.data_fil = !k.text("output").empty();
  // Copies r.approx, so it has to follow both branches above.
  const ResponseRequirements rr = response_requirements(k, r.approx);
  r.response = rr.kind;
  r.ripple_given = rr.ripple_given;
  r.edge_loss_db = rr.edge_loss_db;
  r.equal_terminations = rr.equal_terminations;
  r.unequal_terminations = k.text("terminations") == "unequal";
  const std::string& side = k.text("reflection_zeros");
  if (!side.empty()) {
    if (side != "minimum" && side != "maximum") {
      raise_bad_input(quantity("reflection_zeros") + " " + quoted_text(side) +
                      " is neither minimum nor maximum");
    }
    r.reflection_zeros =
        side == "minimum" ? RootChoice::kMinimumPhase : RootChoice::kMaximumPhase;
  }
  r.load = k.text("load");
  return r;
}

namespace {

// A count typed as digits alone, at most `most`.
std::size_t count_option(const std::string& option, const std::string& text, std::size_t most) {
  // Digits are checked first because std::stoul would accept a leading minus sign and wrap it
  // round, and would throw on an empty text. Nine digits at most, 999999999, fit even a 32-bit
  // unsigned long. The limit counts characters, so ten digits are refused even when the leading
  // ones are zeros.
  const bool digits = !text.empty() && text.size() <= 9 &&
                      std::all_of(text.begin(), text.end(),
                                  [](char c) { return c >= '0' && c <= '9'; });
  if (!digits || std::stoul(text) > most) {
    raise_bad_input(option + ": " + quoted_text(text) + " is not a whole number from 0 to " +
                    std::to_string(most));
  }
  return std::stoul(text);
}

}  // namespace

std::string specification_text(const SpecificationSource& s) {
  // A text held in memory wins, and the path is then not read at all.
  if (s.text) return *s.text;
  return read_bounded_or_refuse(s.path, DataReader::kMaxFileBytes);
}

ApproxRun approx_run(const KeyTexts& k) {
  require_edge(k);
  check_standard_output(k, {"output"});
  ApproxRun run;
  // This command passes no unit key, so the unit comes from the edge's text alone. The run keeps
  // it because the requirements are expressed in it.
  run.unit = command_unit("", k.text("edge"));
  run.requirements = lowpass_requirements(k, run.unit);
  run.response = design_response(response_requirements(k, run.requirements));
  return run;
}

std::string approx_target(const KeyTexts& k) {
  return k.text("output").empty() ? std::string(kDataFileName) : k.text("output");
}

void refuse_response_data_fil(const KeyTexts& k, const ResponseDesign& r) {
  // Only a typed output is refused; without one the call simply returns.
  if (!k.text("output").empty()) {
    raise_bad_input(quantity("output") +
                    ": a DATA.FIL holds the equal-ripple functions of the interactive programs, "
                    "not this " + response_name(r.kind) + " design");
  }
}

DesignResult synth_result(const KeyTexts& k, const SpecificationSource& spec) {
  return realized(synth_request(k, spec), k);
}

DesignResult design_result(const KeyTexts& k) {
  // Checked before design_request, which already uses the edge's text to find the unit.
  require_edge(k);
  return realized(design_request(k), k);
}

DesignFileNames file_names(const KeyTexts& k) {
  DesignFileNames n;
  // Synth is the one command whose output key is not taken as the name of a DATA.FIL. A name left
  // empty asks for no file.
  if (k.command() != Command::kSynth) n.data_fil = k.text("output");
  n.netlist = k.text("netlist");
  n.schematic = k.text("schematic");
  n.ltspice = k.text("ltspice");
  n.csv = k.text("csv");
  n.plot = k.text("plot");
  n.step_csv = k.text("step");
  n.impulse_csv = k.text("impulse");
  n.touchstone = k.text("touchstone");
  return n;
}

ExploreRun explore_run(const KeyTexts& k, const std::optional<SpecificationSource>& spec) {
  // Keys that explore has no use for are refused rather than ignored, and before any request is
  // built.
  for (const char* key :
       {"output", "netlist", "schematic", "ltspice", "touchstone", "csv", "plot"}) {
    if (!k.text(key).empty()) {
      raise_bad_input("explore writes no files: " + quantity(key) + " is for design");
    }
  }
  // Even "best" is refused here, since ranking the removal orders is what explore does anyway.
  if (!k.text("removal").empty()) {
    raise_bad_input("explore realizes every removal order: " + quantity("removal") +
                    " is for design");
  }
  if (time_asked(k)) {
    raise_bad_input("explore compares ideal ladders: the time responses and the equalizer "
                    "are for design and synth");
  }
  ExploreRequest e;
  e.rank = parse_explore_rank(k.given("rank") ? k.text("rank") : "spread");
  // Both counts are read before the request is built, so a mistyped one is reported before the
  // exploration starts.
  const std::size_t top = count_option(quantity("top"), k.text("top"), 1000000);
  e.threads =
      static_cast<unsigned>(count_option(quantity("threads"), k.text("threads"), kMaxExploreThreads));
  if (spec) {
    // Exactly one source is allowed. A FILE fills e.synth and typed requirements fill e.design, so
    // explore receives one of the two.
    if (!k.text("edge").empty() || !k.text("ripple").empty() || !k.text("reflection").empty()) {
      raise_bad_input("explore takes requirements (" + quantity("ripple") + ", " +
                      quantity("edge") + ", ...) or a FILE, not both");
    }
    e.synth = synth_request(k, *spec);
  } else {
    if (k.text("edge").empty()) {
      raise_bad_input("explore needs the requirements (" + quantity("edge") + ", ...) or a FILE");
    }
    e.design = design_request(k);
  }
  // The exploration is not told about top; the number is handed back beside the full result for
  // the caller to apply.
  return {explore(e), top};
}

}  // namespace zl
