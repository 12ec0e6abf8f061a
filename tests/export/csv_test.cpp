#include "export/csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/failure.h"

namespace zl {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(CsvTest, HeaderRowsTwelveDigitsAndInfinities) {
  const std::vector<double> f = {1000.0 / 3, 2.45e9, 1e-3};
  ResponseColumns rows;
  rows.insertion_loss_db = {0.123456789012345, kInf, 0};
  rows.return_loss_db = {kInf, 1e-20, -kInf};
  rows.group_delay_s = {1.23456789e-9, std::nan(""), -2.5};
  EXPECT_EQ(csv_text(f, rows),
            "frequency_hz,insertion_loss_db,return_loss_db,group_delay_s\n"
            "333.333333333,0.123456789012,inf,1.23456789e-09\n"
            "2450000000,inf,1e-20,nan\n"
            "0.001,0,-inf,-2.5\n");
  // Every field reads back with strtod, infinities included.
  std::istringstream lines(csv_text(f, rows));
  std::string line;
  std::getline(lines, line);
  for (std::size_t i = 0; std::getline(lines, line); ++i) {
    std::istringstream fields(line);
    std::string field;
    std::vector<double> v;
    while (std::getline(fields, field, ',')) v.push_back(std::strtod(field.c_str(), nullptr));
    ASSERT_EQ(v.size(), 4u) << line;
    EXPECT_NEAR(v[0] / f[i], 1, 1e-11) << line;
    EXPECT_EQ(v[1] == kInf, rows.insertion_loss_db[i] == kInf) << line;
    EXPECT_EQ(v[2] == -kInf, rows.return_loss_db[i] == -kInf) << line;
  }
  EXPECT_EQ(csv_text({}, {}),
            "frequency_hz,insertion_loss_db,return_loss_db,group_delay_s\n");
}

TEST(CsvTest, RefusesColumnsOfAnotherLength) {
  ResponseColumns rows{{1, 2}, {1, 2}, {1, 2}, {}};
  EXPECT_NO_THROW(csv_text({1, 2}, rows));
  for (auto column : {&ResponseColumns::insertion_loss_db,
                      &ResponseColumns::return_loss_db,
                      &ResponseColumns::group_delay_s}) {
    ResponseColumns bad = rows;
    (bad.*column).pop_back();
    EXPECT_THROW(csv_text({1, 2}, bad), Failure);
    (bad.*column).assign(3, 0.0);
    EXPECT_THROW(csv_text({1, 2}, bad), Failure);
  }
}

}  // namespace
}  // namespace zl
