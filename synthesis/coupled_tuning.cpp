#include "synthesis/coupled_tuning.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "analysis/ladder_chain.h"
#include "analysis/response.h"
#include "common/failure.h"

namespace zl {

namespace {

using Matrix = std::vector<std::vector<long double>>;

// The step of the differences in the logarithm of a value: the forward
// differences of the fit err by about half the step times the second
// derivative (a relative 1e-5, which only the fit's direction sees), the
// central ones of the hold by its square; the rounding of the loss (about
// 1e-13 dB) divided by it stays near 1e-8.
constexpr double kLogStep = 1e-5;

// One stage-2 step moves no logarithm by more than this: the conditions
// are far from linear beyond a few per cent.
constexpr double kMaxHoldMove = 0.1;

// The fit stops when a step taken lowers its sum of squares by less than
// this share: its root-mean-square then moves by under a relative 5e-10,
// far below what the deviation's three shown digits see, while a valley of
// the fit that is nearly flat (an end coupling traded against its
// neighbours) would otherwise be crawled along for the whole step bound.
constexpr long double kFitStop = 1e-9L;

// ... or when the last kFitWindow steps taken together lowered it by less
// than this share: in such a valley the steps gain some 1e-5 each for a
// hundred steps more, and what they gain moves the deviation in its fifth
// digit (the pass band is held exactly by stage 2 whatever the fit).
constexpr std::size_t kFitWindow = 10;
constexpr long double kFitWindowStop = 1e-4L;

// The conditions of stage 2 hold to this.
constexpr double kHoldToleranceDb = 1e-10;

// Solves A x = b in place by Gaussian elimination with partial pivoting;
// false for a singular A.
bool solve_linear(Matrix a, std::vector<long double> b, std::vector<long double>& x) {
  const std::size_t n = b.size();
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t p = c;
    for (std::size_t r = c + 1; r < n; ++r) {
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    }
    if (!(std::fabs(a[p][c]) > 0)) return false;
    std::swap(a[p], a[c]);
    std::swap(b[p], b[c]);
    for (std::size_t r = c + 1; r < n; ++r) {
      const long double f = a[r][c] / a[c][c];
      for (std::size_t k = c; k < n; ++k) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  x.assign(n, 0);
  for (std::size_t c = n; c-- > 0;) {
    long double s = b[c];
    for (std::size_t k = c + 1; k < n; ++k) s -= a[c][k] * x[k];
    x[c] = s / a[c][c];
  }
  for (long double v : x) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

class Tuner {
 public:
  Tuner(const Network& net, const std::vector<std::size_t>& free, const TuningTarget& t)
      : net_(net), chain_(net), values_(ElementValues::of(net)), free_(free), t_(t) {
    for (std::size_t i : free_) x_.push_back(std::log(net.elements[i].value));
    start_ = x_;
  }

  // A point moved back inside the bounds: every value within a factor
  // kMaxTuningFactor of its start.
  std::vector<double> bounded(std::vector<double> x) const {
    const double b = std::log(kMaxTuningFactor);
    for (std::size_t k = 0; k < x.size(); ++k) {
      x[k] = std::min(std::max(x[k], start_[k] - b), start_[k] + b);
    }
    return x;
  }

  double loss(const std::vector<double>& x, double w) {
    for (std::size_t k = 0; k < free_.size(); ++k) values_.value[free_[k]] = std::exp(x[k]);
    return loss_of(chain_, evaluate_chain(chain_, values_, w, false));
  }

  std::vector<double> residuals(const std::vector<double>& x) {
    std::vector<double> r(t_.w.size());
    for (std::size_t j = 0; j < r.size(); ++j) {
      const double l = loss(x, t_.w[j]);
      // A blocked path (a loss of +infinity) is as far off as can be.
      r[j] = t_.weight[j] * (std::isfinite(l) ? l - t_.ideal_db[j] : 1e6);
    }
    return r;
  }

  static long double sum_squares(const std::vector<double>& r) {
    long double s = 0;
    for (double v : r) s += static_cast<long double>(v) * v;
    return s;
  }

  int fit() {
    std::vector<double> r = residuals(x_);
    long double cost = sum_squares(r);
    long double lambda = 1e-3L;
    const std::size_t p = x_.size(), m = r.size();
    int steps = 0;
    bool done = false;
    std::vector<long double> history{cost};  // the sum of squares after each step taken
    while (steps < kMaxFitSteps && !done) {
      ++steps;
      // The Jacobian by forward differences from the residuals in hand:
      // the fit only needs its direction (the hold, which needs the exact
      // conditions, takes central ones).
      std::vector<std::vector<double>> jac(p);
      for (std::size_t k = 0; k < p; ++k) {
        std::vector<double> xp = x_;
        xp[k] += kLogStep;
        const std::vector<double> rp = residuals(xp);
        jac[k].resize(m);
        for (std::size_t j = 0; j < m; ++j) jac[k][j] = (rp[j] - r[j]) / kLogStep;
      }
      Matrix jtj(p, std::vector<long double>(p, 0));
      std::vector<long double> jtr(p, 0);
      for (std::size_t a = 0; a < p; ++a) {
        for (std::size_t j = 0; j < m; ++j) jtr[a] += static_cast<long double>(jac[a][j]) * r[j];
        for (std::size_t b = a; b < p; ++b) {
          long double s = 0;
          for (std::size_t j = 0; j < m; ++j) s += static_cast<long double>(jac[a][j]) * jac[b][j];
          jtj[a][b] = jtj[b][a] = s;
        }
      }
      bool taken = false;
      while (!taken && lambda <= 1e12L) {
        Matrix a = jtj;
        for (std::size_t k = 0; k < p; ++k) a[k][k] += lambda * std::max(jtj[k][k], 1e-30L);
        std::vector<long double> neg(p), delta;
        for (std::size_t k = 0; k < p; ++k) neg[k] = -jtr[k];
        if (solve_linear(a, neg, delta)) {
          std::vector<double> xn = x_;
          for (std::size_t k = 0; k < p; ++k) xn[k] += static_cast<double>(delta[k]);
          xn = bounded(xn);
          const std::vector<double> rn = residuals(xn);
          const long double cn = sum_squares(rn);
          if (std::isfinite(static_cast<double>(cn)) && cn < cost) {
            history.push_back(cn);
            const bool small =
                cost - cn <= kFitStop * cost ||
                (history.size() > kFitWindow &&
                 history[history.size() - 1 - kFitWindow] - cn <= kFitWindowStop * cn);
            x_ = xn;
            r = rn;
            cost = cn;
            lambda = std::max(lambda / 3, 1e-12L);
            taken = true;
            if (small) done = true;
            continue;
          }
        }
        lambda *= 4;
      }
      if (!taken) break;
    }
    rms_ = std::sqrt(static_cast<double>(cost / std::max<std::size_t>(m, 1)));
    return steps;
  }

  // The places of the conditions of stage 2 at x: the pass-band edges and
  // the maxima inside (all of them for equal ripple, else those above
  // amax), the maxima refined by golden sections.
  std::vector<double> condition_places(const std::vector<double>& x) {
    std::vector<double> at{t_.pass_low_w, t_.pass_high_w};
    const std::size_t n = 100 + 40 * free_.size();
    const double mid = 0.5 * (t_.pass_low_w + t_.pass_high_w);
    const double half = 0.5 * (t_.pass_high_w - t_.pass_low_w);
    // Points crowded towards the edges, where the ripples crowd.
    std::vector<double> w(n + 1), l(n + 1);
    for (std::size_t j = 0; j <= n; ++j) {
      w[j] = mid - half * std::cos(3.14159265358979323846 * static_cast<double>(j) /
                                   static_cast<double>(n));
      l[j] = loss(x, w[j]);
    }
    w.front() = t_.pass_low_w;
    w.back() = t_.pass_high_w;
    const double g = 0.5 * (std::sqrt(5.0) - 1);
    for (std::size_t j = 1; j < n; ++j) {
      if (!(l[j] >= l[j - 1] && l[j] > l[j + 1])) continue;
      double a = w[j - 1], b = w[j + 1];
      double c = b - g * (b - a), d = a + g * (b - a);
      double lc = loss(x, c), ld = loss(x, d);
      for (int k = 0; k < 100 && b - a > 1e-14 * b; ++k) {
        if (lc > ld) {
          b = d, d = c, ld = lc;
          c = b - g * (b - a);
          lc = loss(x, c);
        } else {
          a = c, c = d, lc = ld;
          d = a + g * (b - a);
          ld = loss(x, d);
        }
      }
      const double top = lc > ld ? c : d;
      if (t_.equal_ripple || std::max(lc, ld) > t_.amax_db) at.push_back(top);
    }
    return at;
  }

  std::vector<double> conditions(const std::vector<double>& x, const std::vector<double>& at) {
    std::vector<double> c(at.size());
    for (std::size_t i = 0; i < at.size(); ++i) c[i] = loss(x, at[i]) - t_.amax_db;
    return c;
  }

  static double largest(const std::vector<double>& c) {
    double m = 0;
    for (double v : c) m = std::isfinite(v) ? std::max(m, std::fabs(v)) : 1e300;
    return m;
  }

  int hold() {
    int steps = 0;
    std::vector<double> at = condition_places(x_);
    std::vector<double> c = conditions(x_, at);
    hold_error_ = largest(c);
    const std::size_t p = x_.size();
    while (steps < kMaxHoldSteps && hold_error_ > kHoldToleranceDb) {
      ++steps;
      const std::size_t m = at.size();
      std::vector<std::vector<double>> jac(m, std::vector<double>(p));
      for (std::size_t k = 0; k < p; ++k) {
        std::vector<double> xp = x_, xm = x_;
        xp[k] += kLogStep;
        xm[k] -= kLogStep;
        for (std::size_t i = 0; i < m; ++i) {
          jac[i][k] = (loss(xp, at[i]) - loss(xm, at[i])) / (2 * kLogStep);
        }
      }
      // The step of least norm: delta = -J^T (J J^T + mu I)^-1 c, mu a
      // whisker of the trace so that dependent conditions stay solvable.
      Matrix jjt(m, std::vector<long double>(m, 0));
      long double trace = 0;
      for (std::size_t a = 0; a < m; ++a) {
        for (std::size_t b = 0; b < m; ++b) {
          long double s = 0;
          for (std::size_t k = 0; k < p; ++k) s += static_cast<long double>(jac[a][k]) * jac[b][k];
          jjt[a][b] = s;
        }
        trace += jjt[a][a];
      }
      for (std::size_t a = 0; a < m; ++a) jjt[a][a] += 1e-14L * trace;
      std::vector<long double> cc(c.begin(), c.end()), y;
      if (!solve_linear(jjt, cc, y)) break;
      std::vector<double> delta(p, 0);
      double move = 0;
      for (std::size_t k = 0; k < p; ++k) {
        long double s = 0;
        for (std::size_t i = 0; i < m; ++i) s += jac[i][k] * y[i];
        delta[k] = -static_cast<double>(s);
        move = std::max(move, std::fabs(delta[k]));
      }
      const double scale = move > kMaxHoldMove ? kMaxHoldMove / move : 1.0;
      bool better = false;
      for (double f = scale; f > scale / 1024; f /= 2) {
        std::vector<double> xn = x_;
        for (std::size_t k = 0; k < p; ++k) xn[k] += f * delta[k];
        xn = bounded(xn);
        const std::vector<double> an = condition_places(xn);
        const std::vector<double> cn = conditions(xn, an);
        const double e = largest(cn);
        if (e < hold_error_) {
          x_ = xn, at = an, c = cn, hold_error_ = e;
          better = true;
          break;
        }
      }
      if (!better) break;
    }
    return steps;
  }

  Network result() {
    Network out = net_;
    for (std::size_t k = 0; k < free_.size(); ++k) {
      const double v = std::exp(x_[k]);
      if (!(std::isfinite(v) && v > 0)) {
        raise_bad_input("Tuning: an element value left the range of a double");
      }
      out.elements[free_[k]].value = v;
    }
    return out;
  }

  double rms() const { return rms_; }
  double hold_error() const { return hold_error_; }

 private:
  const Network& net_;
  LadderChain chain_;
  ElementValues values_;
  std::vector<std::size_t> free_;
  const TuningTarget& t_;
  std::vector<double> x_, start_;
  double rms_ = 0, hold_error_ = 0;
};

void check_target(const Network& net, const std::vector<std::size_t>& free,
                  const TuningTarget& t) {
  check_network(net);
  if (free.empty()) raise_bad_input("Tuning: no element to tune");
  std::set<std::size_t> seen;
  for (std::size_t i : free) {
    if (i >= net.elements.size() || !seen.insert(i).second) {
      raise_bad_input("Tuning: an element to tune outside the network or given twice");
    }
  }
  if (t.w.empty() || t.ideal_db.size() != t.w.size() || t.weight.size() != t.w.size()) {
    raise_bad_input("Tuning: a grid without points or of unequal lists");
  }
  for (std::size_t j = 0; j < t.w.size(); ++j) {
    if (!(std::isfinite(t.w[j]) && t.w[j] > 0 && std::isfinite(t.ideal_db[j]) &&
          std::isfinite(t.weight[j]) && t.weight[j] >= 0)) {
      raise_bad_input("Tuning: a point of the grid not finite, or a frequency not above 0");
    }
  }
  if (!(t.pass_low_w > 0 && t.pass_low_w < t.pass_high_w && std::isfinite(t.pass_high_w) &&
        std::isfinite(t.amax_db) && t.amax_db > 0)) {
    raise_bad_input("Tuning: a pass band or a loss at its edges outside 0 < low < high, above 0");
  }
}

}  // namespace

TuningResult tune_ladder(const Network& net, const std::vector<std::size_t>& free,
                         const TuningTarget& target) {
  check_target(net, free, target);
  Tuner tuner(net, free, target);
  TuningResult r;
  r.fit_steps = tuner.fit();
  r.fit_rms_db = tuner.rms();
  r.hold_steps = tuner.hold();
  r.hold_error_db = tuner.hold_error();
  r.network = tuner.result();
  return r;
}

}  // namespace zl
