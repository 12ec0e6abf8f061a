// Helpers of the whole-run tests of `zladder`: running the built command
// with arguments in a work folder, reading its JSON, and running ngspice on
// the decks it writes.
#ifndef ZLADDER_TESTS_CLI_ZLADDER_HARNESS_H_
#define ZLADDER_TESTS_CLI_ZLADDER_HARNESS_H_

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "export/netlist.h"
#include "tests/support/ngspice.h"
#include "tests/support/process.h"

namespace zl::test {

using Args = std::vector<std::string>;

// Runs the built zladder with `args` (the subcommand first) in `dir`, which
// then holds only what zladder writes.
inline ProcessResult run_zladder_in(const std::filesystem::path& dir,
                                    const Args& args, int timeout_seconds = 120) {
  return run_program(bin("zladder"), args, dir, "", timeout_seconds);
}

// The value that follows `option` in `args`, if any.
inline std::optional<std::string> option_of(const Args& args,
                                            const std::string& option) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == option) return args[i + 1];
  }
  return std::nullopt;
}

inline bool has_flag(const Args& args, const std::string& flag) {
  for (const std::string& a : args) {
    if (a == flag) return true;
  }
  return false;
}

// Hertz per unit of the --unit names.
inline double hertz_per(const std::string& unit) {
  if (unit == "rad/s" || unit == "R") return 1 / (2 * 3.14159265358979323846);
  if (unit == "kHz" || unit == "K") return 1e3;
  if (unit == "MHz" || unit == "M") return 1e6;
  return 1;
}

// The decimal numbers of a comma-separated list.
inline std::vector<double> numbers_of(const std::string& text) {
  std::vector<double> v;
  std::stringstream s(text);
  std::string item;
  while (std::getline(s, item, ',')) v.push_back(std::stod(item));
  return v;
}

// Whether a message of zladder names the internals instead of the trade's
// words: the interactive programs' symbols (AMIN, AMAX, WP, WS, NZ, M = n)
// or their names.
inline bool names_internals(const std::string& message) {
  static const std::regex internal(R"(\b(AMIN|AMAX|WS|WP|NZ|MODES|REALIZ|APPROX)\b|\bM =)");
  return std::regex_search(message, internal);
}

inline nlohmann::json parsed_json(const std::string& text) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << "not JSON:\n" << text;
  return j;
}

// ---- ngspice.

// Runs ngspice in batch mode on a copy of `deck` (a deck that zladder wrote)
// whose sweep is the one analysis `ac` (an `ac` command of the control
// language, a leading '.' dropped) in place of the deck's pieces, and whose
// data file is one in `dir`; returns the (frequency, insertion loss) rows
// that wrdata wrote. The copy keeps the deck up to its first piece (the
// circuit, the settings, the data file), then runs `ac`, the deck's own
// loss expression, wrdata and the deck's status test.
inline std::vector<LossRow> spice_loss(const std::filesystem::path& dir,
                                         const std::string& deck,
                                         const std::string& ac) {
  static int serial = 0;
  const std::string stem = "variant" + std::to_string(++serial);
  const std::filesystem::path data = dir / (stem + ".txt");
  std::istringstream in(deck);
  std::string line, text, loss, status;
  int outfile_lines = 0;
  bool in_pieces = false;
  while (std::getline(in, line)) {
    const std::string trimmed = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    if (trimmed == "destroy all") in_pieces = true;
    if (in_pieces) {
      if (loss.empty() && trimmed.rfind("let il_db = ", 0) == 0) loss = trimmed;
      if (status.empty() && trimmed.rfind("if vecmin(", 0) == 0) status = trimmed;
      continue;
    }
    if (line.rfind("set outfile", 0) == 0) {
      // ngspice folds the case of the deck's text, a quoted path's too;
      // $inputdir is the deck's folder as it was named.
      line = "set outfile = \"$inputdir/" + stem + ".txt\"";
      ++outfile_lines;
    }
    text += line + "\n";
  }
  EXPECT_TRUE(in_pieces) << deck;
  EXPECT_FALSE(loss.empty()) << deck;
  EXPECT_FALSE(status.empty()) << deck;
  EXPECT_EQ(outfile_lines, 1) << deck;
  text += (ac.rfind(".", 0) == 0 ? ac.substr(1) : ac) + "\n" + loss +
          "\nwrdata $outfile il_db\n" + status + "\n  quit 0\nend\nquit 1\n.endc\n.end\n";
  const std::filesystem::path cir = dir / (stem + ".cir");
  std::ofstream(cir, std::ios::binary) << text;
  return run_ngspice(dir, cir, data).rows;
}

// ngspice's loss at exactly `hz`.
inline double spice_loss_at(const std::filesystem::path& dir,
                            const std::string& deck, double hz) {
  char ac[96];
  std::snprintf(ac, sizeof ac, ".ac lin 1 %.17g %.17g", hz, hz);
  const std::vector<LossRow> rows = spice_loss(dir, deck, ac);
  if (rows.size() != 1) {
    ADD_FAILURE() << "ngspice gave " << rows.size() << " rows at " << hz;
    return std::nan("");
  }
  EXPECT_NEAR(rows[0].hz / hz, 1, 1e-13);
  return rows[0].db;
}

// ngspice's loss over a log sweep of `per_decade` points from lo to hi Hz.
inline std::vector<LossRow> spice_sweep(const std::filesystem::path& dir,
                                          const std::string& deck, double lo,
                                          double hi, int per_decade) {
  char ac[128];
  std::snprintf(ac, sizeof ac, ".ac dec %d %.17g %.17g", per_decade, lo, hi);
  return spice_loss(dir, deck, ac);
}

// Runs ngspice on the deck `name` in `dir` as it stands and returns the rows
// of the data file it names by default (beside the deck, default_data_file).
inline std::vector<LossRow> run_deck_as_is(const std::filesystem::path& dir,
                                             const std::string& name) {
  return run_ngspice(dir, dir / name, dir / default_data_file(name)).rows;
}

}  // namespace zl::test

#endif  // ZLADDER_TESTS_CLI_ZLADDER_HARNESS_H_
