#include "analysis/best_combination.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "analysis/ladder_chain.h"
#include "analysis/thread_run.h"
#include "common/failure.h"

namespace zl {
namespace {

using Complex = std::complex<double>;
constexpr double kInf = std::numeric_limits<double>::infinity();

// An immittance beyond this magnitude (an arm open or shorted at a point,
// a lossless tank at its resonance) is held at it, its phase kept: its
// products with the others stay finite, and a loss this large is far past
// any mask.
constexpr double kHugeImmittance = 1e100;

// The discs' radii are widened by this fraction of the magnitudes they
// bound, for the rounding of their sums and products (a few units of 2^-53
// each over at most a few hundred branches), so that a bound is never below
// the exact one.
constexpr double kDiscSlack = 1e-9;

// The points the inner nodes test: the first of the order, which the cuts
// keep sorted by how often each point cuts.
constexpr std::size_t kProbes = 24;

// |z| by the square root of its norm: several times quicker than the
// library's hypot, and as exact but where the norm leaves the range of a
// double (|z| beyond 1e154), where hypot's answer is taken.
double magnitude(const Complex& z) {
  const double m = std::sqrt(std::norm(z));
  return std::isfinite(m) && m > 1e-150 ? m : std::abs(z);
}

Complex held(Complex z) {
  if (std::isfinite(z.real()) && std::isfinite(z.imag()) && std::abs(z) <= kHugeImmittance) {
    return z;
  }
  if (std::isnan(z.real()) || std::isnan(z.imag())) return kHugeImmittance;
  const double re = std::isinf(z.real()) ? std::copysign(1.0, z.real()) : 0.0;
  const double im = std::isinf(z.imag()) ? std::copysign(1.0, z.imag()) : 0.0;
  if (re != 0 || im != 0) return Complex(re, im) / std::abs(Complex(re, im)) * kHugeImmittance;
  return z / std::abs(z) * kHugeImmittance;
}

// Copies `arm` of `from` into `to`, its elements appended in arm order.
Arm copied_arm(const Arm& arm, const Network& from, Network& to, std::vector<std::size_t>& used) {
  if (arm.form == Arm::Form::kElement) {
    used.push_back(arm.element);
    to.elements.push_back(from.elements[arm.element]);
    return Arm::of(to.elements.size() - 1);
  }
  std::vector<Arm> parts;
  for (const Arm& p : arm.parts) parts.push_back(copied_arm(p, from, to, used));
  return arm.form == Arm::Form::kSeries ? Arm::series(std::move(parts))
                                        : Arm::parallel(std::move(parts));
}

void check_mask(const LossMask& m) {
  if (m.pass_w.empty() && m.stop_w.empty()) raise_bad_input("A loss mask without a point");
  for (const std::vector<double>* w : {&m.pass_w, &m.stop_w}) {
    for (double x : *w) {
      if (!(std::isfinite(x) && x >= 0)) raise_bad_input("A mask point not finite and at least 0");
    }
  }
  if (!(std::isfinite(m.max_pass_loss_db) && std::isfinite(m.min_stop_loss_db))) {
    raise_bad_input("Mask limits not finite");
  }
}

void check_choice(const PartChoice& c) {
  if (!(std::isfinite(c.value) && c.value > 0 && c.q > 0 && std::isfinite(c.loss_w) &&
        c.loss_w >= 0)) {
    raise_bad_input("A candidate part not finite and above 0, or its loss not as an element's");
  }
  for (double x : {c.parallel_c, c.series_l, c.series_r}) {
    if (!(std::isfinite(x) && x >= 0)) {
      raise_bad_input("A candidate part's parasitic not finite and at least 0");
    }
  }
}

}  // namespace

CombinationSpace::CombinationSpace(const Network& nominal,
                                   std::vector<std::vector<PartChoice>> choices, LossMask mask)
    : nominal_(nominal), choices_(std::move(choices)), mask_(std::move(mask)) {
  check_network(nominal_);
  check_mask(mask_);
  if (choices_.size() != nominal_.elements.size()) {
    raise_bad_input("Candidate parts not one list per element");
  }
  for (const std::vector<PartChoice>& list : choices_) {
    if (list.empty() || list.size() > kMaxPartChoices) {
      raise_bad_input("An element with no candidate part or more than " +
                      std::to_string(kMaxPartChoices));
    }
    for (const PartChoice& c : list) check_choice(c);
  }
  w_ = mask_.pass_w;
  w_.insert(w_.end(), mask_.stop_w.begin(), mask_.stop_w.end());
  pass_count_ = mask_.pass_w.size();
  const std::size_t points = w_.size();
  switch (nominal_.far_end) {
    case FarEnd::kLoad: out1_ = nominal_.load_ohms, out2_ = 1; break;
    case FarEnd::kOpen: out1_ = 1, out2_ = 0; break;
    case FarEnd::kShort: out1_ = 0, out2_ = 1; break;
  }
  for (const Branch& b : nominal_.branches) {
    BranchTable t;
    t.series = b.place == Place::kSeries;
    // The arm alone, ended so that its chain gives its immittance: a series
    // arm into a short (V = Z I), a shunt arm open (I = Y V).
    Network one;
    one.source_ohms = 1;
    one.far_end = t.series ? FarEnd::kShort : FarEnd::kOpen;
    one.branches.push_back({b.place, copied_arm(b.arm, nominal_, one, t.elements)});
    for (std::size_t e : t.elements) {
      t.count *= choices_[e].size();
      if (t.count > kMaxBranchChoices) {
        raise_bad_input("A branch of more than " + std::to_string(kMaxBranchChoices) +
                        " choices of parts");
      }
    }
    const LadderChain chain(one);
    ElementValues values = ElementValues::of(one);
    t.immittance.resize(t.count * points);
    for (std::size_t c = 0; c < t.count; ++c) {
      std::size_t rest = c;
      for (std::size_t j = 0; j < t.elements.size(); ++j) {
        const std::vector<PartChoice>& list = choices_[t.elements[j]];
        const PartChoice& part = list[rest % list.size()];
        rest /= list.size();
        values.value[j] = part.value;
        values.inverse_q[j] = std::isfinite(part.q) ? 1 / part.q : 0;
        values.loss_w[j] = part.loss_w;
        values.parallel_c[j] = part.parallel_c;
        values.series_l[j] = part.series_l;
        values.series_r[j] = part.series_r;
      }
      for (std::size_t p = 0; p < points; ++p) {
        const ChainEnd<double> end = evaluate_chain(chain, values, w_[p], false);
        t.immittance[c * points + p] = held(t.series ? end.v / end.i : end.i / end.v);
      }
    }
    branches_.push_back(std::move(t));
  }
  // The discs from the far end: depth n holds the output alone.
  const std::size_t n = branches_.size();
  discs_.resize(n + 1);
  for (Discs& d : discs_) {
    d.c1.assign(points, 0);
    d.c2.assign(points, 0);
    d.r1.assign(points, 0);
    d.r2.assign(points, 0);
  }
  for (std::size_t p = 0; p < points; ++p) {
    discs_[n].c1[p] = out1_;
    discs_[n].c2[p] = out2_;
  }
  for (std::size_t k = n; k-- > 0;) {
    const BranchTable& t = branches_[k];
    const Discs& next = discs_[k + 1];
    Discs& d = discs_[k];
    for (std::size_t p = 0; p < points; ++p) {
      const Complex c1 = next.c1[p], c2 = next.c2[p];
      const double r1 = next.r1[p], r2 = next.r2[p];
      // The images of the next disc's centre under every choice; the new
      // centre is their mean, the radius the farthest image's distance
      // plus the image of the next radius.
      Complex s1 = 0, s2 = 0;
      for (std::size_t c = 0; c < t.count; ++c) {
        const Complex z = t.immittance[c * points + p];
        s1 += t.series ? c1 + z * c2 : c1;
        s2 += t.series ? c2 : z * c1 + c2;
      }
      const Complex m1 = s1 / static_cast<double>(t.count);
      const Complex m2 = s2 / static_cast<double>(t.count);
      double q1 = 0, q2 = 0;
      for (std::size_t c = 0; c < t.count; ++c) {
        const Complex z = t.immittance[c * points + p];
        const Complex i1 = t.series ? c1 + z * c2 : c1;
        const Complex i2 = t.series ? c2 : z * c1 + c2;
        const double a1 = t.series ? r1 + std::abs(z) * r2 : r1;
        const double a2 = t.series ? r2 : std::abs(z) * r1 + r2;
        const double e1 = std::abs(i1 - m1) + a1;
        const double e2 = std::abs(i2 - m2) + a2;
        q1 = std::max(q1, e1 + kDiscSlack * (e1 + std::abs(i1) + std::abs(m1)));
        q2 = std::max(q2, e2 + kDiscSlack * (e2 + std::abs(i2) + std::abs(m2)));
      }
      d.c1[p] = m1;
      d.c2[p] = m2;
      d.r1[p] = q1;
      d.r2[p] = q2;
    }
  }
}

double CombinationSpace::loss_constant_db() const {
  const double rs = nominal_.source_ohms;
  switch (nominal_.far_end) {
    case FarEnd::kLoad:
      return rs > 0 ? -10 * std::log10(4 * rs * nominal_.load_ohms)
                    : -20 * std::log10(nominal_.load_ohms);
    case FarEnd::kOpen: return 0;
    case FarEnd::kShort: return -20 * std::log10(rs);
  }
  return 0;
}

double CombinationSpace::combinations() const {
  double n = 1;
  for (const auto& list : choices_) n *= static_cast<double>(list.size());
  return n;
}

namespace {

void check_combination(const std::vector<std::size_t>& choice,
                       const std::vector<std::vector<PartChoice>>& choices) {
  if (choice.size() != choices.size()) raise_bad_input("A combination not one choice per element");
  for (std::size_t k = 0; k < choice.size(); ++k) {
    if (choice[k] >= choices[k].size()) raise_bad_input("A combination's choice outside its list");
  }
}

}  // namespace

Network CombinationSpace::network(const std::vector<std::size_t>& choice) const {
  check_combination(choice, choices_);
  Network net = nominal_;
  for (std::size_t k = 0; k < choice.size(); ++k) {
    const PartChoice& c = choices_[k][choice[k]];
    net.elements[k].value = c.value;
    net.elements[k].q = c.q;
    net.elements[k].loss_w = c.loss_w;
    net.elements[k].parallel_c = c.parallel_c;
    net.elements[k].series_l = c.series_l;
    net.elements[k].series_r = c.series_r;
  }
  return net;
}

namespace {

// What the threads of one search share: the list of the best, its
// threshold (the K-th margin, -inf until K are found) and the work spent.
struct Shared {
  explicit Shared(const CombinationSearch& o) : options(o) {}
  const CombinationSearch& options;
  std::mutex mutex;
  std::vector<Combination> best;  // under mutex
  std::atomic<double> threshold{-kInf};
  std::atomic<double> work{0};
  std::atomic<bool> stopped{false};

