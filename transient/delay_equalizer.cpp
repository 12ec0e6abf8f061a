#include "transient/delay_equalizer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "common/failure.h"

namespace zl {

namespace {

// The fit in normalized units: w over the top of the grid, tau times it.
struct Problem {
  std::vector<double> w, tau;
  double lo = 0, hi = 1;  // the grid's ends
};

struct Start {
  std::vector<double> x;  // ln w0, ln Q per section
};

// The delay of the cascade on the grid and, when jac is given, its
// derivatives in x (row-major, M x 2N).
void cascade(const Problem& p, const std::vector<double>& x, std::vector<double>& total,
             std::vector<double>* jac) {
  const std::size_t m = p.w.size(), n = x.size() / 2;
  total = p.tau;
  if (jac) jac->assign(m * 2 * n, 0);
  for (std::size_t k = 0; k < n; ++k) {
    const AllPassSection s{std::exp(x[2 * k]), std::exp(x[2 * k + 1])};
    for (std::size_t i = 0; i < m; ++i) {
      const AllPassDelaySlopes d = allpass_delay_slopes(s, p.w[i]);
      total[i] += d.tau;
      if (jac) {
        (*jac)[i * 2 * n + 2 * k] = d.d_log_w0;
        (*jac)[i * 2 * n + 2 * k + 1] = d.d_log_q;
      }
    }
  }
}

double peak_to_peak(const std::vector<double>& v) {
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  return *hi - *lo;
}

void clamp(std::vector<double>& x) {
  for (std::size_t j = 0; j < x.size(); ++j) {
    const bool w0 = j % 2 == 0;
    x[j] = std::clamp(x[j], std::log(w0 ? kLeastW0 : kLeastQ), std::log(w0 ? kGreatestW0 : kGreatestQ));
  }
}

// Solves a x = b (n x n, row-major) by elimination with partial pivoting;
// false for a singular matrix.
bool solve(std::vector<double> a, std::vector<double>& b) {
  const std::size_t n = b.size();
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t piv = c;
    for (std::size_t r = c + 1; r < n; ++r) {
      if (std::abs(a[r * n + c]) > std::abs(a[piv * n + c])) piv = r;
    }
    if (!(std::abs(a[piv * n + c]) > 0)) return false;
    if (piv != c) {
      for (std::size_t j = 0; j < n; ++j) std::swap(a[c * n + j], a[piv * n + j]);
      std::swap(b[c], b[piv]);
    }
    for (std::size_t r = c + 1; r < n; ++r) {
      const double f = a[r * n + c] / a[c * n + c];
      for (std::size_t j = c; j < n; ++j) a[r * n + j] -= f * a[c * n + j];
      b[r] -= f * b[c];
    }
  }
  for (std::size_t c = n; c-- > 0;) {
    for (std::size_t j = c + 1; j < n; ++j) b[c] -= a[c * n + j] * b[j];
    b[c] /= a[c * n + c];
  }
  return true;
}

constexpr double kGreatestPower = 256;

struct Run {
  std::vector<double> x;
  double ripple = 0;
  int rounds = 0;
};

// The p-norm of e_i = total_i - level, formed from the largest |e_i| so
// that no power overflows.
double p_norm(const std::vector<double>& total, double level, double power) {
  double top = 0;
  for (const double t : total) top = std::max(top, std::abs(t - level));
  if (!(top > 0)) return 0;
  double sum = 0;
  for (const double t : total) sum += std::pow(std::abs(t - level) / top, power);
  return top * std::pow(sum, 1 / power);
}

// Descent on the p-norm of the error from one start, the power doubled from
// 2 up to kGreatestPower each time a round gains less than a relative
// kStallImprovement: each round one damped Gauss-Newton step of the
// weighted least squares whose weights |e_i|^(p-2) make its gradient the
// p-norm's, kept only when the p-norm falls.
Run descend(const Problem& p, std::vector<double> x) {
  const std::size_t m = p.w.size(), np = x.size(), nv = np + 1;
  std::vector<double> lambda(m), total, jac;
  cascade(p, x, total, nullptr);
  double level = 0;
  for (const double t : total) level += t / static_cast<double>(m);
  Run best{x, peak_to_peak(total), 0};
  double mu = 1e-3, power = 2;
  for (int round = 1; round <= kMaxRounds; ++round) {
    cascade(p, x, total, &jac);
    const double norm = p_norm(total, level, power);
    double top = 0;
    for (std::size_t i = 0; i < m; ++i) top = std::max(top, std::abs(total[i] - level));
    if (!(top > 0)) break;
    for (std::size_t i = 0; i < m; ++i) {
      lambda[i] = std::max(std::pow(std::abs(total[i] - level) / top, power - 2), 1e-30);
    }
    // Normal equations of the weighted residuals in (x, level).
    std::vector<double> a(nv * nv, 0), g(nv, 0), row(nv);
    for (std::size_t i = 0; i < m; ++i) {
      for (std::size_t j = 0; j < np; ++j) row[j] = jac[i * np + j];
      row[np] = -1;
      const double e = total[i] - level;
      for (std::size_t r = 0; r < nv; ++r) {
        g[r] += lambda[i] * row[r] * e;
        for (std::size_t c = 0; c < nv; ++c) a[r * nv + c] += lambda[i] * row[r] * row[c];
      }
    }
    double gained = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::vector<double> damped = a, step(nv);
      for (std::size_t r = 0; r < nv; ++r) {
        damped[r * nv + r] += mu * a[r * nv + r] + 1e-300;
        step[r] = -g[r];
      }
      if (solve(damped, step)) {
        std::vector<double> trial = x;
        for (std::size_t j = 0; j < np; ++j) trial[j] += step[j];
        clamp(trial);
        std::vector<double> trial_total;
        cascade(p, trial, trial_total, nullptr);
        const double trial_level = level + step[np];
        const double trial_norm = p_norm(trial_total, trial_level, power);
        if (trial_norm < norm) {
          gained = (norm - trial_norm) / norm;
          x = trial;
          level = trial_level;
          total = trial_total;
          mu = std::max(mu / 3, 1e-12);
          break;
        }
      }
      mu = std::min(mu * 4, 1e12);
    }
    const double ripple = peak_to_peak(total);
    if (ripple < best.ripple) best = {x, ripple, round};
    if (gained < kStallImprovement) {
      if (power >= kGreatestPower) break;
      power *= 2;
      mu = 1e-3;
    }
  }
  best.rounds = std::max(best.rounds, 1);
  return best;
}

