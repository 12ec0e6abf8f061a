#include "realiz/realizability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "analysis/assign_nodes.h"
#include "analysis/response.h"
#include "approx/elliptic_zeros.h"
#include "common/data_file.h"
#include "common/failure.h"
#include "common/quantity_name.h"
#include "modes/mode_synthesis.h"
#include "realiz/intake.h"
#include "realiz/realization.h"
#include "realiz/structure.h"
#include "tests/support/elliptic_design.h"
#include "tests/support/realized_ladder.h"
#include "tests/support/unoptimized.h"
#include "tests/test_util.h"

namespace zl {
namespace {

using T = Real113;

// The ladder agrees with the function when its loss lies this close to the
// closed form everywhere on the grid: the tolerance of zladder's check. The
// ladders that disagree do so by a decibel or more.
constexpr long double kAgreeDb = 1e-6L;

// The images of the elliptic function's finite zeros of order n, modulus k,
// as decimal text (17 digits: the closed form then has the same function as
// the synthesis to far better than kAgreeDb).
std::vector<std::string> elliptic_zeros(int n, double k) {
  std::vector<std::string> out;
  for (double z : elliptic_zero_images<double>(n, k)) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", z);
    out.push_back(b);
  }
  return out;
}

// What an extraction pass starts from at 113 bits, from the impedance
// polynomials of `spec` (zeros in removal order), so terminated.
BasicDat1<T> dat1_of(const BasicSpecification<T>& spec, bool doubly) {
  const ModeSynthesis<T> modes = synthesize_modes(spec, [](const auto&) {});
  BasicDat1<T> d;
  d.NQ = modes.imp.NQ;
  d.TERM = doubly ? 2 : 1;
  d.EVEN = modes.imp.EVEN;
  d.NZ = spec.NZ;
  for (int i = 0; i <= d.NQ; ++i) {
    d.P[i] = modes.imp.P[i];
    d.Q[i] = doubly ? modes.imp.Q[i] : T(0);
    d.R[i] = modes.imp.R[i];
  }
  if (d.EVEN != 0) d.R[d.NQ] = T(0);
  for (int k = 1; k <= spec.NZ; ++k) d.ZEROS[k] = spec.ZEROS[k];
  d.M = spec.M;
  d.WP = spec.WP;
  d.AMAX = spec.AMAX;
  return d;
}

// One function, one termination: its extraction inputs for every removal
// order (made when first asked for) and its closed-form loss on a grid of
// the pass band (0 to 1) and the stop band (1 to 1000, log).
class Realizer {
 public:
  Realizer(const test::EqualRippleDesign& f, bool doubly)
      : f_(f), doubly_(doubly) {
    std::vector<int> p(f.zeros.size());
    std::iota(p.begin(), p.end(), 0);
    do orders_.push_back(p);
    while (std::next_permutation(p.begin(), p.end()));
    inputs_.resize(orders_.size());
    const int order = 2 * static_cast<int>(f.zeros.size()) + f.M;
    // A singly terminated ladder has the loss 0 at w = 0, where an even
    // order's function has the ripple.
    const long double offset =
        !doubly && order % 2 == 0 ? std::stold(f.amax) : 0.0L;
    for (int i = 0; i <= 200; ++i) w_.push_back(i / 200.0L);
    for (int i = 1; i <= 200; ++i) w_.push_back(std::pow(1000.0L, i / 200.0L));
    for (long double w : w_) want_.push_back(test::design_loss_db(f, w) - offset);
  }

  // The ladder of `codes` for the first removal order that gives every
  // element above 0 (nullopt when none does, or the extraction or the
  // analysis refuses it); true when its loss agrees with the function.
  std::optional<bool> agrees(const std::vector<int>& codes) {
    Structure s;
    for (int c : codes) {
      if (s.items == kCodeSize) break;
      ++s.items;
      s.CODE[s.items] = Real(c);
    }
    for (std::size_t r = 0; r < orders_.size(); ++r) {
      const BasicDat1<T>& d = input(r);
      try {
        const Ladder<T> first = realize_first_pass(d, s);
        std::optional<T> ratio;
        if (doubly_) ratio = realize_load_ratio(d, s, first);
        if (!positive(first, slot_count(d), ratio)) continue;
        Network net = test::network_from_slots(first.CN, first.LN,
                                               slot_count(d), ratio);
        assign_nodes(net);
        for (std::size_t i = 0; i < w_.size(); ++i) {
          // Near a zero the loss is too steep to compare.
          if (!std::isfinite(want_[i]) || want_[i] > 150) continue;
          const long double got = insertion_loss_db(net, w_[i]);
          if (!(std::fabs(got - want_[i]) <= kAgreeDb)) return false;
        }
        return true;
      } catch (const Failure&) {
        continue;
      }
    }
    return std::nullopt;
  }

