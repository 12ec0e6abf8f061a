/*
 * Turns a low-pass design given as decimal text into a ladder network, and separately computes
 * that design's loss from closed formulas. Realization runs mode synthesis, writes the result as
 * DAT1 text, reads it back, then makes a first pass whose ladder the load-ratio pass needs. The
 * loss calculation uses none of those steps, so it stays an independent reference.
 */
#include "tests/support/elliptic_design.h"

#include <cmath>
#include <limits>
#include <optional>

#include "analysis/assign_nodes.h"
#include "common/data_file.h"
#include "modes/mode_synthesis.h"
#include "modes/termination.h"
#include "realiz/intake.h"
#include "realiz/realization.h"
#include "realiz/structure.h"
#include "tests/support/realized_ladder.h"
#include "tests/test_util.h"

namespace zl::test {

Network realize_design(const EqualRippleDesign& d) {
  Specification spec;
  spec.NZ = static_cast<Count>(d.zeros.size());
  // Zeros keep their order but move up one place, since the specification is filled from index 1.
  for (std::size_t k = 0; k < d.zeros.size(); ++k) {
    spec.ZEROS[k + 1] = real_of(d.zeros[k]);
  }
  spec.M = static_cast<Count>(d.M);
  spec.AMAX = real_of(d.amax);
  spec.WP = Real(1);
  const ModeSynthesis<Real> modes = synthesize_modes(spec, [](const auto&) {});
  const std::string text = dat1_text(modes.imp, Count{2}, spec);
  // Each call parses the text from its start, so the load-ratio pass gets fresh data.
  auto read = [&] {
    DataReader in("DAT1.FIL", text);
    return read_dat1(in);
  };
  const Dat1 first_data = read();
  const Structure s = parse_codes(d.structure);
  if (!valid_structure(s, section_count(first_data), first_data.NZ)) {
    raise_bad_input("Structure " + d.structure + " does not fit the design");
  }
  const Ladder<Real> first = realize_first_pass(first_data, s);
  const Real ratio = realize_load_ratio(read(), s, first);
  Network net = network_from_slots(first.CN, first.LN, slot_count(first_data),
                                   std::optional<Real>(ratio));
  assign_nodes(net);
  return net;
}

long double design_loss_db(const EqualRippleDesign& d, long double w) {
  const long double eps2 = std::expm1(std::stold(d.amax) * std::log(10.0L) / 10);
  std::vector<long double> z;
  for (const std::string& text : d.zeros) z.push_back(std::stold(text));
  if (w <= 1) {
    // At w = 0 each arctangent is pi/2: with two zeros and M = 1, phi is 5*pi/2, its cosine 0 and
    // the loss 0 dB. At w = 1, y and phi are 0 and the loss is amax.
    const long double y = w == 0 ? std::numeric_limits<long double>::infinity()
                                 : std::sqrt((1 - w) * (1 + w)) / w;
    long double phi = d.M * std::atan(y);
    for (long double zi : z) phi += 2 * std::atan(y / zi);
    const long double c = std::cos(phi);
    return 10 * std::log10(1 + eps2 * c * c);
  }
  const long double zw = std::sqrt((w - 1) * (w + 1)) / w;
  long double g = d.M * std::log((1 + zw) / (1 - zw));
  for (long double zi : z) {
    // On an exact zero the logarithm below would divide by 0.
    if (zi == zw) return std::numeric_limits<long double>::infinity();
    g += 2 * std::log((zi + zw) / std::fabs(zi - zw));
  }
  const long double c = std::cosh(g / 2);
  return 10 * std::log10(1 + eps2 * c * c);
}

EqualRippleDesign elliptic5() { return {{"0.9", "0.7"}, 1, "0.1", "1,1,2"}; }

}  // namespace zl::test
