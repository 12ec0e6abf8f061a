// Designs for a stop-band mask from the command (the repeated --stop) and
// from a request of keys: the ladder's own loss, by its chain matrices,
// keeps the ripple and every segment's loss; the refusals are one line,
// status 1 and no file written.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api/key_texts.h"
#include "api/requests.h"
#include "common/failure.h"
#include "tests/cli/zladder_harness.h"
#include "tests/support/chain_loss.h"
#include "tests/support/work_folder.h"

namespace zl {
namespace {

constexpr long double kTwoPi = 6.283185307179586476925286766559L;

struct Segment {
  double low, high, loss;  // hertz (high 0: to infinity), dB
};

TEST(ZladderStopMask, TheLadderKeepsTheRippleAndEverySegmentsLoss) {
  struct Case {
    const char* ripple;
    const char* stop;
    std::vector<Segment> mask;
    int order;
  };
  const Case cases[] = {
      {"0.1", "1.2MHz..1.3MHz:60,1.3MHz..:30", {{1.2e6, 1.3e6, 60}, {1.3e6, 0, 30}}, 7},
      {"0.5", "1.5MHz..2MHz:40,2MHz..3MHz:50,3MHz..:60",
       {{1.5e6, 2e6, 40}, {2e6, 3e6, 50}, {3e6, 0, 60}}, 5},
      {"0.1", "2MHz..2.2MHz:50,3MHz..3.3MHz:60", {{2e6, 2.2e6, 50}, {3e6, 3.3e6, 60}}, 5},
      // An even order keeps its function (and so its mask), with an unequal load.
      {"1", "1.1MHz..1.5MHz:20,1.5MHz..4MHz:45,4MHz..:30",
       {{1.1e6, 1.5e6, 20}, {1.5e6, 4e6, 45}, {4e6, 0, 30}}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop);
    KeyTexts k(Command::kDesign);
    k.set("ripple", c.ripple);
    k.set("edge", "1MHz");
    k.set("stop", c.stop);
    const DesignResult r = design_result(k);
    EXPECT_EQ(r.refusal, "");
    EXPECT_EQ(r.output.synthesis.order, c.order);
    const Network& net = r.output.synthesis.network;
    const long double ripple = std::stold(c.ripple);
    const long double pass =
        test::dense_extreme_loss_db(net, kTwoPi * 1e3L, kTwoPi * 1e6L, -1, 4000);
    EXPECT_LE(pass, ripple + 1e-6L);
    for (const Segment& s : c.mask) {
      // An open segment is judged up to a thousand times its lower end,
      // far past the last zero, where the loss only rises.
      const long double high = s.high > 0 ? s.high : 1000 * s.low;
      const long double least =
          test::dense_extreme_loss_db(net, kTwoPi * s.low, kTwoPi * high, 1, 4000);
      EXPECT_GE(least, s.loss - 1e-6L) << s.low;
      // The segment's figures as the result gives them.
      ASSERT_TRUE(r.output.requirements);
      bool found = false;
      for (const DesignRequirements::Segment& g : r.output.requirements->segments) {
        if (std::abs(kTwoPi * g.low * 1e6 - kTwoPi * s.low) > 1) continue;
        found = true;
        EXPECT_NEAR(g.least_loss_db, static_cast<double>(least), 1e-6);
        EXPECT_NEAR(g.margin_db, static_cast<double>(least) - s.loss, 1e-6);
      }
      EXPECT_TRUE(found) << s.low;
    }
  }
}

TEST(ZladderStopMask, TheRepeatedOptionIsOneMask) {
  test::WorkFolder dir;
  const test::ProcessResult r = test::run_zladder_in(
      dir.path(), {"design", "--ripple", "0.1", "--edge", "1MHz", "--stop", "1.2MHz..1.3MHz:60",
                   "--stop", "1.3MHz..:30", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"order\": 7"), std::string::npos);
  // The strictest segment alone from its lower end: order 8.
  const test::ProcessResult single = test::run_zladder_in(
      dir.path(), {"approx", "--ripple", "0.1", "--edge", "1MHz", "--stopband", "1.2MHz",
                   "--loss", "60", "--json"});
  ASSERT_EQ(single.status, 0) << single.err;
  EXPECT_NE(single.out.find("\"order\": 8"), std::string::npos);
}

TEST(ZladderStopMask, BadMasksAreOneLineAndNoFile) {
  struct Case {
    std::vector<std::string> stop;  // each given with --stop
    test::Args more;
    const char* message;
  };
  const Case cases[] = {
      {{"1.2MHz..1.4MHz:60", "1.3MHz..:30"}, {}, "Stop-band segments 1.2..1.4:60 and 1.3..:30 overlap"},
      {{"0.9MHz..1.3MHz:40"}, {}, "Stop-band segment .9..1.3:40 reaches into the pass band (edge 1)"},
      {{"1.2MHz..1.3MHz:0"}, {}, "Stop-band segment 1.2..1.3:0: loss 0 dB is not above 0"},
      {{"1.2MHz-1.3MHz:40"}, {}, "--stop: \"1.2MHz-1.3MHz:40\" is not a segment F1..F2:LOSS"},
      {{"1.2MHz..:4x"}, {}, "--stop loss: \"4x\" is not a number"},
      {{"1.2MHz..:40"}, {"--loss", "30"}, "--stop and --loss exclude each other"},
      {{"1.2MHz..:40"}, {"--type", "highpass"}, "--stop is for the low-pass"},
      {{"1.2MHz..:40"}, {"--response", "butterworth"}, "--stop is for the elliptic response"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    test::WorkFolder dir;
    test::Args args{"design", "--ripple", "0.1", "--edge", "1MHz", "--netlist", "n.cir"};
    for (const std::string& s : c.stop) args.insert(args.end(), {"--stop", s});
    args.insert(args.end(), c.more.begin(), c.more.end());
    const test::ProcessResult r = test::run_zladder_in(dir.path(), args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("zladder: ") + c.message + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(dir.exists("n.cir"));
  }
}

}  // namespace
}  // namespace zl
