// Standard values of the IEC 60063 series E6 to E192.
//
// Each series is its table of significant figures for one decade, written
// out as the standard lists them: E6, E12 and E24 with two digits (and the
// historical values 2.7, 3.0, 3.3, 3.6, 3.9, 4.3, 4.7 and 8.2 where the
// rounded formula 10^(i/24) gives others), E48, E96 and E192 with three
// (9.20 in E192 where the formula gives 9.19).
#ifndef ZLADDER_ANALYSIS_ESERIES_H_
#define ZLADDER_ANALYSIS_ESERIES_H_

#include <string>
#include <vector>

namespace zl {

enum class ESeries { kE6, kE12, kE24, kE48, kE96, kE192 };

// "E6", "E12", "E24", "E48", "E96" or "E192" (exactly; else bad input).
ESeries parse_eseries(const std::string& name);
const char* eseries_name(ESeries series);

// The significant figures of one decade as integers, increasing from 10
// (two-digit series) or 100 (three-digit series).
const std::vector<int>& eseries_figures(ESeries series);

// 2 for E6 to E24, 3 for E48 to E192.
int eseries_digits(ESeries series);

// The standard value nearest to value > 0 (finite; else bad input) on a log
// scale, in whatever decade: of the neighbours lo <= value < hi (across a
// decade boundary, 8.2 and 10 in E12), hi when value lies at or above their
// geometric midpoint sqrt(lo*hi), else lo. A value within a relative
// tie_tolerance of the midpoint counts as on it and goes up, so that a
// midpoint computed in floating point rounds the same way as the exact one.
// The result is the double nearest to figure * 10^exponent; one beyond the
// range of a double (or below its least value) is bad input.
double nearest_standard_value(double value, ESeries series,
                              double tie_tolerance = 1e-12);

// The standard values around value > 0 (finite; else bad input), in
// increasing order: the `below` greatest that lie under it and the `above`
// least at or above it, in whatever decades (below, above from 0 to 24).
// The nearest standard value is one of them whenever both counts are at
// least 1. Values beyond the range of a double are left out.
std::vector<double> standard_neighbours(double value, ESeries series, int below, int above);

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_ESERIES_H_
