// A time response as comma-separated text.
#ifndef ZLADDER_EXPORT_TIME_CSV_H_
#define ZLADDER_EXPORT_TIME_CSV_H_

#include <string>
#include <vector>

namespace zl {

// The header line "time_s,<column>" and one line per time, each figure with
// 12 significant digits (%.12g), every line ended by "\n". column: letters,
// digits and '_' only, and values as many as times (else bad input).
std::string time_csv_text(const std::vector<double>& times_s, const std::string& column,
                          const std::vector<double>& values);

}  // namespace zl

#endif  // ZLADDER_EXPORT_TIME_CSV_H_