  void insert(Combination c) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const Combination& b : best) {
      if (b.choice == c.choice) return;
    }
    auto at = std::find_if(best.begin(), best.end(), [&](const Combination& b) {
      return c.margin_db > b.margin_db || (c.margin_db == b.margin_db && c.choice < b.choice);
    });
    best.insert(at, std::move(c));
    if (best.size() > options.keep) best.pop_back();
    if (best.size() == options.keep) threshold = best.back().margin_db;
  }
};

// The magnitudes of Vs past which a point's term is below a threshold t:
// a pass-band point's when |Vs| (or its least bound) is above pass_above,
// a stop-band point's when it (or its greatest bound) is below stop_below.
// Widened by a relative 1e-12 so that rounding in forming them never cuts
// a term that is not below t; the margin of what passes is then computed
// exactly.
struct Cuts {
  double pass_above = kInf, stop_below = 0;
};

// Work counted locally and added to the shared count in pieces of this
// size, so that the threads do not contend on it.
constexpr double kWorkPiece = 65536;

// The branch-and-bound walk of one thread.
class Walk {
 public:
  using Table = CombinationSpace::BranchTable;
  using Discs = CombinationSpace::Discs;

  Walk(const std::vector<Table>& branches, const std::vector<Discs>& discs,
       const std::vector<std::vector<PartChoice>>& choices, std::size_t pass_count,
       std::size_t points, double rs, double constant_db, const LossMask& mask, Shared& shared)
      : branches_(branches),
        discs_(discs),
        choices_(choices),
        pass_count_(pass_count),
        points_(points),
        rs_(rs),
        constant_db_(constant_db),
        mask_(mask),
        shared_(shared),
        depth_(branches.size()),
        p1_((depth_ + 1) * points),
        p2_((depth_ + 1) * points),
        stamp_((depth_ + 1) * points, 0),
        gen_(depth_ + 1, 0),
        combo_(depth_, 0) {
    for (std::size_t p = 0; p < points; ++p) {
      p1_[p] = 1;
      p2_[p] = rs_;
    }
    order_.resize(points);
    for (std::size_t p = 0; p < points; ++p) order_[p] = p;
    alpha_.resize(points);
    gamma_.resize(points);
    ready_.assign(points, false);
  }

