// `zladder --response`, `--edge-loss`, `--terminations equal` and `--load`
// as a user runs them: the refusals (one line, exit 1, nothing written),
// the JSON's response, --chebyshev as the synonym it was, approx of a
// response that no DATA.FIL holds, and ngspice on the decks of a subset:
// its loss against the response's own closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "approx/response_design.h"
#include "tests/cli/zladder_harness.h"

namespace zl::test {
namespace {

struct RefusalCase {
  std::string name;
  Args args;
  std::string words;  // in the refusal line
};

std::string refusal_name(const testing::TestParamInfo<RefusalCase>& i) { return i.param.name; }

class ResponseRefusal : public testing::TestWithParam<RefusalCase> {};

const Args kLow = {"--edge", "1000", "--stopband", "2000", "--loss", "40"};

Args with(Args a, const Args& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

Args design(const Args& more) {
  return with(with({"design"}, kLow), with(more, {"--netlist", "deck.cir", "--csv", "r.csv"}));
}

TEST_P(ResponseRefusal, OneLineExitOneNothingWritten) {
  const RefusalCase& c = GetParam();
  WorkFolder work;
  const ProcessResult r = run_zladder_in(work.path(), c.args);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.out, "");
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(r.err.rfind("zladder: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
  EXPECT_FALSE(names_internals(r.err)) << r.err;
  EXPECT_TRUE(names_in(work.path()).empty()) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResponseRefusal,
    testing::Values(
        RefusalCase{"EdgeLossOfElliptic", design({"--ripple", "0.5", "--edge-loss", "3"}),
                    "--edge-loss is for the flat responses"},
        RefusalCase{"EdgeLossOfChebyshev",
                    design({"--chebyshev", "--ripple", "0.5", "--edge-loss", "3"}),
                    "chebyshev takes --ripple"},
        RefusalCase{"RippleOfButterworth",
                    design({"--response", "butterworth", "--ripple", "0.5"}),
                    "butterworth takes --edge-loss"},
        RefusalCase{"ReflectionOfBessel",
                    design({"--response", "bessel", "--reflection", "10"}),
                    "bessel takes --edge-loss"},
        RefusalCase{"EqualTerminationsOfAnOddOrder",
                    design({"--ripple", "0.5", "--order", "5", "--terminations", "equal"}),
                    "is for an even order"},
        RefusalCase{"EqualTerminationsOfAFlatResponse",
                    design({"--response", "legendre", "--terminations", "equal"}),
                    "has equal terminations at every order"},
        RefusalCase{"TerminationsNeitherEqualNorUnequal",
                    design({"--ripple", "0.5", "--terminations", "same"}),
                    "--terminations \"same\" is neither equal nor unequal"},
        RefusalCase{"NegativeLoad", design({"--response", "butterworth", "--load", "-50"}),
                    "--load: -50 is not above 0"},
        RefusalCase{"ZeroLoad", design({"--response", "butterworth", "--load", "0"}),
                    "--load: 0 is not above 0"},
        RefusalCase{"LoadNoEvenChebyshevTakes",
                    design({"--chebyshev", "--ripple", "0.5", "--order", "4", "--load", "50"}),
                    "takes loads from"},
        RefusalCase{"LoadOnTheWrongSideForThePiForm",
                    design({"--response", "butterworth", "--order", "4", "--load", "100"}),
                    "--form tee"},
        RefusalCase{"LoadOfAnOddEllipticLadder",
                    design({"--ripple", "0.5", "--order", "5", "--load", "75"}),
                    "ends only in its function's load, 50 ohm"},
        RefusalCase{"LoadOfAnEvenEllipticLadder", design({"--ripple", "0.5", "--load", "50"}),
                    "load, 25.2009 ohm; without --load its terminations are equal"},
        RefusalCase{"LoadOfAnInverseChebyshev",
                    design({"--response", "inverse-chebyshev", "--load", "75"}),
                    "ends only in its function's load, 50 ohm"},
        RefusalCase{"SinglyTerminatedWithALoad",
                    design({"--response", "butterworth", "--termination", "single", "--load",
                            "75"}),
                    "--termination single and --load exclude each other"},
        RefusalCase{"SinglyTerminatedChebyshevWithALoad",
                    design({"--chebyshev", "--ripple", "0.5", "--order", "5", "--termination",
                            "single", "--load", "150"}),
                    "--termination single and --load exclude each other"},
        RefusalCase{"SinglyTerminatedEqualTerminations",
                    design({"--ripple", "0.5", "--order", "4", "--terminations", "equal",
                            "--termination", "single"}),
                    "doubly terminated by its nature"},
        RefusalCase{"GivenOrderWithoutALadder",
                    {"design", "--response", "inverse-chebyshev", "--edge", "1", "--unit",
                     "rad/s", "--order", "11", "--loss", "50"},
                    "every order tried (120) gives one: no ladder of this form"},
        RefusalCase{"UnknownResponse", design({"--response", "gaussian"}),
                    "--response \"gaussian\" is none of"},
        RefusalCase{"ChebyshevFlagBesideAnotherResponse",
                    design({"--chebyshev", "--response", "bessel"}), "exclude each other"},
        RefusalCase{"FiftySixBitsOfAGeneralDesign",
                    design({"--response", "butterworth", "--precision", "56"}),
                    "at 113 bits only"},
        RefusalCase{"DataFilOfAGeneralDesign",
                    design({"--response", "butterworth", "--output", "D.FIL"}),
                    "a DATA.FIL holds the equal-ripple functions"},
        RefusalCase{"ApproxDataFilOfAFlatResponse",
                    with(with({"approx"}, kLow), {"--response", "legendre", "--output", "D.FIL"}),
                    "a DATA.FIL holds the equal-ripple functions"},
        RefusalCase{"ExploreOfAFlatResponseWithASide",
                    with(with({"explore"}, kLow),
                         {"--response", "butterworth", "--reflection-zeros", "minimum"}),
                    "explore lists both sides"},
        RefusalCase{"InverseChebyshevWithoutLoss",
                    {"design", "--response", "inverse-chebyshev", "--edge", "1000", "--order",
                     "5"},
                    "needs --loss"},
        RefusalCase{"OrderBeyondTheGeneralPath",
                    {"design", "--response", "butterworth", "--edge", "1000", "--order", "16"},
                    "realized at orders 2 to 15"},
        RefusalCase{"NoOrderReachesTheLoss",
                    with(with({"design"}, {"--edge", "1000", "--stopband", "1100", "--loss", "90"}),
                         {"--response", "bessel"}),
                    "No order up to 15 of bessel reaches the least stop-band loss 90 dB"}),
    refusal_name);

nlohmann::json run_json(const Args& args) {
  WorkFolder work;
  const ProcessResult r = run_zladder_in(work.path(), with(args, {"--json"}));
  EXPECT_EQ(r.status, 0) << r.err;
  return parsed_json(r.out);
}

// --chebyshev is --response chebyshev, and the default is elliptic; the
// JSON names the response, a flat one with its edge loss for the ripple.
TEST(ResponseOptionTest, SynonymDefaultAndJsonResponse) {
  const Args cheb = {"design", "--ripple", "0.5", "--edge", "1000", "--stopband", "2000",
                     "--loss", "40"};
  nlohmann::json flag = run_json(with(cheb, {"--chebyshev"}));
  nlohmann::json named = run_json(with(cheb, {"--response", "chebyshev"}));
  EXPECT_EQ(flag.at("response"), "chebyshev");
  EXPECT_EQ(flag.at("elements"), named.at("elements"));
  EXPECT_EQ(flag.at("precision"), 56);
  EXPECT_EQ(run_json(cheb).at("response"), "elliptic");
  const nlohmann::json b = run_json({"design", "--response", "butterworth", "--edge", "1000",
                                     "--order", "5", "--edge-loss", "1"});
  EXPECT_EQ(b.at("response"), "butterworth");
  EXPECT_TRUE(b.at("ripple_db").is_null());
  EXPECT_EQ(b.at("edge_loss_db"), 1.0);
  EXPECT_EQ(b.at("precision"), 113);
  EXPECT_TRUE(b.at("analysis").at("agrees_with_design"));
  EXPECT_NEAR(b.at("analysis").at("pass_band_loss_db")[1].get<double>(), 1, 1e-9);
}

// A Chebyshev of a given order needs no stop band, for design as for
// approx: its check and masks then have no stop band of their own.
TEST(ResponseOptionTest, ChebyshevOfAGivenOrderWithoutAStopBand) {
  const Args given = {"design", "--ripple", "0.5", "--edge", "1000", "--order", "5"};
  const nlohmann::json flag = run_json(with(given, {"--chebyshev"}));
  const nlohmann::json named = run_json(with(given, {"--response", "chebyshev"}));
  EXPECT_EQ(flag.at("order"), 5);
  EXPECT_EQ(flag.at("elements"), named.at("elements"));
  EXPECT_TRUE(flag.at("stopband_edge").is_null());
  EXPECT_TRUE(flag.at("analysis").at("min_stopband_loss_db").is_null());
  EXPECT_TRUE(flag.at("analysis").at("agrees_with_design"));
  EXPECT_NEAR(flag.at("analysis").at("pass_band_loss_db")[1].get<double>(), 0.5, 1e-6);
}

// approx of a flat response: the order and polynomials, and no file.
TEST(ResponseOptionTest, ApproxOfAFlatResponseWritesNothing) {
  WorkFolder work;
  const ProcessResult r = run_zladder_in(
      work.path(), with(with({"approx"}, kLow), {"--response", "butterworth", "--json"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = parsed_json(r.out);
  EXPECT_EQ(j.at("response"), "butterworth");
  // 40 dB at twice the edge with 3.0103 dB there: 2n log10 2 >= log10(10^4 - 1).
  EXPECT_EQ(j.at("order"), 7);
  EXPECT_EQ(j.at("polynomials").at("F").size(), 8u);
  EXPECT_TRUE(names_in(work.path()).empty());
  const ProcessResult t = run_zladder_in(
      work.path(), with(with({"approx"}, kLow), {"--response", "legendre"}));
  ASSERT_EQ(t.status, 0) << t.err;
  EXPECT_NE(t.out.find("No DATA.FIL written"), std::string::npos) << t.out;
  EXPECT_TRUE(names_in(work.path()).empty());
}

// ngspice on the deck: the loss at many frequencies against the response's
// closed form (the polynomials of approx/, for the design's own order and
// options), with a load's mismatch added; equal terminations reach AMIN.
struct SpiceCase {
  std::string name;
  Args args;  // after "design", at 1 kHz, 50 ohm
};

class ResponseSpice : public testing::TestWithParam<SpiceCase> {};

TEST_P(ResponseSpice, DeckLossIsTheClosedForm) {
  if (!have_ngspice()) GTEST_SKIP() << "no ngspice";
  const SpiceCase& c = GetParam();
  WorkFolder work;
  const Args args = with({"design", "--edge", "1000", "--impedance", "50", "--json",
                          "--netlist", "deck.cir"},
                         c.args);
  const ProcessResult r = run_zladder_in(work.path(), args);
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = parsed_json(r.out);
  const std::string deck = work.read("deck.cir");
  // The same polynomials from the approximation layer.
  ResponseRequirements q;
  q.kind = parse_response(j.at("response").get<std::string>());
  q.approx.edge = Real113(1);
  q.approx.order = j.at("order").get<int>();
  q.ripple_given = is_equal_ripple(q.kind);
  if (q.ripple_given) q.approx.ripple_db = requirement_number(*option_of(args, "--ripple"), "r");
  if (const auto e = option_of(args, "--edge-loss")) q.edge_loss_db = requirement_number(*e, "e");
  if (const auto l = option_of(args, "--loss")) q.approx.loss_db = requirement_number(*l, "l");
  if (const auto s = option_of(args, "--stopband")) {
    q.approx.stopband = requirement_number(*s, "s") / Real113(1000);
  }
  q.equal_terminations =
      option_of(args, "--terminations").has_value() && q.approx.order.value() % 2 == 0;
  const ResponseDesign d = design_response(q);
  const CharacteristicPolynomials poly =
      d.equal_ripple ? equal_ripple_polynomials(d.equal_ripple->omega,
                                                d.equal_ripple->zeros_at_infinity,
                                                q.approx.ripple_db)
                     : d.poly;
  // A singly terminated ladder has no load: no mismatch is added.
  const double rl = j.at("load_ohms").is_null() ? 50.0 : j.at("load_ohms").get<double>();
  const double rho = (rl - 50) / (rl + 50);
  const double flat = -10 * std::log10(1 - rho * rho) -
                      static_cast<double>(characteristic_loss_db(poly, 0.0L));
  const double flat_expected = option_of(args, "--load") ? flat : 0.0;
  EXPECT_NEAR(flat, flat_expected, 1e-9);
  for (const LossRow& row : spice_sweep(work.path(), deck, 50, 20000, 20)) {
    const long double expected =
        characteristic_loss_db(poly, static_cast<long double>(row.hz / 1000)) + flat;
    if (expected > 120) continue;  // near a notch ngspice's digits run out
    EXPECT_NEAR(row.db, static_cast<double>(expected), 1e-3) << c.name << " at " << row.hz;
  }
  EXPECT_NEAR(spice_loss_at(work.path(), deck, 1000),
              j.at("analysis").at("pass_band_loss_db")[1].get<double>(), 1e-3);
  if (option_of(args, "--terminations")) {
    EXPECT_NEAR(rl, 50, 1e-9);
    EXPECT_NEAR(spice_loss_at(work.path(), deck, 10), 0, 1e-6);
    EXPECT_NEAR(spice_loss_at(work.path(), deck, 1000), std::stod(*option_of(args, "--ripple")),
                1e-3);
    for (const LossRow& row : spice_sweep(work.path(), deck, std::stod(*option_of(args, "--stopband")),
                                          100000, 200)) {
      EXPECT_GE(row.db, std::stod(*option_of(args, "--loss")) - 1e-3) << row.hz;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Subset, ResponseSpice,
    testing::Values(
        SpiceCase{"Butterworth5", {"--response", "butterworth", "--order", "5"}},
        SpiceCase{"Bessel6", {"--response", "bessel", "--order", "6", "--edge-loss", "1"}},
        SpiceCase{"Legendre7", {"--response", "legendre", "--order", "7"}},
        SpiceCase{"InverseChebyshev6",
                  {"--response", "inverse-chebyshev", "--stopband", "1800", "--loss", "50"}},
        SpiceCase{"EllipticEqualTerminations",
                  {"--ripple", "0.5", "--stopband", "1300", "--loss", "45", "--order", "6",
                   "--terminations", "equal"}},
        SpiceCase{"ChebyshevEqualTerminations",
                  {"--chebyshev", "--ripple", "0.25", "--stopband", "2000", "--loss", "40",
                   "--terminations", "equal"}},
        SpiceCase{"InverseChebyshev7Singly",
                  {"--response", "inverse-chebyshev", "--order", "7", "--loss", "50",
                   "--termination", "single"}},
        SpiceCase{"Legendre6Singly",
                  {"--response", "legendre", "--order", "6", "--termination", "single"}},
        SpiceCase{"ButterworthIntoLowerLoad",
                  {"--response", "butterworth", "--order", "4", "--load", "20"}},
        SpiceCase{"ChebyshevTeeIntoHigherLoad",
                  {"--chebyshev", "--ripple", "0.5", "--order", "5", "--load", "150", "--form",
                   "tee"}}),
    [](const testing::TestParamInfo<SpiceCase>& i) { return i.param.name; });

// Designs whose stop band begins above their last finite zero, refused
// until the check searched past the edge: accepted now, and ngspice finds
// on their decks the least stop-band loss they report (a sweep of 5000
// points a decade from the edge over a decade and a half) and the loss
// asked.
TEST(ResponseSpiceStopBand, DesignsAboveTheirLastZeroMeetWhatTheyReport) {
  if (!have_ngspice()) GTEST_SKIP() << "no ngspice";
  struct Case {
    Args args;
    double stop_hz, asked_db;
  };
  const Case cases[] = {
      {{"--response", "inverse-chebyshev", "--edge", "1MHz", "--stopband", "3MHz", "--loss",
        "40"},
       3e6, 40},
      {{"--response", "inverse-chebyshev", "--edge", "1MHz", "--stopband", "2MHz", "--loss",
        "30"},
       2e6, 30},
      {{"--response", "inverse-chebyshev", "--order", "3", "--edge", "1kHz", "--stopband",
        "2kHz", "--loss", "20"},
       2e3, 20},
      {{"--zeros", "1.5kHz,2kHz", "--ripple", "0.5", "--edge", "1kHz", "--stopband", "3kHz", "--loss",
        "10"},
       3e3, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args.back());
    WorkFolder work;
    const ProcessResult r = run_zladder_in(
        work.path(), with(with({"design"}, c.args), {"--json", "--netlist", "deck.cir"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = parsed_json(r.out);
    const double reported = j.at("analysis").at("min_stopband_loss_db").get<double>();
    const std::string deck = work.read("deck.cir");
    double least = HUGE_VAL;
    for (const LossRow& row :
         spice_sweep(work.path(), deck, c.stop_hz, 30 * c.stop_hz, 5000)) {
      least = std::min(least, row.db);
    }
    EXPECT_NEAR(least, reported, 1e-3);
    EXPECT_GE(least, c.asked_db - 1e-3);
    // The least lies past the edge, not at it.
    EXPECT_GT(spice_loss_at(work.path(), deck, c.stop_hz), least + 0.1);
  }
}

}  // namespace
}  // namespace zl::test
