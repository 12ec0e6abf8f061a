#include "design/response_extras.h"

#include <algorithm>
#include <boost/math/constants/constants.hpp>
#include <cmath>
#include <cstdio>
#include <limits>

#include "analysis/frequency_grid.h"
#include "analysis/loss_extremes.h"
#include "analysis/parasitics.h"
#include "analysis/response.h"
#include "common/failure.h"
#include "design/part_selection.h"
#include "common/file_writer.h"
#include "common/quantity_name.h"
#include "export/csv.h"
#include "transient/delay_figures.h"

namespace zl {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kTwoPi = 2 * boost::math::constants::pi<double>();
// Capacities of what one run computes: points of a table or plot, trials.
constexpr long kMaxPoints = 1000000;
constexpr long kMaxTrials = static_cast<long>(kMaxYieldTrials);
// Dense points over the pass band of the plot's detail panels.
constexpr std::size_t kDetailPoints = 801;
// Trials drawn into the plot when a tolerance is asked for.
constexpr std::uint64_t kPlottedTrials = 5;

// The work of the responses, in nanoseconds at the costs measured on the
// largest ladder accepted (a band-pass of order 20, 58 elements, with a
// finite Q: the dearest evaluation) on one core of the machine the budget
// was set on (bench/bounded_work_bench.cpp, BM_LargestRuns, shows the
// runs at these bounds):
// - one loss evaluation of the yield run: 350 ns, shared by the threads of
//   the run; counted as on two cores, the least a CI machine has;
// - one plotted value (a frequency of one curve: its evaluation, PLplot's
//   drawing and the SVG text): 3 us;
// - one row of the CSV table (evaluation and text): 3.2 us.
constexpr double kYieldEvaluationNs = 350.0 / 2;
constexpr double kPlotValueNs = 3000;
constexpr double kCsvRowNs = 3200;
// What the responses of one run may spend: 5 s of the 10 s that bound a
// whole run; the synthesis, its removal search and the check have the rest
// (cli/ladder_synthesis.cpp: kMaxRemovalWork).
constexpr double kMaxResponseNs = 5e9;

std::string figure(double x, int digits = 9) {
  if (std::fabs(x) < 1e-12) x = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, x);
  return buf;
}

// A figure of a refusal, as %g shows it.
std::string shown(double x) { return figure(x, 9); }

double rad(double hz) { return kTwoPi * hz; }

std::vector<FrequencyInterval> intervals_of(const std::vector<FrequencyBand>& bands) {
  std::vector<FrequencyInterval> out;
  for (const FrequencyBand& b : bands) out.push_back({b.low_hz, b.high_hz});
  return out;
}

// Whether an element of `net` has a parasitic.
bool has_parasitics(const Network& net) {
  return std::any_of(net.elements.begin(), net.elements.end(), [](const Element& e) {
    return e.parallel_c > 0 || e.series_l > 0 || e.series_r > 0;
  });
}

// The loss at every pass band's centre, the pass-band range and the least
// stop-band loss of `net` against the masks. With parasitics the stop bands
// end at the plot's top, as the yield's and the best combination's grids
// do: far above, where a self-resonance and an ESL let every ladder pass,
// one resonance no longer models a part.
PassBandFigures figures_of(const Network& net, const FilterMasks& m) {
  std::vector<FrequencyInterval> stop = intervals_of(m.stop_bands);
  if (has_parasitics(net)) {
    for (FrequencyInterval& b : stop) {
      b.high_hz = std::min<long double>(b.high_hz, m.plot_max_hz);
    }
    stop.erase(std::remove_if(stop.begin(), stop.end(),
                              [](const FrequencyInterval& b) { return !(b.high_hz > b.low_hz); }),
               stop.end());
  }
  return pass_band_figures(net, intervals_of(m.pass_bands), stop, m.plot_min_hz, m.plot_max_hz);
}