// The local extremes of the delay on the grid, ends included: maxima and
// minima in turn (a flat run counts once).
std::vector<std::size_t> alternating_extremes(const std::vector<double>& total) {
  std::vector<std::size_t> ext{0};
  int dir = 0;  // +1 rising, -1 falling since the last extreme
  for (std::size_t i = 1; i < total.size(); ++i) {
    const int d = total[i] > total[i - 1] ? 1 : total[i] < total[i - 1] ? -1 : 0;
    if (d == 0) continue;
    if (dir != 0 && d != dir) ext.push_back(i - 1);
    dir = d;
  }
  if (ext.back() != total.size() - 1) ext.push_back(total.size() - 1);
  return ext;
}

// The exchange: on 2N + 2 grid points of alternating sign, Newton's method
// on e_j = (-1)^j delta for (x, level, delta); the points then move to the
// alternating extremes of the new error, the smallest dropped from an end
// while there are too many. Kept only while the grid's peak-to-peak falls;
// it ends when a step gains less than a relative kStallImprovement, after
// kExchangeSteps steps, or when the error has too few alternations.
constexpr int kExchangeSteps = 40;
Run exchange(const Problem& p, Run run) {
  const std::size_t np = run.x.size(), nr = np + 2;
  std::vector<double> total, jac;
  for (int step = 0; step < kExchangeSteps; ++step) {
    cascade(p, run.x, total, &jac);
    std::vector<std::size_t> ref = alternating_extremes(total);
    if (ref.size() < nr) break;
    const auto [lo, hi] = std::minmax_element(total.begin(), total.end());
    const double mid = (*lo + *hi) / 2;
    while (ref.size() > nr) {
      const bool drop_front = std::abs(total[ref.front()] - mid) < std::abs(total[ref.back()] - mid);
      ref.erase(drop_front ? ref.begin() : ref.end() - 1);
    }
    const double sign0 = total[ref[0]] > total[ref[1]] ? 1 : -1;
    std::vector<double> x = run.x;
    double level = mid, delta = sign0 * (*hi - *lo) / 2;
    bool improved = false;
    for (int newton = 0; newton < 8; ++newton) {
      cascade(p, x, total, &jac);
      std::vector<double> a(nr * nr), b(nr);
      for (std::size_t j = 0; j < nr; ++j) {
        const double alt = j % 2 == 0 ? 1 : -1;
        for (std::size_t c = 0; c < np; ++c) a[j * nr + c] = jac[ref[j] * np + c];
        a[j * nr + np] = -1;
        a[j * nr + np + 1] = -alt;
        b[j] = -(total[ref[j]] - level - alt * delta);
      }
      if (!solve(a, b)) break;
      for (std::size_t c = 0; c < np; ++c) x[c] += b[c];
      clamp(x);
      level += b[np];
      delta += b[np + 1];
    }
    cascade(p, x, total, nullptr);
    const double ripple = peak_to_peak(total);
    if (ripple < run.ripple) {
      improved = ripple < run.ripple * (1 - kStallImprovement);
      run.x = x;
      run.ripple = ripple;
      ++run.rounds;
    }
    if (!improved) break;
  }
  return run;
}

