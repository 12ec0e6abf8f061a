// The response table as comma-separated text.
#ifndef ZLADDER_EXPORT_CSV_H_
#define ZLADDER_EXPORT_CSV_H_

#include <string>
#include <vector>

namespace zl {

// The response at the frequencies of a table, one vector per column, all of
// the same length.
struct ResponseColumns {
  std::vector<double> insertion_loss_db;
  std::vector<double> return_loss_db;
  std::vector<double> group_delay_s;
  // With a delay equalizer: the cascade's group delay, a last column
  // equalized_group_delay_s; empty: none.
  std::vector<double> equalized_group_delay_s;
};

// The header line
//   frequency_hz,insertion_loss_db,return_loss_db,group_delay_s
// (and ",equalized_group_delay_s" with that column) and then one line per frequency, in the order given, each figure with 12
// significant digits (%.12g), every line ended by "\n". An infinite figure
// (the loss at a transmission zero, the return loss at a reflection zero) is
// written "inf" or "-inf" and a NaN "nan": the forms that spreadsheets, awk,
// Python's float() and the usual CSV readers of numeric libraries take for
// those values, where a large finite figure would be a wrong number and an
// empty field a missing one.
//
// Columns whose length differs from that of frequencies_hz are refused (bad
// input).
std::string csv_text(const std::vector<double>& frequencies_hz,
                     const ResponseColumns& rows);

}  // namespace zl

#endif  // ZLADDER_EXPORT_CSV_H_
