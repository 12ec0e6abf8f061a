#include "analysis/tolerance_yield.h"

#include <gtest/gtest.h>

#include "analysis/frequency_grid.h"
#include "analysis/response.h"
#include "common/failure.h"
#include "tests/support/elliptic_design.h"

namespace zl {
namespace {

// The elliptic ladder against its own mask: 0.1 dB up to the edge, and its
// least stop-band loss from w = 1.3 (about 31 dB) less a little.
class ToleranceYield : public ::testing::Test {
 protected:
  ToleranceYield() : net_(test::realize_design(test::elliptic5())) {
    spec_.pass_w = linear_grid(0, 1, 101);
    spec_.stop_w = band_grid({{1.3, 10}}, 101);
    spec_.max_pass_loss_db = 0.1 + 1e-6;
    spec_.min_stop_loss_db = 25;
    spec_.trials = 300;
    spec_.seed = 12345;
  }
  Network net_;
  YieldSpec spec_;
};

TEST_F(ToleranceYield, SameSeedSameFiguresWhateverTheThreads) {
  spec_.tolerance_percent = 2;
  spec_.max_pass_loss_db = 0.1 + 0.2;  // so that some trials pass and some fail
  YieldReport first;
  for (unsigned threads : {1u, 2u, 7u, 0u}) {
    spec_.threads = threads;
    const YieldReport r = tolerance_yield(net_, spec_);
    if (threads == 1) {
      first = r;
      EXPECT_GT(r.yield, 0);
      EXPECT_LT(r.yield, 1);
      continue;
    }
    EXPECT_EQ(r.passed, first.passed) << threads;
    EXPECT_EQ(r.median_pass_loss_db, first.median_pass_loss_db) << threads;
    EXPECT_EQ(r.worst_pass_loss_db, first.worst_pass_loss_db) << threads;
    EXPECT_EQ(r.median_stop_loss_db, first.median_stop_loss_db) << threads;
    EXPECT_EQ(r.worst_stop_loss_db, first.worst_stop_loss_db) << threads;
  }
  spec_.seed = 54321;
  EXPECT_NE(tolerance_yield(net_, spec_).worst_pass_loss_db, first.worst_pass_loss_db);
}

// At 0 % every trial is the nominal ladder: all pass, and every figure is
// the nominal one; then the yield falls as the tolerance grows.
TEST_F(ToleranceYield, AllPassAtZeroAndFewerAsTheToleranceGrows) {
  spec_.trials = 20;
  const YieldReport nominal = tolerance_yield(net_, spec_);
  EXPECT_EQ(nominal.trials, 20u);
  EXPECT_EQ(nominal.seed, 12345u);
  EXPECT_EQ(nominal.passed, 20u);
  EXPECT_EQ(nominal.yield, 1);
  double pass = 0, stop = HUGE_VAL;
  for (double w : spec_.pass_w) pass = std::max(pass, insertion_loss_db(net_, w));
  for (double w : spec_.stop_w) stop = std::min(stop, insertion_loss_db(net_, w));
  EXPECT_EQ(*nominal.median_pass_loss_db, pass);
  EXPECT_EQ(*nominal.worst_pass_loss_db, pass);
  EXPECT_EQ(*nominal.median_stop_loss_db, stop);
  EXPECT_EQ(*nominal.worst_stop_loss_db, stop);

  spec_.trials = 400;
  double previous = 1;
  for (double pct : {0.5, 2.0, 5.0, 20.0}) {
    spec_.tolerance_percent = pct;
    const YieldReport r = tolerance_yield(net_, spec_);
    EXPECT_LE(r.yield, previous) << pct;
    EXPECT_GE(*r.worst_pass_loss_db, *r.median_pass_loss_db);
    EXPECT_LE(*r.worst_stop_loss_db, *r.median_stop_loss_db);
    previous = r.yield;
  }
  EXPECT_LT(previous, 0.2);
}

TEST_F(ToleranceYield, AnEmptyGridChecksNothing) {
  spec_.stop_w.clear();
  spec_.tolerance_percent = 1;
  const YieldReport r = tolerance_yield(net_, spec_);
  EXPECT_TRUE(r.median_pass_loss_db);
  EXPECT_FALSE(r.median_stop_loss_db);
  EXPECT_FALSE(r.worst_stop_loss_db);
}

// Trial t's greatest pass-band and least stop-band loss, evaluated here on
// the ladder that drawn_network gives for it.
struct TrialLoss {
  double pass = -HUGE_VAL, stop = HUGE_VAL;
};
std::vector<TrialLoss> judged_trials(const Network& net, const YieldSpec& s) {
  std::vector<TrialLoss> out;
  for (std::uint64_t t = 0; t < s.trials; ++t) {
    const Network drawn = drawn_network(net, s.tolerance_percent, s.seed, t);
    TrialLoss l;
    for (double w : s.pass_w) l.pass = std::max(l.pass, insertion_loss_db(drawn, w));
    for (double w : s.stop_w) l.stop = std::min(l.stop, insertion_loss_db(drawn, w));
    out.push_back(l);
  }
  return out;
}

// Given limits replace the mask's: a trial passes exactly when its own
// losses keep both, counted here trial by trial.
TEST_F(ToleranceYield, GivenLimitsJudgeEveryTrial) {
  spec_.tolerance_percent = 3;
  spec_.trials = 200;
  const std::vector<TrialLoss> judged = judged_trials(net_, spec_);
  const YieldReport free_run = tolerance_yield(net_, spec_);
  const double median_pass = *free_run.median_pass_loss_db;
  const double median_stop = *free_run.median_stop_loss_db;
  const struct {
    double max_pass, min_stop;
  } limits[] = {
      {median_pass, 0},             // about half pass on the pass band alone
      {1e3, median_stop},           // and on the stop band alone
      {median_pass, median_stop},   // both
      {*free_run.worst_pass_loss_db, *free_run.worst_stop_loss_db},  // all
      {0.05, 0},                    // below the nominal ripple: none
  };
  for (const auto& l : limits) {
    spec_.max_pass_loss_db = l.max_pass;
    spec_.min_stop_loss_db = l.min_stop;
    std::size_t expected = 0;
    for (const TrialLoss& t : judged) {
      expected += t.pass <= l.max_pass && t.stop >= l.min_stop;
    }
    const YieldReport r = tolerance_yield(net_, spec_);
    EXPECT_EQ(r.passed, expected) << l.max_pass << " " << l.min_stop;
    EXPECT_DOUBLE_EQ(r.yield, static_cast<double>(expected) / 200);
  }
  spec_.max_pass_loss_db = median_pass;
  spec_.min_stop_loss_db = 0;
  const YieldReport half = tolerance_yield(net_, spec_);
  EXPECT_GE(half.passed, 100u);
  EXPECT_LT(half.passed, 200u);
}

// With lossy parts the ripple is no limit: the nominal ladder itself loses
// more than AMAX + margin near the edge, so that limit passes no trial
// however exact the parts. The default limit is the nominal lossy ladder's
// own greatest loss plus the margin: 100 % at a tolerance near 0, and a
// realistic tolerance parts the trials.
TEST_F(ToleranceYield, DefaultLimitWithQIsTheNominalLossyLadders) {
  const std::vector<Band> pass_bands = {{0, 1}};
  EXPECT_EQ(default_max_pass_loss(net_, pass_bands, spec_.pass_w, 0.1, 0.25), 0.35);

  Network lossy = net_;
  set_quality(lossy, 100, 400);
  // The judge: the lossy ladder's greatest loss on a dense grid of the band.
  double dense_max = 0;
  for (double w : linear_grid(0, 1, 200001)) {
    dense_max = std::max(dense_max, insertion_loss_db(lossy, w));
  }
  ASSERT_GT(dense_max, 0.1 + 0.1);  // past the ripple and its margin
  const double limit = default_max_pass_loss(lossy, pass_bands, spec_.pass_w, 0.1, 0.1);
  EXPECT_GE(limit, dense_max + 0.1 - 1e-12);
  EXPECT_LE(limit, dense_max + 0.1 + 1e-6);
  EXPECT_EQ(default_max_pass_loss(lossy, pass_bands, spec_.pass_w, 0.1, 0),
            limit - 0.1);

  spec_.trials = 100;
  spec_.max_pass_loss_db = 0.1 + 0.1;
  EXPECT_EQ(tolerance_yield(lossy, spec_).passed, 0u);  // AMAX + margin
  spec_.max_pass_loss_db = limit;
  for (double pct : {0.0, 1e-9, 1e-4}) {
    spec_.tolerance_percent = pct;
    EXPECT_EQ(tolerance_yield(lossy, spec_).yield, 1) << pct;
  }
  // With no margin at all the nominal ladder still passes on its own grid.
  spec_.tolerance_percent = 0;
  spec_.max_pass_loss_db =
      default_max_pass_loss(lossy, pass_bands, spec_.pass_w, 0.1, 0);
  EXPECT_EQ(tolerance_yield(lossy, spec_).yield, 1);

  spec_.max_pass_loss_db = limit;
  spec_.tolerance_percent = 2;
  spec_.trials = 400;
  const YieldReport real = tolerance_yield(lossy, spec_);
  EXPECT_GT(real.yield, 0);
  EXPECT_LT(real.yield, 1);
}

TEST_F(ToleranceYield, RefusesBadInput) {
  auto refused = [&](auto change) {
    YieldSpec s = spec_;
    change(s);
    return [&net = net_, s] { tolerance_yield(net, s); };
  };
  EXPECT_THROW(refused([](YieldSpec& s) { s.tolerance_percent = -0.1; })(), Failure);
  EXPECT_THROW(refused([](YieldSpec& s) { s.tolerance_percent = 100; })(), Failure);
  EXPECT_THROW(refused([](YieldSpec& s) { s.tolerance_percent = NAN; })(), Failure);
  EXPECT_THROW(refused([](YieldSpec& s) { s.trials = 0; })(), Failure);
  EXPECT_THROW(refused([](YieldSpec& s) { s.pass_w.push_back(-1); })(), Failure);
  EXPECT_THROW(refused([](YieldSpec& s) { s.stop_w.push_back(HUGE_VAL); })(), Failure);
  EXPECT_THROW(refused([](YieldSpec& s) { s.max_pass_loss_db = NAN; })(), Failure);
  EXPECT_THROW(refused([](YieldSpec& s) { s.max_pass_loss_db = HUGE_VAL; })(), Failure);
  EXPECT_THROW(refused([](YieldSpec& s) { s.min_stop_loss_db = -HUGE_VAL; })(), Failure);
  EXPECT_THROW(refused([](YieldSpec& s) { s.min_stop_loss_db = NAN; })(), Failure);
  const std::vector<Band> band = {{0, 1}};
  EXPECT_THROW(default_max_pass_loss(net_, band, spec_.pass_w, NAN, 0.1), Failure);
  EXPECT_THROW(default_max_pass_loss(net_, band, spec_.pass_w, 0.1, -0.1), Failure);
  EXPECT_THROW(default_max_pass_loss(net_, {{1, 0.5}}, spec_.pass_w, 0.1, 0.1), Failure);
  EXPECT_THROW(default_max_pass_loss(net_, band, {-1.0}, 0.1, 0.1), Failure);
  Network broken = net_;
  broken.source_ohms = -1;
  EXPECT_THROW(tolerance_yield(broken, spec_), Failure);
  EXPECT_THROW(band_grid({{0, 1}}, 10), Failure);
  EXPECT_THROW(band_grid({{1, 2}}, 1), Failure);
}

}  // namespace
}  // namespace zl