std::vector<double> start_of(const Problem& p, int count, int index) {
  static const double spread[] = {0.55, 0.75, 0.95};
  static const double q_scale[] = {0.3, 0.6, 1.2};
  const double f = spread[index % 3], qs = q_scale[(index / 3) % 3];
  std::vector<double> x;
  for (int k = 0; k < count; ++k) {
    const double w0 = p.lo + (p.hi - p.lo) * f * (k + 0.5) / count;
    const double q = qs * w0 * count / (p.hi - p.lo);
    x.push_back(std::log(std::max(w0, kLeastW0)));
    x.push_back(std::log(q));
  }
  clamp(x);
  return x;
}

void check_target(const DelayTarget& t) {
  if (t.w.size() != t.tau.size() || t.w.size() < 4) {
    raise_bad_input("a delay equalizer is fitted to at least 4 delays, one per frequency");
  }
  for (std::size_t i = 0; i < t.w.size(); ++i) {
    if (!(std::isfinite(t.w[i]) && t.w[i] >= 0 && std::isfinite(t.tau[i])) ||
        (i > 0 && !(t.w[i] > t.w[i - 1]))) {
      raise_bad_input("the delays of an equalizer fit must be finite at ascending frequencies of at least 0");
    }
  }
}

}  // namespace

EqualizerFit fit_equalizer(const DelayTarget& target, int count, int threads) {
  if (count < 1 || count > kMaxEqualizerSections) {
    raise_bad_input("an equalizer has 1 to " + std::to_string(kMaxEqualizerSections) +
                    " all-pass sections, not " + std::to_string(count));
  }
  check_target(target);
  const double top = target.w.back();
  Problem p;
  for (std::size_t i = 0; i < target.w.size(); ++i) {
    p.w.push_back(target.w[i] / top);
    p.tau.push_back(target.tau[i] * top);
  }
  p.lo = p.w.front();
  p.hi = 1;
  std::vector<Run> runs(kStarts);
  const int workers = std::clamp(threads, 1, kStarts);
  auto work = [&](int first) {
    for (int s = first; s < kStarts; s += workers) {
      runs[static_cast<std::size_t>(s)] = exchange(p, descend(p, start_of(p, count, s)));
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < workers; ++t) pool.emplace_back(work, t);
  work(0);
  for (std::thread& t : pool) t.join();
  std::size_t best = 0;
  for (std::size_t s = 1; s < runs.size(); ++s) {
    if (runs[s].ripple < runs[best].ripple) best = s;
  }
  EqualizerFit fit;
  fit.ripple_before_s = peak_to_peak(p.tau) / top;
  fit.ripple_after_s = runs[best].ripple / top;
  fit.rounds = runs[best].rounds;
  for (std::size_t k = 0; k + 1 < runs[best].x.size(); k += 2) {
    fit.sections.push_back({std::exp(runs[best].x[k]) * top, std::exp(runs[best].x[k + 1])});
  }
  std::sort(fit.sections.begin(), fit.sections.end(),
            [](const AllPassSection& a, const AllPassSection& b) { return a.w0 < b.w0; });
  return fit;
}

EqualizerFit fewest_sections(const DelayTarget& target, double max_ripple_s, int threads) {
  if (!(std::isfinite(max_ripple_s) && max_ripple_s > 0)) {
    raise_bad_input("a delay ripple must be finite and above 0 s");
  }
  check_target(target);
  double least = 0;
  for (int n = 1; n <= kMaxEqualizerSections; ++n) {
    EqualizerFit fit = fit_equalizer(target, n, threads);
    if (fit.ripple_after_s <= max_ripple_s) return fit;
    least = n == 1 ? fit.ripple_after_s : std::min(least, fit.ripple_after_s);
  }
  char text[160];
  std::snprintf(text, sizeof text,
                "a delay ripple of %.4g s is not reached with %d all-pass sections (least: %.4g s)",
                max_ripple_s, kMaxEqualizerSections, least);
  raise_bad_input(text);
}

}  // namespace zl