  ~Walk() { flush(); }

  // The exact margin of a whole combination of element choices.
  double measure(const std::vector<std::size_t>& choice) {
    set_branches_of(choice);
    double m = kInf;
    for (std::size_t p = 0; p < points_; ++p) {
      const double t = leaf_term(p);
      if (std::isnan(t)) return -kInf;
      m = std::min(m, t);
    }
    return m;
  }

  // Sorts the points by a combination's terms, least first: the points
  // nearest to failing are tested first.
  void order_by(const std::vector<std::size_t>& choice) {
    set_branches_of(choice);
    std::vector<double> term(points_);
    for (std::size_t p = 0; p < points_; ++p) term[p] = leaf_term(p);
    std::stable_sort(order_.begin(), order_.end(),
                     [&](std::size_t a, std::size_t b) { return term[a] < term[b]; });
  }

  // The walk of thread `thread` of `threads`: the root's children (in the
  // order of their bounds) t, t + threads, ...
  void run(std::size_t thread, std::size_t threads) {
    if (depth_ == 1) {
      if (thread == 0) leaves(0);
      return;
    }
    const std::vector<std::pair<double, std::size_t>> open = children(0, true);
    for (std::size_t i = thread; i < open.size(); i += threads) {
      if (shared_.stopped) return;
      if (open[i].first < shared_.threshold) continue;
      set(0, open[i].second);
      descend(1);
    }
    flush();
  }

