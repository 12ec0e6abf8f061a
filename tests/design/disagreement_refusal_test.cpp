// The refusal of a ladder whose check disagrees: at 56 bits it points to
// --precision 113; at 113 bits it never does, and names the cause that no
// precision mends (the structure given, else the function), with by how
// much; and it stays one line that the command shows uncut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/quantity_name.h"
#include "design/design.h"

namespace zl {
namespace {

// A disagreeing ladder of order 20 with the longest structure of that
// order: the longest line.
DesignOutput disagreeing(Precision p) {
  DesignOutput d;
  d.synthesis.precision = p;
  d.synthesis.order = 20;
  d.synthesis.NZ = 9;
  d.synthesis.M = 2;
  d.synthesis.structure = {1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3};
  d.check.agrees = false;
  d.check.pass_min_db = 0;
  d.check.pass_max_db = 0.6123;
  d.check.expected_pass_max_db = 0.1;
  d.check.stop_min_db = 80;
  d.check.expected_stop_min_db = 80.2;
  return d;
}

TEST(DisagreementRefusalTest, NamesThePrecisionOnlyAt56Bits) {
  EXPECT_NE(
      disagreement_refusal(disagreeing(Precision::k56), false).find(quantity("precision") + " 113"),
      std::string::npos);
  struct Case {
    bool structure_given;
    std::string cause;
  };
  for (const Case& c : {Case{true, "structure 1,1,1,1,1,1,1,1,1,2,3 cannot realize"},
                        Case{false, "cannot realize it (order 20, 2 at infinity)"}}) {
    const std::string line = disagreement_refusal(disagreeing(Precision::k113),
                                                  c.structure_given);
    EXPECT_EQ(line.find("precision"), std::string::npos) << line;
    EXPECT_NE(line.find(c.cause), std::string::npos) << line;
    // The greatest difference: the pass band's top, 0.5123 dB.
    EXPECT_NE(line.find("off the design by 0.512 dB at 113 bits"), std::string::npos) << line;
    EXPECT_LE(line.size(), 150u) << line;
  }
}

// The advice names only what the run takes: --zeros and --infinity for an
// elliptic design alone (the other responses refuse them), the file for synth.
TEST(DisagreementRefusalTest, AdvisesOnlyOptionsTheRunTakes) {
  struct Case {
    const char* command;
    ResponseKind response;
    std::string advice;
  };
  const std::string order = "change " + quantity("order") + " or the edges";
  for (const Case& c : {Case{"design", ResponseKind::kElliptic,
                             "change " + quantity("zeros") + " or " + quantity("infinity")},
                        Case{"design", ResponseKind::kInverseChebyshev, order},
                        Case{"design", ResponseKind::kChebyshev, order},
                        Case{"synth", ResponseKind::kElliptic, "change the file's zeros"}}) {
    DesignOutput d = disagreeing(Precision::k113);
    d.command = c.command;
    d.response = c.response;
    const std::string line = disagreement_refusal(d, false);
    EXPECT_NE(line.find(c.advice), std::string::npos) << line;
    if (c.response != ResponseKind::kElliptic || d.command == "synth") {
      EXPECT_EQ(line.find(quantity("zeros")), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace zl
