// The equivalent band-pass ladders against the transformed prototype they
// come from: every order of removal realized for a table of designs (narrow
// and wide, odd and even, elliptic and all-pole, 50 and 75 ohm) has the
// insertion loss of today's pi ladder at every frequency (each from its own
// elements, by the circuit analysis), its dual likewise; design rebuilds a
// ladder from its name and order; and what is refused.
#include "design/band_ladders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "analysis/element_range.h"
#include "analysis/response.h"
#include "common/failure.h"
#include "design/design.h"
#include "design/explore.h"
#include "design/ladder_form.h"
#include "design/form_names.h"
#include "design/option_values.h"
#include "tests/support/unoptimized.h"

namespace zl {
namespace {

struct BandCase {
  const char* name;
  const char* ripple;
  std::vector<double> edges, stops;
  const char* loss;
  int order;  // 0: searched (elliptic); else a Chebyshev of this order
  const char* ohms;
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

DesignRequest request_of(const BandCase& c) {
  DesignRequest r;
  r.type = FilterType::kBandPass;
  r.approx.ripple_db = real_option<Real113>("ripple", c.ripple);
  r.edges_hz = c.edges;
  r.stop_edges_hz = c.stops;
  if (*c.loss) r.approx.loss_db = real_option<Real113>("loss", c.loss);
  if (c.order) {
    r.approx.order = c.order;
    r.response = ResponseKind::kChebyshev;
    r.approx.chebyshev = true;
  }
  r.ladder.impedance = c.ohms;
  return r;
}

const BandCase kCases[] = {
    // 1 % wide, Chebyshev of odd and even order.
    {"OnePercentChebyshev3", "0.1", {995, 1005}, {980, 1020}, "", 3, "50"},
    {"OnePercentChebyshev4At75", "0.5", {995, 1005}, {980, 1020}, "", 4, "75"},
    // 10 %: an elliptic (finite zeros) and an all-pole one.
    {"TenPercentElliptic", "0.1", {950, 1050}, {900, 1100}, "40", 0, "50"},
    {"TenPercentChebyshev5At75", "0.25", {950, 1050}, {900, 1100}, "", 5, "75"},
    // 100 %: an octave, elliptic even (equal terminations by default).
    {"OctaveElliptic", "0.5", {707.1, 1414.2}, {500, 2000}, "35", 0, "75"},
};

// The frequencies the losses are compared at: across both stop bands, the
// transition bands and the pass band (log spaced), in rad/s.
std::vector<long double> grid(const BandCase& c) {
  std::vector<long double> w;
  const double lo = c.stops[0] * 0.7, hi = c.stops[1] * 1.4;
  const int n = test::sample_size(240, 60);
  for (int i = 0; i <= n; ++i) {
    const double f = lo * std::pow(hi / lo, static_cast<double>(i) / n);
    w.push_back(6.283185307179586476925286766559L * f);
  }
  return w;
}

// The loss difference allowed: 1e-9 dB, and in the deep stop band (beyond
// 100 dB, where a long double's digits of |S21| are fewer) 1e-11 relative.
double allowed(long double loss) {
  return std::max(1e-9, 1e-11 * static_cast<double>(loss));
}

class EveryOrder : public testing::TestWithParam<BandCase> {};

TEST_P(EveryOrder, HasTheLossOfTheTransformedPrototype) {
  const BandCase& c = GetParam();
  const DesignResult today = design_filter(request_of(c));
  const DesignOutput& d = today.output;
  ASSERT_TRUE(d.band_prototype);
  const Network& pi = d.synthesis.network;
  const BandFunction f = band_function(*d.band_prototype);
  const std::vector<std::vector<int>> orders = band_orders(f).orders;
  ASSERT_FALSE(orders.empty());
  const std::vector<long double> ws = grid(c);
  std::vector<long double> reference;
  for (long double w : ws) reference.push_back(insertion_loss_db(pi, w));
  // A sample of the orders in unoptimized builds: every k-th.
  const std::size_t stride =
      test::kOptimized ? 1 : std::max<std::size_t>(1, orders.size() / 40);
  std::size_t realized = 0, moved = 0;
  std::set<std::string> names;
  for (std::size_t i = 0; i < orders.size(); i += stride) {
    for (bool dual : {false, true}) {
      BandNetwork n;
      try {
        n = band_network(f, orders[i], dual);
      } catch (const Failure& e) {
        // The one refusal an order may meet: an element not above 0.
        EXPECT_NE(std::string(e.what()).find("not above 0"), std::string::npos) << e.what();
        continue;
      }
      ++realized;
      names.insert(n.form);
      // A load moved by Norton's transformations is the prototype's.
      if (n.load_moved_from) {
        ++moved;
        EXPECT_NEAR(n.network.load_ohms, dual ? pi.source_ohms * pi.source_ohms / pi.load_ohms
                                              : pi.load_ohms,
                    1e-12 * pi.load_ohms);
      }
      EXPECT_EQ(band_form_is_dual(n.form), dual) << n.form;
      EXPECT_TRUE(is_band_ladder_name(n.form)) << n.form;
      EXPECT_EQ(n.network.source_ohms, pi.source_ohms);
      for (std::size_t k = 0; k < ws.size(); ++k) {
        const long double loss = insertion_loss_db(n.network, ws[k]);
        ASSERT_NEAR(static_cast<double>(loss), static_cast<double>(reference[k]),
                    allowed(reference[k]))
            << band_tokens_text(orders[i]) << (dual ? " dual" : "") << " at "
            << static_cast<double>(ws[k]) << " rad/s";
      }
    }
  }
  // The family is more than one ladder and more than one form.
  EXPECT_GT(realized, 1u);
  EXPECT_GT(names.size(), 1u);
  RecordProperty("loads_moved", static_cast<int>(moved));
}

INSTANTIATE_TEST_SUITE_P(Designs, EveryOrder, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BandCase>& i) { return i.param.name; });

// design --form NAME --removal R gives the ladder band_network gives, and
// --form NAME alone one of that name; the check agrees with the design.
TEST(BandLadderDesign, RebuildsAnOrderByNameAndRemoval) {
  const BandCase& c = kCases[2];
  const DesignResult today = design_filter(request_of(c));
  const BandFunction f = band_function(*today.output.band_prototype);
  const std::vector<std::vector<int>> orders = band_orders(f).orders;
  int checked = 0;
  for (std::size_t i = 0; i < orders.size() && checked < 3; i += 7) {
    BandNetwork n;
    try {
      n = band_network(f, orders[i], i % 2 == 1);
    } catch (const Failure&) {
      continue;
    }
    DesignRequest r = request_of(c);
    r.ladder.form_asked = parse_form(n.form);
    r.ladder.removal = orders[i];
    const DesignResult got = design_filter(r);
    EXPECT_TRUE(got.refusal.empty()) << got.refusal;
    EXPECT_EQ(got.output.synthesis.band_form, n.form);
    EXPECT_EQ(got.output.synthesis.removal, orders[i]);
    const Network& g = got.output.synthesis.network;
    ASSERT_EQ(g.elements.size(), n.network.elements.size());
    for (std::size_t k = 0; k < g.elements.size(); ++k) {
      EXPECT_EQ(g.elements[k].name, n.network.elements[k].name);
      EXPECT_EQ(g.elements[k].value, n.network.elements[k].value);
    }
    EXPECT_EQ(g.load_ohms, n.network.load_ohms);
    // By name alone: a ladder of that name, no larger a spread.
    DesignRequest by_name = request_of(c);
    by_name.ladder.form_asked = parse_form(n.form);
    const DesignResult named = design_filter(by_name);
    EXPECT_EQ(named.output.synthesis.band_form, n.form);
    EXPECT_LE(band_spread(named.output.synthesis.network), band_spread(n.network) * (1 + 1e-12));
    ++checked;
  }
  EXPECT_EQ(checked, 3);
}

TEST(BandLadderDesign, Refusals) {
  const BandCase& c = kCases[0];
  auto refused = [](DesignRequest r, const char* word) {
    try {
      design_filter(r);
      ADD_FAILURE() << "not refused: " << word;
    } catch (const Failure& e) {
      EXPECT_EQ(e.kind(), FailureKind::kBadInput);
      EXPECT_NE(std::string(e.what()).find(word), std::string::npos) << e.what();
    }
  };
  DesignRequest lowpass;
  lowpass.approx.ripple_db = Real113(1);
  lowpass.approx.edge = Real113(1000);
  lowpass.approx.stopband = Real113(2000);
  lowpass.approx.loss_db = Real113(40);
  lowpass.ladder.form_asked = parse_form("shunt-c.series-l");
  refused(lowpass, "for a band-pass design");

  DesignRequest lowpass_resonators = lowpass;
  lowpass_resonators.ladder.form_asked = FormRequest{};
  lowpass_resonators.ladder.resonator_henries = 1e-8;
  refused(lowpass_resonators, "sets the resonators of a band-pass design");
  EXPECT_THROW(parse_element_value("resonator_inductance", "10nF", 'H'), Failure);
  EXPECT_THROW(parse_element_value("resonator_inductance", "10n", 'H'), Failure);
  EXPECT_THROW(parse_element_value("resonator_inductance", "-1nH", 'H'), Failure);
  EXPECT_EQ(parse_element_value("resonator_inductance", "10nH", 'H'), 10e-9);

  DesignRequest wrong = request_of(c);
  wrong.ladder.form_asked = parse_form("shunt-c.series-l");
  wrong.ladder.removal = {kZeroAtInfinity, kZeroAtInfinity, kZeroAtInfinity,
                          kZeroAtDc, kZeroAtDc, kZeroAtDc};
  refused(wrong, "gives the form shunt-c.shunt-l,");

  DesignRequest bad_order = request_of(c);
  bad_order.ladder.form_asked = parse_form("shunt-c.series-l");
  bad_order.ladder.removal = {kZeroAtInfinity, kZeroAtDc, 1};
  refused(bad_order, "is not one of 3 zeros at 0");

  DesignRequest none = request_of(c);
  none.ladder.form_asked = parse_form("shunt-trap.series-trap");
  refused(none, "none of the");

  DesignRequest singly = request_of(c);
  singly.ladder.termination = Termination::kSingle;
  singly.ladder.form_asked = parse_form("shunt-c.series-l");
  refused(singly, "doubly terminated");

  for (const char* bad : {"", "Pi", "shunt-c", "shunt-x.series-l", "shunt-c.series-l.x",
                          "shunt-c.series-", "middle-c.series-l"}) {
    EXPECT_THROW(parse_form(bad), Failure) << bad;
  }
  for (const char* bad : {"", "inf,", "1,,2", "-1", "infinity", "1.5"}) {
    EXPECT_THROW(parse_band_removal(bad), Failure) << bad;
  }
  EXPECT_EQ(parse_band_removal("inf,0,12"), (std::vector<int>{kZeroAtInfinity, kZeroAtDc, 12}));
  EXPECT_EQ(parse_form("pi").kind, FormKind::kPi);
  EXPECT_EQ(parse_form("tee").kind, FormKind::kTee);
  EXPECT_EQ(parse_form("best").kind, FormKind::kBest);
  EXPECT_EQ(parse_form("series-l+trap.shunt-lc").kind, FormKind::kBandLadder);
}


// explore lists the equivalent ladders of a band-pass design beside its pi
// and tee ones; each is rebuilt by design from its name and order with the
// same elements; --rank buildable puts the ladders whose elements all lie
// in the range first, each group by spread; --form best takes the top one.
TEST(BandLadderExplore, ListsRanksAndRebuildsThem) {
  // An octave-wide Chebyshev at 50 ohm, a range that some ladders meet and
  // others do not: capacitors of 3 uF at most.
  const BandCase octave{"Octave", "0.1", {707.1, 1414.2}, {400, 2500}, "40", 0, "50"};
  DesignRequest d = request_of(octave);
  d.response = ResponseKind::kChebyshev;
  d.approx.chebyshev = true;
  d.ladder.responses.range.c_max_f = 3e-6;
  ExploreRequest e;
  e.design = d;
  e.rank = ExploreRank::kBuildable;
  e.threads = 2;
  const ExploreResult r = explore(e);
  EXPECT_GT(r.band_orders, 0u);
  std::size_t band = 0, inside = 0;
  bool seen_outside = false, seen_other_load = false;
  double last_spread = 0;
  for (const Candidate& c : r.candidates) {
    ASSERT_TRUE(c.realizable);
    // Those that end in another load than their form's own come last.
    EXPECT_FALSE(seen_other_load && !c.load_differs) << candidate_form_name(c);
    if (c.load_differs && !seen_other_load) {
      seen_other_load = true;
      seen_outside = false;
      last_spread = 0;
    }
    if (!c.band_form.empty()) {
      ASSERT_TRUE(c.load_ohms);
      EXPECT_EQ(c.load_differs, std::fabs(*c.load_ohms - 50) > 1e-9 * 50) << c.band_form;
    }
    const bool in = c.figures->outside_range.empty();
    const double spread = std::max(c.figures->inductance_spread, c.figures->capacitance_spread);
    if (in) {
      EXPECT_FALSE(seen_outside) << "a buildable ladder after one that is not";
      ++inside;
    }
    if (!in && !seen_outside) last_spread = 0;
    seen_outside = seen_outside || !in;
    EXPECT_GE(spread, last_spread * (1 - 1e-9)) << candidate_form_name(c);
    last_spread = spread;
    if (!c.band_form.empty()) ++band;
  }
  EXPECT_GE(band, r.candidates.size() - 4);  // all but pi, tee and the coupled forms
  ASSERT_GT(inside, 0u);
  ASSERT_LT(inside, r.candidates.size());
  // Every few, rebuilt by name and order: the same figures.
  for (std::size_t i = 0; i < r.candidates.size(); i += 9) {
    const Candidate& c = r.candidates[i];
    if (c.band_form.empty()) continue;
    DesignRequest one = d;
    one.ladder.form_asked = parse_form(c.band_form);
    one.ladder.removal = c.removal;
    const DesignResult got = design_filter(one);
    const CandidateFigures f = candidate_figures(got.output.synthesis.network, got.output.masks,
                                                 got.output.synthesis.order);
    EXPECT_EQ(f.inductance_spread, c.figures->inductance_spread) << c.band_form;
    EXPECT_EQ(f.total_capacitance, c.figures->total_capacitance) << c.band_form;
    // Judged by the range asked, as design judges the rebuilt ladder.
    std::vector<std::string> outside;
    for (const RangeFault& fault : got.extras.range.outside) outside.push_back(fault.name);
    EXPECT_EQ(outside, c.figures->outside_range) << c.band_form;
  }
  // --form best: the top candidate, which the note names.
  const DesignResult best = realize_best(e);
  const Candidate& top = r.candidates.front();
  EXPECT_EQ(candidate_form_name(top), best.output.synthesis.band_form.empty()
                                          ? std::string(ladder_form_name(best.output.synthesis.form))
                                          : best.output.synthesis.band_form);
  EXPECT_TRUE(best.output.check.agrees);
  const std::string& note = best.output.synthesis.notes.back();
  EXPECT_NE(note.find("the best by buildable"), std::string::npos) << note;
}

}  // namespace
}  // namespace zl
