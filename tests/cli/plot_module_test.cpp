// The PLplot renderer is a module beside the programs (libzl_plplot.so),
// loaded only when a picture is drawn: a run that draws none loads no PLplot
// library, and a plot run finds the module only in the folder of the
// running program, never in the work folder, refusing in one line when it
// cannot be loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/zladder_harness.h"
#include "tests/support/process.h"

namespace zl::test {
namespace {

namespace fs = std::filesystem;

const Args kTable = {"design", "--ripple", "0.5", "--edge", "1e6",
                     "--stopband", "2e6", "--loss", "60"};

Args with_plot(const std::string& file) {
  Args a = kTable;
  a.insert(a.end(), {"--plot", file});
  return a;
}

// The loader's log (LD_DEBUG=files) of a run of the built zladder.
ProcessResult run_logged(const fs::path& dir, const Args& args) {
  Args sh = {"-c", "LD_DEBUG=files exec \"$0\" \"$@\"", bin("zladder").string()};
  sh.insert(sh.end(), args.begin(), args.end());
  return run_program("/bin/sh", sh, dir, "");
}

TEST(PlotModuleTest, OnlyAPlotRunLoadsPlplot) {
  WorkFolder work;
  const ProcessResult table = run_logged(work.path(), kTable);
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.err.find("libplplot"), std::string::npos);
  EXPECT_EQ(table.err.find("libzl_plplot"), std::string::npos);
  const ProcessResult plot = run_logged(work.path(), with_plot("p.svg"));
  ASSERT_EQ(plot.status, 0) << plot.err;
  EXPECT_NE(plot.err.find("libzl_plplot.so"), std::string::npos);
  EXPECT_NE(plot.err.find("libplplot"), std::string::npos);
  EXPECT_EQ(plot.out, table.out);
  EXPECT_TRUE(work.exists("p.svg"));
}

// A copy of zladder in a folder of its own, with what lies beside it.
enum class Beside { kNothing, kNotAModule, kTheModule };

TEST(PlotModuleTest, TheModuleIsFoundBesideTheProgramOnly) {
  WorkFolder reference;
  const ProcessResult expected = run_zladder_in(reference.path(), with_plot("p.svg"));
  ASSERT_EQ(expected.status, 0) << expected.err;
  const std::string picture = reference.read("p.svg");

  struct Case {
    Beside beside;
    bool module_in_work_folder;
    std::string refusal;  // the start of the one line; "" for a picture
  };
  const std::vector<Case> cases = {
      {Beside::kNothing, false, "zladder: Plot: cannot load the drawing module: "},
      {Beside::kNothing, true, "zladder: Plot: cannot load the drawing module: "},
      {Beside::kNotAModule, false, "zladder: Plot: cannot load the drawing module: "},
      {Beside::kTheModule, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.beside));
    WorkFolder programs, work;
    const fs::path program = programs.path() / "zladder";
    fs::copy_file(bin("zladder"), program);
    if (c.beside == Beside::kNotAModule) programs.write("libzl_plplot.so", "not a module\n");
    if (c.beside == Beside::kTheModule) {
      fs::create_symlink(bin("libzl_plplot.so"), programs.path() / "libzl_plplot.so");
    }
    if (c.module_in_work_folder) {
      fs::create_symlink(bin("libzl_plplot.so"), work.path() / "libzl_plplot.so");
    }
    // The table needs no module.
    const ProcessResult table = run_program(program, kTable, work.path(), "");
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out, expected.out);
    const ProcessResult plot = run_program(program, with_plot("p.svg"), work.path(), "");
    if (c.refusal.empty()) {
      EXPECT_EQ(plot.status, 0) << plot.err;
      EXPECT_TRUE(work.read("p.svg") == picture);
    } else {
      EXPECT_EQ(plot.status, 1);
      EXPECT_EQ(plot.err.rfind(c.refusal, 0), 0u) << plot.err;
      EXPECT_NE(plot.err.find((programs.path() / "libzl_plplot.so").string()),
                std::string::npos) << plot.err;
      EXPECT_EQ(plot.err.find('\n'), plot.err.size() - 1) << plot.err;
      EXPECT_FALSE(work.exists("p.svg"));
    }
  }
}

}  // namespace
}  // namespace zl::test
