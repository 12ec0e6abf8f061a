#include "analysis/band_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/failure.h"

namespace zl {
namespace {

constexpr long double kInf = std::numeric_limits<long double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A relative tolerance of a few long double roundings on top of the double
// inputs.
bool near(long double a, long double b, long double rel = 1e-17L) {
  return std::fabs(a - b) <= rel * std::fabs(b);
}

struct PlanCase {
  FilterType type;
  std::vector<double> edges, stop;
  long double ratio;  // from the definition of the mapping
};

// The stop-band ratios, each from the definition of its mapping.
std::vector<PlanCase> plan_cases() {
  auto bp = [](long double f) {  // pass band 1.8-2.2 GHz
    return std::fabs(f * f - 1.8e9L * 2.2e9L) / (f * 0.4e9L);
  };
  auto bs = [](long double f) {  // pass band below 10 MHz and above 14 MHz
    return f * 4e6L / std::fabs(10e6L * 14e6L - f * f);
  };
  return {
      {FilterType::kLowPass, {1e6}, {3e6}, 3},
      {FilterType::kHighPass, {5e3}, {2e3}, 2.5L},
      // Arithmetically placed: the lower side is the harder one.
      {FilterType::kBandPass,
       {1.8e9, 2.2e9},
       {1.6e9, 2.5e9},
       std::min(bp(1.6e9L), bp(2.5e9L))},
      {FilterType::kBandStop,
       {10e6, 14e6},
       {11e6, 13.5e6},
       std::min(bs(11e6L), bs(13.5e6L))},
  };
}

TEST(BandPlanTest, TypeNamesReadBackAndOthersAreRefused) {
  for (FilterType type : {FilterType::kLowPass, FilterType::kHighPass,
                          FilterType::kBandPass, FilterType::kBandStop}) {
    EXPECT_EQ(parse_filter_type(filter_type_name(type)), type);
  }
  for (const char* name : {"", "notch", "LowPass", "band-pass", "lowpass "}) {
    EXPECT_THROW(parse_filter_type(name), Failure) << name;
  }
}

TEST(BandPlanTest, StopRatioFromTheMappingOfTheStopEdges) {
  for (const PlanCase& c : plan_cases()) {
    const BandPlan plan = plan_band(c.type, c.edges, c.stop);
    ASSERT_TRUE(plan.stop_ratio.has_value());
    EXPECT_TRUE(near(*plan.stop_ratio, c.ratio, 1e-18L))
        << filter_type_name(c.type) << ": " << *plan.stop_ratio;
  }
  const BandPlan bp =
      plan_band(FilterType::kBandPass, {1.8e9, 2.2e9}, {1.6e9, 2.5e9});
  EXPECT_TRUE(near(*bp.stop_ratio, 1.4L / 0.64L));  // 2.1875 at 1.6 GHz
  EXPECT_TRUE(near(bp.center_hz, std::sqrt(3.96e18L)));
  EXPECT_TRUE(near(bp.bandwidth_hz, 0.4e9L));
}

TEST(BandPlanTest, PassEdgesMapToOneAndBandTypesAreGeometric) {
  for (const PlanCase& c : plan_cases()) {
    const BandPlan plan = plan_band(c.type, c.edges, c.stop);
    for (double f : c.edges) {
      EXPECT_TRUE(near(prototype_frequency(plan, f), 1, 4e-19L))
          << filter_type_name(c.type) << " at " << f;
    }
    for (double f : c.stop) {
      EXPECT_GE(prototype_frequency(plan, f), *plan.stop_ratio);
    }
    if (c.type == FilterType::kBandPass || c.type == FilterType::kBandStop) {
      const long double f0_squared = plan.center_hz * plan.center_hz;
      for (long double f : {0.3L, 0.9L, 1.2L, 7.0L}) {
        const long double hz = f * plan.center_hz;
        EXPECT_TRUE(near(prototype_frequency(plan, hz),
                         prototype_frequency(plan, f0_squared / hz), 1e-17L));
      }
    }
  }
  // The poles of the mappings.
  const auto hp = plan_band(FilterType::kHighPass, {5e3}, {});
  const auto bp = plan_band(FilterType::kBandPass, {1.8e9, 2.2e9}, {});
  const auto bs = plan_band(FilterType::kBandStop, {16, 36}, {});
  EXPECT_EQ(prototype_frequency(hp, 0), kInf);
  EXPECT_EQ(prototype_frequency(bp, 0), kInf);
  EXPECT_EQ(prototype_frequency(bs, 24), kInf);  // F0 = sqrt(16*36)
  EXPECT_EQ(prototype_frequency(bs, 0), 0);
  EXPECT_EQ(prototype_frequency(bp, kInf), kInf);
  EXPECT_EQ(prototype_frequency(bs, kInf), 0);
  EXPECT_EQ(prototype_frequency(hp, kInf), 0);
  EXPECT_THROW(prototype_frequency(bp, -1), Failure);
  EXPECT_THROW(prototype_frequency(bp, std::nanl("")), Failure);
}

TEST(BandPlanTest, WithoutStopBandOnlyTheEdgesCount) {
  const BandPlan plan = plan_band(FilterType::kBandStop, {1e3, 4e3}, {});
  EXPECT_FALSE(plan.stop_ratio.has_value());
  EXPECT_TRUE(stop_bands(plan).empty());
  EXPECT_TRUE(near(plan.center_hz, 2e3L));
  EXPECT_EQ(plan.bandwidth_hz, 3e3L);
  EXPECT_EQ(pass_bands(plan).size(), 2u);
}

struct BadCase {
  FilterType type;
  std::vector<double> edges, stop;
  const char* says;  // a word of the message
};

TEST(BandPlanTest, RefusesEdgesThatDoNotFitTheType) {
  using T = FilterType;
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<BadCase> cases = {
      {T::kLowPass, {1e3, 2e3}, {}, "1 pass-band edge"},
      {T::kLowPass, {}, {}, "1 pass-band edge"},
      {T::kBandPass, {1e3}, {}, "2 pass-band edges"},
      {T::kBandStop, {1e3, 2e3}, {1.5e3}, "2 stop-band edges or none"},
      {T::kHighPass, {1e3}, {2e3, 3e3}, "1 stop-band edge or none"},
      {T::kLowPass, {0}, {}, "above 0"},
      {T::kHighPass, {-1e3}, {}, "above 0"},
      {T::kBandPass, {1e3, 2e3}, {0, 3e3}, "above 0"},
      {T::kLowPass, {kNaN}, {}, "finite"},
      {T::kLowPass, {1e3}, {inf}, "finite"},
      {T::kBandPass, {2.2e9, 1.8e9}, {}, "must rise"},
      {T::kBandStop, {1e3, 1e3}, {}, "must rise"},
      {T::kBandStop, {1e3, 9e3}, {5e3, 4e3}, "must rise"},
      {T::kLowPass, {1e3}, {1e3}, "above the pass-band edge"},
      {T::kLowPass, {1e3}, {0.5e3}, "above the pass-band edge"},
      {T::kHighPass, {1e3}, {2e3}, "below the pass-band edge"},
      {T::kBandPass, {1.8e9, 2.2e9}, {1.9e9, 2.5e9}, "outside the pass band"},
      {T::kBandPass, {1.8e9, 2.2e9}, {1.6e9, 2.1e9}, "outside the pass band"},
      {T::kBandPass, {1.8e9, 2.2e9}, {1.8e9, 2.5e9}, "outside the pass band"},
      {T::kBandStop, {10e6, 14e6}, {9e6, 13e6}, "inside the pass-band edges"},
      {T::kBandStop, {10e6, 14e6}, {11e6, 15e6}, "inside the pass-band edges"},
      {T::kBandStop, {10e6, 14e6}, {5e6, 20e6}, "inside the pass-band edges"},
  };
  for (const BadCase& c : cases) {
    try {
      plan_band(c.type, c.edges, c.stop);
      ADD_FAILURE() << "accepted: " << c.says;
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), FailureKind::kBadInput);
      EXPECT_NE(f.message().find(c.says), std::string::npos) << f.message();
      EXPECT_EQ(f.message().find('\n'), std::string::npos) << f.message();
    }
  }
  // A plan put together by hand is checked before its edges are used.
  BandPlan hand;
  hand.type = T::kBandStop;
  hand.edges = {1e3};
  EXPECT_THROW(prototype_frequency(hand, 1), Failure);
  EXPECT_THROW(pass_bands(hand), Failure);
  EXPECT_THROW(transmission_zeros_hz(hand, {2}), Failure);
}