// A grid of `points` over the bands, in rad/s: evenly over a band that starts
// at 0, log-spaced otherwise; a band reaching up ends at the plot's top.
std::vector<double> mask_grid(const std::vector<FrequencyBand>& bands,
                              double top_hz, std::size_t points) {
  std::vector<double> w;
  const std::size_t each = std::max<std::size_t>(2, points / std::max<std::size_t>(1, bands.size()));
  for (const FrequencyBand& b : bands) {
    const double hi = std::isfinite(b.high_hz) ? b.high_hz : std::max(top_hz, 10 * b.low_hz);
    const std::vector<double> g = b.low_hz > 0 ? log_grid(rad(b.low_hz), rad(hi), each)
                                               : linear_grid(0, rad(hi), each);
    w.insert(w.end(), g.begin(), g.end());
  }
  return w;
}

Network with_standard_values(const Network& nominal, ESeries series,
                             std::vector<StandardValue>& values) {
  Network net = nominal;
  for (Element& e : net.elements) {
    StandardValue v;
    v.name = e.name;
    v.exact = e.value;
    v.standard = nearest_standard_value(e.value, series);
    v.deviation_percent = (v.standard / v.exact - 1) * 100;
    e.value = v.standard;
    values.push_back(v);
  }
  return net;
}

// Refuses an inductor of `net` (its parasitics set) whose self-resonance
// lies at or below the highest pass-band edge (a band that reaches up: its
// lower edge).
void check_self_resonance(const Network& net, const FilterMasks& m, bool uniform) {
  double top = 0;
  for (const FrequencyBand& b : m.pass_bands) {
    top = std::max(top, std::isfinite(b.high_hz) ? b.high_hz : b.low_hz);
  }
  const std::optional<double> srf = lowest_self_resonance_hz(net);
  if (srf && *srf <= top * (1 + 1e-12)) {
    raise_bad_input((uniform ? quantity("l_srf") + ": the self-resonance "
                             : quantity("parts_file") + ": the self-resonance of a part, ") +
                    figure(*srf, 9) + " Hz" + (uniform ? "" : ",") +
                    " is not above the pass band's edge " + figure(top, 9) +
                    " Hz: an inductor is a capacitor above its self-resonance");
  }
}

// The plot's frequencies: `points` over the response panel's frequency
// axis `axis` (a window around a narrow band, where the points would
// otherwise fall outside it) and the dense pass-band grid.
std::vector<double> plot_frequencies(const FilterMasks& m, std::size_t points,
                                     const AxisRange& axis) {
  std::vector<double> f = log_grid(axis.low, axis.high, points);
  const std::vector<double> detail =
      linear_grid(std::max(m.detail_min_hz, m.plot_min_hz * 1e-3),
                  m.detail_max_hz, kDetailPoints);
  f.insert(f.end(), detail.begin(), detail.end());
  f.erase(std::remove_if(f.begin(), f.end(), [](double x) { return !(x > 0); }),
          f.end());
  std::sort(f.begin(), f.end());
  f.erase(std::unique(f.begin(), f.end()), f.end());
  return f;
}

PlotCurve curve_of(const Network& net, const std::string& label,
                   const std::vector<double>& f_hz) {
  PlotCurve c;
  c.label = label;
  c.frequencies_hz = f_hz;
  std::vector<double> w;
  for (double f : f_hz) w.push_back(rad(f));
  for (const Response<double>& r : sweep(net, w)) {
    c.insertion_loss_db.push_back(r.loss_db);
    c.return_loss_db.push_back(r.return_loss_db);
    c.group_delay_s.push_back(r.group_delay);
  }
  return c;
}

std::string q_words(double q) { return std::isfinite(q) ? figure(q, 6) : "inf"; }

// Seconds as the refusal shows them.
std::string seconds_text(double ns) { return figure(ns * 1e-9, 3) + " s"; }

