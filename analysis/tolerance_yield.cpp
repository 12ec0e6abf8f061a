#include "analysis/tolerance_yield.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <exception>
#include <system_error>
#include <thread>

#include "analysis/frequency_grid.h"
#include "analysis/ladder_chain.h"
#include "analysis/loss_extremes.h"
#include "analysis/pass_band_figures.h"
#include "analysis/response.h"
#include "analysis/splitmix64.h"
#include "analysis/thread_run.h"
#include "common/failure.h"

namespace zl {
namespace {

void check_grid(const std::vector<double>& w, const char* which) {
  for (double x : w) {
    if (!(std::isfinite(x) && x >= 0)) {
      raise_bad_input(std::string(which) +
                      " grid point not finite and at least 0");
    }
  }
}

bool tolerance_in_range(double t) { return t >= 0 && t < 100; }

void check_spec(const YieldSpec& spec) {
  if (!tolerance_in_range(spec.tolerance_percent)) {
    raise_bad_input("Tolerance outside 0 to 100 %");
  }
  for (double t : spec.element_tolerance_percent) {
    if (!tolerance_in_range(t)) raise_bad_input("An element's tolerance outside 0 to 100 %");
  }
  if (spec.trials < 1) raise_bad_input("A yield needs at least 1 trial");
  if (spec.trials > kMaxYieldTrials) {
    raise_bad_input("A yield of more than " + std::to_string(kMaxYieldTrials) +
                    " trials");
  }
  const double evaluations =
      static_cast<double>(spec.trials) *
      (static_cast<double>(spec.pass_w.size()) + static_cast<double>(spec.stop_w.size()) +
       2 * static_cast<double>(spec.delay_w.size()));
  if (evaluations > kMaxYieldEvaluations) {
    raise_bad_input("A yield of more than 10^9 loss evaluations (trials times points)");
  }
  if (!(std::isfinite(spec.max_pass_loss_db) && std::isfinite(spec.min_stop_loss_db))) {
    raise_bad_input("Yield limits not finite");
  }
  check_grid(spec.pass_w, "Pass-band");
  check_grid(spec.stop_w, "Stop-band");
  if (spec.max_delay_ripple_s) {
    if (!(std::isfinite(*spec.max_delay_ripple_s) && *spec.max_delay_ripple_s > 0)) {
      raise_bad_input("A yield's delay ripple limit must be finite and above 0 s");
    }
    if (spec.delay_w.size() < 2 || spec.added_delay_s.size() != spec.delay_w.size()) {
      raise_bad_input("A yield's delay ripple needs 2 or more points, each with its added delay");
    }
    check_grid(spec.delay_w, "Delay");
    for (const double d : spec.added_delay_s) {
      if (!std::isfinite(d)) raise_bad_input("A yield's added delay is not finite");
    }
  }
}

// One trial's figures: the greatest pass-band and the least stop-band loss.
struct Trial {
  double pass_loss = -std::numeric_limits<double>::infinity();
  double stop_loss = std::numeric_limits<double>::infinity();
  double delay_ripple = 0;  // with a delay limit
};

// The element values of trial `index`: element k uniform within
// +-tolerance(k) %. Every element takes its draw from the stream whatever
// its tolerance, so that ladders of the same elements with other
// tolerances see the same trials.
template <class Tolerance>
void draw_values(const ElementValues& nominal, ElementValues& drawn,
                 const Tolerance& tolerance_percent, std::uint64_t seed,
                 std::uint64_t index) {
  SplitMix64 random = SplitMix64::for_trial(seed, index);
  for (std::size_t k = 0; k < nominal.value.size(); ++k) {
    const double t = tolerance_percent(k) / 100;
    drawn.value[k] = nominal.value[k] * (1 + t * (2 * random.uniform() - 1));
  }
}

// The tolerance of element k under `spec`; an element beyond a per-element
// list is bad input (the list is one per element).
double spec_tolerance(const YieldSpec& spec, std::size_t k) {
  if (spec.element_tolerance_percent.empty()) return spec.tolerance_percent;
  if (k >= spec.element_tolerance_percent.size()) {
    raise_bad_input("The element tolerances are not one per element");
  }
  return spec.element_tolerance_percent[k];
}

void draw_trial(const ElementValues& nominal, ElementValues& drawn, const YieldSpec& spec,
                std::uint64_t index) {
  draw_values(
      nominal, drawn, [&](std::size_t k) { return spec_tolerance(spec, k); }, spec.seed, index);
}

Trial run_trial(const LadderChain& chain, const ElementValues& nominal,
                ElementValues& drawn, const YieldSpec& spec,
                std::uint64_t index) {
  draw_trial(nominal, drawn, spec, index);
  auto loss = [&](double w) {
    return loss_of(chain, evaluate_chain(chain, drawn, w, false));
  };
  Trial trial;
  for (double w : spec.pass_w) trial.pass_loss = std::max(trial.pass_loss, loss(w));
  for (double w : spec.stop_w) trial.stop_loss = std::min(trial.stop_loss, loss(w));
  if (spec.max_delay_ripple_s) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (std::size_t i = 0; i < spec.delay_w.size(); ++i) {
      const double w = spec.delay_w[i];
      const double tau = response_of(chain, evaluate_chain(chain, drawn, w, true), w).group_delay +
                         spec.added_delay_s[i];
      if (!std::isfinite(tau)) {
        // A delay that cannot be formed fails the trial.
        lo = 0;
        hi = std::numeric_limits<double>::infinity();
        break;
      }
      lo = std::min(lo, tau);
      hi = std::max(hi, tau);
    }
    trial.delay_ripple = hi - lo;
  }
  return trial;
}

double median_of(std::vector<double> x) {
  const std::size_t mid = x.size() / 2;
  std::nth_element(x.begin(), x.begin() + mid, x.end());
  if (x.size() % 2 == 1) return x[mid];
  const double upper = x[mid];
  const double lower = *std::max_element(x.begin(), x.begin() + mid);
  return lower / 2 + upper / 2;
}

std::vector<Trial> run_trials(const Network& net, const YieldSpec& spec) {
  const LadderChain chain(net);
  const ElementValues nominal = ElementValues::of(net);
  std::vector<Trial> trials(spec.trials);
  const std::size_t wanted = spec.threads != 0
                                 ? spec.threads
                                 : std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads =
      std::min({wanted, trials.size(), static_cast<std::size_t>(kMaxYieldThreads)});
  // Thread t takes trials t, t + threads, ...; each writes only its own
  // entries, so the results are in trial order whatever the sharing.
  run_on_threads(threads, "the yield run", [&](std::size_t first) {
    ElementValues drawn = nominal;
    for (std::size_t k = first; k < trials.size(); k += threads) {
      trials[k] = run_trial(chain, nominal, drawn, spec, k);
    }
  });
  return trials;
}

}  // namespace

