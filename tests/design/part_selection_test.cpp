// The standard values of real designs, judged by the analysis itself: the
// best combination against every combination of the neighbouring values.
#include "design/part_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "analysis/element_range.h"
#include "analysis/eseries.h"
#include "analysis/response.h"
#include "common/failure.h"
#include "design/design.h"
#include "design/option_values.h"
#include "tests/support/unoptimized.h"

namespace zl {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Case {
  const char* name;
  FilterType type;
  std::vector<double> edges_hz, stop_hz;  // band types; low-pass: edges_hz[0], stop_hz[0]
  const char* ripple;
  double loss_db;
  int order;
  ESeries series;
  double q;  // of both kinds; infinity: lossless
};

// Small enough that every combination of the neighbours (4 or 5 for each
// element) is measured point by point by the analysis.
const Case kCases[] = {
    {"lowpass elliptic 3 E12 Q 100", FilterType::kLowPass, {1000}, {1600}, "0.2", 25, 3,
     ESeries::kE12, 100},
    {"lowpass elliptic 3 E24 lossless", FilterType::kLowPass, {1000}, {1600}, "0.2", 25, 3,
     ESeries::kE24, kInf},
    {"lowpass chebyshev 4 E12 Q 80", FilterType::kLowPass, {1e6}, {3e6}, "0.5", 30, 4,
     ESeries::kE12, 80},
    {"bandpass 2 E24 Q 200", FilterType::kBandPass, {9e6, 11e6}, {6e6, 16e6}, "0.5", 20, 2,
     ESeries::kE24, 200},
};

DesignRequest request_of(const Case& c) {
  DesignRequest r;
  r.type = c.type;
  r.approx.ripple_db = real_option<Real113>("ripple", c.ripple);
  r.approx.loss_db = Real113(static_cast<long>(c.loss_db));
  r.approx.order = c.order;
  if (c.type == FilterType::kLowPass) {
    r.approx.edge = Real113(static_cast<long>(c.edges_hz[0]));
    r.approx.stopband = Real113(static_cast<long>(c.stop_hz[0]));
  } else {
    r.edges_hz = c.edges_hz;
    r.stop_edges_hz = c.stop_hz;
  }
  if (std::string(c.name).find("chebyshev") != std::string::npos) {
    r.response = ResponseKind::kChebyshev;
  }
  return r;
}

// The margin of a ladder on the grid, from the analysis's own loss.
double analysed_margin(const Network& net, const EseriesFigures& e) {
  double m = kInf;
  for (double w : e.pass_w) m = std::min(m, e.max_pass_loss_db - insertion_loss_db(net, w));
  if (e.min_stop_loss_db) {
    for (double w : e.stop_w) m = std::min(m, insertion_loss_db(net, w) - *e.min_stop_loss_db);
  }
  return m;
}

ResponseRequest parts_request(const Case& c, ResponseRequest::Snap snap) {
  ResponseRequest a;
  a.c_series = a.l_series = c.series;
  a.snap = snap;
  if (std::isfinite(c.q)) a.q_inductor = a.q_capacitor = c.q;
  a.points = test::sample_size(401, 101);
  a.threads = 2;
  return a;
}

// Every chosen value is a member of its series and inside the range; the
// best combination's margin is that of the best of all the combinations of
// the neighbours (measured by the analysis, point by point), so at least
// the nearest values'; where any combination meets the mask, the best
// does.
TEST(PartSelection, TheBestOfEveryCombinationOfTheNeighbours) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const DesignResult d = design_filter(request_of(c));
    const Network& nominal = d.output.synthesis.network;
    const ResponseRequest a = parts_request(c, ResponseRequest::Snap::kBest);
    const ResponseExtras x = analyze_extras(nominal, d.output.masks, a);
    ASSERT_TRUE(x.eseries);
    const EseriesFigures& e = *x.eseries;
    ASSERT_TRUE(e.best);
    EXPECT_TRUE(e.proven);
    ASSERT_EQ(e.values.size(), nominal.elements.size());
    for (std::size_t k = 0; k < e.values.size(); ++k) {
      const double v = e.values[k].standard;
      EXPECT_EQ(nearest_standard_value(v, c.series), v) << e.values[k].name;
      EXPECT_TRUE(inside_range(v, nominal.elements[k].kind, a.range)) << e.values[k].name;
      EXPECT_EQ(x.modified.elements[k].value, v);
    }
    // Every combination of the neighbours, with the design's Q.
    std::vector<std::vector<double>> lists;
    for (const Element& el : nominal.elements) {
      lists.push_back(standard_neighbours(el.value, c.series, 2, 2));
    }
    Network trial = nominal;
    if (std::isfinite(c.q)) set_quality(trial, c.q, c.q);
    std::vector<std::size_t> at(lists.size(), 0);
    double best = -kInf;
    std::size_t combinations = 0;
    while (true) {
      for (std::size_t k = 0; k < at.size(); ++k) trial.elements[k].value = lists[k][at[k]];
      best = std::max(best, analysed_margin(trial, e));
      ++combinations;
      std::size_t k = 0;
      while (k < at.size() && ++at[k] == lists[k].size()) at[k++] = 0;
      if (k == at.size()) break;
    }
    EXPECT_EQ(static_cast<double>(combinations), e.combinations);
    EXPECT_NEAR(e.best->margin_db, best, 1e-9);
    EXPECT_EQ(e.largest_margin_db, e.best->margin_db);
    EXPECT_NEAR(analysed_margin(x.modified, e), e.best->margin_db, 1e-9);
    EXPECT_GE(e.best->margin_db, e.nearest.margin_db);
    if (best >= 0) {
      EXPECT_TRUE(e.best->meets);
    }
    // The nearest values as the rounding gives them, and their margin.
    const ResponseExtras n =
        analyze_extras(nominal, d.output.masks, parts_request(c, ResponseRequest::Snap::kNearest));
    ASSERT_TRUE(n.eseries);
    EXPECT_FALSE(n.eseries->best);
    for (std::size_t k = 0; k < nominal.elements.size(); ++k) {
      EXPECT_EQ(n.eseries->values[k].standard,
                nearest_standard_value(nominal.elements[k].value, c.series));
    }
    EXPECT_NEAR(analysed_margin(n.modified, e), e.nearest.margin_db, 1e-9);
  }
}