// Refuses a run whose responses would take more than kMaxResponseNs: the
// yield run's evaluations (trials times the points of its grids, at most
// four more than --points: two a band at the least), the plot's values
// (its points times its curves) and the table's rows.
void check_response_work(const ResponseRequest& a, std::size_t points,
                         std::size_t table_rows) {
  const double trials = static_cast<double>(a.trials);
  double yield_ns = 0, plot_ns = 0, table_ns = 0;
  if (a.yield_asked()) {
    // The best combination's yield runs the nearest values' too, and the
    // race of the candidates spends at most two runs' evaluations.
    const bool best = a.series_asked() && a.snap == ResponseRequest::Snap::kBest;
    yield_ns = (best ? 4 : 1) * trials * static_cast<double>(points + 4) * kYieldEvaluationNs;
  }
  if (a.plot) {
    std::size_t curves = 1;
    if (a.q_inductor || a.q_capacitor) ++curves;
    if (a.parasitics.any()) ++curves;
    if (a.series_asked()) ++curves;
    if (a.yield_asked()) {
      curves += static_cast<std::size_t>(std::min<double>(kPlottedTrials, trials));
    }
    plot_ns = static_cast<double>(curves * (points + kDetailPoints)) * kPlotValueNs;
  }
  if (a.csv) table_ns = static_cast<double>(table_rows) * kCsvRowNs;
  const double total = yield_ns + plot_ns + table_ns;
  if (total <= kMaxResponseNs) return;
  // The options that lower the dearest part.
  std::string lower = quantity("points");
  if (yield_ns >= plot_ns && yield_ns >= table_ns) {
    lower = quantity("trials") + " or " + quantity("points");
  } else if (table_ns > plot_ns && !a.frequencies.empty()) {
    lower = quantity("frequencies");
  }
  raise_bad_input("The responses asked for would take some " +
                  seconds_text(total) + " (yield " + seconds_text(yield_ns) +
                  ", plot " + seconds_text(plot_ns) + ", table " +
                  seconds_text(table_ns) + "), above " +
                  seconds_text(kMaxResponseNs) + ": lower " + lower);
}

}  // namespace

void check_response_request(const ResponseRequest& a) {
  for (const auto& [option, q] : {std::pair(quantity("q_inductor"), a.q_inductor),
                                  std::pair(quantity("q_capacitor"), a.q_capacitor)}) {
    if (q && !(*q > 0 && std::isfinite(*q))) {
      raise_bad_input(std::string(option) + ": " + shown(*q) + " is not above 0");
    }
  }
  if (a.q_at_hz) {
    if (!(*a.q_at_hz > 0 && std::isfinite(*a.q_at_hz))) {
      raise_bad_input(quantity("q_at") + ": " + shown(*a.q_at_hz) +
                      " Hz is not a frequency above 0");
    }
    if (!a.q_inductor && !a.q_capacitor) {
      raise_bad_input(quantity("q_at") + " needs " + quantity("q_inductor") + " or " +
                      quantity("q_capacitor") +
                      ": it says "
                      "where their loss is fixed");
    }
  }
  check_part_parasitics(a.parasitics.uniform, "");
  // A part's tolerance: above 0 (an exact part needs none) and at most
  // 50 %, past which a value is no longer the part's.
  for (const auto& [kind, t] : {std::pair("", a.tolerance_percent),
                                std::pair("C=", a.c_tolerance_percent),
                                std::pair("L=", a.l_tolerance_percent)}) {
    if (t && !(*t > 0 && *t <= 50)) {
      raise_bad_input(quantity("tolerance") + ": " + kind + shown(*t) +
                      " % is outside (0, 50] %");
    }
  }
  if (a.trials < 1 || a.trials > kMaxTrials) {
    raise_bad_input(quantity("trials") + ": " + std::to_string(a.trials) + " is outside 1 to " +
                    std::to_string(kMaxTrials));
  }
  if (a.points < 2 || a.points > kMaxPoints) {
    raise_bad_input(quantity("points") + ": " + std::to_string(a.points) + " is outside 2 to " +
                    std::to_string(kMaxPoints));
  }
  const std::size_t points = static_cast<std::size_t>(a.points);
  for (double x : a.frequencies) {
    if (!(x > 0) || !std::isfinite(x)) {
      raise_bad_input(quantity("frequencies") + ": " + figure(x) + " is not above 0");
    }
  }
  if (a.frequencies.size() > static_cast<std::size_t>(kMaxPoints)) {
    raise_bad_input(quantity("frequencies") + ": more than " + std::to_string(kMaxPoints));
  }
  const std::size_t table_rows =
      a.frequencies.empty() ? points : a.frequencies.size();
  if (!(a.ripple_margin_db >= 0) || !std::isfinite(a.ripple_margin_db)) {
    raise_bad_input(quantity("ripple_margin") + ": " + shown(a.ripple_margin_db) +
                    " is not 0 or above");
  }
  if (a.max_loss_db) {
    if (!(*a.max_loss_db >= 0) || !std::isfinite(*a.max_loss_db)) {
      raise_bad_input(quantity("max_loss") + ": " + shown(*a.max_loss_db) +
                      " dB is not 0 or above");
    }
    if (!a.yield_asked()) {
      raise_bad_input(quantity("max_loss") + " needs " + quantity("tolerance") +
                      ": it is the pass-band limit of "
                      "the yield's trials");
    }
  }
  // The plot's curves hold the points and the pass band's dense ones.
  if (a.plot && points + kDetailPoints > kMaxPlotPoints) {
    raise_bad_input(
        quantity("points") + " " + std::to_string(a.points) + " is more than the plot holds (" +
        std::to_string(kMaxPlotPoints - kDetailPoints) + "): lower " + quantity("points"));
  }
  check_response_work(a, points, table_rows);
}

