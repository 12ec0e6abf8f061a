#include "export/csv.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "common/failure.h"

namespace zl {

namespace {

// %.12g, with the infinities and NaN spelled the same on every platform.
void append_figure(std::string& out, double x) {
  if (std::isnan(x)) {
    out += "nan";
  } else if (std::isinf(x)) {
    out += x > 0 ? "inf" : "-inf";
  } else {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.12g", x);
    out += buf;
  }
}

void check_length(const char* column, std::size_t length, std::size_t rows) {
  if (length != rows) {
    raise_bad_input(std::string("CSV table: ") + column + " has " +
                    std::to_string(length) + " values for " +
                    std::to_string(rows) + " frequencies");
  }
}

}  // namespace

std::string csv_text(const std::vector<double>& frequencies_hz,
                     const ResponseColumns& rows) {
  const std::size_t n = frequencies_hz.size();
  check_length("insertion_loss_db", rows.insertion_loss_db.size(), n);
  check_length("return_loss_db", rows.return_loss_db.size(), n);
  check_length("group_delay_s", rows.group_delay_s.size(), n);
  const bool equalized = !rows.equalized_group_delay_s.empty();
  if (equalized) check_length("equalized_group_delay_s", rows.equalized_group_delay_s.size(), n);
  std::string out = "frequency_hz,insertion_loss_db,return_loss_db,group_delay_s";
  out += equalized ? ",equalized_group_delay_s\n" : "\n";
  for (std::size_t i = 0; i < n; ++i) {
    append_figure(out, frequencies_hz[i]);
    out += ',';
    append_figure(out, rows.insertion_loss_db[i]);
    out += ',';
    append_figure(out, rows.return_loss_db[i]);
    out += ',';
    append_figure(out, rows.group_delay_s[i]);
    if (equalized) {
      out += ',';
      append_figure(out, rows.equalized_group_delay_s[i]);
    }
    out += '\n';
  }
  return out;
}

}  // namespace zl
