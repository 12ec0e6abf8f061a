// The 113-bit ladders of `zladder` against the closed-form equal-ripple
// prototypes (tests/support/prototype.h, evaluated in Real113): orders 2 to
// 25 at five ripples, 1 ohm and an edge of 1 rad/s, so that every element
// value is its g-value; the load of the even orders too. The runs are
// in-process runs of the command's entry point.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cli/zladder_app.h"
#include "tests/cli/zladder_harness.h"
#include "tests/support/prototype.h"

namespace zl::test {
namespace {

// The JSON doubles hold the 113-bit values to 1.1e-16; a run in fewer bits
// (or with a less exact scale) strays further at the high orders.
constexpr long double kRel = 4e-16L;

struct Ripple {
  int hundredths;  // the ripple in hundredths of a dB
  std::string text;
};

void PrintTo(const Ripple& r, std::ostream* os) { *os << r.text << " dB"; }

// The ripple as the command reads its text: correctly rounded to 113 bits.
Real113 ripple_of(const Ripple& r) { return Real113(r.hundredths) / Real113(100); }

nlohmann::json run_json(const Args& args) {
  std::vector<std::string> all = {"zladder"};
  all.insert(all.end(), args.begin(), args.end());
  std::ostringstream out, err;
  const int status = run_zladder(all, out, err);
  EXPECT_EQ(status, 0) << err.str();
  EXPECT_EQ(err.str(), "");
  return status == 0 ? parsed_json(out.str()) : nlohmann::json();
}

void expect_rel(long double got, long double want, const std::string& what) {
  EXPECT_LE(std::fabs(got - want), kRel * std::fabs(want))
      << what << ": " << static_cast<double>(got) << " vs " << static_cast<double>(want)
      << " (relative " << static_cast<double>((got - want) / want) << ")";
}

// Elements k = 1..n of the structure 2,3,2,3,...: C1, L2, C3, ... with the
// values g[1..n].
template <class G>
void expect_g_values(const nlohmann::json& j, int n, const G& g) {
  ASSERT_EQ(j.at("precision"), 113);
  ASSERT_EQ(j.at("order"), n);
  const nlohmann::json& e = j.at("elements");
  ASSERT_EQ(e.size(), static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) {
    const nlohmann::json& x = e[static_cast<std::size_t>(k - 1)];
    const bool shunt = k % 2 == 1;
    EXPECT_EQ(x.at("name"), (shunt ? "C" : "L") + std::to_string(k));
    EXPECT_EQ(x.at("branch"), shunt ? "shunt" : "series");
    expect_rel(x.at("value").get<double>(),
               prototype_math::to_long_double(g[static_cast<std::size_t>(k)]),
               "g" + std::to_string(k));
  }
}

class PrototypeValuesTest : public testing::TestWithParam<Ripple> {};

TEST_P(PrototypeValuesTest, DoublyTerminatedDesignHasTheClosedFormValuesAndLoad) {
  const Ripple& r = GetParam();
  for (int n = 2; n <= 25; ++n) {
    SCOPED_TRACE("order " + std::to_string(n));
    const nlohmann::json j =
        run_json({"design", "--chebyshev", "--order", std::to_string(n), "--ripple",
                  r.text, "--edge", "1", "--unit", "R", "--impedance", "1",
                  "--precision", "113", "--terminations", "unequal", "--json"});
    if (!j.is_object()) continue;
    const auto p = doubly_terminated_prototype<Real113>(n, ripple_of(r));
    expect_g_values(j, n, p.g);
    EXPECT_EQ(j.at("termination"), "double");
    ASSERT_TRUE(j.at("load_ohms").is_number());
    expect_rel(j.at("load_ohms").get<double>(), prototype_math::to_long_double(p.load_r),
               "load");
    if (n % 2 == 0) {
      EXPECT_LT(j.at("load_ohms").get<double>(), 1);
    }
  }
}

TEST_P(PrototypeValuesTest, SinglyTerminatedSynthesisHasTheClosedFormValues) {
  const Ripple& r = GetParam();
  WorkFolder work;
  for (int n = 2; n <= 25; ++n) {
    SCOPED_TRACE("order " + std::to_string(n));
    const std::string name = "N" + std::to_string(n) + ".FIL";
    work.write(name, "0, " + std::to_string(n) + ", " + r.text + ", 1\n");
    const nlohmann::json j =
        run_json({"synth", (work.path() / name).string(), "--termination", "single",
                  "--unit", "rad/s", "--impedance", "1", "--precision", "113", "--json"});
    if (!j.is_object()) continue;
    const auto p = singly_terminated_prototype<Real113>(n, ripple_of(r));
    expect_g_values(j, n, p.g);
    EXPECT_EQ(j.at("termination"), "single");
    EXPECT_TRUE(j.at("load_ohms").is_null());
  }
}

const Ripple kRipples[] = {{1, "0.01"}, {10, "0.1"}, {50, "0.5"}, {100, "1"}, {300, "3"}};

std::string ripple_name(const testing::TestParamInfo<Ripple>& i) {
  return "Ripple" + std::to_string(i.param.hundredths) + "Hundredths";
}

INSTANTIATE_TEST_SUITE_P(Ripples, PrototypeValuesTest, testing::ValuesIn(kRipples),
                         ripple_name);

}  // namespace
}  // namespace zl::test
