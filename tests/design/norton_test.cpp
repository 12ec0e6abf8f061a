// Norton's transformations against the ladder they transform: the same
// insertion loss at every frequency (the circuit analysis of each) for
// every like pair of band-pass ladders, both kinds and both ways round, at
// ratios across each pair's range; the load moved and the resonators to
// ground given one inductance exactly; and what is refused.
#include "design/norton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/response.h"
#include "common/failure.h"
#include "design/band_ladders.h"
#include "design/design.h"
#include "design/form_names.h"
#include "design/option_values.h"

namespace zl {
namespace {

// A 10 % band-pass Chebyshev of order 5 at 50 ohm in the form asked, or
// (`equivalent`) the first of its equivalent band-pass ladders that has
// like pairs of both kinds.
Network bandpass(LadderForm form, bool equivalent = false) {
  DesignRequest r;
  r.type = FilterType::kBandPass;
  r.approx.ripple_db = real_option<Real113>("ripple", "0.1");
  r.edges_hz = {950, 1050};
  r.stop_edges_hz = {900, 1100};
  r.approx.order = 5;
  r.approx.chebyshev = true;
  r.response = ResponseKind::kChebyshev;
  r.ladder.form = form;
  if (equivalent) {
    const BandFunction f = band_function(*design_filter(r).output.band_prototype);
    for (const std::vector<int>& order : band_orders(f).orders) {
      try {
        const Network n = band_network(f, order, false).network;
        bool c = false, l = false;
        for (const NortonPair& p : norton_pairs(n)) {
          (p.kind == ElementKind::kCapacitor ? c : l) = true;
        }
        if (c && l) return n;
      } catch (const Failure&) {
      }
    }
    ADD_FAILURE() << "no equivalent ladder with like pairs of both kinds";
    return Network{};
  }
  return design_filter(r).output.synthesis.network;
}

std::vector<long double> grid() {
  std::vector<long double> w;
  for (int i = 0; i <= 120; ++i) {
    w.push_back(6.283185307179586476925286766559L * 700 * std::pow(1500.0 / 700, i / 120.0));
  }
  return w;
}

void expect_same_loss(const Network& a, const Network& b, const std::string& what) {
  for (long double w : grid()) {
    const long double la = insertion_loss_db(a, w), lb = insertion_loss_db(b, w);
    ASSERT_NEAR(static_cast<double>(la), static_cast<double>(lb),
                std::max(1e-9, 1e-11 * static_cast<double>(la)))
        << what << " at " << static_cast<double>(w) << " rad/s";
  }
}

TEST(Norton, EveryPairAtRatiosAcrossItsRangeKeepsTheLoss) {
  int shunt_first = 0, series_first = 0, inductor_pairs = 0;
  for (const Network& net : {bandpass(LadderForm::kPi), bandpass(LadderForm::kTee),
                             bandpass(LadderForm::kPi, true)}) {
    {
      const std::vector<NortonPair> pairs = norton_pairs(net);
      ASSERT_FALSE(pairs.empty());
      for (const NortonPair& p : pairs) {
        (p.shunt_first ? shunt_first : series_first) += 1;
        inductor_pairs += p.kind == ElementKind::kInductor ? 1 : 0;
        for (double f : {0.1, 0.5, 0.95}) {
          const double k = 1 + f * (p.k_limit - 1);
          const Network t = norton_transform(net, p, k);
          const std::string what = net.elements[p.shunt_element].name + "/" +
                                   net.elements[p.series_element].name + " k " +
                                   std::to_string(k);
          EXPECT_EQ(t.elements.size(), net.elements.size() + 1) << what;
          EXPECT_NEAR(t.load_ohms, net.load_ohms * k, 1e-12 * net.load_ohms * k) << what;
          expect_same_loss(net, t, what);
        }
        // The ends of the range: an element would vanish or turn negative.
        EXPECT_THROW(norton_transform(net, p, 1), Failure);
        EXPECT_THROW(norton_transform(net, p, p.k_limit), Failure);
        EXPECT_THROW(norton_transform(net, p, p.shunt_first ? 1.5 : 0.5), Failure);
      }
    }
  }
  EXPECT_GT(shunt_first, 0);
  EXPECT_GT(series_first, 0);
  EXPECT_GT(inductor_pairs, 0);
}

TEST(Norton, ResonatorsToGroundTakeTheInductanceAsked) {
  const Network tee = bandpass(LadderForm::kTee);
  for (double henries : {0.02, 0.005, 1.0}) {
    const Network n = norton_resonators(tee, henries);
    int resonators = 0;
    for (const Branch& b : n.branches) {
      if (b.place != Place::kShunt || b.arm.form != Arm::Form::kParallel) continue;
      for (const Arm& part : b.arm.parts) {
        const Element& e = n.elements[part.element];
        if (part.form == Arm::Form::kElement && e.kind == ElementKind::kInductor) {
          ++resonators;
          EXPECT_NEAR(e.value, henries, 1e-12 * henries) << e.name;
        }
      }
    }
    EXPECT_EQ(resonators, 2) << henries;  // the tee of order 5 has two
    expect_same_loss(tee, n, "resonators " + std::to_string(henries));
  }
  // In the pi form the first resonator lies at the source: its inductance
  // is the level's; another is refused, naming it.
  const Network pi = bandpass(LadderForm::kPi);
  try {
    norton_resonators(pi, 0.02);
    ADD_FAILURE() << "not refused";
  } catch (const Failure& e) {
    EXPECT_NE(std::string(e.what()).find("resonator 1"), std::string::npos) << e.what();
  }
  EXPECT_THROW(norton_resonators(pi, -1), Failure);
  EXPECT_THROW(norton_resonators(pi, std::nan("")), Failure);
}

TEST(Norton, LoadMovedWherePairsReachIt) {
  const Network pi = bandpass(LadderForm::kPi);
  for (double ohms : {40.0, 20.0, 70.0}) {
    const Network n = norton_load(pi, ohms);
    EXPECT_EQ(n.load_ohms, ohms);
    expect_same_loss(pi, n, "load " + std::to_string(ohms));
  }
  // Far beyond what the pairs take together.
  EXPECT_THROW(norton_load(pi, 1e-9), Failure);
  EXPECT_THROW(norton_load(pi, 0), Failure);
}

}  // namespace
}  // namespace zl