bool ResponseRequest::yield_asked() const {
  return tolerance_percent || c_tolerance_percent || l_tolerance_percent ||
         std::any_of(parts.begin(), parts.end(),
                     [](const StockPart& p) { return p.tolerance_percent.has_value(); });
}

namespace {

// The layout of the outputs from before series per kind, parts files and
// the best combination: one series for both kinds, each element's nearest
// value, one tolerance for every part (or none).
bool plain_layout(const ResponseRequest& a) {
  return a.snap == ResponseRequest::Snap::kNearest && a.parts.empty() && a.c_series &&
         a.l_series && *a.c_series == *a.l_series && !a.c_tolerance_percent &&
         !a.l_tolerance_percent;
}

// "C E24, L E12", "C file, L exact".
std::string source_words(const ResponseRequest& a) {
  auto kind = [&](ElementKind k, const std::optional<ESeries>& series) -> std::string {
    const bool file = std::any_of(a.parts.begin(), a.parts.end(),
                                  [&](const StockPart& p) { return p.kind == k; });
    return file ? "file" : series && a.parts.empty() ? eseries_name(*series) : "exact";
  };
  return "C " + kind(ElementKind::kCapacitor, a.c_series) + ", L " +
         kind(ElementKind::kInductor, a.l_series);
}

// The refusal of standard values when an element lies outside the range,
// or the nearest value of its kind's series does; "" when none.
std::string kind_range_refusal(const Network& nominal, const ResponseRequest& a) {
  for (const Element& e : nominal.elements) {
    Network one;
    one.elements.push_back(e);
    std::vector<RangeFault> out = outside_range(one, a.range);
    if (!out.empty()) return quantity("eseries") + ": " + fault_words(out[0]) + ", no standard value";
    const std::optional<ESeries>& series =
        e.kind == ElementKind::kInductor ? a.l_series : a.c_series;
    if (!series || !a.parts.empty()) continue;
    one.elements.front().value = nearest_standard_value(e.value, *series);
    out = outside_range(one, a.range);
    if (!out.empty()) {
      return quantity("eseries") + ": the " + eseries_name(*series) + " value of " +
             fault_words(out[0]) + ", no standard value";
    }
  }
  return "";
}

}  // namespace

