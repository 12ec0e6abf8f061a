/*
 * Lays out a finished design as text: the counts, then a table of zeros built row by row from
 * padded columns, then the optional loss and the warnings.
 */
#include "dialogue/approx_report.h"

#include <cstddef>
#include <string>

#include "approx/figures.h"
#include "common/numeric_template.h"

namespace zl {

namespace {

constexpr const char* kShapeLine =
    "ORDER ##     FINITE ZEROS ##     ZEROS AT INFINITY ##";
// The words start at columns 1, 8, 30 and 52. A row's 7-character number field and two padded
// columns of 22 put its figures at 8, 30 and 52, so heading, row template and kColumn must change
// together.
constexpr const char* kZeroHeading =
    "ZERO   FREQUENCY             NORMALIZED            Z";
// A zero's number, then each figure left-aligned in a column this wide (a
// 16-digit figure with its point and an exponent takes 21 characters).
constexpr std::size_t kColumn = 22;

// Text already kColumn long or longer is returned uncut: no digit is lost, but the next figure
// then follows without a blank.
std::string column(std::string text) {
  if (text.size() < kColumn) text.append(kColumn - text.size(), ' ');
  return text;
}

std::string zero_row(const ApproxDesign& d, std::size_t i) {
  std::string row = render_template(" ##    ", {static_cast<int>(i + 1)});
  row += column(figure_text(d.frequency[i]));
  row += column(figure_text(d.omega[i]));
  row += figure_text(d.z[i]);
  return row;
}

}  // namespace

void print_design_report(Console& console, const ApproxDesign& design) {
  console.print_line();
  console.print_line(render_template(
      kShapeLine,
      {design.order, design.finite_zeros, design.zeros_at_infinity}));
  // The table's length is that of z, so frequency and omega must hold at least as many entries.
  if (!design.z.empty()) {
    console.print_line();
    console.print_line(kZeroHeading);
    for (std::size_t i = 0; i < design.z.size(); ++i) {
      console.print_line(zero_row(design, i));
    }
  }
  if (design.min_stopband_loss_db) {
    console.print_line();
    console.print_line("LEAST STOP BAND LOSS = " +
                       fixed_text(*design.min_stopband_loss_db, 4) + " DB");
  }
  for (const std::string& w : design.warnings) {
    console.print_line("WARNING: " + w);
  }
}

}  // namespace zl