std::vector<double> band_grid(const std::vector<Band>& bands,
                              std::size_t points) {
  std::vector<double> w;
  for (const Band& b : bands) {
    const std::vector<double> g = log_grid(b.lo, b.hi, points);
    w.insert(w.end(), g.begin(), g.end());
  }
  return w;
}

YieldReport tolerance_yield(const Network& net, const YieldSpec& spec) {
  check_spec(spec);
  const std::vector<Trial> trials = run_trials(net, spec);
  YieldReport r;
  r.trials = spec.trials;
  r.seed = spec.seed;
  std::vector<double> pass, stop, delay;
  for (const Trial& t : trials) {
    r.passed += t.pass_loss <= spec.max_pass_loss_db &&
                t.stop_loss >= spec.min_stop_loss_db &&
                (!spec.max_delay_ripple_s || t.delay_ripple <= *spec.max_delay_ripple_s);
    pass.push_back(t.pass_loss);
    stop.push_back(t.stop_loss);
    delay.push_back(t.delay_ripple);
  }
  r.yield = static_cast<double>(r.passed) / static_cast<double>(r.trials);
  if (!spec.pass_w.empty()) {
    r.median_pass_loss_db = median_of(pass);
    r.worst_pass_loss_db = *std::max_element(pass.begin(), pass.end());
  }
  if (!spec.stop_w.empty()) {
    r.median_stop_loss_db = median_of(stop);
    r.worst_stop_loss_db = *std::min_element(stop.begin(), stop.end());
  }
  if (spec.max_delay_ripple_s) {
    r.median_delay_ripple_s = median_of(delay);
    r.worst_delay_ripple_s = *std::max_element(delay.begin(), delay.end());
  }
  return r;
}

