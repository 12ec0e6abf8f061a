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
    spec_.amax_db = 0.1;
    spec_.margin_db = 1e-6;
    spec_.amin_db = 25;
    spec_.trials = 300;
    spec_.seed = 12345;
  }
  Network net_;
  YieldSpec spec_;
};

TEST_F(ToleranceYield, SameSeedSameFiguresWhateverTheThreads) {
  spec_.tolerance_percent = 2;
  spec_.margin_db = 0.2;  // so that some trials pass and some fail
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
  EXPECT_THROW(refused([](YieldSpec& s) { s.amin_db = NAN; })(), Failure);
  Network broken = net_;
  broken.source_ohms = 0;
  EXPECT_THROW(tolerance_yield(broken, spec_), Failure);
  EXPECT_THROW(band_grid({{0, 1}}, 10), Failure);
  EXPECT_THROW(band_grid({{1, 2}}, 1), Failure);
}

}  // namespace
}  // namespace zl