 private:
  const BasicDat1<T>& input(std::size_t r) {
    if (!inputs_[r]) {
      BasicSpecification<T> spec;
      spec.NZ = static_cast<Count>(f_.zeros.size());
      for (std::size_t k = 0; k < f_.zeros.size(); ++k) {
        spec.ZEROS[k + 1] = test::real_of<T>(f_.zeros[orders_[r][k]]);
      }
      spec.M = static_cast<Count>(f_.M);
      spec.AMAX = test::real_of<T>(f_.amax);
      spec.WP = T(1);
      inputs_[r] = dat1_of(spec, doubly_);
    }
    return *inputs_[r];
  }

  // Every used slot holds an element above 0 (a code-1 slot two), and the
  // load is above 0.
  static bool positive(const Ladder<T>& L, int slots,
                       const std::optional<T>& ratio) {
    if (ratio && !(*ratio > T(0))) return false;
    for (int k = 1; k <= slots; ++k) {
      if (L.CN[k] < T(0) || L.LN[k] < T(0)) return false;
      if (L.CN[k].is_zero() && L.LN[k].is_zero()) return false;
    }
    return true;
  }

  test::EqualRippleDesign f_;
  bool doubly_;
  std::vector<std::vector<int>> orders_;
  std::vector<std::optional<BasicDat1<T>>> inputs_;
  std::vector<long double> w_, want_;
};

// Every sequence of n codes 1, 2, 3.
std::vector<std::vector<int>> all_sequences(int n) {
  std::vector<std::vector<int>> out;
  std::vector<int> c(static_cast<std::size_t>(n), 1);
  for (;;) {
    out.push_back(c);
    int j = n - 1;
    while (j >= 0 && c[j] == 3) c[j--] = 1;
    if (j < 0) return out;
    ++c[j];
  }
}

// The rule against the truth: every sequence of NZ + M codes 1, 2 and 3,
// realized at 113 bits with the library (with the first removal order that
// gives every element above 0) and its loss compared with the closed form of
// the function, for elliptic (odd with one zero at infinity, even with
// none), Chebyshev and typed-zero functions of orders 2 to 9, singly and
// doubly terminated. structure_refusal must pass exactly the sequences whose
// ladder agrees; the table printed lists them. Unoptimized (the sanitizers'
// build, some 90 times slower: 75 s) only the functions of at most six codes
// are enumerated, a fifth of the sequences; the rule's every case (each
// number of zeros at infinity, both ends) is still among them.
TEST(Realizability, RefusesExactlyTheStructuresWhoseLadderDisagrees) {
  const int most_codes = test::sample_size(9, 6);
  const int least_disagreeing = test::sample_size(1000, 800);
  const test::EqualRippleDesign functions[] = {
      {{}, 2, "0.5", ""},
      {{}, 5, "0.1", ""},
      {{}, 8, "1", ""},
      {elliptic_zeros(3, 0.5), 1, "0.5", ""},
      {elliptic_zeros(5, 0.5), 1, "0.1", ""},
      {elliptic_zeros(7, 0.6), 1, "0.2", ""},
      {elliptic_zeros(9, 0.7), 1, "0.05", ""},
      {elliptic_zeros(2, 0.5), 0, "0.5", ""},
      {elliptic_zeros(4, 0.5), 0, "0.5", ""},
      {elliptic_zeros(6, 0.5), 0, "0.1", ""},
      {elliptic_zeros(8, 0.6), 0, "0.2", ""},
      {{"0.8"}, 2, "0.5", ""},
      {{"0.8"}, 4, "0.3", ""},
      {{"0.9", "0.7"}, 2, "0.1", ""},
      {{"0.9", "0.7"}, 3, "1", ""},
      {{"0.9", "0.7"}, 5, "1", ""},
      {{"0.95", "0.85", "0.6"}, 2, "0.2", ""},
      {{"0.95", "0.85", "0.6"}, 3, "0.2", ""},
  };
  std::printf("%-3s %-2s %-6s %s\n", "NZ", "M", "ends", "structures that realize the function");
  int disagreeing = 0;
  for (const test::EqualRippleDesign& f : functions) {
    const int NZ = static_cast<int>(f.zeros.size());
    if (NZ + f.M > most_codes) continue;
    for (bool doubly : {false, true}) {
      SCOPED_TRACE("NZ " + std::to_string(NZ) + ", M " + std::to_string(f.M) +
                   (doubly ? ", doubly" : ", singly") + " terminated");
      Realizer realizer(f, doubly);
      std::string realizing;
      for (const std::vector<int>& codes : all_sequences(NZ + f.M)) {
        const std::optional<std::string> refusal =
            structure_refusal(NZ, f.M, doubly, codes);
        const std::optional<bool> agrees = realizer.agrees(codes);
        if (agrees == std::optional<bool>(false)) ++disagreeing;
        EXPECT_EQ(agrees == std::optional<bool>(true), !refusal)
            << "--structure " << comma_list(codes) << ": "
            << (agrees ? (*agrees ? "agrees" : "disagrees")
                       : "no removal order gives every element above 0")
            << "; " << refusal.value_or("accepted");
        if (!refusal) realizing += " " + comma_list(codes);
      }
      EXPECT_EQ(realizing.empty(), function_refusal(NZ, f.M, doubly).has_value());
      std::printf("%-3d %-2d %-6s%s\n", NZ, f.M, doubly ? "double" : "single",
                  realizing.empty() ? " none" : realizing.c_str());
    }
  }
  // The refused sequences are refused for a loss that disagrees too, not
  // only for elements that no removal order makes positive.
  EXPECT_GT(disagreeing, least_disagreeing);
}

// The command's refusals: one line each, beginning with the structure as
// given, naming the cause, and ending with a structure that is accepted.
TEST(Realizability, EachRefusalNamesItsCauseAndAStructureThatDoes) {
  struct Case {
    int NZ, M;
    bool doubly;
    std::vector<int> codes;
    const char* cause;
  };
  const Case cases[] = {
      {2, 1, true, {3, 1, 1}, "doubly terminated it must end in 2 or 3"},
      {1, 2, true, {2, 3, 1}, "doubly terminated it must end in 2 or 3"},
      {2, 1, true, {1, 1}, "2 codes for 3 sections (2 codes 1 for the "
                           "finite zeros, 1 code 2 or 3)"},
      {0, 4, false, {2, 3, 2, 3, 2}, "5 codes for 4 sections"},
      {2, 1, false, {1, 4, 1}, "code 4 (section 2) is none of 1, 2, 3"},
      {2, 1, false, {1, -1, 1}, "code -1 (section 2)"},
      {2, 1, false, {1, 2, 3}, "1 code 1, but the function has 2 finite zeros"},
      {1, 2, false, {2, 2, 1}, "the shunt C of section 1 (code 2) must be "
                               "followed by a series L"},
      {1, 2, false, {3, 3, 1}, "section 1 ends in a series L: the next"},
      {1, 2, true, {1, 3, 2}, "section 1 ends in a series tank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("--structure " + comma_list(c.codes));
    const std::optional<std::string> r =
        structure_refusal(c.NZ, c.M, c.doubly, c.codes);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->find('\n'), std::string::npos) << *r;
    EXPECT_NE(r->find(c.cause), std::string::npos) << *r;
    EXPECT_EQ(r->rfind(quantity("structure") + " " + comma_list(c.codes) + ": ", 0), 0u) << *r;
    const std::string cure = "; give e.g. " + comma_list(default_codes(c.NZ, c.M));
    EXPECT_EQ(r->substr(r->size() - std::min(r->size(), cure.size())), cure)
        << *r;
  }
  // The fifth-order example of the command: 3,1,1 refused doubly terminated,
  // with 1,1,2 as the cure, and accepted singly terminated.
  EXPECT_EQ(structure_refusal(2, 1, true, {3, 1, 1}),
            quantity("structure") +
                " 3,1,1: doubly terminated it must end in 2 or 3 (a "
                "last code 1 adds a zero at infinity); give e.g. 1,1,2");
  EXPECT_FALSE(structure_refusal(2, 1, false, {3, 1, 1}));
}

// Every refusal fits the command's one line (150 characters) for every
// function of order 2 to 25 and a structure of every kind of fault, one of
// thousands of codes too; where the cure does not fit, the line says to
// omit the option, which gives the default, accepted here.
TEST(Realizability, EveryRefusalFitsOneLine) {
  std::size_t longest = 0;
  for (int NZ = 0; NZ <= 9; ++NZ) {
    for (int M = 0; 2 * NZ + M <= 25; ++M) {
      if (2 * NZ + M < 2) continue;
      const std::vector<int> good = default_codes(NZ, M);
      std::vector<std::vector<int>> bad = {
          std::vector<int>(5000, 1), {}, good, good, good, good, good};
      bad[2].push_back(2);                      // one code too many
      if (!good.empty()) bad[3].back() = 7;     // no code
      if (!good.empty()) bad[4][0] = bad[4][0] == 1 ? 2 : 1;  // ones wrong
      if (M >= 1) bad[5][NZ] = 3;               // a 1 followed by a 3
      if (M >= 2) bad[6][NZ + 1] = 2;           // a 2 followed by a 2
      // The single elements first, ending in a 3, then the code-1 sections:
      // a tank at the load end.
      std::vector<int> tank_last;
      for (int i = 0; i < M; ++i) tank_last.push_back((M - i) % 2 == 1 ? 3 : 2);
      tank_last.insert(tank_last.end(), static_cast<std::size_t>(NZ), 1);
      bad.push_back(tank_last);
      for (bool doubly : {false, true}) {
        for (const std::vector<int>& codes : bad) {
          const auto r = structure_refusal(NZ, M, doubly, codes);
          if (!r) continue;
          longest = std::max(longest, r->size());
          EXPECT_LE(r->size(), 150u) << *r;
          EXPECT_EQ(r->find('\n'), std::string::npos) << *r;
          const bool cure_given = r->find("; give e.g. ") != std::string::npos;
          const bool cure_named =
              r->find("; omit " + quantity("structure") + " for the default") != std::string::npos;
          EXPECT_TRUE(cure_given || cure_named || function_refusal(NZ, M, doubly))
              << *r;
        }
      }
    }
  }
  std::printf("longest refusal: %zu characters\n", longest);
}

// M = 0 has no doubly terminated ladder of these sections and a singly
// terminated one; the default structure realizes every other function, at
// every size that the element slots hold, both ways.
TEST(Realizability, FunctionRefusalAndTheDefaultStructure) {
  for (int NZ = 1; NZ <= 9; ++NZ) {
    const auto r = function_refusal(NZ, 0, true);
    ASSERT_TRUE(r) << NZ;
    EXPECT_NE(r->find(quantity("termination") + " single"), std::string::npos) << *r;
    EXPECT_NE(r->find(quantity("infinity") + " 1 or 2"), std::string::npos) << *r;
    EXPECT_FALSE(function_refusal(NZ, 0, false)) << NZ;
    // Whatever the structure: the function's refusal, not the structure's.
    EXPECT_EQ(structure_refusal(NZ, 0, true, default_codes(NZ, 0)), r);
    EXPECT_EQ(structure_refusal(NZ, 0, true, {2}), r);
  }
  EXPECT_TRUE(function_refusal(0, 0, false));
  EXPECT_TRUE(function_refusal(-1, 3, false));
  EXPECT_TRUE(function_refusal(2, -1, true));
  EXPECT_TRUE(default_codes(-1, 2).empty());

  for (int NZ = 0; NZ <= 9; ++NZ) {
    for (int M = 0; 2 * NZ + M <= kSlotSize; ++M) {
      for (bool doubly : {false, true}) {
        if (function_refusal(NZ, M, doubly)) continue;
        const std::vector<int> codes = default_codes(NZ, M);
        EXPECT_FALSE(structure_refusal(NZ, M, doubly, codes))
            << NZ << " " << M << " " << doubly;
        // And REALIZ's own check takes it.
        Structure s;
        for (int c : codes) {
          ++s.items;
          s.CODE[s.items] = Real(c);
        }
        if (s.items <= kCodeSize) {
          EXPECT_TRUE(valid_structure(s, static_cast<Count>(NZ + M),
                                      static_cast<Count>(NZ)))
              << comma_list(codes);
        }
      }
    }
  }
}

}  // namespace
}  // namespace zl
