/*
 * Covers both ends of the report dialogue: the questions that give the denormalization, and the
 * element table printed with it. The first tests script the answers and check the resulting
 * factors, and unit_factor is also tried directly on letters it must accept or refuse. The later
 * tests fill an ElementReport by hand, with slots counted from 1, and compare the printed text,
 * where column positions and the D exponents matter.
 */
#include "dialogue/realiz_report.h"

#include <gtest/gtest.h>

#include "tests/test_util.h"

namespace zl {
namespace {

using test::real_of;

TEST(ReportTest, DenormalizationAsksUntilTheAnswersAreUsable) {
  // An impedance that is not above 0 and a unit that is none of the eight
  // letters are asked again; the unit menu is not printed again.
  ScriptTerminal t("0\n-50\n50\nHz\n\nH\n");
  Console c(t);
  const Denormalization d = ask_denormalization(c, Real(1000));
  EXPECT_EQ(t.output(),
            "\nWHAT IS THE INPUT IMPEDANCE (OHMS)\n"
            "? 0\n?Redo from start\n? -50\n?Redo from start\n? 50\n"
            "\nENTER THE FREQUENCY UNITS\n"
            "      R  -- RADIANS PER SECOND\n"
            "      H  -- HEBTZ\n"
            "      K  -- KILO-HERTZ\n"
            "      M  -- MEGA-HERTZ\n"
            "? Hz\n?Redo from start\n? \n?Redo from start\n? H\n");
  EXPECT_EQ(d.RIN, Real(50));
  EXPECT_EQ(d.UF, Real(1));
  // ((WP * 2) * PI) * UF with the single-precision PI 3294199 / 2^20.
  EXPECT_EQ(d.W0, Real(2000) * single_pi<Real>());
  // The decimal value checks single_pi itself, which the exact comparison above uses on both
  // sides.
  EXPECT_NEAR(d.W0.to_double(), 6283.185958862305, 1e-9);
}

TEST(ReportTest, UnitLettersInBothCases) {
  const Real r = *unit_factor("R");
  EXPECT_NEAR(r.to_double(), 0.15915492658458097, 1e-16);
  // Exact: 0.5 / PI rounded once.
  EXPECT_EQ(r, real_of(".5") / single_pi<Real>());
  struct Case {
    const char* upper;
    const char* lower;
    int factor;  // 0: R
  } cases[] = {{"R", "r", 0}, {"H", "h", 1}, {"K", "k", 1000},
               {"M", "m", 1000000}};
  // Upper and lower case must give the same factor. R is compared by case only, since its factor
  // is not a whole number.
  for (const Case& k : cases) {
    ASSERT_TRUE(unit_factor(k.upper)) << k.upper;
    EXPECT_EQ(*unit_factor(k.upper), *unit_factor(k.lower));
    if (k.factor != 0) {
      EXPECT_EQ(*unit_factor(k.upper), Real(k.factor));
    }
  }
  // The whole text must match: "Hz" and " H" are refused although they contain a valid letter.
  for (const char* bad : {"", "Hz", "HZ", "x", " H", "RAD"}) {
    EXPECT_FALSE(unit_factor(bad)) << bad;
  }
}

TEST(ReportTest, RowsOfEachKindAndTheLoadLine) {
  ScriptTerminal t("");
  Console c(t);
  ElementReport r;
  r.NROWS = 4;
  r.NZ = 1;
  r.WP = Real(1000);
  // Zeros are numbered by resonant branch, not by row: the branch in slot 2 is the first one and
  // takes ZEROS[1].
  r.ZEROS[1] = real_of(".8");
  r.CSAVE[1] = Real(1);                        // capacitor
  r.CSAVE[2] = Real(1), r.LSAVE[2] = Real(2);  // resonant branch
  r.LSAVE[3] = Real(3);                        // inductor
  // slot 4 empty: a capacitor of 0
  Denormalization d;
  d.RIN = Real(50);
  d.UF = Real(1);
  d.W0 = Real(2000) * single_pi<Real>();
  // Slot 3 gives 3 * 50 / 6283.19 = 0.0238732, printed as .238732D-01. The last argument is the
  // load in ohms, so 60 appears as .6000D+02.
  print_element_report(c, r, d, Real(60));
  // C = 1 / (50 * 6283.19) = 3.1830985e-06, L = 2 * 50 / 6283.19 =
  // 0.015915492, zero at 1000 / sqrt(1 - 0.64) = 1666.667.
  EXPECT_EQ(t.output(),
            "\n\n\n\n\n"
            "   CAP(FARADS)          IND(HENRIES)            ZERO FREQ.\n"
            "C( 1)=.318310D-05           - - - -\n"
            "C( 2)=.318310D-05      L( 2)=.159155D-01       1666.667    \n"
            "     - - - -           L( 3)=.238732D-01\n"
            "C( 4)=.000000D+00           - - - -\n"
            "\n"
            "LOAD IMPEDANCE = .6000D+02 OHMS\n");
}

TEST(ReportTest, SinglyTerminatedEndsWithItsLine) {
  ScriptTerminal t("");
  Console c(t);
  ElementReport r;
  r.NROWS = 1;
  r.WP = Real(1);
  r.CSAVE[1] = Real(2);
  Denormalization d{Real(1), Real(1), Real(1)};
  // Without a load value, the closing line states the single termination instead of an impedance.
  print_element_report(c, r, d, std::nullopt);
  // The expected ending is 30 characters long, including the line break on each side, so the rows
  // before it are not compared.
  EXPECT_EQ(t.output().substr(t.output().size() - 30),
            "\nNETWORK IS SINGLY TERMINATED\n");
}

}  // namespace
}  // namespace zl