 private:
  void flush() {
    if (work_ > 0) {
      double w = shared_.work.load();
      while (!shared_.work.compare_exchange_weak(w, w + work_)) {
      }
      work_ = 0;
    }
  }

  void count(double n) {
    work_ += n;
    if (work_ >= kWorkPiece ||
        work_ + shared_.work.load(std::memory_order_relaxed) > shared_.options.max_work) {
      flush();
      if (shared_.work.load() > shared_.options.max_work) shared_.stopped = true;
    }
  }

  const Cuts& cuts() {
    const double t = shared_.threshold;
    if (t == cuts_of_) return cuts_;
    cuts_of_ = t;
    Cuts& c = cuts_;
    c = Cuts();
    if (t == -kInf) return c;
    const double lp = mask_.max_pass_loss_db - constant_db_ - t;
    const double ls = t + mask_.min_stop_loss_db - constant_db_;
    c.pass_above = std::pow(10.0, lp / 20) * (1 + 1e-12);
    c.stop_below = std::pow(10.0, ls / 20) * (1 - 1e-12);
    return c;
  }

  // The element choices of the branches' current choices.
  std::vector<std::size_t> element_choice() const {
    std::vector<std::size_t> choice(choices_.size(), 0);
    for (std::size_t b = 0; b < depth_; ++b) {
      std::size_t rest = combo_[b];
      for (std::size_t e : branches_[b].elements) {
        choice[e] = rest % choices_[e].size();
        rest /= choices_[e].size();
      }
    }
    return choice;
  }

  void set_branches_of(const std::vector<std::size_t>& choice) {
    for (std::size_t b = 0; b < depth_; ++b) {
      std::size_t c = 0, scale = 1;
      for (std::size_t e : branches_[b].elements) {
        c += choice[e] * scale;
        scale *= choices_[e].size();
      }
      set(b, c);
    }
  }

  // Branch b takes choice c: the rows after it are stale.
  void set(std::size_t b, std::size_t c) {
    combo_[b] = c;
    for (std::size_t d = b + 1; d <= depth_; ++d) gen_[d] = ++serial_;
  }

