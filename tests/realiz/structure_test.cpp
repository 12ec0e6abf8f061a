#include "realiz/structure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/number_text.h"

namespace zl {
namespace {

TEST(StructureTest, ParseSplitsAtRunsOfCommasAndBlanks) {
  const Real half = Real(1) / Real(2);
  struct Case {
    const char* line;
    std::vector<Real> codes;
  };
  const std::vector<Case> cases = {
      {"3,2,2", {3, 2, 2}},
      {"3 2 2", {3, 2, 2}},
      {"3, 2", {3, 2}},
      {"3,2,", {3, 2}},
      {",3", {3}},
      {"", {}},
      {" , ,", {}},
      {"2.0", {2}},
      {"2.5", {Real(2) + half}},
      {"12", {12}},
      {"A", {0}},
      {"2x", {2}},
      {"-1,+3", {-1, 3}},
      {"1, 1, 2", {1, 1, 2}},
      {"  1  ,, 1 2 ", {1, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("line \"") + c.line + "\"");
    const Structure s = parse_codes(c.line);
    ASSERT_EQ(s.items, static_cast<int>(c.codes.size()));
    for (int j = 1; j <= kCodeSize; ++j) {
      const Real want = j <= s.items ? c.codes[j - 1] : Real(0);
      EXPECT_EQ(s.CODE[j], want) << "CODE(" << j << ")";
    }
  }
}

TEST(StructureTest, ParseKeepsTheFirst32ItemsAndReadsHugeOnesAsNoCode) {
  std::string line;
  for (int j = 1; j <= 40; ++j) line += std::to_string(j % 3 + 1) + ",";
  const Structure s = parse_codes(line);
  EXPECT_EQ(s.items, kCodeSize);
  for (int j = 1; j <= kCodeSize; ++j) EXPECT_EQ(s.CODE[j], Real(j % 3 + 1));

  // A typed 1E99 must not end the run: it is a wrong code like any other.
  const Structure huge = parse_codes("3,1E99");
  EXPECT_EQ(huge.items, 2);
  EXPECT_EQ(huge.CODE[2], Real(0));
  EXPECT_FALSE(valid_structure(huge, 2, 0));
}

TEST(StructureTest, ValidationOfTheFirstNsecCodes) {
  struct Case {
    const char* line;
    Count NSEC, NZ;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"3,2,3", 3, 0, true},
      {"2,3,2", 3, 0, true},
      {"1,2", 2, 1, true},
      {"1,1,2", 3, 2, true},
      {"3,1,2", 3, 1, true},
      {"1", 1, 1, true},
      {"2.0 3", 2, 0, true},
      {"2,3,2,9,A", 3, 0, true},    // codes after the NSEC-th are ignored
      {"1,1,2", 3, 1, false},       // NZ ones required
      {"3,2,3", 3, 1, false},
      {"3,2", 3, 0, false},         // too few items
      {"", 1, 0, false},
      {"2,2", 2, 0, false},         // a 2 is followed by a 3
      {"2,1", 2, 1, false},
      {"3,3", 2, 0, false},         // a 3 by a 1 or a 2
      {"1,3", 2, 1, false},         // a 1 by a 1 or a 2
      {"2.5,3", 2, 0, false},
      {"12", 1, 0, false},
      {"A", 1, 0, false},
      {"0,2", 2, 0, false},
      {"2", 0, 0, false},
      {"2,3,2,3,2,3,2,3,2,3,2,3,2,3,2,3,2,3,2,3,2,3,2,3,2,3,2,3,2,3,2,3,2",
       33, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("line \"") + c.line + "\" NSEC " +
                 std::to_string(c.NSEC) + " NZ " + std::to_string(c.NZ));
    EXPECT_EQ(valid_structure(parse_codes(c.line), c.NSEC, c.NZ), c.valid);
  }
}

// The line of the second pass as the program of old built it from the typed
// line, position by position, and parsed it: every comma or blank ends an
// item, an empty item is 0, and one blank is appended before the parse.
// Only well-formed lines are given here, so every position exists.
std::array<Real, 3> old_second_pass(const std::string& typed) {
  const auto parse = [](std::string codes) {
    std::array<Real, 3> CODE{};
    const size_t L0 = codes.size();
    codes += ' ';
    size_t J = 1, S = 1;
    for (size_t K = 1; K <= L0 + 1; ++K) {
      const char ch = codes[K - 1];
      if (ch == ',' || ch == ' ') {
        Decimal n;
        const std::string item = codes.substr(S - 1, K - S);
        Real v = 0;
        if (scan_number(item, n) > 0) v = *to_real<Real>(n);
        if (J <= 2) CODE[J] = v;
        ++J;
        S = K + 1;
      }
    }
    return CODE;
  };
  const size_t L0 = typed.size();
  const std::string after_parse = typed + ' ';
  std::string T = after_parse.substr(L0 - 1);
  std::string U(1, after_parse[L0 - 3]);
  if (U == "1") {
    T = "1";
    U = "2";
  }
  return parse(T + "," + U);
}

TEST(StructureTest, SecondPassCodesMatchTheOldLineOnWellFormedLines) {
  // The two lines worked by hand: 3,2,3 runs one code-3 step; 1,1,2 runs
  // a code-1 step and a code-2 step.
  const auto first_two = [](const char* line, Count NSEC) {
    const std::array<Real, kCodeSize + 1> c =
        second_pass_codes(parse_codes(line), NSEC);
    for (int j = 3; j <= kCodeSize; ++j) EXPECT_EQ(c[j], Real(0));
    return std::make_pair(c[1], c[2]);
  };
  EXPECT_EQ(first_two("3,2,3", 3), std::make_pair(Real(3), Real(0)));
  EXPECT_EQ(first_two("1,1,2", 3), std::make_pair(Real(1), Real(2)));

  // Every line of two to five one-character codes with single separators,
  // commas and blanks mixed.
  for (int nsec = 2; nsec <= 5; ++nsec) {
    int combos = 1;
    for (int j = 0; j < nsec; ++j) combos *= 3;
    const int seps = 1 << (nsec - 1);
    for (int c = 0; c < combos; ++c) {
      for (int sep = 0; sep < seps; ++sep) {
        std::string line;
        int rest = c;
        for (int j = 0; j < nsec; ++j) {
          if (j > 0) line += ((sep >> (j - 1)) & 1) ? ' ' : ',';
          line += static_cast<char>('1' + rest % 3);
          rest /= 3;
        }
        SCOPED_TRACE("line \"" + line + "\"");
        const std::array<Real, 3> want = old_second_pass(line);
        const std::array<Real, kCodeSize + 1> got =
            second_pass_codes(parse_codes(line), static_cast<Count>(nsec));
        EXPECT_EQ(got[1], want[1]);
        EXPECT_EQ(got[2], want[2]);
      }
    }
  }
}

TEST(StructureTest, SecondPassCodesOfTheMendedCases) {
  struct Case {
    const char* line;
    Count NSEC;
    Real CODE1, CODE2;
  };
  const std::vector<Case> cases = {
      {"2, 1, 2", 3, 1, 2},  // blanks after the commas no longer matter
      {"3 , 2 ,3", 3, 3, 0},
      {"2", 1, 2, 0},        // a single section
      {"1", 1, 1, 0},
      {"1,2,3,1,2", 2, 1, 2},  // only the first NSEC codes count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::array<Real, kCodeSize + 1> got =
        second_pass_codes(parse_codes(c.line), c.NSEC);
    EXPECT_EQ(got[1], c.CODE1);
    EXPECT_EQ(got[2], c.CODE2);
  }
  for (Count bad : {Count(0), Count(33)}) {
    try {
      second_pass_codes(parse_codes("1,2"), bad);
      ADD_FAILURE() << "NSEC " << bad;
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), FailureKind::kBadInput);
    }
  }
}

}  // namespace
}  // namespace zl
