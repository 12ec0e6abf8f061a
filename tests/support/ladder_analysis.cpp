#include "tests/support/ladder_analysis.h"

#include <cmath>
#include <complex>
#include <limits>

namespace zl::test {

long double insertion_loss_db(const LadderNetwork& net, long double w) {
  if (!(net.source_r > 0)) raise_bad_input("Source resistance not above 0");
  if (net.far_end == FarEnd::kLoad && !(net.load_r > 0)) {
    raise_bad_input("Load resistance not above 0");
  }
  using Complex = std::complex<long double>;
  const Complex j(0, 1);

  // Voltage V and current I (towards the far end) at the far end, scaled so
  // that the output quantity is 1; then back through the elements to the
  // source: a shunt admittance adds Y*V to the current, a series impedance
  // adds Z*I to the voltage.
  Complex V, I;
  switch (net.far_end) {
    case FarEnd::kLoad:
      V = 1;
      I = 1 / net.load_r;
      break;
    case FarEnd::kOpen:
      V = 1;
      I = 0;
      break;
    case FarEnd::kShort:
      V = 0;
      I = 1;
      break;
  }
  for (auto it = net.elements.rbegin(); it != net.elements.rend(); ++it) {
    switch (it->kind) {
      case ElementKind::kShuntC:
        I += j * w * it->C * V;
        break;
      case ElementKind::kSeriesL:
        V += j * w * it->L * I;
        break;
      case ElementKind::kSeriesTank: {
        const long double d = 1 - w * w * it->L * it->C;
        if (d == 0) return std::numeric_limits<long double>::infinity();
        V += (j * w * it->L / d) * I;
        break;
      }
    }
  }
  const Complex Vs = V + net.source_r * I;
  const long double vs2 = std::norm(Vs);
  switch (net.far_end) {
    case FarEnd::kLoad:
      // Pmax / PL with PL = |V2|^2 / RL = 1 / RL.
      return 10 * std::log10(vs2 * net.load_r / (4 * net.source_r));
    case FarEnd::kOpen:
      return 10 * std::log10(vs2);
    case FarEnd::kShort:
      return 10 * std::log10(vs2 / (net.source_r * net.source_r));
  }
  return std::numeric_limits<long double>::quiet_NaN();
}

FarEnd natural_far_end(const std::vector<LadderElement>& elements) {
  if (elements.empty() || elements.back().kind == ElementKind::kShuntC) {
    return FarEnd::kOpen;
  }
  return FarEnd::kShort;
}

}  // namespace zl::test
