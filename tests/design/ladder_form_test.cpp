// The tee form against the pi form it comes from: the same loss, return
// loss and group delay at every frequency for every type, odd and even
// orders, singly and doubly terminated, with and without element losses;
// the normalized values exchanged slot by slot as the synthesis printed
// them; the dual and the band transformations taken either way round
// give the same ladder; and what the dual refuses.
#include "design/ladder_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "analysis/band_plan.h"
#include "analysis/band_transform.h"
#include "analysis/response.h"
#include "common/failure.h"
#include "design/design.h"
#include "design/option_values.h"
#include "tests/support/design_cases.h"

namespace zl {
namespace {

using FormCase = test::DesignCase;

const FormCase kCases[] = {
    {"LowpassOddDoubly", FilterType::kLowPass, "0.5", {1000}, {2000}, "60", 0, false,
     Termination::kDouble, "50"},
    {"LowpassEvenDoubly600", FilterType::kLowPass, "0.1", {1000}, {1500}, "50", 0, false,
     Termination::kDouble, "600"},
    {"LowpassOddSingly600", FilterType::kLowPass, "0.5", {1000}, {2000}, "60", 0, false,
     Termination::kSingle, "600"},
    {"LowpassEvenSingly", FilterType::kLowPass, "0.1", {1000}, {1500}, "50", 0, false,
     Termination::kSingle, "50"},
    {"ChebyshevEvenSingly", FilterType::kLowPass, "0.5", {1000}, {2000}, "", 4, true,
     Termination::kSingle, "50"},
    {"ChebyshevOddDoubly600", FilterType::kLowPass, "1", {1000}, {2000}, "", 7, true,
     Termination::kDouble, "600"},
    {"HighpassDoubly", FilterType::kHighPass, "0.5", {1000}, {500}, "40", 0, false,
     Termination::kDouble, "50"},
    {"HighpassSingly600", FilterType::kHighPass, "0.5", {1000}, {400}, "50", 0, false,
     Termination::kSingle, "600"},
    {"BandpassFivePercent", FilterType::kBandPass, "0.1", {975, 1025}, {950, 1050}, "40", 0,
     false, Termination::kDouble, "50"},
    {"BandpassHundredPercentSingly600", FilterType::kBandPass, "1", {618.034, 1618.034},
     {300, 3000}, "45", 0, false, Termination::kSingle, "600"},
    {"BandstopDoubly600", FilterType::kBandStop, "0.5", {1000, 3000}, {1500, 2000}, "40", 0,
     false, Termination::kDouble, "600"},
    {"BandstopSingly", FilterType::kBandStop, "0.25", {900, 1100}, {980, 1020}, "30", 0,
     false, Termination::kSingle, "50"},
};

DesignRequest request_of(const FormCase& c, LadderForm form) {
  FormCase d = c;
  d.form = form;
  return test::design_case_request(d);
}

// Log-spaced angular frequencies over the plot's range, with the pass
// bands sampled evenly besides.
std::vector<double> frequencies(const FilterMasks& m) {
  constexpr double kTwoPi = 6.283185307179586;
  std::vector<double> w;
  const int n = 600;
  for (int k = 0; k <= n; ++k) {
    const double f = m.plot_min_hz * std::pow(m.plot_max_hz / m.plot_min_hz,
                                              static_cast<double>(k) / n);
    w.push_back(kTwoPi * f);
  }
  for (const FrequencyBand& b : m.pass_bands) {
    const double hi = std::isfinite(b.high_hz) ? b.high_hz : 4 * b.low_hz;
    for (int k = 0; k <= 200; ++k) w.push_back(kTwoPi * (b.low_hz + (hi - b.low_hz) * k / 200));
  }
  return w;
}

// Within 1e-9 dB, or 1e-9 relative for large figures. Beyond 150 dB (a
// notch, or a perfect match at w = 0) the figure is the rounding of a
// vanishing quantity: both must then lie beyond it.
void expect_same_db(long double a, long double b, const std::string& what) {
  constexpr long double kRounding = 150;
  if (a > kRounding || b > kRounding) {
    EXPECT_GT(a, kRounding) << what;
    EXPECT_GT(b, kRounding) << what;
    return;
  }
  EXPECT_NEAR(static_cast<double>(a), static_cast<double>(b),
              1e-9 * std::max(1.0, std::fabs(static_cast<double>(a))))
      << what;
}

class TeeFormTest : public testing::TestWithParam<FormCase> {};

TEST_P(TeeFormTest, TeeResponseIsThePiResponseAtEveryFrequency) {
  const FormCase& c = GetParam();
  const DesignResult pi = design_filter(request_of(c, LadderForm::kPi));
  const DesignResult tee = design_filter(request_of(c, LadderForm::kTee));
  const Synthesis& p = pi.output.synthesis;
  const Synthesis& t = tee.output.synthesis;
  EXPECT_EQ(p.form, LadderForm::kPi);
  EXPECT_EQ(t.form, LadderForm::kTee);
  EXPECT_TRUE(pi.output.check.agrees) << check_line(pi.output.check);
  EXPECT_TRUE(tee.output.check.agrees) << check_line(tee.output.check);
  EXPECT_EQ(tee.refusal, "");
  EXPECT_EQ(p.order, t.order);
  EXPECT_EQ(p.removal, t.removal);

  const Network& pn = p.network;
  const Network& tn = t.network;
  ASSERT_EQ(pn.elements.size(), tn.elements.size());
  ASSERT_EQ(pn.branches.size(), tn.branches.size());
  ASSERT_FALSE(tn.branches.empty());
  // The pi form begins with a shunt arm, the tee form with a series one.
  EXPECT_EQ(pn.branches.front().place, Place::kShunt);
  EXPECT_EQ(tn.branches.front().place, Place::kSeries);
  const double rs = std::stod(c.ohms);
  switch (pn.far_end) {
    case FarEnd::kLoad:
      EXPECT_EQ(tn.far_end, FarEnd::kLoad);
      EXPECT_EQ(tn.source_ohms, rs);
      EXPECT_NEAR(tn.load_ohms * pn.load_ohms, rs * rs, 1e-12 * rs * rs);
      break;
    case FarEnd::kOpen:
      // Reversed, from an ideal voltage source into the source resistance.
      EXPECT_EQ(tn.source_ohms, 0);
      EXPECT_EQ(tn.far_end, FarEnd::kLoad);
      EXPECT_EQ(tn.load_ohms, rs);
      EXPECT_EQ(t.source_ohms, 0);
      ASSERT_TRUE(t.load_ohms.has_value());
      EXPECT_EQ(*t.load_ohms, rs);
      break;
    case FarEnd::kShort:
      EXPECT_EQ(tn.source_ohms, rs);
      EXPECT_EQ(tn.far_end, FarEnd::kOpen);
      break;
  }
  EXPECT_EQ(c.termination == Termination::kDouble, pn.far_end == FarEnd::kLoad);

  const FilterMasks& m = pi.output.masks;
  for (double w : frequencies(m)) {
    const Response<long double> a = response_at(pn, static_cast<long double>(w));
    const Response<long double> b = response_at(tn, static_cast<long double>(w));
    const std::string at = std::string(c.name) + " at " + std::to_string(w) + " rad/s";
    expect_same_db(a.loss_db, b.loss_db, "loss " + at);
    if (a.loss_db < 80) {
      EXPECT_NEAR(static_cast<double>(a.group_delay), static_cast<double>(b.group_delay),
                  1e-7 * std::fabs(static_cast<double>(a.group_delay)) + 1e-15)
          << "group delay " << at;
    }
    // Into a load from a resistive source the match is the transmission's
    // complement, the same for both.
    if (pn.far_end == FarEnd::kLoad && a.loss_db < 60) {
      expect_same_db(a.return_loss_db, b.return_loss_db, "return loss " + at);
    }
  }
}

// The elements of a lossy ladder keep their Q through the dual: an
// inductor's series wL/Q becomes the capacitor's parallel wC/Q.
TEST_P(TeeFormTest, ElementLossesCarryOver) {
  const FormCase& c = GetParam();
  const Network pn = design_filter(request_of(c, LadderForm::kPi)).output.synthesis.network;
  for (double loss_w : {0.0, 2 * 3.14159265358979 * c.edges[0]}) {
    Network lossy = pn;
    set_quality(lossy, 40, 300, loss_w);
    const Network tee = tee_network(lossy);
    for (const Element& e : tee.elements) {
      EXPECT_EQ(e.q, e.kind == ElementKind::kInductor ? 300 : 40) << e.name;
      EXPECT_EQ(e.loss_w, loss_w);
    }
    for (double f : {0.2, 0.9, 1.0, 1.3, 3.0}) {
      const double w = 2 * 3.14159265358979 * c.edges[0] * f;
      expect_same_db(insertion_loss_db(lossy, static_cast<long double>(w)),
                     insertion_loss_db(tee, static_cast<long double>(w)),
                     std::string(c.name) + " lossy at " + std::to_string(w));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, TeeFormTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FormCase>& i) {
                           return std::string(i.param.name);
                         });

// The normalized tee values are the synthesis' slot values exchanged,
// named from the source end: slot k of a ladder of N slots is number k
// (doubly terminated, short far end) or N + 1 - k (open far end, reversed).
TEST(TeeForm, NormalizedValuesAreThePiFormsExchanged) {
  for (const FormCase& c : kCases) {
    if (c.type != FilterType::kLowPass) continue;
    SCOPED_TRACE(c.name);
    const Synthesis s = design_filter(request_of(c, LadderForm::kPi)).output.synthesis;
    const Network proto = prototype_network(s);
    const TeeLadder tee = tee_ladder(proto, prototype_values(s));
    const bool reversed = proto.far_end == FarEnd::kOpen;
    const int n = static_cast<int>(s.slots.size());
    std::map<std::string, std::pair<long double, Place>> got;
    const Network& tn = tee.network;
    for (const Branch& b : tn.branches) {
      std::vector<std::size_t> members;
      if (b.arm.form == Arm::Form::kElement) {
        members = {b.arm.element};
      } else {
        ASSERT_EQ(b.arm.form, Arm::Form::kSeries);  // a shunt series-LC branch
        EXPECT_EQ(b.place, Place::kShunt);
        for (const Arm& a : b.arm.parts) members.push_back(a.element);
      }
      for (std::size_t i : members) got[tn.elements[i].name] = {tee.values[i], b.place};
    }
    ASSERT_EQ(got.size(), tn.elements.size());
    for (const SlotValue& slot : s.slots) {
      const std::string m = std::to_string(reversed ? n + 1 - slot.k : slot.k);
      switch (slot.form) {
        case SlotForm::kCapacitor:
          ASSERT_TRUE(got.count("L" + m)) << "slot " << slot.k;
          EXPECT_EQ(got["L" + m].first, slot.Cn);
          EXPECT_EQ(got["L" + m].second, Place::kSeries);
          break;
        case SlotForm::kInductor:
          ASSERT_TRUE(got.count("C" + m)) << "slot " << slot.k;
          EXPECT_EQ(got["C" + m].first, slot.Ln);
          EXPECT_EQ(got["C" + m].second, Place::kShunt);
          break;
        case SlotForm::kResonant:
          ASSERT_TRUE(got.count("L" + m) && got.count("C" + m)) << "slot " << slot.k;
          EXPECT_EQ(got["L" + m].first, slot.Cn);
          EXPECT_EQ(got["C" + m].first, slot.Ln);
          EXPECT_EQ(got["L" + m].second, Place::kShunt);
          break;
      }
    }
    // The first element at the source is number 1.
    const Arm& first = tn.branches.front().arm;
    ASSERT_EQ(first.form, Arm::Form::kElement);
    EXPECT_EQ(tn.elements[first.element].name, "L1");
    // Normalized: the source 1 ohm (or an ideal source into 1 ohm), the
    // load ratio inverted.
    if (s.load_ratio) {
      EXPECT_NEAR(tn.load_ohms, static_cast<double>(1 / *s.load_ratio), 1e-15);
    } else if (reversed) {
      EXPECT_EQ(tn.source_ohms, 0);
      EXPECT_EQ(tn.load_ohms, 1);
    }
  }
}

// Dualizing the prototype and transforming it gives the ladder that
// dualizing the transformed ladder gives: same names, kinds, places and
// values (to the roundings of the two ways).
TEST(TeeForm, TheDualCommutesWithTheBandTransformations) {
  for (const FormCase& c : kCases) {
    if (c.type == FilterType::kLowPass) continue;
    SCOPED_TRACE(c.name);
    const DesignResult tee = design_filter(request_of(c, LadderForm::kTee));
    const DesignResult pi = design_filter(request_of(c, LadderForm::kPi));
    const Network other = tee_network(pi.output.synthesis.network);
    const Network& made = tee.output.synthesis.network;
    auto table = [](const Network& n) {
      std::map<std::string, std::pair<const Element*, Place>> t;
      for (const Branch& b : n.branches) {
        std::vector<const Arm*> stack = {&b.arm};
        while (!stack.empty()) {
          const Arm* a = stack.back();
          stack.pop_back();
          if (a->form == Arm::Form::kElement) {
            t[n.elements[a->element].name] = {&n.elements[a->element], b.place};
          }
          for (const Arm& p : a->parts) stack.push_back(&p);
        }
      }
      return t;
    };
    const auto x = table(made), y = table(other);
    ASSERT_EQ(x.size(), made.elements.size());
    ASSERT_EQ(x.size(), y.size());
    for (const auto& [name, e] : x) {
      ASSERT_TRUE(y.count(name)) << name;
      EXPECT_EQ(e.first->kind, y.at(name).first->kind) << name;
      EXPECT_EQ(e.second, y.at(name).second) << name;
      EXPECT_NEAR(e.first->value / y.at(name).first->value, 1, 1e-14) << name;
    }
    EXPECT_EQ(made.source_ohms, other.source_ohms);
    EXPECT_EQ(made.far_end, other.far_end);
    if (made.far_end == FarEnd::kLoad) {
      EXPECT_NEAR(made.load_ohms / other.load_ohms, 1, 1e-14);
    }
  }
}

TEST(TeeForm, RefusesWhatHasNoTeeForm) {
  Network pi = alternating_ladder({1, 2, 1}, true);
  EXPECT_NO_THROW(tee_network(pi));
  Network ideal = tee_network(pi);
  ASSERT_EQ(ideal.source_ohms, 1);  // doubly terminated: a source resistance
  pi.far_end = FarEnd::kOpen;
  ideal = tee_network(pi);
  EXPECT_EQ(ideal.source_ohms, 0);
  EXPECT_THROW(tee_network(ideal), Failure);  // a tee form already
  Network named = alternating_ladder({1, 2, 1}, true);
  for (const char* name : {"X1", "C", "Cx1", "L2", "C1_2", "C1234567890"}) {
    Network n = named;
    n.elements[0].name = name;  // a capacitor
    EXPECT_THROW(tee_network(n), Failure) << name;
  }
  Network twice = named;
  twice.elements[2].name = "C1";  // two C1 (SPICE would not tell them apart)
  EXPECT_THROW(tee_network(twice), Failure);
  EXPECT_THROW(tee_ladder(named, {1, 2}), Failure);
  EXPECT_THROW(tee_ladder(named, {1, 2, NAN}), Failure);
  Network broken = named;
  broken.elements[1].value = -1;
  EXPECT_THROW(tee_network(broken), Failure);
  Network huge = named;
  huge.source_ohms = 1e200;  // R0^2*C beyond a double
  EXPECT_THROW(tee_network(huge), Failure);
  EXPECT_EQ(parse_ladder_form("pi"), LadderForm::kPi);
  EXPECT_EQ(parse_ladder_form("tee"), LadderForm::kTee);
  for (const char* bad : {"", "Tee", "t", "pi ", "T"}) {
    EXPECT_THROW(parse_ladder_form(bad), Failure) << bad;
  }
}

}  // namespace
}  // namespace zl