// With a tolerance the best combination is the one of largest yield among
// those that meet the mask, raced with the nearest values on the same
// trials: its yield is never below the nearest values'.
TEST(PartSelection, TheYieldOfTheBestIsAtLeastTheNearests) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const DesignResult d = design_filter(request_of(c));
    const Network& nominal = d.output.synthesis.network;
    ResponseRequest a = parts_request(c, ResponseRequest::Snap::kBest);
    a.tolerance_percent = 5;
    a.trials = test::sample_size(400, 60);
    const ResponseExtras x = analyze_extras(nominal, d.output.masks, a);
    ASSERT_TRUE(x.eseries && x.eseries->best && x.yield);
    const EseriesFigures& e = *x.eseries;
    ASSERT_TRUE(e.best->yield && e.nearest.yield);
    EXPECT_GE(*e.best->yield, *e.nearest.yield);
    EXPECT_EQ(*e.best->yield, x.yield->yield);
    EXPECT_GE(e.largest_margin_db, e.best->margin_db);
    // The nearest values' yield is that of their own run on the same trials.
    ResponseRequest nearest = a;
    nearest.snap = ResponseRequest::Snap::kNearest;
    const ResponseExtras n = analyze_extras(nominal, d.output.masks, nearest);
    EXPECT_EQ(n.yield->yield, *e.nearest.yield);
    if (e.yield_candidates > 0) {
      EXPECT_TRUE(e.best->meets);
    }
  }
}

// The 14.35 MHz harmonic low-pass: the nearest E12 values fail the mask,
// the best combination meets it and yields far more; with inductors kept
// exact (capacitors only in E12) the inductors are untouched.
TEST(PartSelection, KindsAndTheHarmonicLowPass) {
  DesignRequest r;
  r.approx.ripple_db = real_option<Real113>("ripple", "0.1");
  r.approx.edge = real_option<Real113>("edge", "14350000");
  r.approx.stopband = real_option<Real113>("stopband", "28000000");
  r.approx.loss_db = Real113(50);
  const DesignResult d = design_filter(r);
  const Network& nominal = d.output.synthesis.network;
  ResponseRequest a;
  a.c_series = ESeries::kE12;
  a.q_inductor = 150;
  a.q_capacitor = 1000;
  a.points = test::sample_size(1001, 201);
  a.threads = 2;
  const ResponseExtras only_c = analyze_extras(nominal, d.output.masks, a);
  ASSERT_TRUE(only_c.eseries);
  for (std::size_t k = 0; k < nominal.elements.size(); ++k) {
    const StandardValue& v = only_c.eseries->values[k];
    if (nominal.elements[k].kind == ElementKind::kInductor) {
      EXPECT_EQ(v.standard, nominal.elements[k].value) << v.name;
      EXPECT_EQ(v.source, "exact");
    } else {
      EXPECT_EQ(v.source, "E12");
    }
  }
  a.l_series = ESeries::kE12;
  a.tolerance_percent = 5;
  a.trials = test::sample_size(1000, 100);
  const ResponseExtras both = analyze_extras(nominal, d.output.masks, a);
  const EseriesFigures& e = *both.eseries;
  EXPECT_FALSE(e.nearest.meets);
  ASSERT_TRUE(e.best);
  EXPECT_TRUE(e.best->meets);
  EXPECT_GT(*e.best->yield, *e.nearest.yield + 0.5);
}

