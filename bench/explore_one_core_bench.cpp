// The heaviest accepted runs of `explore` and `--removal best` on one core:
// the process pins itself to one core (the last it may run on) and runs
// each as the command does, printing its wall time, its CPU time (all
// threads' work: on a shared machine the wall time counts the waits for
// the core too) and the orders it kept. Their work bound (design/explore.cpp)
// is for every run to end within 10 s on one core, whatever its threads.
//   explore_one_core_bench
// A plain program that prints its figures; it fails when a run takes more
// than 10 s of CPU.
#include <sched.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cli/zladder_app.h"

namespace {

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

bool pin_to_one_core() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
  int last = -1;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &set)) last = c;
  }
  if (last < 0) return false;
  CPU_ZERO(&set);
  CPU_SET(last, &set);
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

}  // namespace

int main() {
  if (!pin_to_one_core()) {
    std::printf("cannot pin to one core\n");
    return 1;
  }
  const std::vector<std::string> band = {"--type", "bandpass", "--ripple", "0.01", "--edge",
                                         "76330.1rad/s,91596.1rad/s", "--stopband",
                                         "38165rad/s,183192.2158620718rad/s"};
  struct Run {
    const char* name;
    std::vector<std::string> args;
  };
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& more) {
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  const std::vector<std::string> lp = {"--ripple", "0.01", "--edge", "1000", "--stopband", "1050"};
  const std::vector<std::string> cheb = {"design", "--type", "bandpass", "--response", "chebyshev",
                                         "--ripple", "0.1", "--edge", "9MHz,11MHz", "--order", "25"};
  const Run runs[] = {
      {"design --form best, Chebyshev band-pass order 25", with(cheb, {"--form", "best"})},
      {"design --form best, the same, resonators 1 uH", with(cheb, {"--form", "best", "--resonator-inductance", "1uH"})},
      {"explore, Chebyshev band-pass order 25", with({"explore", "--type", "bandpass", "--response", "chebyshev", "--ripple", "0.1", "--edge", "9MHz,11MHz", "--order", "25"}, {"--top", "1"})},
      {"explore, band-pass order 20, 1 thread", with(with({"explore"}, band), {"--order", "20", "--threads", "1", "--top", "0", "--json"})},
      {"explore, band-pass order 20, default threads", with(with({"explore"}, band), {"--order", "20", "--top", "0", "--json"})},
      {"design --removal best, band-pass order 20", with(with({"design"}, band), {"--order", "20", "--removal", "best"})},
      {"design --removal best --rank yield, band-pass 20", with(with({"design"}, band), {"--order", "20", "--removal", "best", "--rank", "yield", "--tolerance", "2", "--trials", "2", "--points", "101"})},
      {"explore, band-pass order 25 (M 7), 56 bits", with(with({"explore"}, band), {"--order", "25", "--infinity", "7", "--precision", "56", "--top", "1"})},
      {"explore, low-pass order 25 (M 7), auto", with(with({"explore"}, lp), {"--order", "25", "--infinity", "7", "--top", "1"})},
      {"explore, low-pass order 25 (M 7), 56 bits", with(with({"explore"}, lp), {"--order", "25", "--infinity", "7", "--precision", "56", "--top", "1"})},
      {"explore, low-pass order 21 (M 3), 56 bits", with(with({"explore"}, lp), {"--order", "21", "--infinity", "3", "--precision", "56", "--top", "1"})},
      {"explore, low-pass order 15, 7 zeros", {"explore", "--ripple", "0.1", "--edge", "1000", "--stopband", "1100", "--order", "15", "--top", "1"}},
      {"explore, low-pass order 15, yields 22 x 97", {"explore", "--ripple", "0.1", "--edge", "1000", "--stopband", "1100", "--order", "15", "--top", "1", "--tolerance", "5", "--trials", "22", "--points", "97"}},
  };
  std::printf("On one core (%-47s %8s %8s  %s)\n", "run", "wall s", "CPU s", "orders");
  bool within = true;
  for (const Run& r : runs) {
    std::vector<std::string> args = {"zladder"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    std::ostringstream out, err;
    const double c0 = cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    const int status = zl::run_zladder(args, out, err);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = cpu_seconds() - c0;
    const std::string text = out.str();
    std::string orders = "?";
    // "N removal orders" in the table's head or the note of --removal best.
    std::size_t at = text.find(" removal orders");
    while (at != std::string::npos && (at == 0 || text[at - 1] < '0' || text[at - 1] > '9')) {
      at = text.find(" removal orders", at + 1);
    }
    if (at != std::string::npos) {
      std::size_t from = at;
      while (from > 0 && text[from - 1] >= '0' && text[from - 1] <= '9') --from;
      orders = text.substr(from, at - from);
    } else if (text.find("\"candidates\"") != std::string::npos) {
      std::size_t n = 0;
      for (std::size_t p = text.find("\"form\""); p != std::string::npos; p = text.find("\"form\"", p + 1)) ++n;
      orders = std::to_string(n / 2);
    }
    std::printf("  %-54s %8.2f %8.2f  %s%s\n", r.name, wall, cpu, orders.c_str(),
                status == 0 ? "" : (" (refused: " + err.str().substr(0, 60) + ")").c_str());
    within = within && cpu <= 10;
  }
  std::printf("every run within 10 s of one core's CPU: %s\n", within ? "yes" : "NO");
  return within ? 0 : 1;
}