TEST(BandPlanTest, ZerosAreTheImagesOfThePrototypeZeros) {
  const std::vector<long double> prototype_zeros = {1.05L, 1.6L, 3, 40};
  for (const PlanCase& c : plan_cases()) {
    const BandPlan plan = plan_band(c.type, c.edges, c.stop);
    const bool band =
        c.type == FilterType::kBandPass || c.type == FilterType::kBandStop;
    const std::vector<long double> zeros =
        transmission_zeros_hz(plan, prototype_zeros);
    ASSERT_EQ(zeros.size(), prototype_zeros.size() * (band ? 2 : 1));
    EXPECT_TRUE(std::is_sorted(zeros.begin(), zeros.end()));
    std::size_t below_center = 0;
    for (long double f : zeros) {
      below_center += f < plan.center_hz;
      const long double w = prototype_frequency(plan, f);
      bool hit = false;
      // Near F0 the band-stop mapping magnifies the rounding of f some
      // hundred times.
      for (long double wz : prototype_zeros) hit = hit || near(w, wz, 1e-16L);
      EXPECT_TRUE(hit) << filter_type_name(c.type) << ": " << f << " -> " << w;
    }
    // A pair on either side of the centre for every prototype zero.
    if (band) {
      EXPECT_EQ(below_center, prototype_zeros.size());
    }
  }
}