// Per-kind tolerances reach the yield: exact inductors (no L tolerance)
// and 2 % capacitors yield at least what 2 % on every part does.
TEST(PartSelection, ToleranceOfEachKind) {
  const Case& c = kCases[0];
  const DesignResult d = design_filter(request_of(c));
  const Network& nominal = d.output.synthesis.network;
  ResponseRequest a;
  a.q_inductor = a.q_capacitor = 100;
  a.trials = 300;
  a.points = 201;
  a.c_tolerance_percent = 2;
  const ResponseExtras only_c = analyze_extras(nominal, d.output.masks, a);
  ASSERT_TRUE(only_c.yield_spec);
  for (std::size_t k = 0; k < nominal.elements.size(); ++k) {
    EXPECT_EQ(only_c.yield_spec->element_tolerance_percent[k],
              nominal.elements[k].kind == ElementKind::kCapacitor ? 2 : 0);
  }
  a.c_tolerance_percent.reset();
  a.tolerance_percent = 2;
  const ResponseExtras all = analyze_extras(nominal, d.output.masks, a);
  EXPECT_GE(only_c.yield->yield, all.yield->yield);
  for (double bad : {0.0, -1.0, 50.5}) {
    ResponseRequest b = a;
    b.l_tolerance_percent = bad;
    EXPECT_THROW(check_response_request(b), Failure) << bad;
  }
}

}  // namespace
}  // namespace zl

namespace zl {
namespace {

// Two parts where one cannot come close: every pair is two members of the
// series whose sum is the value, offered only where the nearest single
// value strays more than 1 % (no tolerance given); the margin is at least
// that of single parts (their lists are among the candidates); and a pair
// taken as one element of the summed value and loss has the loss of the
// two parts themselves, in parallel (capacitors) or in series (inductors).
TEST(PartSelection, PairsOfPartsWhereOneCannotComeClose) {
  const Case& c = kCases[2];  // the Chebyshev of order 4, E12, Q 80
  const DesignResult d = design_filter(request_of(c));
  const Network& nominal = d.output.synthesis.network;
  ResponseRequest a = parts_request(c, ResponseRequest::Snap::kBest);
  const ResponseExtras single = analyze_extras(nominal, d.output.masks, a);
  a.parts_parallel = true;
  const ResponseExtras pairs = analyze_extras(nominal, d.output.masks, a);
  ASSERT_TRUE(single.eseries && pairs.eseries);
  EXPECT_GE(pairs.eseries->best->margin_db, single.eseries->best->margin_db);
  EXPECT_GT(pairs.eseries->combinations, single.eseries->combinations);
  Network split = nominal;
  split.elements.clear();
  split.branches.clear();
  bool any_pair = false;
  for (std::size_t k = 0; k < nominal.elements.size(); ++k) {
    const StandardValue& v = pairs.eseries->values[k];
    const Element& chosen = pairs.modified.elements[k];
    const double nearest = nearest_standard_value(nominal.elements[k].value, c.series);
    const bool far = std::fabs(nearest / nominal.elements[k].value - 1) > 0.01;
    std::vector<Arm> arms;
    if (v.pair) {
      any_pair = true;
      EXPECT_TRUE(far) << v.name;
      EXPECT_EQ(nearest_standard_value(v.pair->first, c.series), v.pair->first);
      EXPECT_EQ(nearest_standard_value(v.pair->second, c.series), v.pair->second);
      EXPECT_DOUBLE_EQ(v.pair->first + v.pair->second, v.standard);
      for (double part : {v.pair->first, v.pair->second}) {
        const std::size_t i = add_element(split, v.name, chosen.kind, part);
        split.elements[i].q = c.q;
        arms.push_back(Arm::of(i));
      }
    } else {
      const std::size_t i = add_element(split, v.name, chosen.kind, chosen.value);
      split.elements[i].q = chosen.q;
      arms.push_back(Arm::of(i));
    }
    const Branch& b = nominal.branches[k];
    ASSERT_EQ(b.arm.form, Arm::Form::kElement);  // the low-pass: one element a branch
    Arm arm = arms.size() == 1 ? arms[0]
              : chosen.kind == ElementKind::kCapacitor ? Arm::parallel(arms)
                                                       : Arm::series(arms);
    split.branches.push_back({b.place, arm});
  }
  EXPECT_TRUE(any_pair);
  for (double w : pairs.eseries->pass_w) {
    EXPECT_NEAR(insertion_loss_db(split, w), insertion_loss_db(pairs.modified, w), 1e-9);
  }
}

}  // namespace
}  // namespace zl
