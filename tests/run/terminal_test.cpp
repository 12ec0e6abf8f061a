// Whole runs of MODES (handing over to REALIZ) in a real pseudo-terminal:
// a private tmux server holds one pane of an exact size, the answers are
// typed into it one at a time, and the screen is read back cell for cell.
//
// The expected rows and columns come from the dialogue texts and the row
// templates, never from a recorded run.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"

extern char** environ;

namespace zl {
namespace {

// Every tmux command and every wait for the screen ends within this time.
constexpr double kWaitSeconds = 10.0;

// The program's screen is 25 rows high; a taller terminal shows it on its
// bottom rows.
constexpr int kScreenRows = 25;
// The termination prompt is placed at this cell of the 25-row screen, and the
// output after its answer starts at row 24, column 1.
constexpr int kPromptRow = 20;
constexpr int kPromptColumn = 45;
constexpr int kAfterPromptRow = 24;
constexpr const char* kTerminationPrompt = " * * * * * * *  ";

// The file in the work folder that receives the exit status of the run.
constexpr const char* kStatusFile = "exit-status";

constexpr const char* kModeHeading =
    "             REAL         IMAGINARY        ZERO FREQ.            Q";
constexpr const char* kModeRow =
    "          #.#######       #.#######        #.#######          ###.#";
constexpr const char* kElementHeading =
    "   CAP(FARADS)          IND(HENRIES)            ZERO FREQ.";
constexpr const char* kResonantRow =
    "C(##)=.######^^^^      L(##)=.######^^^^     ######.###    ";
constexpr const char* kCapacitorRow = "C(##)=.######^^^^           - - - -";
constexpr const char* kInductorRow = "     - - - -           L(##)=.######^^^^";
constexpr const char* kLoadRow = "LOAD IMPEDANCE =#.####^^^^ OHMS";

double now_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

void pause_briefly() {
  const timespec ts{0, 20 * 1000 * 1000};  // 20 ms between two looks
  nanosleep(&ts, nullptr);
}

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The lines as one text, for failure messages.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += std::to_string(i + 1) + ": " + lines[i] + "\n";
  }
  return text;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The `length` cells of a captured line from 1-based `column` on; cells
// beyond the captured text (tmux drops trailing blanks) are blanks.
std::string cells(const std::string& line, int column, std::size_t length) {
  std::string padded = line;
  const std::size_t end = static_cast<std::size_t>(column - 1) + length;
  if (padded.size() < end) padded.resize(end, ' ');
  return padded.substr(static_cast<std::size_t>(column - 1), length);
}

// The path of `name` in a directory of PATH, or "" when there is none.
std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

struct CommandResult {
  int status = -1;  // exit status; -1 when it was killed at the time limit
  std::string out;  // standard output and error together
};

// Runs `program` with `args` and the environment `env`, standard input from
// /dev/null. A command still running after kWaitSeconds is killed.
CommandResult run_command(const std::string& program,
                          const std::vector<std::string>& args,
                          const std::vector<std::string>& env) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  CommandResult r;
  int out[2];
  if (pipe(out) != 0) return r;
  const pid_t pid = fork();
  if (pid < 0) {
    close(out[0]);
    close(out[1]);
    return r;
  }
  if (pid == 0) {
    const int null_in = open("/dev/null", O_RDONLY);
    if (null_in >= 0) dup2(null_in, 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  const double deadline = now_seconds() + kWaitSeconds;
  bool ended = false;
  int st = 0;
  for (;;) {
    char buf[65536];
    const ssize_t got = read(out[0], buf, sizeof buf);
    if (got > 0) {
      r.out.append(buf, static_cast<std::size_t>(got));
      continue;
    }
    if (got == 0) break;  // every writer has closed the pipe
    if (errno != EAGAIN && errno != EINTR) break;
    // A server started by the command may keep no copy of the pipe, but the
    // command itself has ended: what it wrote has been read.
    if (ended) break;
    if (waitpid(pid, &st, WNOHANG) == pid) {
      ended = true;
      continue;  // one more read for what it wrote last
    }
    if (now_seconds() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      close(out[0]);
      r.out += "\n(killed after the time limit)";
      return r;
    }
    pollfd p{out[0], POLLIN, 0};
    poll(&p, 1, 20);
  }
  close(out[0]);
  if (!ended) waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// A numeric field of a template, with its 1-based first and last columns.
struct Field {
  int first = 0;
  int last = 0;
  std::string shape;  // the field's characters, e.g. ".######^^^^"
};

// The numeric fields of a template: runs of "#", with at most one "."
// among or before them, and "^^^^" after them.
std::vector<Field> fields_of(const std::string& t) {
  std::vector<Field> fields;
  std::size_t i = 0;
  while (i < t.size()) {
    const bool starts =
        t[i] == '#' || (t[i] == '.' && i + 1 < t.size() && t[i + 1] == '#');
    if (!starts) {
      ++i;
      continue;
    }
    const std::size_t begin = i;
    bool point = false;
    while (i < t.size() && (t[i] == '#' || (t[i] == '.' && !point))) {
      if (t[i] == '.') point = true;
      ++i;
    }
    if (t.compare(i, 4, "^^^^") == 0) i += 4;
    fields.push_back({static_cast<int>(begin) + 1, static_cast<int>(i),
                      t.substr(begin, i - begin)});
  }
  return fields;
}

// The pattern a positive or negative value takes in a field of this shape
// when it fits (no "%" overflow mark).
std::regex pattern_of(const std::string& shape) {
  const std::size_t point = shape.find('.');
  const bool exponential =
      shape.size() >= 4 && shape.compare(shape.size() - 4, 4, "^^^^") == 0;
  if (exponential) {
    const std::size_t after = shape.size() - 4 - point - 1;
    // The first position before the point holds the sign; ".######^^^^"
    // has none and shows positive values only.
    const std::string sign =
        point == 0 ? "" : std::string(point - 1, ' ') + "[ -]";
    return std::regex(sign + "\\.[0-9]{" + std::to_string(after) +
                      "}D[+-][0-9]{2}");
  }
  if (point == std::string::npos) return std::regex(" *-?[0-9]+");
  const std::size_t after = shape.size() - point - 1;
  return std::regex(" *-?[0-9]*\\.[0-9]{" + std::to_string(after) + "}");
}

// Checks that a captured line is the template with its fields filled in:
// every literal cell as in the template, every field of the template's
// width in the pattern of its shape, nothing after the template's end.
// `texts` receives the field texts, left to right.
testing::AssertionResult follows_template(const std::string& tmpl,
                                          const std::string& line,
                                          std::vector<std::string>& texts) {
  texts.clear();
  if (line.size() > tmpl.size()) {
    return testing::AssertionFailure()
           << "\"" << line << "\" is longer than the template \"" << tmpl
           << "\"";
  }
  const std::string row = cells(line, 1, tmpl.size());
  const std::vector<Field> fields = fields_of(tmpl);
  std::vector<bool> in_field(tmpl.size(), false);
  for (const Field& f : fields) {
    for (int c = f.first; c <= f.last; ++c) in_field[c - 1] = true;
    const std::string text = row.substr(f.first - 1, f.shape.size());
    if (!std::regex_match(text, pattern_of(f.shape))) {
      return testing::AssertionFailure()
             << "columns " << f.first << " to " << f.last << " of \"" << line
             << "\" hold \"" << text << "\", not a value in \"" << f.shape
             << "\"";
    }
    texts.push_back(text);
  }
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    if (!in_field[i] && row[i] != tmpl[i]) {
      return testing::AssertionFailure()
             << "column " << i + 1 << " of \"" << line << "\" is '" << row[i]
             << "', the template \"" << tmpl << "\" has '" << tmpl[i] << "'";
    }
  }
  return testing::AssertionSuccess();
}

// The value of a field text; the exponent letter of the screen is D.
double value_of(std::string text) {
  for (char& c : text) {
    if (c == 'D') c = 'E';
  }
  return std::strtod(text.c_str(), nullptr);
}

// The values of a DATA.FIL, in the reader form (blanks, commas, line ends).
struct FilterData {
  int NZ = 0;
  std::vector<double> ZEROS;
  int M = 0;
  double AMAX = 0;
  double WP = 0;
};

FilterData read_data_fil(const std::string& text) {
  std::string t = text;
  for (char& c : t) {
    if (c == ',' || c == '\r') c = ' ';
  }
  std::istringstream in(t);
  std::vector<double> v;
  for (std::string word; in >> word;)
    v.push_back(std::strtod(word.c_str(), nullptr));
  FilterData s;
  if (v.empty()) return s;
  s.NZ = static_cast<int>(v[0]);
  if (v.size() < static_cast<std::size_t>(s.NZ) + 4) return s;
  s.ZEROS.assign(v.begin() + 1, v.begin() + 1 + s.NZ);
  s.M = static_cast<int>(v[1 + s.NZ]);
  s.AMAX = v[2 + s.NZ];
  s.WP = v[3 + s.NZ];
  return s;
}

// The kind of each element row, from the typed section codes: a code-1
// section is a shunt capacitor and a resonant branch, code 2 a shunt
// capacitor, code 3 a series inductor.
enum class Row { kCapacitor, kResonant, kInductor };

std::vector<Row> rows_of(const std::string& codes) {
  std::vector<Row> rows;
  for (char c : codes) {
    if (c == '1') {
      rows.push_back(Row::kCapacitor);
      rows.push_back(Row::kResonant);
    } else if (c == '2') {
      rows.push_back(Row::kCapacitor);
    } else if (c == '3') {
      rows.push_back(Row::kInductor);
    }
  }
  return rows;
}

// The number of lines MODES has printed when it has shown the second line
// of the termination question (that line included): one empty line, the
// removal prompt with its answer when there are finite zeros, then the
// report: three empty lines, two title lines, an empty line, the heading,
// an empty line, one row per mode, an empty line, the note, three empty
// lines; then the two lines of the question.
int question_end_row(const FilterData& s) {
  const int order = 2 * s.NZ + s.M;
  const int modes = (order + 1) / 2;  // one per complex pair, one real mode
  return 1 + (s.NZ != 0 ? 1 : 0) + 3 + 2 + 1 + 1 + 1 + modes + 1 + 1 + 3 + 2;
}

// One pane of a private tmux server, running MODES in a work folder.
class TerminalRun : public testing::Test {
 protected:
  void SetUp() override {
    tmux_ = find_on_path("tmux");
    ASSERT_FALSE(tmux_.empty())
        << "tmux is not on PATH: the real-terminal test needs it (Debian "
           "package tmux)";
    static int serial = 0;
    socket_ = "zladder-terminal-" + std::to_string(getpid()) + "-" +
              std::to_string(++serial);
    // tmux wants a terminal type even for a detached server; a tmux of an
    // outer session must not be taken for this one.
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string var = *e;
      if (var.rfind("TERM=", 0) == 0 || var.rfind("TMUX=", 0) == 0 ||
          var.rfind("TMUX_PANE=", 0) == 0) {
        continue;
      }
      env_.push_back(var);
    }
    env_.push_back("TERM=xterm");
    // The tmux server detaches from its client; as a subreaper this process
    // receives it and can collect it at the end.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
  }

  void TearDown() override {
    if (!started_) return;
    run_command(tmux_, {"-L", socket_, "kill-server"}, env_);
    // The server leaves its socket file behind.
    if (!socket_path_.empty()) unlink(socket_path_.c_str());
    // The server (and what ran in its pane) came to this process when the
    // server detached from its client: collect them, so that no zombie
    // outlives the test.
    const double deadline = now_seconds() + kWaitSeconds;
    while (server_pid_ > 0 && now_seconds() < deadline) {
      const pid_t got = waitpid(server_pid_, nullptr, WNOHANG);
      if (got == server_pid_ || (got < 0 && errno == ECHILD)) break;
      pause_briefly();
    }
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
  }

  CommandResult tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"-L", socket_, "-f", "/dev/null"});
    return run_command(tmux_, args, env_);
  }

  // Starts MODES in a pane of exactly width x height cells, in a work folder
  // that holds the example's DATA.FIL.
  void start(const std::string& example, int width, int height) {
    data_ = test::read_file(test::source("examples/" + example + "/DATA.FIL"));
    ASSERT_FALSE(data_.empty()) << "no DATA.FIL for " << example;
    work_.write("DATA.FIL", data_);
    width_ = width;
    height_ = height;
    const std::string size =
        std::to_string(width) + "x" + std::to_string(height);
    // No status line, so that the pane is the whole window; the pane stays
    // after the program has ended, so that its last screen can be read.
    // MODES runs under a shell that keeps its exit status in a file: tmux
    // may not learn of the end of a pane's program (it then shows the pane
    // dead, its terminal closed, without a status).
    started_ = true;
    const CommandResult r =
        tmux({"start-server",
              ";",
              "set-option",
              "-g",
              "status",
              "off",
              ";",
              "set-option",
              "-g",
              "remain-on-exit",
              "on",
              ";",
              "set-option",
              "-g",
              "default-size",
              size,
              ";",
              "set-option",
              "-g",
              "history-limit",
              "2000",
              ";",
              "new-session",
              "-d",
              "-s",
              "zl",
              "-x",
              std::to_string(width),
              "-y",
              std::to_string(height),
              "-c",
              work_.path().string(),
              "/bin/sh",
              "-c",
              std::string("\"$0\"; echo $? >") + kStatusFile,
              test::bin("MODES").string()});
    ASSERT_EQ(r.status, 0) << "tmux did not start: " << r.out;
    const CommandResult dims =
        tmux({"display-message", "-p", "-t", "zl",
              "#{pane_width}x#{pane_height} #{socket_path} #{pid}"});
    ASSERT_EQ(dims.status, 0) << dims.out;
    std::istringstream reply(dims.out);
    std::string shown_size;
    reply >> shown_size >> socket_path_ >> server_pid_;
    ASSERT_EQ(shown_size, size) << "the pane does not have the size asked for";
  }

  // The visible screen, one string per row (height_ rows).
  std::vector<std::string> screen() {
    const CommandResult r = tmux({"capture-pane", "-p", "-t", "zl"});
    EXPECT_EQ(r.status, 0) << r.out;
    return split_lines(r.out);
  }

  // Everything the pane has shown, the rows that have scrolled away first;
  // while nothing has scrolled, line i is row i + 1 of the screen.
  std::vector<std::string> history() {
    const CommandResult r =
        tmux({"capture-pane", "-p", "-S", "-2000", "-t", "zl"});
    EXPECT_EQ(r.status, 0) << r.out;
    return split_lines(r.out);
  }

  // Waits until the last line with text (blanks at its end dropped) ends
  // with `last` and, when `before` is given, the line with text above it is
  // `before`: the program then waits at that prompt.
  testing::AssertionResult wait_for_prompt(const std::string& last,
                                           const std::string& before = "") {
    const double deadline = now_seconds() + kWaitSeconds;
    std::vector<std::string> lines;
    for (;;) {
      lines = history();
      std::vector<std::string> text;
      for (const std::string& l : lines) {
        if (!rtrim(l).empty()) text.push_back(rtrim(l));
      }
      const std::string want = rtrim(last);
      const std::size_t n = text.size();
      if (n >= 1 && text[n - 1].size() >= want.size() &&
          text[n - 1].compare(text[n - 1].size() - want.size(), want.size(),
                              want) == 0 &&
          (before.empty() || (n >= 2 && text[n - 2] == before))) {
        return testing::AssertionSuccess();
      }
      if (now_seconds() > deadline) break;
      pause_briefly();
    }
    return testing::AssertionFailure()
           << "no prompt \"" << last << "\" within " << kWaitSeconds
           << " s; the pane has shown:\n"
           << joined(lines);
  }

  // Types the answer and Enter.
  void type(const std::string& answer) {
    ASSERT_EQ(tmux({"send-keys", "-t", "zl", "-l", answer}).status, 0);
    ASSERT_EQ(tmux({"send-keys", "-t", "zl", "Enter"}).status, 0);
  }

  // Types the last three answers of a run (structure, impedance, unit),
  // each when its prompt is on the screen, and waits for the run to end;
  // its exit status.
  int answer_realiz(const std::string& structure, const std::string& rin,
                    const std::string& unit) {
    type(structure);
    if (!wait_for_prompt("?", "WHAT IS THE INPUT IMPEDANCE (OHMS)")) {
      ADD_FAILURE() << "no impedance prompt";
      return -1;
    }
    type(rin);
    if (!wait_for_prompt("?", "      M  -- MEGA-HERTZ")) {
      ADD_FAILURE() << "no unit prompt";
      return -1;
    }
    type(unit);
    return wait_for_end();
  }

  // Waits until the run in the pane has ended, its terminal closed, so that
  // everything it wrote is on the screen; its exit status.
  int wait_for_end() {
    const double deadline = now_seconds() + kWaitSeconds;
    for (;;) {
      const CommandResult r =
          tmux({"display-message", "-p", "-t", "zl", "#{pane_dead}"});
      if (r.status == 0 && rtrim(split_lines(r.out).at(0)) == "1") break;
      if (now_seconds() > deadline) {
        ADD_FAILURE() << "the run has not ended within " << kWaitSeconds
                      << " s; the pane has shown:\n"
                      << joined(history());
        return -1;
      }
      pause_briefly();
    }
    const std::string status = work_.read(kStatusFile);
    EXPECT_FALSE(status.empty()) << "no exit status";
    return status.empty() ? -1 : std::atoi(status.c_str());
  }

  // The typed answers of the example, one per line.
  static std::vector<std::string> answers_of(const std::string& example) {
    std::vector<std::string> answers = split_lines(
        test::read_file(test::source("examples/" + example + "/answers.txt")));
    for (std::string& a : answers) {
      if (!a.empty() && a.back() == '\r') a.pop_back();
    }
    return answers;
  }

  // The row of the pane where row `row` of the 25-row screen stands.
  int pane_row(int row) const { return row + (height_ - kScreenRows); }

  // Checks the termination prompt at the moment it is asked: on the visible
  // screen at its row and column, after the untouched text of that row.
  void check_termination_prompt_placed(const FilterData& filter) {
    const std::vector<std::string> rows = screen();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(height_));
    const int row = pane_row(kPromptRow);
    const std::string& line = rows[row - 1];
    EXPECT_EQ(cells(line, kPromptColumn, 16), kTerminationPrompt)
        << "row " << row << " is \"" << line << "\"";
    // Nothing is cleared: whatever MODES printed on that row before stays
    // in front of the prompt.
    const int printed = question_end_row(filter);
    const std::string earlier =
        printed == row ? "      2 FOR DOUBLY TERMINATED LC FILTER" : "";
    EXPECT_EQ(cells(line, 1, kPromptColumn - 1),
              cells(earlier, 1, kPromptColumn - 1))
        << "row " << row << " is \"" << line << "\"";
    ASSERT_LE(printed, row) << "the dialogue has scrolled before the prompt";
    EXPECT_EQ(rtrim(cells(rows[printed - 1], 1, kPromptColumn - 1)),
              "      2 FOR DOUBLY TERMINATED LC FILTER");
    EXPECT_EQ(rtrim(rows[printed - 2]),
              "ENTER 1 FOR SINGLY TERMINATED LC FILTER");
    for (const std::string& l : rows) {
      EXPECT_LE(l.size(), static_cast<std::size_t>(width_));
    }
  }

  // Checks the mode table of the whole-run lines: heading, one row per mode
  // in the row template, and values that agree with one another.
  void check_mode_table(const std::vector<std::string>& lines,
                        const FilterData& filter) {
    SCOPED_TRACE("the pane has shown:\n" + joined(lines));
    std::size_t h = 0;
    while (h < lines.size() && rtrim(lines[h]) != kModeHeading) ++h;
    ASSERT_LT(h, lines.size()) << "no mode heading";
    // The Q of the heading stands over the point of the Q field.
    EXPECT_EQ(std::string(kModeHeading).rfind('Q'),
              std::string(kModeRow).find('.', 60));
    ASSERT_TRUE(rtrim(lines[h + 1]).empty());
    const int modes = (2 * filter.NZ + filter.M + 1) / 2;
    for (int i = 0; i < modes; ++i) {
      const std::string& line = lines.at(h + 2 + i);
      std::vector<std::string> f;
      ASSERT_TRUE(follows_template(kModeRow, line, f));
      ASSERT_EQ(f.size(), 4u);
      const double re = value_of(f[0]), im = value_of(f[1]);
      const double freq = value_of(f[2]), q = value_of(f[3]);
      EXPECT_GT(re, 0.0) << line;
      // Each value is rounded to its last shown digit.
      EXPECT_NEAR(freq, std::sqrt(re * re + im * im), 1.3e-7) << line;
      EXPECT_NEAR(q, freq / re * 0.5, 0.05 + 1e-5) << line;
      // Below 1 a "0" stands before the point in "#.#######".
      for (int k = 0; k < 3; ++k) EXPECT_NE(f[k][0], ' ') << line;
    }
    EXPECT_TRUE(rtrim(lines.at(h + 2 + modes)).empty());
    EXPECT_EQ(rtrim(lines.at(h + 3 + modes)),
              "NOTE: THESE LOCATIONS ARE NORMALIZED TO THE PASS BAND EDGE");
  }

  // Checks the element table after the unit answer: five empty lines, the
  // heading, one row per slot in the template of its kind, an empty line;
  // returns the index of the line after that empty line.
  std::size_t check_element_table(const std::vector<std::string>& lines,
                                  const FilterData& filter,
                                  const std::string& codes,
                                  const std::string& unit) {
    SCOPED_TRACE("the pane has shown:\n" + joined(lines));
    std::size_t u = 0;
    while (u < lines.size() && rtrim(lines[u]) != "? " + unit) ++u;
    EXPECT_LT(u, lines.size()) << "no unit answer on the screen";
    if (u >= lines.size()) return lines.size();
    for (std::size_t i = u + 1; i <= u + 5; ++i) {
      EXPECT_TRUE(rtrim(lines.at(i)).empty()) << "line " << i;
    }
    EXPECT_EQ(rtrim(lines.at(u + 6)), kElementHeading);
    const std::vector<Row> kinds = rows_of(codes);
    EXPECT_EQ(kinds.size(), static_cast<std::size_t>(2 * filter.NZ + filter.M));
    const double unit_hz = unit == "H" ? 1 : unit == "K" ? 1e3 : 0;
    std::size_t m = 0;  // resonant rows so far
    for (std::size_t k = 1; k <= kinds.size(); ++k) {
      const std::string& line = lines.at(u + 6 + k);
      std::vector<std::string> f;
      const std::string index = (k < 10 ? " " : "") + std::to_string(k);
      switch (kinds[k - 1]) {
        case Row::kCapacitor:
          EXPECT_TRUE(follows_template(kCapacitorRow, line, f));
          if (f.size() == 2) {
            EXPECT_EQ(f[0], index) << line;
          }
          break;
        case Row::kInductor:
          EXPECT_TRUE(follows_template(kInductorRow, line, f));
          if (f.size() == 2) {
            EXPECT_EQ(f[0], index) << line;
          }
          break;
        case Row::kResonant: {
          EXPECT_TRUE(follows_template(kResonantRow, line, f));
          if (f.size() != 5) break;
          EXPECT_EQ(f[0], index) << line;
          EXPECT_EQ(f[2], index) << line;
          // The m-th resonant branch resonates at the m-th zero removed,
          // at WP times its normalized frequency 1/sqrt(1 - z^2).
          if (m >= filter.ZEROS.size()) {
            ADD_FAILURE() << "more resonant rows than zeros";
            break;
          }
          const double z = filter.ZEROS[m++];
          const double zf = filter.WP / std::sqrt(1 - z * z);
          EXPECT_NEAR(value_of(f[4]), zf, 0.0005 + 1e-9) << line;
          // The branch's C and L resonate there: 1 / (2 pi sqrt(LC)) in
          // hertz; both are shown to six digits.
          if (unit_hz != 0) {
            const double pi = std::acos(-1.0);
            const double f0 =
                1 / (2 * pi * std::sqrt(value_of(f[1]) * value_of(f[3])));
            EXPECT_NEAR(f0 / unit_hz, zf, zf * 1e-5) << line;
          }
          break;
        }
      }
    }
    const std::size_t after = u + 7 + kinds.size();
    EXPECT_TRUE(rtrim(lines.at(after)).empty());
    return after + 1;
  }

  test::WorkFolder work_;
  std::string data_;
  std::string tmux_;
  std::string socket_;
  std::string socket_path_;
  pid_t server_pid_ = 0;
  std::vector<std::string> env_;
  bool started_ = false;
  int width_ = 0;
  int height_ = 0;
};

