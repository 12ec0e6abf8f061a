// A design given as the rows of the tests' tables write it: the type, the
// ripple and loss as typed, the edges in hertz, a fixed order or none, and
// the ladder's terminations and form; and the request it stands for.
#ifndef ZLADDER_TESTS_SUPPORT_DESIGN_CASES_H_
#define ZLADDER_TESTS_SUPPORT_DESIGN_CASES_H_

#include <ostream>
#include <vector>

#include "analysis/band_plan.h"
#include "design/design.h"
#include "design/option_values.h"

namespace zl::test {

struct DesignCase {
  const char* name;
  FilterType type;
  const char* ripple;
  std::vector<double> edges, stops;  // Hz (low-pass: edge and stop band)
  const char* loss;                  // "" for a fixed order
  int order;                         // 0: searched
  bool chebyshev;                    // with an order: every zero at infinity
  Termination termination;
  const char* ohms;
  LadderForm form = LadderForm::kPi;
};

// gtest names a case by its name, not its bytes.
inline void PrintTo(const DesignCase& c, std::ostream* os) { *os << c.name; }

inline DesignRequest design_case_request(const DesignCase& c) {
  DesignRequest r;
  r.type = c.type;
  r.approx.ripple_db = real_option<Real113>("ripple", c.ripple);
  if (c.type == FilterType::kLowPass) {
    r.approx.edge = Real113(static_cast<int>(c.edges[0]));
    r.approx.stopband = Real113(static_cast<int>(c.stops[0]));
  } else {
    r.edges_hz = c.edges;
    r.stop_edges_hz = c.stops;
  }
  if (*c.loss) r.approx.loss_db = real_option<Real113>("loss", c.loss);
  if (c.order) r.approx.order = c.order;
  if (c.chebyshev) r.response = ResponseKind::kChebyshev;
  r.ladder.termination = c.termination;
  r.ladder.impedance = c.ohms;
  r.ladder.form = c.form;
  return r;
}

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SUPPORT_DESIGN_CASES_H_
