#include "design/design.h"

#include <algorithm>
#include <boost/math/constants/constants.hpp>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "analysis/band_transform.h"
#include "analysis/frequency_grid.h"
#include "approx/mask_design.h"
#include "approx/data_fil.h"
#include "approx/response_design.h"
#include "common/data_file.h"
#include "common/failure.h"
#include "common/quantity_name.h"
#include "common/si_value.h"
#include "design/band_sweep.h"
#include "design/general_design.h"
#include "design/ladder_form.h"
#include "design/norton.h"
#include "design/option_values.h"
#include "design/precision_guarantee.h"
#include "design/precision_prediction.h"
#include "design/single_termination_order.h"
#include "export/ltspice.h"
#include "export/netlist.h"
#include "export/schematic_svg.h"
#include "export/touchstone.h"

namespace zl {

namespace {

constexpr double kPi = 3.14159265358979323846;

double edge_hz(const Synthesis& s) { return s.edge_rad_s * (0.5 / kPi); }

// The power of ten of hertz in a unit letter of the edge (H, K, M, G);
// none for R (rad/s) or a letter that names no unit of hertz.
std::optional<int> hertz_exponent(const std::string& letter) {
  if (letter == "H") return 0;
  if (letter == "K") return 3;
  if (letter == "M") return 6;
  if (letter == "G") return 9;
  return std::nullopt;
}

// Hertz of a frequency in the unit of the edge, on the ladder's own scale.
double hz_of(const Synthesis& s, double f) { return f / s.edge * edge_hz(s); }

// The masks of a low-pass ladder, on its own frequency scale.
FilterMasks lowpass_masks(const Synthesis& s, std::optional<double> ws,
                          std::optional<double> amin_db) {
  FilterMasks m;
  m.pass_bands = {{0, edge_hz(s)}};
  m.amax_db = s.ripple_db;
  m.offset_db = reference_offset_db(s);
  for (const ZeroValue& z : s.zeros) m.zeros_hz.push_back(hz_of(s, z.frequency));
  if (ws) {
    m.stop_bands = {{hz_of(s, *ws), std::numeric_limits<double>::infinity()}};
    m.amin_db = amin_db;
  }
  m.plot_min_hz = 0.1 * edge_hz(s);
  m.plot_max_hz = 10 * (ws ? hz_of(s, *ws) : edge_hz(s));
  m.detail_max_hz = 1.1 * edge_hz(s);
  m.edge_hz = edge_hz(s);
  if (const std::optional<int> e = hertz_exponent(s.unit)) {
    m.lowpass_centre_hz = s.edge * std::pow(10.0, *e) / 10;
  }
  return m;
}

// The masks of a high-pass, band-pass or band-stop ladder from its plan.
FilterMasks band_masks(const Synthesis& s, const BandPlan& plan,
                       const std::vector<double>& zeros_hz,
                       std::optional<double> amin_db) {
  FilterMasks m = plan_sweep_masks(plan);
  if (m.stop_bands.empty()) amin_db.reset();
  m.amin_db = amin_db;
  m.amax_db = s.ripple_db;
  m.offset_db = reference_offset_db(s);
  m.zeros_hz = zeros_hz;
  const double elo = plan.edges.front(), ehi = plan.edges.back();
  const double span = ehi > elo ? ehi - elo : elo;
  m.detail_min_hz = std::max(0.0, elo - 0.25 * span);
  m.detail_max_hz = ehi + 0.25 * span;
  m.edge_hz = plan.edges.front();
  return m;
}

// A DATA.FIL text read at 113 bits.
BasicSpecification<Real113> specification_113(const std::string& data_fil) {
  return in_step("DATA.FIL", [&] {
    DataReader in("DATA.FIL", data_fil);
    return read_specification_as<Real113>(in);
  });
}

// The stop band that the finite zeros of a specification imply; empty
// without a finite zero.
std::optional<ZerosStopband> zeros_stopband(
    const BasicSpecification<Real113>& spec) {
  std::vector<Real113> z;
  for (int i = 1; i <= spec.NZ && i < kModesSize; ++i) z.push_back(spec.ZEROS[i]);
  return stopband_of_zeros(z, spec.M, spec.AMAX);
}

// The ripples that the check searches for: a prototype of the order, its
// selectivity the pass-band edge over the stop-band edge (`edge_ratio`,
// WS/WP; none: no finite zero).
RippleLayout ripple_layout(int order, const std::optional<Real113>& edge_ratio,
                           bool doubled) {
  RippleLayout r;
  r.order = order;
  if (edge_ratio && *edge_ratio > 1) r.selectivity = (1 / *edge_ratio).to_double();
  r.doubled = doubled;
  return r;
}

// The least stop-band loss that the output shows is the ladder's, as its
// deck measures it: the function's less the offset of the masks (the ripple
// that a singly terminated even order gives away, or the lift of a load that
// the shape does not imply).
void ladder_figures(DesignOutput& d) {
  if (d.requirements && d.requirements->min_stopband_loss_db) {
    *d.requirements->min_stopband_loss_db -= d.masks.offset_db;
  }
}

// The 113-bit specification of a design: its zeros in removal order as
// the file lists them (ascending), not rounded to the file's 16 digits.
BasicSpecification<Real113> exact_specification(const ApproxDesign& design,
                                                const ApproxRequirements& q) {
  BasicSpecification<Real113> spec;
  spec.NZ = static_cast<Count>(design.finite_zeros);
  for (std::size_t i = 0; i < design.z.size() && i + 1 < kModesSize; ++i) {
    spec.ZEROS[i + 1] = design.z[i];
  }
  spec.M = static_cast<Count>(design.zeros_at_infinity);
  spec.AMAX = q.ripple_db;
  spec.WP = q.edge;
  return spec;
}

std::optional<double> as_double(const std::optional<Real113>& x) {
  if (!x) return std::nullopt;
  return x->to_double();
}

SynthesisRequest synthesis_request(const LadderRequest& l) {
  SynthesisRequest r;
  // A band ladder's removal is its own; its prototype is the default one.
  if (l.form_asked.kind != FormKind::kBandLadder) r.removal = l.removal;
  r.structure = l.structure;
  r.termination = l.termination;
  r.impedance = l.impedance;
  r.unit = l.unit.letter;
  return r;
}

// The share of the removal search's work bound that one synthesis spends:
// auto's two runs share one bound, so that a run stays within its time.
double search_share(PrecisionChoice choice) {
  return choice == PrecisionChoice::kAuto ? 0.5 : 1.0;
}

// The ladder at the precision asked for: `at` synthesizes, transforms,
// masks and checks at one precision. Auto takes the 56-bit ladder when its
// check agrees and costs nothing more then; otherwise, or when the 56-bit
// synthesis fails in a numeric step or gives an element not above 0 (the
// rounding of a steep design can), the 113-bit one, and its note says
// why. Any other refusal of the input is the same at both precisions and is
// raised as it is.
// `words56` says what the 56-bit ladder is in its note. Auto keeps a 56-bit
// ladder whose check agrees only when `guarantee` (design/precision_guarantee.h)
// shows its loss to be its function's to kGuaranteeDb everywhere: a check
// that agrees to 1e-6 dB leaves steep, nearly flat designs with 5 to 7
// correct digits.
// `predicted` (design/precision_prediction.h) is auto's reason to take 113
// bits at once, for its note; empty: auto tries 56 bits first.
template <class At, class Guarantee>
DesignOutput at_chosen_precision(PrecisionChoice choice, const char* words56, At at,
                                 Guarantee guarantee, const std::string& predicted = "") {
  if (choice != PrecisionChoice::kAuto) {
    DesignOutput d = at(choice == PrecisionChoice::k56 ? Precision::k56
                                                       : Precision::k113);
    d.precision_requested = choice;
    return d;
  }
  if (!predicted.empty()) {
    DesignOutput d = at(Precision::k113);
    d.precision_requested = choice;
    d.synthesis.notes.push_back("113-bit arithmetic: " + predicted);
    return d;
  }
  std::string why;
  try {
    DesignOutput d = at(Precision::k56);
    if (d.check.agrees) {
      const GuaranteeCheck g = guarantee(d);
      if (g.holds) {
        d.precision_requested = choice;
        d.synthesis.notes.push_back(std::string("56-bit arithmetic") + words56 +
                                    ": its check agrees, and its loss is its function's "
                                    "to 5e-12 dB");
        return d;
      }
      why = "the 56-bit ladder's loss is off its function by " + shown_figure(g.worst_db, 3) +
            " dB at " + shown_figure(g.at_w, 6) + " times the edge";
    } else {
      why = "the 56-bit check disagreed by " + shown_figure(check_difference_db(d.check), 3) +
            " dB";
    }
  } catch (const NoPositiveLadder&) {
    why = "at 56 bits an element came out not above 0";
  } catch (const Failure& f) {
    if (f.kind() == FailureKind::kBadInput) throw;
    why = "the 56-bit synthesis failed (" + f.marked_line() + ")";
  }
  DesignOutput d = at(Precision::k113);
  d.precision_requested = choice;
  d.synthesis.notes.push_back("113-bit arithmetic: " + why);
  return d;
}

}  // namespace

std::string disagreement_refusal(const DesignOutput& d, bool structure_given) {
  const Synthesis& s = d.synthesis;
  if (s.precision == Precision::k56) {
    return "The loss of the realized ladder disagrees with the design by more "
           "than 1e-06 dB (the 56-bit arithmetic is not enough for this "
           "design: " +
           quantity("precision") + " 113)";
  }
  const std::string off = "The ladder's loss is off the design by " +
                          shown_figure(check_difference_db(d.check), 3) +
                          " dB at 113 bits: ";
  if (structure_given) {
    return off + "structure " + comma_list(s.structure) +
           " cannot realize this function; give another " + quantity("structure");
  }
  // Only the elliptic response takes zeros and their count at infinity.
  return off + "this form cannot realize it (order " + std::to_string(s.order) + ", " +
         std::to_string(s.M) + " at infinity); " +
         (d.command == "synth" ? std::string("change the file's zeros")
          : d.response == ResponseKind::kElliptic
              ? "change " + quantity("zeros") + " or " + quantity("infinity")
              : "change " + quantity("order") + " or the edges");
}

namespace {

const char* open_end_words(FarEnd end) {
  return end == FarEnd::kShort ? "far end shorted" : "far end open";
}

// The delay figures of every design (the rational H's group delay at some
// tens of points: a few microseconds), and the time responses and the
// equalizer when asked for. Anything asked must succeed; the delay figures
// that nothing asked for are left out, with a note, when the analysis
// cannot give them.
std::optional<TimeDelayReport> time_report(const Network& net, DesignOutput& d,
                                           const TimeDelayRequest& r) {
  if (r.time_asked() || r.equalize || r.equalize_auto) return analyze_time_delay(net, d.masks, r);
  try {
    return analyze_time_delay(net, d.masks, r);
  } catch (const Failure& f) {
    d.warnings.push_back(std::string("delay figures not computed: ") + f.what());
    d.synthesis.notes.push_back(d.warnings.back());
    return std::nullopt;
  }
}

// The responses and the notes beside the ladder, and the refusal of a
// ladder that the check finds off the design; `data_fil` is the z-domain
// synthesis' DATA.FIL, if any.
// The design chosen, refused (bad input) when its standard values asked
// for would lie outside the buildable range. Raised once the ladder is
// chosen, so that the refusal names that ladder's element (a refusal inside
// the search would only have sent it on to another function).
DesignResult refused_outside_range(DesignResult r) {
  if (!r.extras.range_refusal.empty()) raise_bad_input(r.extras.range_refusal);
  return r;
}

// The equivalent band-pass ladder asked for in place of the transformed
// prototype: its network, name and removal order, and a note of its load.
void set_band_ladder(DesignOutput& d, const LadderRequest& l) {
  if (!d.band_prototype) {
    raise_bad_input(quantity("form") + " " + l.form_asked.name +
                    ": the equivalent band-pass ladders are of a doubly terminated band-pass");
  }
  const BandFunction f = band_function(*d.band_prototype);
  BandNetwork n = choose_band_ladder(f, l.form_asked.name, l.removal);
  d.synthesis.network = std::move(n.network);
  d.synthesis.band_form = n.form;
  d.synthesis.removal = n.removal;
  d.synthesis.notes.push_back("form " + n.form + ", removal " + band_tokens_text(n.removal) +
                              ": an equivalent band-pass ladder of the prototype's function, "
                              "load " + shown_figure(d.synthesis.network.load_ohms, 6) + " ohm");
  if (n.load_moved_from) {
    d.synthesis.notes.push_back("load moved from " + shown_figure(*n.load_moved_from, 6) +
                                " ohm, where the order ends, by Norton's transformations of "
                                "like pairs");
  }
  d.synthesis.load_ohms = d.synthesis.network.load_ohms;
}

DesignResult finish(DesignOutput d, const LadderRequest& l, std::string data_fil) {
  DesignResult result;
  const Synthesis& s = d.synthesis;
  // A doubly terminated even order of these sections ends in a load that
  // differs from the source (the loss at w = 0 is the ripple).
  if (!d.load_given && s.order % 2 == 0 && s.termination == Termination::kDouble &&
      s.load_ohms && s.band_form.empty() && !l.resonator_henries &&
      std::fabs(*s.load_ohms - s.source_ohms) > 1e-9 * s.source_ohms) {
    if (d.unequal_asked) {
      d.synthesis.notes.push_back("load " + shown_figure(*s.load_ohms, 4) +
                                  " ohm: unequal terminations as asked, the even order's "
                                  "function untransformed");
    } else {
      d.synthesis.notes.push_back(
          "load " + shown_figure(*s.load_ohms, 4) +
          " ohm: an even order cannot have equal terminations in this form");
      if (is_equal_ripple(d.response) && d.command == "design") {
        d.synthesis.notes.push_back(
            d.equal_refusal.empty()
                ? quantity("terminations") +
                      " equal transforms the function of an even order so that "
                      "its load is the source's"
                : "equal terminations by default could not be had: " + d.equal_refusal);
      }
    }
  }
  // The convention of a singly terminated even order's pass band.
  if (d.masks.offset_db > 0) {
    const std::string r = shown_figure(d.masks.offset_db, 6);
    d.synthesis.notes.push_back("pass-band loss -" + r + " to 0 dB: a singly terminated even "
                                "order has 0 dB at w = 0 and a gain of " + r +
                                " dB at its ripple's peaks; the stop-band figures are the "
                                "ladder's own");
  }
  if (d.equal_terminations && d.equal_by_default && s.order % 2 == 0) {
    d.synthesis.notes.push_back(
        "equal terminations by default: the even order's function transformed so that its "
        "load is the source's (" +
        quantity("terminations") +
        " unequal keeps the untransformed function and "
        "its own load)");
  }
  d.masks.title = design_title(d);
  check_time_delay_request(l.time);
  // The parasitics' single resonances pass the highest frequencies (an
  // inductor's own capacitance shorts it, a capacitor's ESL opens it): a
  // step through them jumps at once, which no board shows, and its figures
  // would be the model's, not the filter's. The delay figures over the pass
  // band take the parasitics (transient/ladder_transfer.h).
  if (l.responses.parasitics.any() && (l.time.time_asked() || l.time.equalize || l.time.equalize_auto)) {
    raise_bad_input("The time responses and the equalizer are not computed with the parts' "
                    "parasitics (" + quantity("l_srf") + ", " + quantity("c_esl") + ", " +
                    quantity("c_esr") + "): their model passes a step's edge at once");
  }
  ResponseRequest responses = l.responses;
  if (l.time.delay_ripple_s && responses.yield_asked()) {
    responses.yield_delay_ripple_s = l.time.delay_ripple_s;
  }
  result.extras = analyze_extras(d.synthesis.network, d.masks, responses);
  result.extras.range.other_forms = d.band && d.band->type == "bandpass";
  // No LTspice part holds a constant Q: the schematic fixes its loss at one
  // frequency, and says so.
  if (l.ltspice && result.extras.q && !(result.extras.q->q_at_hz > 0)) {
    d.synthesis.notes.push_back(constant_q_words(d));
  }
  result.time = time_report(result.extras.modified, d, l.time);
  if (responses.yield_delay_ripple_s) {
    std::vector<AllPassSection> sections;
    if (result.time && result.time->equalizer) {
      for (const EqualizerSectionReport& s : result.time->equalizer->sections) {
        sections.push_back(s.section);
      }
    }
    run_delay_yield(result.extras, d.masks, sections, *responses.yield_delay_ripple_s);
  }
  if (!d.check.agrees) result.refusal = disagreement_refusal(d, !l.structure.empty());
  result.output = std::move(d);
  result.data_fil = std::move(data_fil);
  result.responses = l.responses;
  return result;
}

}  // namespace

DesignResult synthesize_specification(const SynthRequest& request) {
  if (request.ladder.form_asked.kind == FormKind::kBandLadder) {
    raise_bad_input(quantity("form") + " " + request.ladder.form_asked.name +
                    " is an equivalent band-pass ladder: for a band-pass design, not synth");
  }
  if (request.ladder.coupled) {
    raise_bad_input(quantity("form") + " " + coupled_form_name(request.ladder.coupled->kind) +
                    " is for band-pass designs (design " + quantity("type") + " bandpass)");
  }
  check_response_request(request.ladder.responses);
  SynthesisRequest r = synthesis_request(request.ladder);
  r.data_fil = request.data_fil;
  // The file read once at 113 bits, for the synthesis at 113 bits and the
  // stop band of its zeros. A text that this reading refuses is left to
  // the synthesis, whose refusal comes first.
  std::optional<BasicSpecification<Real113>> spec113;
  try {
    spec113 = specification_113(r.data_fil);
  } catch (const Failure&) {
  }
  r.exact = spec113;
  std::optional<Network> prototype56;  // the pi form, as synthesized
  DesignOutput chosen = at_chosen_precision(request.ladder.precision,
                                            ", the interactive programs' digits",
                                            [&](Precision p) {
    SynthesisRequest rp = r;
    rp.precision = p;
    rp.search_share = search_share(request.ladder.precision);
    DesignOutput d;
    d.command = "synth";
    d.synthesis = synthesize(rp);
    if (p == Precision::k56) prototype56 = prototype_network(d.synthesis);
    set_ladder_form(d.synthesis, request.ladder.form);
    d.unit_name = request.ladder.unit.name;
    d.shown_unit = request.ladder.unit;
    // The stop band that the file's zeros imply, checked like a design's.
    const std::optional<ZerosStopband> zeros = zeros_stopband(
        spec113 ? *spec113 : specification_113(r.data_fil));
    DesignRequirements implied;
    if (zeros) {
      implied.stopband_edge = zeros->edge_ratio.to_double() * d.synthesis.edge;
      implied.min_stopband_loss_db = zeros->least_loss_db.to_double();
      d.requirements = implied;
    }
    d.masks = lowpass_masks(d.synthesis, implied.stopband_edge, std::nullopt);
    d.check = check_ladder(d.synthesis.network, d.masks,
                           implied.min_stopband_loss_db,
                           ripple_layout(d.synthesis.order,
                                         zeros ? std::optional(zeros->edge_ratio)
                                               : std::nullopt,
                                         false));
    ladder_figures(d);
    return d;
  }, [&](const DesignOutput& d) {
    const BasicSpecification<Real113> spec = spec113 ? *spec113 : specification_113(r.data_fil);
    const std::optional<ZerosStopband> zeros = zeros_stopband(spec);
    return check_against_function(
        *prototype56, d.synthesis.order, reference_offset_db(d.synthesis), spec,
        zeros ? std::optional<double>(zeros->edge_ratio.to_double()) : std::nullopt);
  });
  return refused_outside_range(finish(std::move(chosen), request.ladder, ""));
}

namespace {

// The requirements of a design's low-pass prototype: for the other types
// than the low-pass, the edge 1 rad/s and the stop-band ratio of the band
// plan, which `plan` then holds.
ApproxRequirements prototype_requirements(const DesignRequest& request,
                                          std::optional<BandPlan>& plan) {
  ApproxRequirements q = request.approx;
  if (request.type != FilterType::kLowPass) {
    if (!q.zeros.empty()) {
      raise_bad_input(quantity("zeros") + " is for low-pass designs; give " + quantity("stopband") +
                      " for " + quantity("type") + " " + filter_type_name(request.type));
    }
    plan = plan_band(request.type, request.edges_hz, request.stop_edges_hz);
    std::optional<Real113> ratio;
    if (plan->stop_ratio) {
      ratio = Real113::from_backend(Real113::Backend(*plan->stop_ratio));
    }
    q.edge = Real113(1);
    q.stopband = ratio;
  }
  return q;
}

}  // namespace

std::string design_data_fil(const DesignRequest& request) {
  std::optional<BandPlan> plan;
  const ApproxRequirements q = prototype_requirements(request, plan);
  if (!is_equal_ripple(request.response)) {
    raise_bad_input(std::string("the removal orders come from a DATA.FIL, which holds the "
                                "equal-ripple functions of the interactive programs, not this ") +
                    response_name(request.response) + " design");
  }
  return data_fil_text(approximate(q), q);
}

namespace {

ResponseRequirements response_requirements(const DesignRequest& request,
                                           const ApproxRequirements& q) {
  ResponseRequirements r;
  r.kind = request.response;
  r.approx = q;
  r.ripple_given = request.ripple_given;
  r.edge_loss_db = request.edge_loss_db;
  r.equal_terminations = request.equal_terminations;
  r.equal_by_default = request.equal_by_default;
  return r;
}

// What the general path does not take. An equal-ripple function there has
// equal terminations, which these options then exclude: the refusal says
// they cannot be had.
void check_general_request(const DesignRequest& request) {
  const std::string kind = response_name(request.response);
  auto refuse = [&](std::string why) {
    if (request.equal_terminations) throw EqualTerminationsUnavailable(std::move(why));
    raise_bad_input(std::move(why));
  };
  if (request.data_fil) {
    refuse(quantity("output") +
           ": a DATA.FIL holds the equal-ripple functions of the interactive programs, "
           "not this " + kind + " design");
  }
  if (request.ladder.precision == PrecisionChoice::k56) {
    refuse(quantity("precision") + " 56: the " + kind +
           " ladder comes from the general synthesis, at 113 bits only");
  }
  if (!request.ladder.structure.empty()) {
    refuse(quantity("structure") + ": the " + kind +
           " ladder takes the general synthesis' own sections");
  }
}

// The edge in rad/s: REALIZ's letters, the true pi.
Real113 edge_radians(const Real113& edge, const std::string& letter) {
  if (letter == "R") return edge;
  const Real113 two_pi = Real113::from_backend(
      2 * boost::math::constants::pi<Real113::Backend>());
  Real113 per(1);
  const int e = hertz_exponent(letter).value_or(0);
  for (int k = 0; k < e; ++k) per = per * Real113(10);
  return edge * per * two_pi;
}

GeneralSynthesisRequest general_request(const DesignRequest& request,
                                        const CharacteristicPolynomials& poly,
                                        const ApproxRequirements& q,
                                        const std::string& unit) {
  const LadderRequest& l = request.ladder;
  GeneralSynthesisRequest g;
  g.poly = poly;
  g.pass_loss_db = q.ripple_db;
  g.edge = q.edge;
  g.unit = unit;
  g.edge_rad_s = edge_radians(q.edge, unit);
  g.impedance = l.impedance;
  if (!request.load.empty()) g.load_ohms = positive_option<Real113>(quantity("load"), request.load);
  g.form = l.form;
  if (l.form_asked.kind != FormKind::kBandLadder) g.removal = l.removal;
  g.termination = l.termination;
  g.reflection_zeros = request.reflection_zeros;
  return g;
}

// A load asked of the z-domain path (an elliptic design) must be the one
// its function implies.
void check_implied_load(const Synthesis& s, const DesignRequest& request) {
  const double asked = positive_option<Real113>(quantity("load"), request.load).to_double();
  const double got = s.load_ohms ? *s.load_ohms : 0;
  if (std::fabs(asked - got) > 1e-9 * got) {
    raise_bad_input(
        quantity("load") + " " + shown_figure(asked, 6) + " ohm: this " +
        response_name(request.response) + " ladder ends only in its function's load, " +
        shown_figure(got, 6) + " ohm" +
        (s.order % 2 == 0 ? "; without " + quantity("load") + " its terminations are equal" : ""));
  }
}

}  // namespace

namespace {

// Auto's reason to take 113 bits at once (design/precision_prediction.h),
// or empty: a low-pass of the defaults the prediction was measured on (two
// terminations, no load, the default removal order and structure, the
// elliptic kind's own zeros with M = 1, or a Chebyshev) whose 56-bit ladder
// is predicted to fail.
std::string predicted_113(const DesignRequest& request, const ApproxRequirements& q,
                          const ApproxDesign& design) {
  const LadderRequest& l = request.ladder;
  if (l.precision != PrecisionChoice::kAuto || !l.predict_precision ||
      request.type != FilterType::kLowPass || l.termination != Termination::kDouble ||
      !request.load.empty() || !l.removal.empty() || !l.structure.empty() ||
      !q.zeros.empty()) {
    return "";
  }
  PrecisionQuery p;
  p.order = design.order;
  p.ripple_db = q.ripple_db.to_double();
  if (request.response == ResponseKind::kElliptic) {
    if (design.zeros_at_infinity != 1 || !q.stopband) return "";
    p.edge_ratio = (*q.stopband / q.edge).to_double();
  } else if (request.response != ResponseKind::kChebyshev) {
    return "";
  }
  if (!predicts_113_bits(p)) return "";
  return "56-bit ladders of order " + std::to_string(p.order) + " at " +
         shown_figure(p.ripple_db, 6) + " dB" +
         (p.edge_ratio ? " and a stop band from " + shown_figure(*p.edge_ratio, 6) +
                             " times the edge"
                       : std::string()) +
         " fail their check or their digits: taken at once";
}

CoupledSource coupled_source(const DesignOutput& d) {
  CoupledSource src;
  src.exact = &d.synthesis.network;
  src.response = d.response;
  src.zeros_finite = d.synthesis.NZ;
  src.doubly_terminated = d.synthesis.termination == Termination::kDouble;
  src.masks = &d.masks;
  src.order = d.synthesis.order;
  if (d.band && d.band->type == "bandpass") {
    src.edges_hz = d.band->edges_hz;
    src.stop_edges_hz = d.band->stop_edges_hz;
  }
  return src;
}

// The coupled-resonator form in place of the exact band-pass ladder: its
// check is against the requirement, and its least stop-band loss its own.
void apply_coupled_form(DesignOutput& d, const CoupledFormRequest& r) {
  CoupledLadder c = coupled_ladder(coupled_source(d), r);
  d.synthesis.network = std::move(c.network);
  d.check = c.check;
  if (d.requirements) d.requirements->min_stopband_loss_db = c.check.stop_min_db;
  d.synthesis.notes.push_back(c.note);
  d.coupled = c.figures;
}

// A coupled form asked of what cannot take one, refused before any
// synthesis: a type other than band-pass, a response with zeros of its own.
void check_coupled_type(const DesignRequest& request) {
  const std::optional<CoupledFormRequest>& c = request.ladder.coupled;
  if (!c) return;
  const std::string form = quantity("form") + " " + coupled_form_name(c->kind);
  if (request.type != FilterType::kBandPass) {
    raise_bad_input(form + " is for band-pass designs (" + quantity("type") + " bandpass), not " +
                    filter_type_name(request.type));
  }
  CoupledSource src;
  src.response = request.response;
  src.doubly_terminated = request.ladder.termination == Termination::kDouble;
  src.edges_hz = request.edges_hz;
  src.stop_edges_hz = request.stop_edges_hz;
  // Edges out of order are the band plan's to refuse, in its words.
  if (src.edges_hz.size() == 2 && src.edges_hz[0] > 0 && src.edges_hz[1] > src.edges_hz[0]) {
    check_coupled_request(src, *c);
  }
}

// The design at the order the request asks or searches. `searched_order`
// (when given) receives the order that a flat response's lowest-order
// search found when neither --order nor --removal is given; else 0.
DesignResult design_at(const DesignRequest& request, int* searched_order) {
  const LadderRequest& l = request.ladder;
  check_response_request(l.responses);
  SynthesisRequest r = synthesis_request(l);
  const FilterType type = request.type;
  std::optional<BandPlan> plan;
  ApproxRequirements q = prototype_requirements(request, plan);
  std::string unit_name = l.unit.name;
  if (plan) {
    // The low-pass prototype: edge 1 rad/s.
    r.unit = "R";
    unit_name = "rad/s";
  }
  const ResponseRoute route = route_for_termination(response_requirements(request, q),
                                                    !request.load.empty(), l.termination);
  const ApproxDesign& design = route.design;
  const bool general = route.general.has_value();
  if (searched_order && general && !q.order && l.removal.empty() &&
      !is_equal_ripple(request.response)) {
    *searched_order = route.response.poly.order;
  }
  // A design's ladder has its pass-band edge at the typed frequency.
  r.true_pi = true;
  if (general) {
    check_general_request(request);
    q.ripple_db = route.response.pass_loss_db;
    if (!q.stopband) q.stopband = route.response.stopband_edge;
  } else {
    if (request.reflection_zeros == RootChoice::kMaximumPhase) {
      raise_bad_input(quantity("reflection_zeros") + " maximum: this " +
                      std::string(response_name(request.response)) +
                      " ladder of the z-domain synthesis has the minimum-phase zeros only "
                      "(the general responses, equal terminations and loads take either)");
    }
    r.data_fil = data_fil_text(design, q);
  }
  r.exact = exact_specification(design, q);
  // The ladder: the z-domain synthesis, or the general one (113 bits only).
  Real113 flat_loss_db(0);
  auto ladder = [&](const SynthesisRequest& rp) {
    if (!general) return synthesize(rp);
    GeneralSynthesis g = general_synthesis(general_request(request, *route.general, q, r.unit));
    flat_loss_db = g.flat_loss_db;
    return std::move(g.synthesis);
  };

  // The 56-bit prototype in the pi form, as synthesized: the guarantee
  // compares it with the function (a band type keeps only its transformed
  // network, the tee form its dual).
  std::optional<Network> prototype56;
  DesignOutput chosen = at_chosen_precision(general ? PrecisionChoice::k113 : l.precision,
                                            ", the pass-band edge scaled with the true 2 pi",
                                            [&](Precision p) {
    DesignOutput d;
    d.command = "design";
    SynthesisRequest rp = r;
    rp.precision = p;
    rp.search_share = search_share(l.precision);
    d.synthesis = ladder(rp);
    if (p == Precision::k56) prototype56 = prototype_network(d.synthesis);
    if (!plan) set_ladder_form(d.synthesis, l.form);
    d.unit_name = unit_name;
    d.shown_unit = l.unit;
    d.synthesis.notes.insert(d.synthesis.notes.end(), design.warnings.begin(),
                             design.warnings.end());
    d.warnings = design.warnings;
    DesignRequirements req;
    req.stopband_edge = as_double(q.stopband);
    req.min_stopband_loss_db = as_double(design.min_stopband_loss_db);
    if (!plan) {
      for (const SegmentFigure& f : mask_figures(q.ripple_db, q.edge, request.mask, design.omega,
                                                 design.zeros_at_infinity)) {
        req.segments.push_back({f.segment.low.to_double(),
                                f.segment.high ? std::optional<double>(f.segment.high->to_double())
                                               : std::nullopt,
                                f.segment.loss_db.to_double(), f.least_loss_db.to_double(),
                                f.margin_db.to_double()});
      }
    }
    d.requirements = req;
    const std::optional<double> amin = as_double(q.loss_db);
    if (!plan) {
      d.masks = lowpass_masks(d.synthesis, req.stopband_edge, amin);
    } else {
      BandInfo band;
      band.type = filter_type_name(type);
      band.edges_hz = plan->edges;
      band.stop_edges_hz = plan->stop_edges;
      if (type != FilterType::kHighPass) {
        band.center_hz = static_cast<double>(plan->center_hz);
        band.bandwidth_hz = static_cast<double>(plan->bandwidth_hz);
      }
      std::vector<double> zeros_hz;
      for (std::size_t i = 0; i < design.omega.size(); ++i) {
        const long double w = design.omega[i].backend().convert_to<long double>();
        for (long double f : transmission_zeros_hz(*plan, {w})) {
          if (f > 0 && std::isfinite(static_cast<double>(f))) {
            band.zeros.push_back({static_cast<double>(f), design.z[i].to_double()});
          }
        }
      }
      std::sort(band.zeros.begin(), band.zeros.end(),
                [](const ZeroValue& x, const ZeroValue& y) { return x.frequency < y.frequency; });
      for (const ZeroValue& z : band.zeros) zeros_hz.push_back(z.frequency);
      // The prototype in the form asked for, then transformed.
      Network prototype = prototype_network(d.synthesis);
      std::vector<long double> values = prototype_values(d.synthesis);
      if (l.form == LadderForm::kTee) {
        TeeLadder tee = tee_ladder(prototype, values);
        prototype = std::move(tee.network);
        values = std::move(tee.values);
        if (d.synthesis.load_ratio) d.synthesis.load_ratio = 1 / *d.synthesis.load_ratio;
      }
      d.synthesis.form = l.form;
      const long double ohms = positive_option<Real113>(quantity("impedance"), l.impedance)
                                   .backend()
                                   .convert_to<long double>();
      if (type == FilterType::kBandPass && l.form == LadderForm::kPi &&
          prototype.far_end == FarEnd::kLoad) {
        constexpr long double kTwoPiL = 6.283185307179586476925286766559L;
        d.band_prototype = BandPrototype{prototype, values, kTwoPiL * plan->center_hz,
                                         plan->bandwidth_hz / plan->center_hz, ohms};
      }
      if (l.form_asked.kind == FormKind::kBandLadder) {
        set_band_ladder(d, l);
      } else {
        d.synthesis.network = transform_prototype(prototype, values, *plan, ohms);
      }
      if (l.resonator_henries) {
        Network& net = d.synthesis.network;
        const std::optional<double> load =
            net.far_end == FarEnd::kLoad ? std::optional<double>(net.load_ohms) : std::nullopt;
        net = norton_resonators(net, *l.resonator_henries, load);
        if (net.far_end == FarEnd::kLoad) d.synthesis.load_ohms = net.load_ohms;
        d.synthesis.notes.push_back(
            "every resonator to ground " + shown_figure(*l.resonator_henries, 6) +
            " H by Norton's transformations of like pairs; load " +
            shown_figure(net.load_ohms, 6) + " ohm");
      }
      d.synthesis.slots.clear();  // they describe the prototype, not this ladder
      const Network& net = d.synthesis.network;
      d.synthesis.source_ohms = net.source_ohms;
      d.synthesis.load_ohms = net.far_end == FarEnd::kLoad
                                  ? std::optional<double>(net.load_ohms)
                                  : std::nullopt;
      d.masks = band_masks(d.synthesis, *plan, zeros_hz, amin);
      d.band = band;
    }
    // A load that the shape does not imply lifts the whole loss.
    if (general) d.masks.offset_db = -flat_loss_db.to_double();
    // Typed zeros without a stop band: the edge they imply.
    std::optional<Real113> edge_ratio;
    if (q.stopband) {
      edge_ratio = *q.stopband / q.edge;
    } else if (const auto z = zeros_stopband(*r.exact)) {
      edge_ratio = z->edge_ratio;
    }
    d.check = check_ladder(
        d.synthesis.network, d.masks, req.min_stopband_loss_db,
        ripple_layout(d.synthesis.order, edge_ratio,
                      plan && plan->type == FilterType::kBandPass));
    ladder_figures(d);
    return d;
  }, [&](const DesignOutput& d) {
    std::optional<double> ws;
    if (q.stopband) {
      ws = (*q.stopband / q.edge).to_double();
    } else if (const auto z = zeros_stopband(*r.exact)) {
      ws = z->edge_ratio.to_double();
    }
    return check_against_function(*prototype56, d.synthesis.order,
                                  reference_offset_db(d.synthesis), *r.exact, ws);
  }, general ? std::string() : predicted_113(request, q, design));
  chosen.response = request.response;
  chosen.equal_terminations = general && request.equal_terminations;
  chosen.equal_by_default = request.equal_by_default;
  chosen.unequal_asked = request.unequal_terminations;
  chosen.equal_refusal = request.equal_refusal;
  chosen.load_given = !request.load.empty();
  for (const std::string& n : route.response.notes) chosen.synthesis.notes.push_back(n);
  if (general) {
    chosen.precision_requested = l.precision;
    chosen.synthesis.notes.push_back(
        "113-bit arithmetic: the general synthesis from the response's polynomials");
    if (request.reflection_zeros == RootChoice::kMaximumPhase) {
      chosen.synthesis.notes.push_back(
          "reflection zeros of maximum phase: the other ladder of the same loss");
    }
  } else if (!request.load.empty()) {
    check_implied_load(chosen.synthesis, request);
  }
  if (l.coupled) apply_coupled_form(chosen, *l.coupled);
  return finish(std::move(chosen), l, general ? std::string() : r.data_fil);
}

}  // namespace

namespace {

DesignResult design_searched(const DesignRequest& request);
DesignResult design_by_default_terminations(const DesignRequest& request);

// Whether a design gets equal terminations by default: a doubly terminated
// equal-ripple design that neither asks for equal or unequal terminations
// nor gives a load or zeros of its own (whose function is fixed).
bool equal_by_default(const DesignRequest& r) {
  return is_equal_ripple(r.response) && !r.equal_terminations && !r.unequal_terminations &&
         r.ladder.termination == Termination::kDouble && r.load.empty() &&
         r.approx.zeros.empty() && r.equal_refusal.empty();
}

}  // namespace

namespace {

// The orders above the design's that a coupled form may take when the
// tuned ladder of the design's own order misses the requirement: the
// approximate form's skirts are steeper on one side and gentler on the
// other, and the gentle side can ask for more resonators.
constexpr int kCoupledExtraOrders = 3;

std::string coupled_shortfall(const DesignOutput& d) {
  const LossCheck& c = d.check;
  std::string w = "pass-band loss up to " + shown_figure(c.pass_max_db, 6) + " dB (" +
                  shown_figure(c.expected_pass_max_db, 6) + " asked)";
  if (c.stop_min_db && d.masks.amin_db) {
    w += ", least stop-band loss " + shown_figure(*c.stop_min_db, 6) + " dB (" +
         shown_figure(*d.masks.amin_db, 6) + " asked)";
  }
  return w;
}

// A coupled design that meets its requirement: at the order found, or at
// up to kCoupledExtraOrders more when no order was given (a note says
// why); refused otherwise.
DesignResult design_coupled(const DesignRequest& request) {
  DesignResult r = design_by_default_terminations(request);
  if (r.output.check.agrees) return r;
  const std::string form =
      quantity("form") + " " + coupled_form_name(request.ladder.coupled->kind);
  const int order = r.output.synthesis.order;
  const std::string first = coupled_shortfall(r.output);
  if (!request.approx.order) {
    DesignRequest next = request;
    for (int n = order + 1; n <= order + kCoupledExtraOrders && n <= kMaxClassicalOrder; ++n) {
      next.approx.order = n;
      DesignResult up = design_by_default_terminations(next);
      if (up.output.check.agrees) {
        up.output.synthesis.notes.push_back(
            "order " + std::to_string(n) + " taken: the tuned " +
            coupled_form_name(request.ladder.coupled->kind) + " ladder of order " +
            std::to_string(order) + " leaves " + first);
        return up;
      }
    }
    raise_bad_input(form + ": no tuned coupled ladder of order " + std::to_string(order) +
                    " to " + std::to_string(order + kCoupledExtraOrders) +
                    " meets the requirement (order " + std::to_string(order) + ": " + first +
                    "); narrow the band or use " + quantity("form") + " pi or tee");
  }
  raise_bad_input(form + ": the tuned coupled ladder of order " + std::to_string(order) +
                  " misses the requirement (" + first + "); raise " + quantity("order") +
                  " or use " + quantity("form") + " pi or tee");
}

}  // namespace

DesignResult design_filter(const DesignRequest& request) {
  if (request.ladder.resonator_henries && request.type != FilterType::kBandPass) {
    raise_bad_input(quantity("resonator_inductance") +
                    " sets the resonators of a band-pass design, not of this " +
                    filter_type_name(request.type));
  }
  if (request.ladder.form_asked.kind == FormKind::kBandLadder &&
      request.type != FilterType::kBandPass) {
    raise_bad_input(quantity("form") + " " + request.ladder.form_asked.name +
                    " is an equivalent band-pass ladder: for a band-pass design, not this " +
                    filter_type_name(request.type));
  }
  if (request.ladder.form_asked.kind == FormKind::kCoupled && !request.ladder.coupled) {
    // A coupled form asked by its name alone (explore's best candidate):
    // the default resonator inductance.
    DesignRequest named = request;
    CoupledFormRequest c;
    c.kind = *coupled_form_kind(request.ladder.form_asked.name);
    named.ladder.coupled = c;
    return design_filter(named);
  }
  check_coupled_type(request);
  if (request.ladder.coupled) return refused_outside_range(design_coupled(request));
  return refused_outside_range(design_by_default_terminations(request));
}

namespace {

DesignResult design_by_default_terminations(const DesignRequest& request) {
  if (!equal_by_default(request)) return design_searched(request);
  // The transformation of an even order, counted by the order search (an
  // odd order has equal terminations as it is); where it cannot be had (a
  // fixed order or M it cannot take, an option of the z-domain path only,
  // no order that reaches the loss with it, no ladder of the transformed
  // function in the removal order or form asked), the untransformed
  // function, whose note says why. Any other refusal of the attempt (a
  // response, time or equalizer option its ladder fails, a numeric step)
  // is the design's own: retried on the other function it would be
  // reported with that ladder's numbers, or not at all.
  DesignRequest equal = request;
  equal.equal_terminations = true;
  equal.equal_by_default = true;
  std::string why;
  try {
    return design_searched(equal);
  } catch (const EqualTerminationsUnavailable& f) {
    why = f.marked_line();
  } catch (const NoPositiveLadder& f) {
    why = f.marked_line();
  }
  DesignRequest unequal = request;
  unequal.equal_refusal = why;
  return design_searched(unequal);
}

DesignResult design_searched(const DesignRequest& request) {
  // The lowest order of a flat response that meets the stop band may have
  // no ladder in any removal order (an inverse Chebyshev of a high order
  // with its minima near the edge): the orders above it, up to the search's
  // own bound, are taken then, with a note. An order or a removal that is
  // given keeps its one-line refusal.
  int searched = 0;
  try {
    return design_at(request, &searched);
  } catch (const NoPositiveLadder&) {
    if (searched == 0) throw;
  }
  DesignRequest next = request;
  for (int n = searched + 1; n <= kMaxClassicalOrder; ++n) {
    next.approx.order = n;
    try {
      DesignResult r = design_at(next, nullptr);
      r.output.synthesis.notes.push_back(
          "order " + std::to_string(n) + " taken: the lowest order that meets the stop band, " +
          std::to_string(searched) + ", has no ladder (an element not above 0 in every " +
          "removal order)");
      return r;
    } catch (const NoPositiveLadder&) {
    }
  }
  raise_bad_input("No order from " + std::to_string(searched) + " to " +
                  std::to_string(kMaxClassicalOrder) + " of this " +
                  response_name(request.response) +
                  " design has a ladder: an element not above 0 in every removal order");
}

}  // namespace

const char* precision_choice_name(PrecisionChoice p) {
  switch (p) {
    case PrecisionChoice::k56: return "56";
    case PrecisionChoice::k113: return "113";
    case PrecisionChoice::kAuto: break;
  }
  return "auto";
}

double check_difference_db(const LossCheck& c) {
  double d = std::max(std::fabs(c.pass_min_db - c.expected_pass_min_db),
                      std::fabs(c.pass_max_db - c.expected_pass_max_db));
  if (c.stop_min_db && c.expected_stop_min_db) {
    d = std::max(d, std::fabs(*c.stop_min_db - *c.expected_stop_min_db));
  }
  return d;
}

std::string termination_words(const Synthesis& s) {
  return s.termination == Termination::kSingle ? "singly terminated"
                                               : "doubly terminated";
}

std::string frequency_words(const EdgeUnit& unit, double hz, int digits) {
  return frequency_value(hz / unit.hertz_per_unit, unit.name, digits);
}

std::string band_frequency_words(const DesignOutput& d, double hz, int digits) {
  return frequency_words(d.shown_unit, hz, digits);
}

std::string edge_frequency_words(const DesignOutput& d, double in_unit, int digits) {
  return frequency_value(in_unit, d.unit_name, digits);
}

std::string zeros_words(const DesignOutput& d) {
  const Synthesis& s = d.synthesis;
  std::string w;
  for (const ZeroValue& z : d.band ? d.band->zeros : s.zeros) {
    w += (w.empty() ? "" : ", ") + (d.band ? band_frequency_words(d, z.frequency)
                                           : edge_frequency_words(d, z.frequency));
  }
  if (w.empty()) w = "none finite";
  return d.band ? w : w + "; " + std::to_string(s.M) + " at infinity";
}

std::string response_words(const DesignOutput& d) {
  switch (d.response) {
    case ResponseKind::kButterworth: return "Butterworth";
    case ResponseKind::kBessel: return "Bessel";
    case ResponseKind::kLegendre: return "Legendre";
    case ResponseKind::kInverseChebyshev: return "inverse-Chebyshev";
    default: break;
  }
  const std::string kind = d.synthesis.NZ > 0 ? "elliptic-type" : "Chebyshev-type";
  return d.equal_terminations ? kind + " (equal terminations)" : kind;
}

std::string pass_band_words(const DesignOutput& d) {
  char buf[64];
  std::snprintf(buf, sizeof buf,
                is_equal_ripple(d.response) ? "%.6g dB ripple" : "%.6g dB at the edge",
                d.synthesis.ripple_db);
  return buf;
}

std::string design_title(const DesignOutput& d) {
  const Synthesis& s = d.synthesis;
  const std::string ends =
      termination_words(s) +
      (d.coupled ? std::string(", ") + coupled_form_name(d.coupled->kind) + " form"
                 : s.form == LadderForm::kTee ? ", tee form" : "");
  const std::string kind = response_words(d);
  const std::string pass = pass_band_words(d);
  char buf[240];
  if (d.band) {
    std::string edges;
    for (double e : d.band->edges_hz) {
      edges += (edges.empty() ? "" : ", ") + band_frequency_words(d, e);
    }
    std::snprintf(buf, sizeof buf, "Order %d %s %s, %s, %s %s, %s",
                  s.order, kind.c_str(), d.band->type.c_str(), pass.c_str(),
                  d.band->edges_hz.size() == 1 ? "edge" : "edges", edges.c_str(), ends.c_str());
  } else {
    std::snprintf(buf, sizeof buf, "Order %d %s low-pass, %s, edge %s, %s",
                  s.order, kind.c_str(), pass.c_str(), edge_frequency_words(d, s.edge).c_str(),
                  ends.c_str());
  }
  return buf;
}

std::vector<std::string> netlist_comments(const DesignOutput& d, const std::string& made_by) {
  const Synthesis& s = d.synthesis;
  return {
      "Order " + std::to_string(s.order) + ": " + std::to_string(s.NZ) +
          " finite zeros, " + std::to_string(s.M) + " at infinity",
      (is_equal_ripple(d.response) ? "Pass-band ripple " : "Loss at the edge ") +
          shown_figure(s.ripple_db) + " dB, edge " + edge_frequency_words(d, s.edge),
      "Transmission zeros: " + zeros_words(d),
      (s.source_ohms == 0 ? std::string("Ideal voltage source (0 ohm), ")
                          : "Source " + shown_figure(s.source_ohms) + " ohm, ") +
          (s.load_ohms ? "load " + shown_figure(*s.load_ohms) + " ohm"
                       : termination_words(s) + ", " +
                             open_end_words(s.network.far_end)),
      "Made by: " + made_by,
  };
}

// The centre of the pass band where a schematic fixes a constant Q: half
// the edge of a low-pass (the middle of 0 to the edge), twice that of a
// high-pass (its image under f -> edge^2 / f), sqrt(F1 F2) for a band-pass,
// and the lower pass band's middle, half F1, for a band-stop.
double schematic_q_hz(const DesignOutput& d) {
  if (!d.band) return 0.5 * d.masks.edge_hz;
  const std::vector<double>& e = d.band->edges_hz;
  if (d.band->type == "highpass") return 2 * e.at(0);
  if (d.band->type == "bandpass") return std::sqrt(e.at(0) * e.at(1));
  return 0.5 * e.at(0);
}

std::string constant_q_words(const DesignOutput& d) {
  return "Q constant in the design: the schematic's loss resistors give it at " +
         shown_figure(schematic_q_hz(d)) + " Hz, the pass band's centre (" + quantity("q_at") +
         " sets another)";
}

std::string shown_figure(double x, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, x);
  return buf;
}

}  // namespace zl
