#include "export/time_csv.h"

#include <cctype>
#include <cstdio>

#include "common/failure.h"

namespace zl {

std::string time_csv_text(const std::vector<double>& times_s, const std::string& column,
                          const std::vector<double>& values) {
  if (values.size() != times_s.size()) raise_bad_input("a time table needs one value per time");
  bool word = !column.empty();
  for (const char c : column) word = word && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
  if (!word) raise_bad_input("a time table's column is named by letters, digits and '_'");
  std::string text = "time_s," + column + "\n";
  char line[64];
  for (std::size_t i = 0; i < times_s.size(); ++i) {
    std::snprintf(line, sizeof line, "%.12g,%.12g\n", times_s[i], values[i]);
    text += line;
  }
  return text;
}

}  // namespace zl