// The load line: the template, with the value `expected` to its four digits.
void check_load_line(const std::string& line, double expected) {
  std::vector<std::string> f;
  ASSERT_TRUE(follows_template(kLoadRow, line, f));
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0][0], ' ') << line;  // the sign position of a positive value
  EXPECT_NEAR(value_of(f[0]), expected, expected * 5e-4) << line;
}

TEST_F(TerminalRun, ScreenOf80By25RowsForTheEllipticExample) {
  // The templates put their fields where the headings stand.
  const std::vector<Field> mode_fields = fields_of(kModeRow);
  ASSERT_EQ(mode_fields.size(), 4u);
  const int mode_columns[4][2] = {{11, 19}, {27, 35}, {44, 52}, {63, 67}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(mode_fields[i].first, mode_columns[i][0]);
    EXPECT_EQ(mode_fields[i].last, mode_columns[i][1]);
  }
  EXPECT_EQ(std::string(kModeRow).rfind('.') + 1, 66u);
  const std::vector<Field> res = fields_of(kResonantRow);
  ASSERT_EQ(res.size(), 5u);
  EXPECT_EQ(std::string(kResonantRow).find("L(") + 1, 24u);
  EXPECT_EQ(res[4].last, 55);
  EXPECT_EQ(std::string(kCapacitorRow).find("C(") + 1, 1u);
  EXPECT_EQ(std::string(kInductorRow).find("L(") + 1, 24u);

  ASSERT_NO_FATAL_FAILURE(start("elliptic5", 80, 25));
  const FilterData filter = read_data_fil(data_);
  ASSERT_EQ(filter.NZ, 2);
  const std::vector<std::string> answers = answers_of("elliptic5");
  ASSERT_EQ(answers.size(), 5u);
  // The removal order 1,2 keeps the zeros in the order of DATA.FIL.
  ASSERT_EQ(answers[0], "1,2");

  ASSERT_TRUE(wait_for_prompt("ENTER THE SEQUENCE OF ZERO REMOVAL"));
  {
    // The answer is typed on the prompt's line, after its two blanks.
    const std::vector<std::string> rows = screen();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rtrim(rows[0]), "");
    EXPECT_EQ(rtrim(rows[1]), "ENTER THE SEQUENCE OF ZERO REMOVAL");
  }
  type(answers[0]);
  ASSERT_TRUE(wait_for_prompt(kTerminationPrompt));
  check_termination_prompt_placed(filter);
  type(answers[1]);

  ASSERT_TRUE(wait_for_prompt("ENTER THE CODES FOR THE FILTER STRUCTURE"));
  {
    const std::vector<std::string> lines = history();
    const std::string& prompt_line = lines.at(kPromptRow - 1);
    EXPECT_EQ(cells(prompt_line, kPromptColumn, 16 + answers[1].size()),
              kTerminationPrompt + answers[1])
        << prompt_line;
    EXPECT_EQ(rtrim(lines.at(1)),
              "ENTER THE SEQUENCE OF ZERO REMOVAL  " + answers[0]);
    // Rows 21 to 23 keep what MODES left there; REALIZ starts at row 24.
    for (int row = kPromptRow + 1; row < kAfterPromptRow; ++row) {
      EXPECT_EQ(rtrim(lines.at(row - 1)), "") << "row " << row;
    }
    EXPECT_EQ(rtrim(lines.at(kAfterPromptRow - 1)),
              "CODE #1 -- Shunt capacitor followed by a parallel combination "
              "of a");
    check_mode_table(lines, filter);
  }
  EXPECT_EQ(answer_realiz(answers[2], answers[3], answers[4]), 0);

  const std::vector<std::string> lines = history();
  const std::size_t next =
      check_element_table(lines, filter, answers[2], answers[4]);
  ASSERT_LT(next, lines.size());
  // Odd order: no loss at zero frequency, so the load equals the input
  // impedance.
  check_load_line(lines[next], std::strtod(answers[3].c_str(), nullptr));
  EXPECT_TRUE(work_.exists("DAT1.FIL"));
}

