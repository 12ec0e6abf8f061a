#include "realiz/extraction.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zl {
namespace {

template <class T>
T frac(int p, int q) {
  return T(p) / T(q);
}

// The relative agreement expected of values that are exact in infinite
// precision: a few units in the last place of each type.
template <class T>
double rel_tol();
template <>
double rel_tol<Real>() {
  return 1e-14;
}
template <>
double rel_tol<Real113>() {
  return 1e-30;
}

template <class T>
void expect_close(const T& got, const T& want, const std::string& what) {
  if (want.is_zero()) {
    EXPECT_TRUE(got.is_zero()) << what << " = " << got.to_double();
    return;
  }
  const T rel = abs((got - want) / want);
  EXPECT_LE(rel.to_double(), rel_tol<T>())
      << what << " = " << got.to_double() << ", want " << want.to_double();
}

template <class T>
void run_code(Ladder<T>& L, int code) {
  if (code == 3) code3_step(L);
  if (code == 2) code2_step(L);
  if (code == 1) code1_step(L);
}

template <class T>
struct Example {
  const char* name;
  Count N;
  std::vector<T> NUM, DEN, zeros;
  std::vector<int> codes;
  std::vector<T> CN, LN;  // expected slots 1..; every later slot is 0
  std::vector<Count> N_after;
  std::vector<bool> exchanged;  // the step began with an exchange
};

template <class T>
std::vector<Example<T>> worked_examples() {
  const T one = T(1);
  return {
      {"three single elements", 1, {T(0), T(2)}, {one, one}, {}, {2, 3, 2},
       {one, T(0), one}, {T(0), T(2), T(0)}, {1, 0, 0}, {false, true, true}},
      // The branch resonates at the normalized frequency sqrt(4/3).
      {"one finite zero", 1, {frac<T>(1, 2), T(2)}, {frac<T>(3, 4), one},
       {frac<T>(1, 2)}, {1, 2},
       {one, frac<T>(3, 4), one}, {one, one, T(0)}, {0, 0}, {false, false}},
      // Order 5 with zeros at z^2 = 0.625 and 0.5.
      {"two finite zeros",
       2,
       {frac<T>(-15, 32), frac<T>(33, 32), frac<T>(15, 4)},
       {frac<T>(-55, 64), frac<T>(27, 8), one},
       {sqrt(frac<T>(5, 8)), sqrt(frac<T>(1, 2))},
       {1, 1, 2},
       {one, frac<T>(1, 4), T(2), one, frac<T>(3, 4)},
       {one, frac<T>(3, 2), T(2), frac<T>(1, 2), T(0)},
       {1, 0, 0},
       {false, false, false}},
  };
}

template <class T>
Ladder<T> ladder_of(const Example<T>& e) {
  Ladder<T> L;
  L.N = e.N;
  for (size_t i = 0; i < e.NUM.size(); ++i) L.NUM[i] = e.NUM[i];
  for (size_t i = 0; i < e.DEN.size(); ++i) L.DEN[i] = e.DEN[i];
  for (size_t k = 0; k < e.zeros.size(); ++k) L.ZLIST[k + 1] = e.zeros[k];
  return L;
}

template <class T>
class ExtractionTest : public ::testing::Test {};
using Types = ::testing::Types<Real, Real113>;
TYPED_TEST_SUITE(ExtractionTest, Types);

TYPED_TEST(ExtractionTest, WorkedExamplesFillTheSlotsAndLowerTheDegree) {
  using T = TypeParam;
  for (const Example<T>& e : worked_examples<T>()) {
    SCOPED_TRACE(e.name);
    Ladder<T> L = ladder_of(e);
    int slots = 0, code1_steps = 0;
    for (size_t s = 0; s < e.codes.size(); ++s) {
      const int code = e.codes[s];
      const bool inv_before = L.INV;
      const int inversions_before = L.inversions;
      run_code(L, code);
      // A code-1 step inverts twice inside; any further inversion is the
      // exchange at its start.
      const int own = code == 1 ? 2 : 0;
      EXPECT_EQ(L.inversions - inversions_before - own == 1, e.exchanged[s])
          << "step " << s + 1;
      EXPECT_EQ(inv_before, e.exchanged[s]) << "step " << s + 1;
      EXPECT_EQ(L.N, e.N_after[s]) << "step " << s + 1;
      EXPECT_EQ(L.INV, code != 1) << "step " << s + 1;
      slots += code == 1 ? 2 : 1;
      code1_steps += code == 1 ? 1 : 0;
    }
    EXPECT_EQ(L.SLOT, 1 + slots);
    EXPECT_EQ(L.IZ, 1 + code1_steps);
    for (int k = 1; k <= kSlotSize; ++k) {
      const size_t i = static_cast<size_t>(k - 1);
      expect_close(L.CN[k], i < e.CN.size() ? e.CN[i] : T(0),
                   "CN(" + std::to_string(k) + ")");
      expect_close(L.LN[k], i < e.LN.size() ? e.LN[i] : T(0),
                   "LN(" + std::to_string(k) + ")");
    }
  }
}

// With no zero left in the removal list (IZ beyond 20), a code-1 step works
// at the point 0, exactly as with a removal list holding 0 there.
TYPED_TEST(ExtractionTest, RemovalBeyondTheListIsAtThePointZero) {
  using T = TypeParam;
  const Example<T> e = worked_examples<T>()[1];
  Ladder<T> beyond = ladder_of(e);
  for (int k = 1; k <= kZeroSize; ++k) beyond.ZLIST[k] = frac<T>(1, 2);
  beyond.IZ = kZeroSize + 1;
  Ladder<T> at_zero = ladder_of(e);
  at_zero.ZLIST[1] = T(0);
  code1_step(beyond);
  code1_step(at_zero);
  EXPECT_EQ(beyond.IZ, kZeroSize + 2);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(beyond.CN[k], at_zero.CN[k]);
    EXPECT_EQ(beyond.LN[k], at_zero.LN[k]);
  }
  // The branch capacitance is then 1 / V2, V2 being the branch inductance.
  EXPECT_EQ(beyond.CN[2], T(1) / beyond.LN[2]);
  EXPECT_EQ(beyond.NUM, at_zero.NUM);
  EXPECT_EQ(beyond.DEN, at_zero.DEN);
}