// The yield of the standard values' combination shown, once the run is done.
void set_combination_yield(ResponseExtras& x) {
  if (!x.yield || !x.eseries) return;
  if (x.eseries->best) x.eseries->best->yield = x.yield->yield;
  if (!x.eseries->plain && !x.eseries->best) x.eseries->nearest.yield = x.yield->yield;
}

ResponseExtras analyze_extras(const Network& nominal, const FilterMasks& m,
                              const ResponseRequest& a) {
  check_response_request(a);
  ResponseExtras x;
  x.modified = nominal;
  x.range.range = a.range;
  x.range.outside = outside_range(nominal, a.range);
  x.range.impedance_now_ohms = nominal.source_ohms > 0 ? nominal.source_ohms : nominal.load_ohms;
  if (!x.range.outside.empty()) {
    if (const auto k = impedance_factors(nominal, a.range)) {
      x.range.impedance_ohms = std::make_pair(k->first * x.range.impedance_now_ohms,
                                              k->second * x.range.impedance_now_ohms);
    }
  }
  const double qL = a.q_inductor.value_or(kInf);
  const double qC = a.q_capacitor.value_or(kInf);
  const bool plain = plain_layout(a);
  const bool parasitic = a.parasitics.any();
  if (parasitic) check_self_resonance(real_parts(nominal, a, a.parasitics), m, true);
  std::optional<EseriesFigures> e;
  // A part that cannot be bought is not rounded to one.
  if (a.series_asked()) x.range_refusal = kind_range_refusal(nominal, a);
  const bool choose = a.series_asked() && x.range_refusal.empty();
  if (choose && plain) {
    e.emplace();
    e->series = *a.c_series;
    x.modified = with_standard_values(nominal, e->series, e->values);
  }
  const bool lossy = std::isfinite(qL) || std::isfinite(qC);
  // The elements' loss model: constant Q, or fixed at --q-at.
  const double loss_w = a.q_at_hz ? rad(*a.q_at_hz) : 0;
  if (!choose || plain) x.modified = real_parts(x.modified, a, a.parasitics);
  // The nominal values with the parts' Q (no standard values), and with
  // their parasitics too: what the design itself loses, which no choice of
  // parts betters.
  Network q = nominal;
  if (lossy) set_quality(q, qL, qC, loss_w);
  const Network real = real_parts(nominal, a, a.parasitics);
  if (lossy) {
    QFigures f;
    f.q_inductor = qL;
    f.q_capacitor = qC;
    f.q_at_hz = a.q_at_hz.value_or(0);
    f.edge_loss_db = insertion_loss_db(q, rad(m.edge_hz));
    f.figures = figures_of(q, m);
    // Lossy notches are shallower: the least stop-band loss may fall below
    // what was asked, which no tolerance of the parts then mends.
    if (m.amin_db && f.figures.stop_min_db &&
        *f.figures.stop_min_db < *m.amin_db) {
      x.warnings.push_back("with the Q the least stop-band loss " +
                           figure(*f.figures.stop_min_db, 6) + " dB is below the " +
                           figure(*m.amin_db, 6) +
                           " dB asked: no yield trial can pass");
    }
    x.q = f;
  }
  // The yield's grid and limits: those of the trials, and those the
  // standard values' margins are taken against.
  std::optional<YieldSpec> y;
  std::optional<YieldLimit> limit;
  if (a.yield_asked() || (choose && !plain)) {
    y.emplace();
    const std::size_t points = static_cast<std::size_t>(a.points);
    y->pass_w = mask_grid(m.pass_bands, m.plot_max_hz, points / 2);
    if (m.amin_db) y->stop_w = mask_grid(m.stop_bands, m.plot_max_hz, points - points / 2);
    limit.emplace();
    limit->margin_db = a.ripple_margin_db;
    if (m.amin_db) limit->min_stop_loss_db = *m.amin_db;
    if (a.max_loss_db) {
      limit->from = YieldLimit::From::kGiven;
      limit->max_pass_loss_db = *a.max_loss_db;
    } else {
      std::vector<Band> bands;
      for (const FrequencyBand& b : m.pass_bands) bands.push_back({rad(b.low_hz), rad(b.high_hz)});
      limit->from = lossy || parasitic ? YieldLimit::From::kLossyNominal
                                       : YieldLimit::From::kRipple;
      limit->max_pass_loss_db = default_max_pass_loss(real, bands, y->pass_w,
                                                      m.amax_db - m.offset_db, limit->margin_db);
    }
    y->max_pass_loss_db = limit->max_pass_loss_db;
    y->min_stop_loss_db = limit->min_stop_loss_db.value_or(0);
    y->tolerance_percent = a.tolerance_percent.value_or(0);
    y->trials = static_cast<std::size_t>(a.trials);
    y->seed = a.seed;
    y->threads = a.threads;
    if (a.c_tolerance_percent || a.l_tolerance_percent) {
      for (const Element& el : nominal.elements) {
        const std::optional<double>& t =
            el.kind == ElementKind::kInductor ? a.l_tolerance_percent : a.c_tolerance_percent;
        y->element_tolerance_percent.push_back(t.value_or(a.tolerance_percent.value_or(0)));
      }
    }
  }
  if (choose && !plain) {
    LossMask mask;
    mask.pass_w = y->pass_w;
    mask.stop_w = y->stop_w;
    mask.max_pass_loss_db = y->max_pass_loss_db;
    mask.min_stop_loss_db = y->min_stop_loss_db;
    std::optional<YieldSpec> race;
    if (a.yield_asked()) race = y;
    const PartSelection sel = select_parts(real, a, mask, race);
    e.emplace();
    e->plain = false;
    e->words = source_words(a);
    e->values = sel.chosen_values;
    e->max_pass_loss_db = mask.max_pass_loss_db;
    e->pass_w = mask.pass_w;
    e->stop_w = mask.stop_w;
    if (m.amin_db) e->min_stop_loss_db = mask.min_stop_loss_db;
    e->nearest = sel.nearest_figures;
    e->best = sel.best_figures;
    e->combinations = sel.combinations;
    e->largest_margin_db = sel.largest_margin_db;
    e->proven = sel.proven;
    e->yield_candidates = sel.yield_candidates;
    e->raced = sel.raced;
    x.modified = sel.chosen_net;
    if (y) {
      // Per element only where the parts' tolerances are not all the one
      // of --tolerance.
      const std::vector<double> t = element_tolerances(sel.chosen_values);
      const bool uniform = a.tolerance_percent &&
                           std::all_of(t.begin(), t.end(),
                                       [&](double v) { return v == *a.tolerance_percent; });
      y->element_tolerance_percent = uniform ? std::vector<double>() : t;
    }
  }
  if (parasitic || has_parasitics(x.modified)) {
    // The parts' own parasitics (a file's) where they have any.
    LadderParasitics p = a.parasitics;
    if (e && !e->plain) {
      bool own = false;
      std::vector<std::optional<PartParasitics>> parts(nominal.elements.size());
      for (std::size_t k = 0; k < e->values.size() && k < parts.size(); ++k) {
        if (e->values[k].source != "file") continue;
        for (const StockPart& part : a.parts) {
          if (part.line == e->values[k].line) parts[k] = own_parasitics(part);
        }
        own = own || parts[k].has_value();
      }
      if (own) p.per_element = parts;
    }
    check_self_resonance(x.modified, m, p.per_element.empty());
    const Network r = real_parts(nominal, a, p);
    ParasiticFigures f;
    f.parasitics = p;
    f.stop_top_hz = m.plot_max_hz;
    f.edge_loss_db = insertion_loss_db(r, rad(m.edge_hz));
    f.figures = figures_of(r, m);
    f.zeros = branch_zeros(x.modified, m.plot_min_hz, m.plot_max_hz);
    if (m.amin_db && f.figures.stop_min_db && *f.figures.stop_min_db < *m.amin_db) {
      x.warnings.push_back("with the parasitics the least stop-band loss " +
                           figure(*f.figures.stop_min_db, 6) + " dB is below the " +
                           figure(*m.amin_db, 6) + " dB asked");
    }
    x.parasitics = std::move(f);
  }
  if (e) {
    // The figures of the standard values, with the Q when one is given.
    e->figures = figures_of(x.modified, m);
    const std::optional<double>& stop_min = e->figures.stop_min_db;
    e->meets = e->figures.pass_max_db <= m.amax_db - m.offset_db + 1e-9 &&
               (!m.amin_db || !stop_min || *stop_min >= *m.amin_db);
    if (e->plain && !e->meets) {
      x.warnings.push_back(std::string("with ") + eseries_name(e->series) +
                           " values the requirements are no longer met");
    }
    const CombinationFigures& chosen = e->best ? *e->best : e->nearest;
    if (!e->plain && !chosen.meets) {
      const std::string margin = " (margin " + figure(chosen.margin_db, 6) + " dB)";
      if (!e->best) {
        x.warnings.push_back("the nearest standard values do not meet the mask" + margin);
      } else if (e->yield_candidates == 0) {
        x.warnings.push_back(
            "no combination of the neighbouring standard values meets the mask" + margin);
      } else {
        // The race found the nearest values of more passing trials than
        // the combinations that meet the mask at nominal.
        x.warnings.push_back(
            "the nearest standard values are taken for their yield, above that of the "
            "combinations that meet the mask, though they fail it at nominal" + margin);
      }
    }
    x.eseries = e;
  }
  if (a.yield_asked()) {
    x.yield_spec = y;
    x.yield_limit = limit;
    // With a delay limit the run waits for run_delay_yield.
    if (!a.yield_delay_ripple_s) {
      x.yield = tolerance_yield(x.modified, *y);
      set_combination_yield(x);
    }
  }
  return x;
}

