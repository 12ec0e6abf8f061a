// The files of whole runs: many runs at once on one DATA.FIL, "-" for the
// standard output, a run killed while it writes, and the interactive
// programs on links and write-protected files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/zladder_app.h"
#include "tests/cli/zladder_harness.h"

namespace zl::test {
namespace {

namespace fs = std::filesystem;

Args approx_args(const std::string& ripple) {
  return {"approx", "--ripple", ripple, "--edge", "1000", "--stopband", "2000",
          "--loss", "40"};
}

// What one run of the mix is: zladder approx with its ripple, or APPROX.
struct MixedRun {
  bool program = false;  // APPROX, copied alone: it fails at the hand-over
  std::string ripple;    // "0": refused before anything is written
};

// Eight runs at once on one DATA.FIL, for several rounds, zladder approx
// runs with their own ripple each, refused ones and APPROX mixed in: every
// run ends as it must, the DATA.FIL left is the whole file of one run that
// wrote it, no temporary is left, and the user's own DATA.FIL.tmp stays.
TEST(ZladderFilesTest, ConcurrentRunsOnOneDataFilLeaveOneWholeFile) {
  WorkFolder programs;
  fs::copy_file(bin("APPROX"), programs.path() / "APPROX");
  const std::vector<MixedRun> mix = {{false, "0.1"}, {false, "0.2"}, {true, ""},
                                {false, "0"},   {false, "0.3"}, {false, "0.5"},
                                {false, "0"},   {false, "1"}};
  const std::string approx_input = "0.1\n1000\n2\n1500\n0\n4\n";
  const std::string approx_text = " 0 \r\n 4 \r\n .1 \r\n 1000 \r\n";
  // The file of each zladder run, written alone first.
  std::set<std::string> expected = {approx_text};
  WorkFolder refs;
  for (const MixedRun& run : mix) {
    if (run.program || run.ripple == "0") continue;
    Args a = approx_args(run.ripple);
    a.insert(a.end(), {"--output", "ref.fil"});
    ASSERT_EQ(run_zladder_in(refs.path(), a).status, 0);
    expected.insert(refs.read("ref.fil"));
  }
  ASSERT_EQ(expected.size(), 6u);

  WorkFolder work;
  work.write("DATA.FIL.tmp", "the user's own");
  for (int round = 0; round < 25; ++round) {
    std::vector<ProcessResult> results(mix.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < mix.size(); ++i) {
      threads.emplace_back([&, i] {
        results[i] = mix[i].program
                         ? run_program(programs.path() / "APPROX", work.path(),
                                       approx_input)
                         : run_zladder_in(work.path(), approx_args(mix[i].ripple));
      });
    }
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 0; i < mix.size(); ++i) {
      const ProcessResult& r = results[i];
      if (mix[i].program) {
        EXPECT_EQ(r.err, "File not found in HAND-OVER\n") << "round " << round;
        EXPECT_EQ(r.status, 1);
      } else if (mix[i].ripple == "0") {
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err.rfind("zladder: ", 0), 0u) << r.err;
      } else {
        EXPECT_EQ(r.status, 0) << "round " << round << ": " << r.err;
        EXPECT_EQ(r.err, "");
      }
    }
    EXPECT_EQ(expected.count(work.read("DATA.FIL")), 1u)
        << "round " << round << ": " << work.read("DATA.FIL");
    EXPECT_EQ(work.read("DATA.FIL.tmp"), "the user's own");
    EXPECT_EQ(names_in(work.path()),
              (std::vector<std::string>{"DATA.FIL", "DATA.FIL.tmp"}))
        << "round " << round;
  }
}

// Design runs at once, each writing DATA.FIL, a deck and a table into one
// folder: each file is whole, the one of a run that wrote it.
TEST(ZladderFilesTest, ConcurrentDesignRunsLeaveEachFileWhole) {
  const std::vector<std::string> ripples = {"0.1", "0.2", "0", "0.5", "1", "0"};
  const auto args_of = [](const std::string& ripple) {
    return Args{"design",  "--ripple", ripple,     "--edge",   "1000",
                "--stopband", "2000",  "--loss",   "40",       "--output",
                "DATA.FIL", "--netlist", "deck.cir", "--csv",  "table.csv",
                "--points", "40"};
  };
  std::set<std::string> data, decks, tables;
  for (const std::string& ripple : ripples) {
    if (ripple == "0") continue;
    WorkFolder ref;
    ASSERT_EQ(run_zladder_in(ref.path(), args_of(ripple)).status, 0);
    data.insert(ref.read("DATA.FIL"));
    decks.insert(ref.read("deck.cir"));
    tables.insert(ref.read("table.csv"));
  }
  WorkFolder work;
  for (int round = 0; round < 3; ++round) {
    std::vector<ProcessResult> results(ripples.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < ripples.size(); ++i) {
      threads.emplace_back(
          [&, i] { results[i] = run_zladder_in(work.path(), args_of(ripples[i])); });
    }
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 0; i < ripples.size(); ++i) {
      EXPECT_EQ(results[i].status, ripples[i] == "0" ? 1 : 0) << results[i].err;
    }
    EXPECT_EQ(data.count(work.read("DATA.FIL")), 1u);
    EXPECT_EQ(decks.count(work.read("deck.cir")), 1u);
    EXPECT_EQ(tables.count(work.read("table.csv")), 1u);
    EXPECT_EQ(names_in(work.path()),
              (std::vector<std::string>{"DATA.FIL", "deck.cir", "table.csv"}));
  }
}