std::array<Real, kCodeSize + 1> codes(std::initializer_list<Real> c) {
  std::array<Real, kCodeSize + 1> a{};
  int j = 1;
  for (const Real& x : c) a[j++] = x;
  return a;
}

TEST(ExtractTest, DispatchRunsOnlyExactCodesWithinThePositions) {
  const Example<Real> e = worked_examples<Real>()[0];
  struct Case {
    const char* name;
    std::array<Real, kCodeSize + 1> CODE;
    int positions;
    Count SLOT;
    Real CN3;
  };
  const Real odd = Real(5) / Real(2);
  const std::vector<Case> cases = {
      {"codes 2, 3, 2", codes({2, 3, 2}), 3, 4, Real(1)},
      {"others passed over", codes({2, 0, odd, 3, 12, -1, 2}), 7, 4, Real(1)},
      {"later codes ignored", codes({2, 3, 2}), 2, 3, Real(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ladder<Real> L = ladder_of(e);
    extract(L, c.CODE, c.positions);
    EXPECT_EQ(L.SLOT, c.SLOT);
    EXPECT_EQ(L.CN[1], Real(1));
    EXPECT_EQ(L.LN[2], Real(2));
    EXPECT_EQ(L.CN[3], c.CN3);
  }
}

std::string failure_line(const std::function<void()>& f) {
  try {
    f();
  } catch (const Failure& failure) {
    return failure.line();
  }
  return "no failure";
}

TEST(ExtractTest, StepsRefuseWhatTheFunctionCannotHold) {
  const Example<Real> e = worked_examples<Real>()[0];
  struct Case {
    const char* name;
    std::function<void(Ladder<Real>&)> setup;
    int code;
    std::string line;
  };
  const std::string more = "More elements than the filter has in CODE ";
  const std::vector<Case> cases = {
      {"code 1 at degree 0", [](Ladder<Real>& L) { L.N = 0; }, 1, more + "1 STEP"},
      {"degree below 0", [](Ladder<Real>& L) { L.N = -1; }, 2, more + "2 STEP"},
      {"degree above 16", [](Ladder<Real>& L) { L.N = 17; }, 3, more + "3 STEP"},
      {"slot 33", [](Ladder<Real>& L) { L.SLOT = 33; }, 3, more + "3 STEP"},
      {"branch slot 33", [](Ladder<Real>& L) { L.SLOT = 32; }, 1,
       more + "1 STEP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ladder<Real> L = ladder_of(e);
    c.setup(L);
    const Ladder<Real> before = L;
    EXPECT_EQ(failure_line([&] { run_code(L, c.code); }), c.line);
    EXPECT_EQ(L.NUM, before.NUM);
    EXPECT_EQ(L.N, before.N);
    EXPECT_EQ(L.SLOT, before.SLOT);
  }
  // The last slot itself is usable.
  Ladder<Real> L = ladder_of(e);
  L.SLOT = kSlotSize;
  code2_step(L);
  EXPECT_EQ(L.CN[kSlotSize], Real(1));

  Ladder<Real> P = ladder_of(e);
  EXPECT_EQ(failure_line([&] { extract(P, codes({2}), kCodeSize + 1); }),
            "More code positions than the structure holds");
}

TEST(ExtractTest, DivisionsByZeroEndInTheStepThatMakesThem) {
  const Example<Real> e = worked_examples<Real>()[0];
  // After 2, 3, 2 the degree is 0 and NUM(0) = 0: the exchange of the next
  // step leaves DEN(0) = 0, and its element value divides by zero.
  Ladder<Real> L = ladder_of(e);
  EXPECT_EQ(failure_line([&] { extract(L, codes({2, 3, 2, 3}), 4); }),
            "Division by zero in CODE 3 STEP");
  // At degree 1 the division inside REDUCE comes first.
  Ladder<Real> R = ladder_of(e);
  R.DEN[1] = Real(-1);
  EXPECT_EQ(failure_line([&] { code2_step(R); }),
            "Division by zero in REDUCE");
}

TEST(SlotTest, CleanUpClearsEqualPairsUpToTheRowCount) {
  std::array<Real, kSlotSize + 1> CN{}, LN{};
  const Real h = Real(1) / Real(2);
  // Slots: capacitor pair, branch, inductor, empty, pair beyond NROWS.
  CN[1] = Real(2), LN[1] = Real(2);
  CN[2] = h, LN[2] = Real(3);
  CN[3] = Real(0), LN[3] = Real(4);
  CN[5] = Real(7), LN[5] = Real(7);
  clean_slots(CN, LN, 4);
  const std::array<Real, 6> want_LN = {0, 0, 3, 4, 0, 7};
  const std::array<Real, 6> want_CN = {0, 2, h, 0, 0, 7};
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(LN[k], want_LN[k]) << "LN(" << k << ")";
    EXPECT_EQ(CN[k], want_CN[k]) << "CN(" << k << ")";
  }
  EXPECT_EQ(failure_line([&] { clean_slots(CN, LN, kSlotSize + 1); }),
            "More elements than the filter has");
}

TEST(SlotTest, LoadRatioTakesTheFirstCaseThatApplies) {
  struct Case {
    const char* name;
    Real CSAVE, LSAVE, CN1, CN2, LN1, LN2;
    Real RATIO;
  };
  const std::vector<Case> cases = {
      {"capacitor, branch first", 2, 0, 3, 5, 7, 11, Real(5) / Real(2)},
      {"capacitor, capacitor first", 2, 0, 3, 5, 0, 11, Real(3) / Real(2)},
      {"inductor, inductor first", 0, 4, 0, 5, 7, 11, Real(4) / Real(7)},
      {"inductor, capacitor first", 0, 4, 3, 5, 7, 11, Real(4) / Real(11)},
      {"branch", 2, 4, 0, 5, 7, 11, Real(4) / Real(11)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<Real, kSlotSize + 1> CN{}, LN{};
    CN[1] = c.CN1, CN[2] = c.CN2, LN[1] = c.LN1, LN[2] = c.LN2;
    EXPECT_EQ(load_ratio(c.CSAVE, c.LSAVE, CN, LN), c.RATIO);
  }
  std::array<Real, kSlotSize + 1> CN{}, LN{};
  EXPECT_EQ(failure_line([&] { load_ratio(Real(0), Real(0), CN, LN); }),
            "Division by zero");
}

}  // namespace
}  // namespace zl
