#include "cli/frequency_unit.h"

#include <boost/math/constants/constants.hpp>

#include "common/failure.h"

namespace zl {

std::string unit_letter(const std::string& v) {
  if (v == "rad/s" || v == "R" || v == "r") return "R";
  if (v == "Hz" || v == "H" || v == "h") return "H";
  if (v == "kHz" || v == "K" || v == "k") return "K";
  if (v == "MHz" || v == "M" || v == "m") return "M";
  raise_bad_input("--unit \"" + v + "\" is none of rad/s, Hz, kHz, MHz (or R, H, K, M)");
}

std::string unit_name(const std::string& letter) {
  if (letter == "R") return "rad/s";
  if (letter == "K") return "kHz";
  if (letter == "M") return "MHz";
  return "Hz";
}

double hertz_per_unit(const std::string& letter) {
  if (letter == "R") return 0.5 / boost::math::constants::pi<double>();
  if (letter == "K") return 1e3;
  if (letter == "M") return 1e6;
  return 1;
}

}  // namespace zl