// Order 4 with its own load: the same function with and without --output
// (a DATA.FIL holds the untransformed one).
const Args kDesign = {"design", "--ripple", "0.5", "--edge", "1000",
                      "--stopband", "2000", "--loss", "40", "--points", "30",
                      "--terminations", "unequal"};

Args with(Args a, const Args& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// A deck without its "* Made by:" line, which quotes the command.
std::string without_command_line(const std::string& text) {
  const std::size_t at = text.find("\n* Made by: ");
  if (at == std::string::npos) return text;
  return text.substr(0, at) + text.substr(text.find('\n', at + 1));
}

// "-" sends a file to the standard output instead of the table, byte for
// byte what the file would hold, and writes nothing into the folder.
TEST(ZladderFilesTest, DashSendsTheFileToTheStandardOutputAlone) {
  WorkFolder ref;
  ASSERT_EQ(run_zladder_in(ref.path(),
                           with(kDesign, {"--output", "DATA.FIL", "--netlist",
                                          "zladder.cir", "--csv", "t.csv",
                                          "--plot", "p.svg"}))
                .status,
            0);
  ASSERT_EQ(run_zladder_in(ref.path(), with(approx_args("0.5"), {"--output", "a.fil"}))
                .status,
            0);
  struct Case {
    Args args;
    std::string file;  // the reference's file
  };
  const std::vector<Case> cases = {
      {with(approx_args("0.5"), {"--output", "-"}), "a.fil"},
      {with(kDesign, {"--output", "-"}), "DATA.FIL"},
      {with(kDesign, {"--csv", "-", "--netlist", "deck.cir"}), "t.csv"},
      {with(kDesign, {"--netlist", "-"}), "zladder.cir"},
      {with(kDesign, {"--plot", "-"}), "p.svg"},
  };
  for (const Case& c : cases) {
    WorkFolder work;
    const ProcessResult r = run_zladder_in(work.path(), c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(without_command_line(r.out), without_command_line(ref.read(c.file)))
        << c.file;
    // The deck of the table's case is still written; nothing else is.
    const bool deck = option_of(c.args, "--netlist") == std::string("deck.cir");
    EXPECT_EQ(names_in(work.path()),
              deck ? std::vector<std::string>{"deck.cir"} : std::vector<std::string>{});
  }

  // The command's own output stream, in this process.
  std::ostringstream out, err;
  Args in_process = with(approx_args("0.5"), {"--output", "-"});
  in_process.insert(in_process.begin(), "zladder");
  EXPECT_EQ(run_zladder(in_process, out, err), 0) << err.str();
  EXPECT_EQ(out.str(), ref.read("a.fil"));
}

// Two things for the standard output are refused before anything is
// computed or written.
TEST(ZladderFilesTest, TwoThingsForTheStandardOutputAreRefused) {
  const std::vector<std::pair<Args, std::string>> cases = {
      {with(kDesign, {"--csv", "-", "--plot", "-"}),
       "zladder: --csv - and --plot - cannot both go to the standard output\n"},
      {with(kDesign, {"--output", "-", "--netlist", "-", "--csv", "t.csv"}),
       "zladder: --output - and --netlist - cannot both go to the standard output\n"},
      {with(kDesign, {"--json", "--csv", "-"}),
       "zladder: --json and --csv - cannot both go to the standard output\n"},
      {with(approx_args("0.5"), {"--json", "--output", "-"}),
       "zladder: --json and --output - cannot both go to the standard output\n"},
      {{"synth", "DATA.FIL", "--netlist", "-", "--plot", "-"},
       "zladder: --netlist - and --plot - cannot both go to the standard output\n"},
  };
  for (const auto& [args, line] : cases) {
    WorkFolder work;
    work.write("DATA.FIL", read_file(source("examples/elliptic5/DATA.FIL")));
    const ProcessResult r = run_zladder_in(work.path(), args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, line);
    EXPECT_EQ(names_in(work.path()), std::vector<std::string>{"DATA.FIL"});
  }
}

// A folder named by --output, and files that may not be written, are
// refused with the path and the reason, and nothing is written.
TEST(ZladderFilesTest, FoldersAndWriteProtectedFilesAreRefusedByName) {
  WorkFolder work;
  fs::create_directory(work.path() / "out");
  work.write("ro.csv", "old");
  ::chmod((work.path() / "ro.csv").c_str(), 0444);
  const std::vector<std::pair<Args, std::string>> cases = {
      {with(approx_args("0.5"), {"--output", "out"}),
       "zladder: Cannot write \"out\": Is a directory\n"},
      {with(approx_args("0.5"), {"--output", ".."}),
       "zladder: Cannot write \"..\": Is a directory\n"},
      {with(kDesign, {"--output", "out", "--netlist", "new.cir"}),
       "zladder: Cannot write \"out\": Is a directory\n"},
      {with(kDesign, {"--netlist", "new.cir", "--csv", "ro.csv"}),
       "zladder: Cannot write \"ro.csv\": Permission denied\n"},
      {with(kDesign, {"--netlist", "new.cir", "--csv", "./new.cir"}),
       "zladder: Cannot write \"./new.cir\": The same file as \"new.cir\"\n"},
  };
  for (const auto& [args, line] : cases) {
    const ProcessResult r = run_zladder_in(work.path(), args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, line);
    EXPECT_EQ(names_in(work.path()), (std::vector<std::string>{"out", "ro.csv"}));
    EXPECT_TRUE(fs::is_empty(work.path() / "out"));
    EXPECT_EQ(work.read("ro.csv"), "old");
  }
}

// Starts `program` in `dir` with its output and errors into `log`.
pid_t start(const fs::path& program, const Args& args, const fs::path& dir,
            const fs::path& log) {
  const std::string p = program.string();
  std::vector<char*> argv{const_cast<char*>(p.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0 || ::chdir(dir.c_str()) != 0) {
      ::_exit(126);
    }
    ::execv(p.c_str(), argv.data());
    ::_exit(127);
  }
  return pid;
}

// zladder killed while it writes: its table goes to a FIFO that nobody
// reads, so it waits in the FIFO's open with the DATA.FIL's and the deck's
// complete temporaries beside their targets. SIGTERM removes them, and
// neither file is made.
TEST(ZladderFilesTest, AKilledRunLeavesNoTemporary) {
  WorkFolder work, logs;
  ASSERT_EQ(::mkfifo((work.path() / "pipe").c_str(), 0644), 0);
  const pid_t pid =
      start(bin("zladder"),
            with(kDesign, {"--output", "DATA.FIL", "--netlist", "deck.cir", "--csv", "pipe"}),
            work.path(), logs.path() / "log");
  ASSERT_GT(pid, 0);
  std::vector<std::string> temps;
  for (int i = 0; i < 6000 && temps.size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    temps = temporaries_in(work.path());
  }
  EXPECT_EQ(temps.size(), 2u);
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
      << "status " << status << ": " << read_file(logs.path() / "log");
  EXPECT_EQ(names_in(work.path()), std::vector<std::string>{"pipe"});
}

// The interactive programs write through links and keep their messages: a
// write-protected DATA.FIL is refused by its path and reason, and a
// DAT1.FIL that is a link to a file not yet there is made at the link's
// target, the link staying a link.
TEST(ZladderFilesTest, ProgramsRefuseWriteProtectedFilesAndFollowLinks) {
  WorkFolder alone;
  fs::copy_file(bin("APPROX"), alone.path() / "APPROX");
  WorkFolder work;
  work.write("DATA.FIL", "old");
  ::chmod((work.path() / "DATA.FIL").c_str(), 0444);
  const ProcessResult a =
      run_program(alone.path() / "APPROX", work.path(), "0.1\n1000\n2\n1500\n0\n4\n");
  EXPECT_EQ(a.status, 1);
  EXPECT_EQ(a.err, "Cannot write \"DATA.FIL\": Permission denied in DATA.FIL\n");
  EXPECT_EQ(work.read("DATA.FIL"), "old");

  // MODES alone (no REALIZ beside it), once on a plain DAT1.FIL and once
  // on a link to a file in a folder.
  WorkFolder modes;
  fs::copy_file(bin("MODES"), modes.path() / "MODES");
  WorkFolder plain, linked;
  for (const WorkFolder* w : {&plain, &linked}) {
    w->write("DATA.FIL", " 0 \r\n 3 \r\n 1 \r\n 1000 \r\n");
  }
  fs::create_directory(linked.path() / "kept");
  fs::create_symlink("kept/modes.fil", linked.path() / "DAT1.FIL");
  for (const WorkFolder* w : {&plain, &linked}) {
    const ProcessResult r = run_program(modes.path() / "MODES", w->path(), "1\n");
    EXPECT_EQ(r.err, "File not found in HAND-OVER\n");
  }
  EXPECT_TRUE(fs::is_symlink(linked.path() / "DAT1.FIL"));
  EXPECT_EQ(linked.read("kept/modes.fil"), plain.read("DAT1.FIL"));
  EXPECT_FALSE(plain.read("DAT1.FIL").empty());
  EXPECT_EQ(temporaries_in(linked.path()), std::vector<std::string>{});
  EXPECT_EQ(temporaries_in(linked.path() / "kept"), std::vector<std::string>{});
}

}  // namespace
}  // namespace zl::test
