// Fuzz target: the zladder command on fuzzed arguments.
//
// The input is the argument list, one argument per line (the program name
// is added in front). The command runs in a work folder of this process, so
// that the files it writes stay there. Inputs that could reach outside it
// or make one run take long are passed over: an argument holding '/' (a path
// elsewhere), and the options that set how much is computed (--trials,
// --points, --frequencies, --tolerance, and explore or --removal best, which
// realize every removal order: seconds each, minutes under the sanitizers),
// the coupled-resonator forms and the equivalent band-pass ladders named by
// their branches (shunt-..., series-...: a tuning fit of up to 9 s and a
// search of up to 2000 ladders of 3 s at order 25), and the delay equalizer
// (--equalize, --delay-ripple: a fit of up to 12 sections, over 1 s).
// Standard values are rounded to the nearest (--snap nearest added where no
// --snap is given): the best combination searches up to 10^9 combinations,
// seconds of one core and minutes under the sanitizers.
//
// Every run must end with the status 0 or 1, and a run that ends with 1
// must say why in one short printable line "zladder: ..." on the standard
// error. A run with --json (and no help asked for) that ends with 0 prints
// one JSON object. Anything
// else is a finding: a sanitizer report, a crash, an exception, a hang, or
// one of these checks, which throw std::logic_error.
//
// Defining ZLADDER_FUZZ_NO_ENTRY before including this file leaves out the
// libFuzzer entry, so that a test can run inputs through the same function.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/zladder_app.h"
#include "fuzz/fuzz_support.h"

namespace zl::fuzz_zladder {

// Arguments after the program name, at most this many: more only repeat.
constexpr std::size_t kMaxArguments = 48;

inline bool passed_over(const std::string& arg) {
  return arg.find('/') != std::string::npos || arg.rfind("--trials", 0) == 0 ||
         arg.rfind("--points", 0) == 0 || arg.rfind("--frequencies", 0) == 0 ||
         arg.rfind("--tolerance", 0) == 0 || arg.find("explore") != std::string::npos ||
         arg.find("best") != std::string::npos || arg.find("coupled") != std::string::npos ||
         arg.find("shunt-") != std::string::npos || arg.find("series-") != std::string::npos ||
         arg.rfind("--equalize", 0) == 0 || arg.rfind("--delay-ripple", 0) == 0;
}

// The argument list, or empty when the input is passed over.
inline std::vector<std::string> arguments(std::string_view input) {
  std::vector<std::string> args{"zladder"};
  std::size_t start = 0;
  while (start <= input.size() && args.size() <= kMaxArguments) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    std::string arg(input.substr(start, end - start));
    if (passed_over(arg)) return {};
    args.push_back(std::move(arg));
    start = end + 1;
  }
  bool standard_values = false, snap = false;
  for (const std::string& arg : args) {
    standard_values = standard_values || arg.rfind("--eseries", 0) == 0 ||
                      arg.rfind("--parts", 0) == 0;
    snap = snap || arg.rfind("--snap", 0) == 0;
  }
  if (standard_values && !snap) {
    args.push_back("--snap");
    args.push_back("nearest");
  }
  return args;
}

// Runs the command once. Returns its status (-1 for a passed-over input).
inline int run_input(std::string_view input) {
  const std::vector<std::string> args = arguments(input);
  if (args.empty()) return -1;
  static const bool in_work_folder = [] {
    fuzz::expect("zladder_fuzzer", ::chdir(fuzz::work_folder().c_str()) == 0,
                 "cannot enter the work folder");
    return true;
  }();
  (void)in_work_folder;
  std::ostringstream out, err;
  const int status = run_zladder(args, out, err);
  fuzz::expect("zladder_fuzzer", status == 0 || status == 1,
               "status " + std::to_string(status));
  const std::string e = err.str();
  if (status == 1) {
    fuzz::expect("zladder_fuzzer",
                 e.rfind("zladder: ", 0) == 0 && e.back() == '\n' &&
                     e.find('\n') == e.size() - 1,
                 "refusal not one line: " + e);
    // The line, its newline left off.
    fuzz::check_short_line("zladder_fuzzer", std::string_view(e).substr(0, e.size() - 1),
                           fuzz::kMaxFailureLine + 3, "refusal");
  }
  // --json asks for the object unless help is asked for too.
  bool json = false, help = false;
  for (const std::string& a : args) {
    json = json || a == "--json";
    help = help || a.rfind("--h", 0) == 0 || a.rfind("-h", 0) == 0;
  }
  if (help) json = false;
  if (status == 0 && json) {
    fuzz::expect("zladder_fuzzer",
                 nlohmann::json::parse(out.str(), nullptr, false).is_object(),
                 "--json printed no JSON object");
  }
  return status;
}

}  // namespace zl::fuzz_zladder

#ifndef ZLADDER_FUZZ_NO_ENTRY
namespace zl::fuzz_zladder {

// libFuzzer's file and folder arguments that name paths.
constexpr const char* kPathFlags[] = {
    "-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-merge_control_file=",
    "-features_dir=", "-data_flow_trace=", "-seed_inputs=", "-focus_function_file="};

// `path` made absolute against the folder the fuzzer was started in.
inline std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  std::error_code ec;
  const std::filesystem::path a = std::filesystem::absolute(path, ec);
  return ec ? path : a.string();
}

}  // namespace zl::fuzz_zladder

// Runs before libFuzzer reads its arguments. The runs change into a work
// folder of their own (the command's files stay there), and libFuzzer reads
// its corpus lazily, so every relative path among the arguments is made
// absolute here; artifacts, by default written to the working folder,
// go to the folder the fuzzer was started in, not to the work folder that
// is removed at exit.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  using namespace zl::fuzz_zladder;
  static std::vector<std::string> texts;
  static std::vector<char*> pointers;
  bool artifact_prefix = false;
  for (int k = 0; k < *argc; ++k) {
    std::string a = (*argv)[k];
    if (k > 0 && !a.empty() && a[0] != '-') {
      a = absolute(a);
    } else {
      for (const char* flag : kPathFlags) {
        const std::size_t n = std::strlen(flag);
        if (a.compare(0, n, flag) == 0) {
          // (A prefix's trailing '/' is kept: "a/" becomes "<folder>/a/".)
          a = flag + absolute(a.substr(n));
          artifact_prefix = artifact_prefix || std::strcmp(flag, "-artifact_prefix=") == 0;
        }
      }
    }
    texts.push_back(std::move(a));
  }
  if (!artifact_prefix) {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    if (!ec) texts.push_back("-artifact_prefix=" + here.string() + "/");
  }
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(texts.size());
  *argv = pointers.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  zl::fuzz_zladder::run_input(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
#endif