TEST_F(TerminalRun, ScreenOf120By50RowsUsesItsBottom25Rows) {
  ASSERT_NO_FATAL_FAILURE(start("cheby4", 120, 50));
  const FilterData filter = read_data_fil(data_);
  ASSERT_EQ(filter.NZ, 0);
  const std::vector<std::string> answers = answers_of("cheby4");
  ASSERT_EQ(answers.size(), 4u);

  // No finite zeros: nothing is asked before the termination.
  ASSERT_TRUE(wait_for_prompt(kTerminationPrompt));
  check_termination_prompt_placed(filter);
  EXPECT_EQ(pane_row(kPromptRow), 45);
  type(answers[0]);

  ASSERT_TRUE(wait_for_prompt("ENTER THE CODES FOR THE FILTER STRUCTURE"));
  {
    const std::vector<std::string> lines = history();
    const std::string& prompt_line = lines.at(pane_row(kPromptRow) - 1);
    EXPECT_EQ(prompt_line, std::string(kPromptColumn - 1, ' ') +
                               kTerminationPrompt + answers[0]);
    EXPECT_EQ(rtrim(lines.at(pane_row(kAfterPromptRow) - 1)),
              "CODE #1 -- Shunt capacitor followed by a parallel combination "
              "of a");
    for (int row = pane_row(kPromptRow) + 1; row < pane_row(kAfterPromptRow);
         ++row) {
      EXPECT_EQ(rtrim(lines.at(row - 1)), "") << "row " << row;
    }
    check_mode_table(lines, filter);
  }
  EXPECT_EQ(answer_realiz(answers[1], answers[2], answers[3]), 0);

  const std::vector<std::string> lines = history();
  const std::size_t next =
      check_element_table(lines, filter, answers[1], answers[3]);
  ASSERT_LT(next, lines.size());
  // Even order: the loss at zero frequency is the full ripple, so the load
  // is the input impedance times (1 - |rho|) / (1 + |rho|), with |rho|^2 =
  // 1 - 10^(-AMAX/10), on the low side for a ladder that starts with a
  // shunt capacitor and ends with a series inductor.
  const double rho = std::sqrt(1 - std::pow(10.0, -filter.AMAX / 10));
  check_load_line(lines[next], std::strtod(answers[2].c_str(), nullptr) *
                                   (1 - rho) / (1 + rho));
}