  // The row [1 Rs] M_0 ... M_{d-1} at point p, computed when stale.
  void row(std::size_t d, std::size_t p, Complex& a, Complex& b) {
    const std::size_t at = d * points_ + p;
    if (d == 0 || stamp_[at] == gen_[d]) {
      a = p1_[at];
      b = p2_[at];
      return;
    }
    Complex u, v;
    row(d - 1, p, u, v);
    const Table& t = branches_[d - 1];
    const Complex z = t.immittance[combo_[d - 1] * points_ + p];
    // [u v] times [[1 Z], [0 1]] (series) or [[1 0], [Y 1]] (shunt).
    if (t.series) {
      a = u;
      b = u * z + v;
    } else {
      a = u + v * z;
      b = v;
    }
    p1_[at] = a;
    p2_[at] = b;
    stamp_[at] = gen_[d];
    count(1);
  }

  // |Vs| of the complete combination at point p.
  double leaf_magnitude(std::size_t p) {
    Complex a, b;
    row(depth_, p, a, b);
    count(1);
    return magnitude(a * discs_[depth_].c1[p] + b * discs_[depth_].c2[p]);
  }

  double term_of(std::size_t p, double magnitude) const {
    const double loss = 20 * std::log10(magnitude) + constant_db_;
    return p < pass_count_ ? mask_.max_pass_loss_db - loss : loss - mask_.min_stop_loss_db;
  }

  // The exact term of point p of the complete combination.
  double leaf_term(std::size_t p) { return term_of(p, leaf_magnitude(p)); }

  // Moves a point that cut towards the front of the order.
  void promote(std::size_t i) {
    if (i > 0) std::swap(order_[i], order_[i / 2]);
  }

  // The complete combinations of the last branch's choices. With the row
  // (a, b) of the branches before it, Vs = alpha + gamma z, z the last
  // branch's immittance: alpha = a o1 + b o2, gamma = a o2 (series) or
  // b o1 (shunt); both are formed once a point for all its choices.
  void leaves(std::size_t b) {
    const Table& t = branches_[b];
    std::fill(ready_.begin(), ready_.end(), false);
    const Complex o1 = discs_[depth_].c1.front(), o2 = discs_[depth_].c2.front();
    for (std::size_t k = 0; k < t.count; ++k) {
      const Cuts& c = cuts();
      const Complex* z = &t.immittance[k * points_];
      bool cut = false;
      for (std::size_t i = 0; i < points_; ++i) {
        const std::size_t p = order_[i];
        if (!ready_[p]) {
          Complex u, v;
          row(b, p, u, v);
          alpha_[p] = u * o1 + v * o2;
          gamma_[p] = t.series ? u * o2 : v * o1;
          ready_[p] = true;
        }
        count(1);
        const double m = magnitude(alpha_[p] + gamma_[p] * z[p]);
        if (std::isnan(m) || (p < pass_count_ ? m > c.pass_above : m < c.stop_below)) {
          promote(i);
          cut = true;
          break;
        }
      }
      if (cut) continue;
      set(b, k);
      double m = kInf;
      for (std::size_t p = 0; p < points_; ++p) m = std::min(m, leaf_term(p));
      if (!std::isnan(m) && m >= shared_.threshold) shared_.insert({element_choice(), m});
    }
  }

  // The choices of branch b that the probes do not cut, with the bound of
  // their margin over the probes when `scored` (else 0), the greatest first.
  // A child's row is formed from its parent's without being kept: most
  // children are cut.
  std::vector<std::pair<double, std::size_t>> children(std::size_t b, bool scored) {
    const Table& t = branches_[b];
    const Discs& s = discs_[b + 1];
    const std::size_t probes = std::min(points_, kProbes);
    std::fill(ready_.begin(), ready_.end(), false);
    std::vector<std::pair<double, std::size_t>> open;
    for (std::size_t k = 0; k < t.count; ++k) {
      const Cuts& c = cuts();
      const Complex* zk = &t.immittance[k * points_];
      bool cut = false;
      double score = kInf;
      for (std::size_t i = 0; i < probes; ++i) {
        const std::size_t p = order_[i];
        if (!ready_[p]) {
          row(b, p, alpha_[p], gamma_[p]);
          ready_[p] = true;
        }
        const Complex u = alpha_[p], v = gamma_[p], z = zk[p];
        const Complex a = t.series ? u : u + v * z;
        const Complex bb = t.series ? u * z + v : v;
        count(1);
        const double centre = magnitude(a * s.c1[p] + bb * s.c2[p]);
        const double radius = magnitude(a) * s.r1[p] + magnitude(bb) * s.r2[p];
        const double slack = kDiscSlack * (centre + radius);
        const double low = centre - radius - slack, high = centre + radius + slack;
        const bool pass = p < pass_count_;
        if (pass ? low > c.pass_above : high < c.stop_below) {
          promote(i);
          cut = true;
          break;
        }
        if (scored && !std::isnan(low) && !std::isnan(high)) {
          score = std::min(score, pass ? (low > 0 ? term_of(p, low) : kInf) : term_of(p, high));
        }
      }
      if (!cut) open.push_back({scored ? score : 0.0, k});
    }
    if (scored) {
      std::stable_sort(open.begin(), open.end(),
                       [](const auto& x, const auto& y) { return x.first > y.first; });
    }
    return open;
  }

