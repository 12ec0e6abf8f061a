#include "common/numeric_template.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

#include "common/number_text.h"
#include "tests/test_util.h"

namespace zl {
namespace {

Real R(const char* text) { return test::real_of(text); }

struct FieldCase {
  const char* field;
  const char* value;  // decimal text, correctly rounded to a Real
  const char* expected;
};

void expect_fields(const FieldCase* begin, const FieldCase* end) {
  for (const FieldCase* c = begin; c != end; ++c) {
    EXPECT_EQ(render_template(c->field, {R(c->value)}), c->expected)
        << c->value << " in \"" << c->field << "\"";
  }
}

TEST(NumericTemplateTest, ExponentialFieldsShowLeftJustifiedDigits) {
  const FieldCase cases[] = {
      // A tie on an exact value rounds away from zero (.1234 under ties to
      // even).
      {"#.####^^^^", "1234.5", " .1235D+04"},
      {"#.####^^^^", "-1234.5", "-.1235D+04"},
      {"#.####^^^^", "60", " .6000D+02"},
      {"#.####^^^^", "0", " .0000D+00"},
      {".######^^^^", "0.000012345678", ".123457D-04"},
      {".######^^^^", "3.1830985e-06", ".318310D-05"},
      {".######^^^^", "0.015915492", ".159155D-01"},
      {".######^^^^", "0", ".000000D+00"},
      // No position for the sign.
      {".######^^^^", "-0.5", "%-.500000D+00"},
      // A carry into a new digit raises the exponent.
      {".######^^^^", "0.9999996", ".100000D+01"},
      {".######^^^^", "0.9999994", ".999999D+00"},
      {".######^^^^", "1", ".100000D+01"},
      // The ends of the Real range need no third exponent digit.
      {".######^^^^", "1.7e38", ".170000D+39"},
      {".######^^^^", "3e-39", ".300000D-38"},
      // Positions before the point after the sign position hold digits.
      {"###.##^^^^", "1234.5", " 12.35D+02"},
      {"###.##^^^^", "-0.001", "-10.00D-04"},
  };
  expect_fields(std::begin(cases), std::end(cases));
}

TEST(NumericTemplateTest, FixedFieldsRoundAndPlaceTheSign) {
  const FieldCase cases[] = {
      {"#.#######", "0.5", "0.5000000"},
      {"#.#######", "-0.5", "-.5000000"},
      {"#.#######", "0", "0.0000000"},
      {"#.#######", "0.00390625", "0.0039063"},  // an exact tie
      // A value that rounds to 0 shows no sign.
      {"#.#######", "-0.00000001", "0.0000000"},
      {"#.##", "0.125", "0.13"},
      {"#.##", "-0.125", "-.13"},
      {"###.#", "2.04", "  2.0"},
      {"###.#", "0.25", "  0.3"},
      {"###.#", "-0.25", " -0.3"},
      {"###.#", "-99.94", "-99.9"},
      {"######.###", "1666.6667", "  1666.667"},
      // Too many integer digits: widened, "%" in front.
      {"#.#######", "12.3", "%12.3000000"},
      {"#.#######", "9.99999996", "%10.0000000"},
      {"#.#######", "-1", "%-1.0000000"},
      {"#.#######", "12345.6", "%12345.6000000"},  // grows by four
      {"###.#", "999.96", "%1000.0"},
      {"###.#", "-99.96", "%-100.0"},
      {"###.#", "1234567.8", "%1234567.8"},
      {"######.###", "1000000", "%1000000.000"},
      // Growing by five or more: the exponential form of the same positions.
      {"#.#######", "123456.7", "% .1234567D+06"},
      {"#.#######", "-99999.99999999", "%-.1000000D+06"},
      {"###.#", "12345678.9", "% 12.3D+06"},
  };
  expect_fields(std::begin(cases), std::end(cases));
}

TEST(NumericTemplateTest, IntegerFieldsRoundToWholeNumbers) {
  const FieldCase cases[] = {
      {"##", "12", "12"},    {"##", "123", "%123"}, {"##", "2.5", " 3"},
      {"##", "-2.5", "-3"},  {"##", "2.49", " 2"},  {"##", "-0.4", " 0"},
      {"##", "-12", "%-12"}, {"#", "0", "0"},       {"###", "-99", "-99"},
  };
  expect_fields(std::begin(cases), std::end(cases));

  EXPECT_EQ(render_template("C(##)=", {Count{12}}), "C(12)=");
  EXPECT_EQ(render_template("C(##)=", {Count{123}}), "C(%123)=");
  EXPECT_EQ(render_template("##", {Count{-5}}), "-5");
  EXPECT_EQ(render_template("######", {Count{-32768}}), "-32768");
  EXPECT_EQ(render_template("##", {3}), " 3");
  EXPECT_EQ(render_template("#.##", {Count{3}}), "3.00");
}

TEST(NumericTemplateTest, ElementReportRows) {
  EXPECT_EQ(render_template(
                "C(##)=.######^^^^      L(##)=.######^^^^     ######.###    ",
                {2, R("3.1830985e-06"), 2, R("0.015915492"), R("1666.6667")}),
            "C( 2)=.318310D-05      L( 2)=.159155D-01       1666.667    ");
  EXPECT_EQ(render_template("C(##)=.######^^^^           - - - -", {3, R("0")}),
            "C( 3)=.000000D+00           - - - -");
  EXPECT_EQ(render_template("     - - - -           L(##)=.######^^^^",
                            {14, R("-2.5")}),
            "     - - - -           L(14)=%-.250000D+01");
  EXPECT_EQ(render_template("LOAD IMPEDANCE =#.####^^^^ OHMS", {R("60")}),
            "LOAD IMPEDANCE = .6000D+02 OHMS");
}

TEST(NumericTemplateTest, ModeRowFieldsStandUnderTheirHeadings) {
  const char* const tmpl =
      "          #.#######       #.#######        #.#######          ###.#";
  struct Row {
    const char* re;
    const char* im;
    const char* freq;
    const char* q;
    const char* shown[4];
  } rows[] = {
      {"0.24708530247119018",
       "0.965998674994867",
       "0.9970980828329369",
       "2.0177203436638997",
       {"0.2470853", "0.9659987", "0.9970981", "  2.0"}},
      {"0.4941706049423804",
       "6.830095168937499e-17",
       "0.4941706049423804",
       "0.5",
       {"0.4941706", "0.0000000", "0.4941706", "  0.5"}},
  };
  // First column (from 1) and width of each field.
  const int column[4] = {11, 27, 44, 63};
  const int width[4] = {9, 9, 9, 5};
  for (const Row& row : rows) {
    const std::string line =
        render_template(tmpl, {R(row.re), R(row.im), R(row.freq), R(row.q)});
    ASSERT_EQ(line.size(), std::string(tmpl).size()) << line;
    std::string blanks = line;
    for (int f = 0; f < 4; ++f) {
      EXPECT_EQ(line.substr(column[f] - 1, width[f]), row.shown[f])
          << "field " << f << " of \"" << line << "\"";
      blanks.replace(column[f] - 1, width[f], std::string(width[f], ' '));
    }
    EXPECT_EQ(blanks, std::string(line.size(), ' '));
    EXPECT_EQ(line[65], '.');  // the point of Q in column 66
  }
}

TEST(NumericTemplateTest, OnlyDigitRunsFormFields) {
  // A point with no '#' after it, three carets, and other characters are
  // literal; a second point starts a new field.
  EXPECT_EQ(render_template("A.B #.# ^^^ . x", {R("1.5")}), "A.B 1.5 ^^^ . x");
  EXPECT_EQ(render_template("##^^^", {7}), " 7^^^");
  EXPECT_EQ(render_template("##.", {7}), " 7.");
  EXPECT_EQ(render_template("#.#.#", {R("1.25"), R("0.5")}), "1.3.5");
  EXPECT_EQ(render_template("NO FIELDS (%)", {}), "NO FIELDS (%)");
}

TEST(NumericTemplateTest, MismatchedValuesAreProgrammingErrors) {
  struct Case {
    const char* tmpl;
    std::function<std::string(const char*)> render;
  };
  const Case cases[] = {
      {"C(##)=.######^^^^",
       [](const char* t) { return render_template(t, {1}); }},
      {"C(##)",
       [](const char* t) {
         return render_template(t, {1, 2});
       }},
      {"TEXT", [](const char* t) { return render_template(t, {1}); }},
      // No digit position to show.
      {"#^^^^", [](const char* t) { return render_template(t, {1}); }},
  };
  for (const Case& c : cases) {
    try {
      c.render(c.tmpl);
      ADD_FAILURE() << "\"" << c.tmpl << "\" did not fail";
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), FailureKind::kBadInput) << c.tmpl;
    }
  }
}

}  // namespace
}  // namespace zl
