// The headers that cost most to parse in this project's translation units,
// compiled once per build into a precompiled header (target zl_pch) that the
// libraries and benchmarks reuse. Only third-party and standard headers:
// nothing of the project itself, so that editing a project header rebuilds
// what includes it and not the precompiled header.
//
// Parse times with g++ -O2 -g (-fsyntax-only, one header alone):
// cpp_bin_float 1.4 s, cpp_int 1.0 s, ellint_1 0.6 s, Boost.Math constants
// 0.5 s; with this header precompiled a test of the Real compiles in 2.5 s
// instead of 4.2 s. CLI11 and nlohmann-json are left out: each of their
// users would still pay 0.5 s (CLI11 3.5 s) for them, precompiled, since they
// define objects and functions that every translation unit emits.
#ifndef ZLADDER_CMAKE_PCH_ZL_PCH_H_
#define ZLADDER_CMAKE_PCH_ZL_PCH_H_

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/math/constants/constants.hpp>
#include <boost/math/special_functions/ellint_1.hpp>
#include <boost/math/special_functions/jacobi_elliptic.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <boost/multiprecision/cpp_int.hpp>

#endif  // ZLADDER_CMAKE_PCH_ZL_PCH_H_