  void descend(std::size_t b) {
    if (shared_.stopped) return;
    if (b + 1 == depth_) {
      leaves(b);
      return;
    }
    // The choices are visited best first where they are not the last
    // inner level (whose many nodes are not worth the sorting).
    const bool scored = b + 2 < depth_;
    for (const auto& [u, c] : children(b, scored)) {
      if (shared_.stopped) return;
      if (scored && u < shared_.threshold) continue;  // the list rose past it meanwhile
      set(b, c);
      descend(b + 1);
    }
  }

  const std::vector<Table>& branches_;
  const std::vector<Discs>& discs_;
  const std::vector<std::vector<PartChoice>>& choices_;
  const std::size_t pass_count_, points_;
  const double rs_, constant_db_;
  const LossMask& mask_;
  Shared& shared_;
  const std::size_t depth_;
  std::vector<Complex> p1_, p2_;
  std::vector<std::uint64_t> stamp_, gen_;
  std::uint64_t serial_ = 0;
  std::vector<std::size_t> combo_;
  std::vector<std::size_t> order_;
  double work_ = 0;
  double cuts_of_ = -kInf;  // the threshold of cuts_
  Cuts cuts_;
  // Per point, a level's row or its leaves' alpha and gamma, and whether
  // formed yet for the node at hand.
  std::vector<Complex> alpha_, gamma_;
  std::vector<char> ready_;
};

}  // namespace

double CombinationSpace::margin_db(const std::vector<std::size_t>& choice) const {
  check_combination(choice, choices_);
  CombinationSearch options;
  Shared shared(options);
  Walk walk(branches_, discs_, choices_, pass_count_, w_.size(), nominal_.source_ohms,
            loss_constant_db(), mask_, shared);
  return walk.measure(choice);
}

CombinationResult CombinationSpace::search(
    const CombinationSearch& options, const std::vector<std::vector<std::size_t>>& seeds) const {
  if (options.keep < 1 || options.keep > 1000) raise_bad_input("A search keeping 1 to 1000");
  if (!(options.max_work > 0)) raise_bad_input("A search's work bound not above 0");
  if (options.threads > kMaxSearchThreads) {
    raise_bad_input("A search of more than " + std::to_string(kMaxSearchThreads) + " threads");
  }
  for (const auto& s : seeds) check_combination(s, choices_);
  Shared shared(options);
  std::vector<std::size_t> order;
  {
    Walk first(branches_, discs_, choices_, pass_count_, w_.size(), nominal_.source_ohms,
               loss_constant_db(), mask_, shared);
    for (const auto& s : seeds) {
      const double m = first.measure(s);
      if (!std::isnan(m)) shared.insert({s, m});
    }
  }
  const std::size_t wanted =
      options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  // More threads than the root has choices would have nothing to do.
  const std::size_t threads =
      branches_.empty() ? 1 : std::min<std::size_t>(wanted, branches_.front().count);
  run_on_threads(
      threads, "the search",
      [&](std::size_t t) {
        Walk walk(branches_, discs_, choices_, pass_count_, w_.size(), nominal_.source_ohms,
                  loss_constant_db(), mask_, shared);
        if (!seeds.empty()) walk.order_by(seeds.front());
        if (!branches_.empty()) walk.run(t, threads);
      },
      [&] { shared.stopped = true; });
  CombinationResult r;
  r.best = shared.best;
  r.proven = !shared.stopped;
  r.work = shared.work;
  r.combinations = combinations();
  return r;
}

}  // namespace zl
