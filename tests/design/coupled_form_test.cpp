// The coupled forms in the design core: the one exact case (one resonator
// loaded directly by both terminations is the band-pass ladder itself), an
// approximate one that says so and measures its deviation, and explore's
// candidates of an all-pole band-pass, each rebuilt by design from its
// name alone with the same elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "analysis/band_plan.h"
#include "analysis/band_transform.h"
#include "design/coupled_form.h"
#include "design/design.h"
#include "design/explore.h"
#include "design/form_names.h"
#include "design/option_values.h"
#include "tests/support/chain_loss.h"

namespace zl::test {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// The order-1 band-pass: g1 = 2 (Butterworth, 3.01 dB at the edges), one
// shunt resonator between 50 ohm terminations.
struct OrderOne {
  Network exact;
  FilterMasks masks;
  CoupledSource source;
};

OrderOne order_one() {
  OrderOne o;
  Network proto;
  const std::size_t c = add_element(proto, "C1", ElementKind::kCapacitor, 2);
  proto.branches.push_back({Place::kShunt, Arm::of(c)});
  const BandPlan plan = plan_band(FilterType::kBandPass, {95e6, 105e6}, {80e6, 125e6});
  o.exact = transform_prototype(proto, plan, 50);
  o.masks.pass_bands = {{95e6, 105e6}};
  o.masks.stop_bands = {{0, 80e6}, {125e6, INFINITY}};
  o.masks.amax_db = 10 * std::log10(2.0);
  o.masks.amin_db = 3.5;
  o.masks.edge_hz = 95e6;
  o.source.exact = &o.exact;
  o.source.response = ResponseKind::kButterworth;
  o.source.masks = &o.masks;
  o.source.edges_hz = {95e6, 105e6};
  o.source.stop_edges_hz = {80e6, 125e6};
  o.source.order = 1;
  return o;
}

TEST(CoupledForm, OneResonatorLoadedDirectlyIsTheLadderItself) {
  const OrderOne o = order_one();
  for (CouplingKind kind : {CouplingKind::kCapacitive, CouplingKind::kInductive}) {
    CoupledFormRequest r;
    r.kind = kind;
    const CoupledLadder c = coupled_ladder(o.source, r);
    EXPECT_TRUE(c.figures.exact);
    EXPECT_NE(c.note.find("exact"), std::string::npos) << c.note;
    ASSERT_EQ(c.network.elements.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(c.network.elements[i].value / o.exact.elements[i].value, 1, 1e-13)
          << o.exact.elements[i].name;
    }
    EXPECT_LT(c.figures.deviation_db, 1e-9);
    EXPECT_TRUE(c.check.agrees);
    // With twice the inductance it is coupled through end elements: no
    // longer the function, tuned to the requirement, and its deviation is
    // the largest difference from the ladder's loss (the tests' chain at
    // the documented points).
    r.resonator_h = 2 * c.figures.resonator_h;
    const CoupledLadder coupled = coupled_ladder(o.source, r);
    EXPECT_FALSE(coupled.figures.exact);
    EXPECT_NE(coupled.note.find("approximate"), std::string::npos) << coupled.note;
    EXPECT_EQ(coupled.network.elements.size(), 4u);
    EXPECT_TRUE(coupled.check.agrees);
    EXPECT_NEAR(coupled.check.pass_max_db, o.masks.amax_db, 1e-6);
    double worst = 0;
    for (int i = 0; i < kDeviationPoints; ++i) {
      const double f = 80e6 + 45e6 * i / (kDeviationPoints - 1);
      worst = std::max(worst, static_cast<double>(std::fabs(
                                  chain_loss_db(coupled.network, kTwoPi * f) -
                                  chain_loss_db(o.exact, kTwoPi * f))));
    }
    EXPECT_GT(worst, 1e-3);
    EXPECT_NEAR(coupled.figures.deviation_db, worst, 1e-9 + 1e-9 * worst);
  }
}

DesignRequest all_pole_band_pass(ResponseKind response) {
  DesignRequest r;
  r.type = FilterType::kBandPass;
  r.edges_hz = {95e6, 105e6};
  r.stop_edges_hz = {85e6, 115e6};
  r.approx.loss_db = real_option<Real113>("loss", "40");
  r.response = response;
  if (response == ResponseKind::kChebyshev) r.approx.chebyshev = true;
  r.approx.ripple_db = real_option<Real113>("ripple", "0.1");
  r.ladder.impedance = "50";
  return r;
}

TEST(CoupledForm, ExploreListsBothFormsAndDesignRebuildsThemByName) {
  ExploreRequest e;
  e.design = all_pole_band_pass(ResponseKind::kChebyshev);
  e.threads = 2;
  const ExploreResult r = explore(e);
  int found = 0;
  for (const Candidate& c : r.candidates) {
    if (c.band_form != "coupled-c" && c.band_form != "coupled-l") continue;
    ++found;
    ASSERT_TRUE(c.realizable);
    DesignRequest one = *e.design;
    one.ladder.form_asked = parse_form(c.band_form);
    const DesignResult got = design_filter(one);
    ASSERT_TRUE(got.output.coupled);
    EXPECT_EQ(coupled_form_name(got.output.coupled->kind), c.band_form);
    EXPECT_TRUE(got.output.check.agrees);
    const CandidateFigures f =
        candidate_figures(got.output.synthesis.network, got.output.masks,
                          got.output.synthesis.order);
    EXPECT_EQ(f.total_inductance, c.figures->total_inductance) << c.band_form;
    EXPECT_EQ(f.total_capacitance, c.figures->total_capacitance) << c.band_form;
  }
  EXPECT_EQ(found, 2);
  // An elliptic band-pass has finite zeros: no coupled candidates.
  ExploreRequest elliptic;
  elliptic.design = all_pole_band_pass(ResponseKind::kElliptic);
  elliptic.design->approx.chebyshev = false;
  elliptic.threads = 2;
  for (const Candidate& c : explore(elliptic).candidates) {
    EXPECT_EQ(c.band_form.rfind("coupled", 0), std::string::npos) << c.band_form;
  }
}

// The coupled forms and the equivalent band-pass ladders are charged to
// explore's work bound: a bound below the coupled designs leaves them out
// and says so, and the band orders it affords are a sample of all of them.
// --form best at order 25 (a coupled design there takes seconds, and the
// top one is designed again) leaves out both instead of running past the
// bound.
TEST(CoupledForm, ExploreChargesCoupledFormsAndBandLaddersToItsWorkBound) {
  ExploreRequest e;
  e.design = all_pole_band_pass(ResponseKind::kChebyshev);
  e.threads = 2;
  const ExploreResult full = explore(e);
  EXPECT_EQ(full.coupled_note, "");
  ASSERT_GT(full.band_orders, 2u);
  std::set<std::string> all_band;
  for (const Candidate& c : full.candidates) {
    if (!c.band_form.empty()) all_band.insert(c.band_form + candidate_removal_text(c));
  }
  {
    // 1 ms: the removal order is kept whatever its work, little else.
    ExploreRequest bounded = e;
    bounded.work_bound_ns = 1e6;
    const ExploreResult r = explore(bounded);
    EXPECT_EQ(r.coupled_note,
              "forms coupled-c and coupled-l left out: their designs would pass the work bound "
              "of the run");
    EXPECT_TRUE(r.band_sampled);
    EXPECT_LT(r.band_orders, full.band_orders);
    for (const Candidate& c : r.candidates) {
      EXPECT_EQ(c.band_form.rfind("coupled", 0), std::string::npos) << c.band_form;
      if (!c.band_form.empty()) {
        EXPECT_EQ(all_band.count(c.band_form + candidate_removal_text(c)), 1u)
            << c.band_form << " " << candidate_removal_text(c);
      }
    }
  }

  DesignRequest big;
  big.type = FilterType::kBandPass;
  big.edges_hz = {9e6, 11e6};
  big.response = ResponseKind::kChebyshev;
  big.approx.chebyshev = true;
  big.approx.ripple_db = real_option<Real113>("ripple", "0.1");
  big.approx.order = 25;
  big.ladder.form_asked = parse_form("best");
  ExploreRequest best;
  best.design = big;
  best.rank = ExploreRank::kBuildable;
  const DesignResult got = realize_best(best);
  const std::vector<std::string>& notes = got.output.synthesis.notes;
  EXPECT_NE(std::find(notes.begin(), notes.end(),
                      "forms coupled-c and coupled-l left out: their designs would pass the "
                      "work bound of the run"),
            notes.end());
}

}  // namespace
}  // namespace zl::test