void run_delay_yield(ResponseExtras& x, const FilterMasks& m,
                     const std::vector<AllPassSection>& equalizer, double max_ripple_s) {
  if (!x.yield_spec || x.yield) return;
  YieldSpec& y = *x.yield_spec;
  y.max_delay_ripple_s = max_ripple_s;
  for (const FrequencyBand& b : m.pass_bands) {
    const double top = std::min(static_cast<double>(b.high_hz), m.plot_max_hz);
    for (const double hz : crowded_samples(b.low_hz, top, kYieldDelayPoints)) {
      if (!y.delay_w.empty() && !(rad(hz) > y.delay_w.back())) continue;
      y.delay_w.push_back(rad(hz));
      double added = 0;
      for (const AllPassSection& s : equalizer) added += allpass_delay(s, rad(hz));
      y.added_delay_s.push_back(added);
    }
  }
  x.yield = tolerance_yield(x.modified, y);
  set_combination_yield(x);
}

Network real_parts(Network net, const ResponseRequest& a, const LadderParasitics& p) {
  const double qL = a.q_inductor.value_or(kInf);
  const double qC = a.q_capacitor.value_or(kInf);
  if (std::isfinite(qL) || std::isfinite(qC)) {
    set_quality(net, qL, qC, a.q_at_hz ? rad(*a.q_at_hz) : 0);
  }
  if (p.any()) set_parasitics(net, p);
  return net;
}