TEST_F(TerminalRun, ANonNumberAtTheTerminationPromptAsksAgainBelowIt) {
  ASSERT_NO_FATAL_FAILURE(start("cheby4", 80, 25));
  const FilterData filter = read_data_fil(data_);
  ASSERT_TRUE(wait_for_prompt(kTerminationPrompt));
  check_termination_prompt_placed(filter);
  type("X");
  // The Enter after X leaves the cursor at the start of row 21: the message
  // stands there and the prompt again right below it, not at column 45.
  ASSERT_TRUE(wait_for_prompt(kTerminationPrompt, "?Redo from start"));
  {
    const std::vector<std::string> rows = screen();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[kPromptRow - 1],
              std::string(kPromptColumn - 1, ' ') + kTerminationPrompt + "X");
    EXPECT_EQ(rows[kPromptRow], "?Redo from start");
    EXPECT_EQ(rtrim(rows[kPromptRow + 1]), rtrim(kTerminationPrompt));
  }
  type("1");
  ASSERT_TRUE(wait_for_prompt("ENTER THE CODES FOR THE FILTER STRUCTURE"));
  {
    // After the answer on row 22 the cursor is moved to row 24.
    const std::vector<std::string> lines = history();
    EXPECT_EQ(rtrim(lines.at(kPromptRow + 1)),
              std::string(kTerminationPrompt) + "1");
    EXPECT_EQ(rtrim(lines.at(kPromptRow + 2)), "");
    EXPECT_EQ(rtrim(lines.at(kAfterPromptRow - 1)),
              "CODE #1 -- Shunt capacitor followed by a parallel combination "
              "of a");
  }
  const std::vector<std::string> answers = answers_of("cheby4");
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answer_realiz(answers[1], answers[2], answers[3]), 0);

  const std::vector<std::string> lines = history();
  const std::size_t next =
      check_element_table(lines, filter, answers[1], answers[3]);
  ASSERT_LT(next, lines.size());
  EXPECT_EQ(rtrim(lines[next]), "NETWORK IS SINGLY TERMINATED");
  // TERM is written as typed.
  const std::vector<std::string> dat1 = split_lines(work_.read("DAT1.FIL"));
  ASSERT_GE(dat1.size(), 2u);
  EXPECT_EQ(dat1[1], " 1 \r");
}

}  // namespace
}  // namespace zl
