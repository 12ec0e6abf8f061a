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

// Runs `ngspice -b deck` with the current folder `run_in` and reads the
// data file `data` it writes: a header "frequency il_db", then one row per
// point. A failed run, a header of other names, or no row is a test
// failure.
inline NgspiceRun run_ngspice(const std::filesystem::path& run_in,
                              const std::filesystem::path& deck,
                              const std::filesystem::path& data) {
  const std::filesystem::path log = deck.string() + ".log";
  const std::string cmd = "cd " + shell_quoted(run_in.string()) +
                          " && timeout 120 ngspice -b " +
                          shell_quoted(deck.string()) + " > " +
                          shell_quoted(log.string()) + " 2>&1";
  const int status = std::system(cmd.c_str());
  NgspiceRun run;
  run.log = read_file(log);
  EXPECT_EQ(status, 0) << run.log;
  std::ifstream f(data);
  std::string header;
  std::getline(f, header);
  std::istringstream words(header);
  std::string w1, w2, w3;
  words >> w1 >> w2;
  EXPECT_EQ(w1, "frequency") << data << ": " << header;
  EXPECT_EQ(w2, "il_db") << data << ": " << header;
  EXPECT_FALSE(words >> w3) << header;
  LossRow r;
  while (f >> r.hz >> r.db) run.rows.push_back(r);
  EXPECT_FALSE(run.rows.empty()) << data << "\n" << run.log;
  return run;
}

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SUPPORT_NGSPICE_H_