std::vector<double> table_frequencies_hz(const FilterMasks& m, const ResponseRequest& a) {
  if (!a.frequencies.empty()) return a.frequencies;
  const std::size_t points = static_cast<std::size_t>(a.points);
  if (a.sweep_hz || a.sweep_scale) {
    const auto [start, stop] = a.sweep_hz.value_or(std::make_pair(m.plot_min_hz, m.plot_max_hz));
    return uniform_sweep_hz(start, stop, points, a.sweep_scale.value_or(SweepScale::kLog));
  }
  return band_sweep_hz(m, points);
}

std::vector<FileText> response_files(const Network& nominal,
                                     const ResponseExtras& x,
                                     const FilterMasks& m,
                                     const ResponseRequest& a,
                                     const std::string& csv, const std::string& plot,
                                     const std::vector<AllPassSection>& equalizer,
                                     const PlotTimeResponse& time) {
  std::vector<FileText> files;
  const std::size_t points = static_cast<std::size_t>(a.points);
  if (!csv.empty()) {
    const std::vector<double> f = table_frequencies_hz(m, a);
    std::vector<double> w;
    for (double hz : f) w.push_back(rad(hz));
    ResponseColumns cols;
    for (const Response<double>& r : sweep(x.modified, w)) {
      cols.insertion_loss_db.push_back(r.loss_db);
      cols.return_loss_db.push_back(r.return_loss_db);
      cols.group_delay_s.push_back(r.group_delay);
    }
    if (!equalizer.empty()) {
      for (std::size_t i = 0; i < w.size(); ++i) {
        double tau = cols.group_delay_s[i];
        for (const AllPassSection& s : equalizer) tau += allpass_delay(s, w[i]);
        cols.equalized_group_delay_s.push_back(tau);
      }
    }
    files.push_back({csv, csv_text(f, cols)});
  }
  if (!plot.empty()) {
    PlotData p;
    p.title = m.title;
    p.min_hz = m.plot_min_hz;
    p.max_hz = m.plot_max_hz;
    p.amax_db = m.amax_db;
    p.amin_db = m.amin_db ? *m.amin_db : m.amax_db;
    p.pass_bands = m.pass_bands;
    if (m.amin_db) p.stop_bands = m.stop_bands;
    p.zeros_hz = m.zeros_hz;
    p.detail_min_hz = m.detail_min_hz;
    p.detail_max_hz = m.detail_max_hz;
    const std::vector<double> f = plot_frequencies(m, points, plot_axes(p).response_hz);
    p.nominal = curve_of(nominal, "nominal", f);
    if (!equalizer.empty()) {
      for (std::size_t i = 0; i < f.size(); ++i) {
        double tau = p.nominal.group_delay_s[i];
        for (const AllPassSection& s : equalizer) tau += allpass_delay(s, rad(f[i]));
        p.equalized_delay_s.push_back(tau);
      }
    }
    p.time_s = time.t_s;
    p.time_response = time.value;
    p.time_heading = time.heading;
    if (x.q) {
      Network q = nominal;
      set_quality(q, x.q->q_inductor, x.q->q_capacitor, rad(x.q->q_at_hz));
      p.extras.push_back(curve_of(q, "Q_L " + q_words(x.q->q_inductor) +
                                         ", Q_C " + q_words(x.q->q_capacitor) +
                                         (x.q->q_at_hz > 0
                                              ? " at " + figure(x.q->q_at_hz, 6) + " Hz"
                                              : ""),
                                  f));
    }
    if (x.parasitics) {
      p.extras.push_back(curve_of(real_parts(nominal, a, x.parasitics->parasitics),
                                  x.q ? "Q and parasitics" : "parasitics", f));
    }
    if (x.eseries) {
      p.extras.push_back(curve_of(x.modified,
                                  x.eseries->plain
                                      ? std::string(eseries_name(x.eseries->series)) + " values"
                                      : "standard values (" + x.eseries->words + ")",
                                  f));
    }
    if (x.yield_spec) {
      const bool uniform = x.yield_spec->element_tolerance_percent.empty();
      for (std::uint64_t t = 0; t < kPlottedTrials && t < x.yield_spec->trials; ++t) {
        p.extras.push_back(curve_of(
            drawn_network(x.modified, *x.yield_spec, t),
            "trial " + std::to_string(t + 1) +
                (uniform ? " of +-" + figure(x.yield_spec->tolerance_percent, 4) + " %"
                         : " of the parts' tolerances"),
            f));
      }
    }
    files.push_back({plot, plot_svg(p)});
  }
  return files;
}

}  // namespace zl