double default_max_pass_loss(const Network& nominal,
                             const std::vector<Band>& pass_bands,
                             const std::vector<double>& pass_w, double amax_db,
                             double margin_db) {
  check_network(nominal);
  if (!(std::isfinite(amax_db) && std::isfinite(margin_db) && margin_db >= 0)) {
    raise_bad_input("Yield mask figures not finite, or a margin below 0");
  }
  check_grid(pass_w, "Pass-band");
  for (const Band& b : pass_bands) {
    if (!(std::isfinite(b.lo) && b.lo >= 0 && b.hi > b.lo)) {
      raise_bad_input("A pass band not from a finite frequency of at least 0 up");
    }
  }
  const bool lossy = std::any_of(nominal.elements.begin(), nominal.elements.end(),
                                 [](const Element& e) { return std::isfinite(e.q); });
  if (!lossy) return amax_db + margin_db;
  double greatest = -std::numeric_limits<double>::infinity();
  for (const Band& b : pass_bands) {
    // Lossy parts raise the loss most towards the edges, where the ripples
    // of a steep design crowd too: the search crowds its grid there.
    ExtremeSearch search = default_pass_search();
    search.crowd_low = b.lo > 0;
    search.crowd_high = std::isfinite(b.hi);
    greatest = std::max(greatest, greatest_loss(nominal, b.lo, b.hi, search).loss_db);
  }
  for (double w : pass_w) greatest = std::max(greatest, insertion_loss_db(nominal, w));
  // No pass band and no grid: nothing to measure, the lossless limit.
  if (!std::isfinite(greatest)) return amax_db + margin_db;
  return greatest + margin_db;
}

Network drawn_network(const Network& net, double tolerance_percent,
                      std::uint64_t seed, std::uint64_t index) {
  if (!(tolerance_percent >= 0 && tolerance_percent < 100)) {
    raise_bad_input("A tolerance outside 0 to below 100 %");
  }
  YieldSpec spec;
  spec.tolerance_percent = tolerance_percent;
  spec.seed = seed;
  return drawn_network(net, spec, index);
}

Network drawn_network(const Network& net, const YieldSpec& spec, std::uint64_t index) {
  check_spec(spec);
  const ElementValues nominal = ElementValues::of(net);
  ElementValues drawn = nominal;
  draw_trial(nominal, drawn, spec, index);
  Network out = net;
  for (std::size_t k = 0; k < out.elements.size() && k < drawn.value.size(); ++k) {
    out.elements[k].value = drawn.value[k];
  }
  return out;
}

TrialJudge::TrialJudge(const Network& net, const YieldSpec& spec)
    : spec_(&spec), chain_(net), nominal_(ElementValues::of(net)), drawn_(nominal_) {
  check_spec(spec);
  if (!spec.element_tolerance_percent.empty() &&
      spec.element_tolerance_percent.size() != net.elements.size()) {
    raise_bad_input("The element tolerances are not one per element");
  }
}

bool TrialJudge::passes(std::uint64_t index) {
  draw_trial(nominal_, drawn_, *spec_, index);
  for (double w : spec_->pass_w) {
    if (!(loss_of(chain_, evaluate_chain(chain_, drawn_, w, false)) <= spec_->max_pass_loss_db)) {
      return false;
    }
  }
  for (double w : spec_->stop_w) {
    if (!(loss_of(chain_, evaluate_chain(chain_, drawn_, w, false)) >= spec_->min_stop_loss_db)) {
      return false;
    }
  }
  return true;
}

}  // namespace zl
