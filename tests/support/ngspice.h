// Running ngspice on a deck in batch mode and reading the rows that its
// wrdata command wrote: the independent judge of the decks' circuits.
#ifndef ZLADDER_TESTS_SUPPORT_NGSPICE_H_
#define ZLADDER_TESTS_SUPPORT_NGSPICE_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace zl::test {

inline bool have_ngspice() {
  return std::system("ngspice -v > /dev/null 2>&1") == 0;
}

// The text in single quotes for the shell.
inline std::string shell_quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct LossRow {
  double hz = 0, db = 0;
};

struct NgspiceRun {
  std::vector<LossRow> rows;
  std::string log;  // ngspice's standard output and error
};

struct NgspiceTable {
  std::vector<std::vector<double>> rows;  // one value per column
  std::string log;
};

// Runs `ngspice -b deck` with the current folder `run_in` and reads the
// data file `data` that its wrdata writes: a header of the column names
// `columns`, then one row per point. A failed run, a header of other names,
// or no row is a test failure.
inline NgspiceTable run_ngspice_table(const std::filesystem::path& run_in,
                                      const std::filesystem::path& deck,
                                      const std::filesystem::path& data,
                                      const std::vector<std::string>& columns) {
  const std::filesystem::path log = deck.string() + ".log";
  const std::string cmd = "cd " + shell_quoted(run_in.string()) +
                          " && timeout 120 ngspice -b " +
                          shell_quoted(deck.string()) + " > " +
                          shell_quoted(log.string()) + " 2>&1";
  const int status = std::system(cmd.c_str());
  NgspiceTable t;
  t.log = read_file(log);
  EXPECT_EQ(status, 0) << t.log;
  std::ifstream f(data);
  std::string header;
  std::getline(f, header);
  std::istringstream words(header);
  std::vector<std::string> names;
  for (std::string w; words >> w;) names.push_back(w);
  EXPECT_EQ(names, columns) << data << ": " << header;
  for (std::string line; std::getline(f, line);) {
    std::istringstream values(line);
    std::vector<double> row;
    for (double v; values >> v;) row.push_back(v);
    if (row.size() == columns.size()) t.rows.push_back(row);
  }
  EXPECT_FALSE(t.rows.empty()) << data << "\n" << t.log;
  return t;
}

// The same for the decks as written: "frequency il_db".
inline NgspiceRun run_ngspice(const std::filesystem::path& run_in,
                              const std::filesystem::path& deck,
                              const std::filesystem::path& data) {
  const NgspiceTable t =
      run_ngspice_table(run_in, deck, data, {"frequency", "il_db"});
  NgspiceRun run;
  run.log = t.log;
  for (const std::vector<double>& row : t.rows) run.rows.push_back({row[0], row[1]});
  return run;
}

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SUPPORT_NGSPICE_H_
