#include "analysis/best_combination.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "analysis/ladder_chain.h"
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
  }
  return net;
}

namespace {

// The branch-and-bound walk of one search.
class Walk {
 public:
  using Table = CombinationSpace::BranchTable;
  using Discs = CombinationSpace::Discs;

  Walk(const std::vector<Table>& branches, const std::vector<Discs>& discs,
       const std::vector<std::vector<PartChoice>>& choices, std::size_t pass_count,
       std::size_t points, double rs, double constant_db, const LossMask& mask,
       const CombinationSearch& options)
      : branches_(branches),
        discs_(discs),
        choices_(choices),
        pass_count_(pass_count),
        points_(points),
        rs_(rs),
        constant_db_(constant_db),
        mask_(mask),
        options_(options),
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
  }

  // Measures a whole combination of element choices (the seeds).
  double measure(const std::vector<std::size_t>& choice) {
    set_branches_of(choice);
    return leaf_margin(-kInf, nullptr);
  }

  // Sorts the points by a seed's terms, least first: the points nearest to
  // failing are tested first.
  void order_by(const std::vector<std::size_t>& choice) {
    set_branches_of(choice);
    std::vector<double> term(points_);
    for (std::size_t p = 0; p < points_; ++p) term[p] = leaf_term(p);
    std::stable_sort(order_.begin(), order_.end(),
                     [&](std::size_t a, std::size_t b) { return term[a] < term[b]; });
  }

  void offer(const std::vector<std::size_t>& choice, double margin) {
    insert({choice, margin});
  }

  void run() { descend(0); }

  CombinationResult result() {
    CombinationResult r;
    r.best = best_;
    r.proven = !stopped_;
    r.work = work_;
    return r;
  }

 private:
  double threshold() const {
    return best_.size() < options_.keep ? -kInf : best_.back().margin_db;
  }

  void insert(Combination c) {
    for (const Combination& b : best_) {
      if (b.choice == c.choice) return;
    }
    auto at = std::find_if(best_.begin(), best_.end(), [&](const Combination& b) {
      return c.margin_db > b.margin_db ||
             (c.margin_db == b.margin_db && c.choice < b.choice);
    });
    best_.insert(at, std::move(c));
    if (best_.size() > options_.keep) best_.pop_back();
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
    work_ += 1;
  }

  // The exact term of point p of the complete combination.
  double leaf_term(std::size_t p) {
    Complex a, b;
    row(depth_, p, a, b);
    work_ += 1;
    const double loss =
        20 * std::log10(std::abs(a * discs_[depth_].c1[p] + b * discs_[depth_].c2[p])) +
        constant_db_;
    return p < pass_count_ ? mask_.max_pass_loss_db - loss : loss - mask_.min_stop_loss_db;
  }

  // The bound of the term of point p over every completion of depth d.
  double bound(std::size_t d, std::size_t p) {
    Complex a, b;
    row(d, p, a, b);
    work_ += 1;
    const Discs& s = discs_[d];
    const double centre = std::abs(a * s.c1[p] + b * s.c2[p]);
    const double radius = std::abs(a) * s.r1[p] + std::abs(b) * s.r2[p];
    const double slack = kDiscSlack * (centre + radius);
    if (p < pass_count_) {
      const double low = centre - radius - slack;
      if (!(low > 0)) return kInf;
      return mask_.max_pass_loss_db - (20 * std::log10(low) + constant_db_);
    }
    return 20 * std::log10(centre + radius + slack) + constant_db_ - mask_.min_stop_loss_db;
  }

  // Moves a point that cut towards the front of the order.
  void promote(std::size_t i) {
    if (i > 0) std::swap(order_[i], order_[i / 2]);
  }

  // The margin of the complete combination, or -inf as soon as a term is
  // below `floor` (it cannot enter the list). `cut`: the order's index of
  // the point that stopped it.
  double leaf_margin(double floor, std::size_t* cut) {
    double m = kInf;
    for (std::size_t i = 0; i < points_; ++i) {
      const double t = leaf_term(order_[i]);
      if (t < floor || std::isnan(t)) {
        if (cut) *cut = i;
        return -kInf;
      }
      m = std::min(m, t);
    }
    return m;
  }

  // The bound over the probes at depth d; -inf once one is below `floor`.
  double node_bound(std::size_t d, double floor) {
    double m = kInf;
    const std::size_t probes = std::min(points_, kProbes);
    for (std::size_t i = 0; i < probes; ++i) {
      const double t = bound(d, order_[i]);
      if (t < floor || std::isnan(t)) {
        promote(i);
        return -kInf;
      }
      m = std::min(m, t);
    }
    return m;
  }

  void descend(std::size_t b) {
    if (stopped_) return;
    if (work_ > options_.max_work) {
      stopped_ = true;
      return;
    }
    const Table& t = branches_[b];
    if (b + 1 == depth_) {
      for (std::size_t c = 0; c < t.count && !stopped_; ++c) {
        set(b, c);
        std::size_t cut = 0;
        const double m = leaf_margin(threshold(), &cut);
        if (m == -kInf) {
          promote(cut);
          continue;
        }
        insert({element_choice(), m});
      }
      return;
    }
    // The children's bounds, the most promising visited first.
    std::vector<std::pair<double, std::size_t>> open;
    for (std::size_t c = 0; c < t.count; ++c) {
      set(b, c);
      const double u = node_bound(b + 1, threshold());
      if (u != -kInf) open.push_back({u, c});
    }
    std::stable_sort(open.begin(), open.end(),
                     [](const auto& x, const auto& y) { return x.first > y.first; });
    for (const auto& [u, c] : open) {
      if (stopped_) return;
      if (u < threshold()) continue;  // the list rose past it meanwhile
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
  const CombinationSearch& options_;
  const std::size_t depth_;
  std::vector<Complex> p1_, p2_;
  std::vector<std::uint64_t> stamp_, gen_;
  std::uint64_t serial_ = 0;
  std::vector<std::size_t> combo_;
  std::vector<std::size_t> order_;
  std::vector<Combination> best_;
  double work_ = 0;
  bool stopped_ = false;
};

}  // namespace

double CombinationSpace::margin_db(const std::vector<std::size_t>& choice) const {
  check_combination(choice, choices_);
  CombinationSearch options;
  Walk walk(branches_, discs_, choices_, pass_count_, w_.size(), nominal_.source_ohms,
            loss_constant_db(), mask_, options);
  return walk.measure(choice);
}

CombinationResult CombinationSpace::search(
    const CombinationSearch& options, const std::vector<std::vector<std::size_t>>& seeds) const {
  if (options.keep < 1 || options.keep > 1000) raise_bad_input("A search keeping 1 to 1000");
  if (!(options.max_work > 0)) raise_bad_input("A search's work bound not above 0");
  for (const auto& s : seeds) check_combination(s, choices_);
  Walk walk(branches_, discs_, choices_, pass_count_, w_.size(), nominal_.source_ohms,
            loss_constant_db(), mask_, options);
  if (!seeds.empty()) walk.order_by(seeds.front());
  for (const auto& s : seeds) walk.offer(s, walk.measure(s));
  if (!branches_.empty()) walk.run();
  CombinationResult r = walk.result();
  r.combinations = combinations();
  return r;
}

}  // namespace zl