TEST(BandPlanTest, ZerosAtInfinityGoWhereTheMappingSendsThem) {
  const auto lp = plan_band(FilterType::kLowPass, {1e3}, {});
  const auto hp = plan_band(FilterType::kHighPass, {1e3}, {});
  const auto bp = plan_band(FilterType::kBandPass, {16, 36}, {});
  const auto bs = plan_band(FilterType::kBandStop, {16, 36}, {});
  using V = std::vector<long double>;
  EXPECT_EQ(transmission_zeros_hz(lp, {kInf}), V({kInf}));
  EXPECT_EQ(transmission_zeros_hz(hp, {kInf}), V({0}));
  // F0 = 24, B = 20: Omega_z = 3.2 gives the pair 8 and 72 (product F0^2,
  // difference Omega_z*B).
  const V bp_zeros = transmission_zeros_hz(bp, {kInf, 3.2L});
  ASSERT_EQ(bp_zeros.size(), 4u);
  EXPECT_EQ(bp_zeros[0], 0);
  EXPECT_TRUE(near(bp_zeros[1], 8) && near(bp_zeros[2], 72));
  EXPECT_EQ(bp_zeros[3], kInf);
  const V at_center = transmission_zeros_hz(bs, {kInf});
  ASSERT_EQ(at_center.size(), 2u);
  EXPECT_TRUE(near(at_center[0], 24) && near(at_center[1], 24));
  for (long double bad : {0.0L, -2.0L, std::nanl("")}) {
    EXPECT_THROW(transmission_zeros_hz(bp, {bad}), Failure);
  }
}

// |Omega| <= 1 exactly inside the pass bands; inside the stop bands |Omega|
// >= the ratio, and beyond the image of the farther stop edge every
// frequency lies in a stop band.
TEST(BandPlanTest, IntervalsAgreeWithTheMapping) {
  for (const PlanCase& c : plan_cases()) {
    const BandPlan plan = plan_band(c.type, c.edges, c.stop);
    const auto pass = pass_bands(plan);
    const auto stop = stop_bands(plan);
    EXPECT_EQ(pass.size(), c.type == FilterType::kBandStop ? 2u : 1u);
    EXPECT_EQ(stop.size(), c.type == FilterType::kBandPass ? 2u : 1u);
    auto inside = [](const std::vector<FrequencyInterval>& bands,
                     long double f) {
      for (const FrequencyInterval& b : bands) {
        EXPECT_LT(b.low_hz, b.high_hz);
        if (b.low_hz <= f && f <= b.high_hz) return true;
      }
      return false;
    };
    const long double lowest =
        c.stop.front() < c.edges.front() ? c.stop.front() : c.edges.front();
    long double farthest = 0;
    for (double f : c.stop) {
      farthest = std::max(farthest, prototype_frequency(plan, f));
    }
    const long double tol = 1e-15L;
    for (long double f = lowest / 100; f < 100 * c.edges.back(); f *= 1.01L) {
      const long double w = prototype_frequency(plan, f);
      EXPECT_EQ(inside(pass, f), w <= 1 + tol) << f;
      if (inside(stop, f)) {
        EXPECT_GE(w, *plan.stop_ratio * (1 - tol)) << f;
      }
      if (w > farthest * (1 + tol)) {
        EXPECT_TRUE(inside(stop, f)) << f;
      }
    }
  }
}

}  // namespace
}  // namespace zl
