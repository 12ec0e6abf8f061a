#include "design/handbook_index.h"

#include <boost/math/constants/constants.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>

#include "common/failure.h"
#include "common/quantity_name.h"
#include "design/option_values.h"

namespace zl {

namespace {

// 160 bits: the one rounding to 113 bits is then the only one that shows.
using Wide = boost::multiprecision::number<
    boost::multiprecision::cpp_bin_float<160, boost::multiprecision::digit_base_2>,
    boost::multiprecision::et_off>;

Wide wide(const Real113& x) { return Wide(x.backend()); }

Real113 rounded(const Wide& x) {
  return Real113::from_backend(Real113::Backend(x));
}

}  // namespace

Real113 ripple_of_reflection(const std::string& text) {
  const Real113 percent = real_option<Real113>(quantity("reflection"), text);
  if (!(percent > Real113(0) && percent < Real113(100))) {
    raise_bad_input(quantity("reflection") + ": " + shown_value(text) +
                    " is not inside (0, 100): a reflection coefficient in percent");
  }
  const Wide rho = wide(percent) / 100;
  return rounded(-10 * boost::multiprecision::log10(1 - rho * rho));
}

Real113 stop_ratio_of_theta(const std::string& text) {
  const Real113 degrees = real_option<Real113>(quantity("theta"), text);
  if (!(degrees > Real113(0) && degrees < Real113(90))) {
    raise_bad_input(quantity("theta") + ": " + shown_value(text) +
                    " is not inside (0, 90): a modular angle in degrees");
  }
  const Wide radians = wide(degrees) * boost::math::constants::pi<Wide>() / 180;
  return rounded(1 / boost::multiprecision::sin(radians));
}

std::vector<double> stop_edges_of_ratio(FilterType type,
                                        const std::vector<double>& edges_hz,
                                        const Real113& ratio) {
  const long double r = ratio.backend().convert_to<long double>();
  if (type == FilterType::kHighPass) {
    if (edges_hz.size() != 1) return {};
    return {static_cast<double>(edges_hz[0] / r)};
  }
  if (edges_hz.size() != 2 || !(edges_hz[0] > 0 && edges_hz[1] > edges_hz[0])) {
    return {};
  }
  const long double f1 = edges_hz[0], f2 = edges_hz[1];
  const long double centre_squared = f1 * f2;
  const long double width = type == FilterType::kBandPass ? r * (f2 - f1) : (f2 - f1) / r;
  const long double f4 = (width + std::sqrt(width * width + 4 * centre_squared)) / 2;
  return {static_cast<double>(centre_squared / f4), static_cast<double>(f4)};
}

}  // namespace zl
