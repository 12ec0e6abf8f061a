// REALIZ: element values of the LC ladder from the polynomials of MODES.
#include <cstdio>
#include <string>
#include <vector>

#include "dialogue/console.h"
#include "dialogue/program.h"
#include "dialogue/realiz_program.h"
#include "dialogue/terminal.h"

int main() {
  zl::report_closed_output();
  zl::ProcessTerminal terminal;
  zl::Console console(terminal);
  return zl::run_program(console, [&] {
    const std::vector<std::string> faults = zl::run_realiz(console, ".");
    // The table is out before its faults are named.
    console.flush();
    for (const std::string& fault : faults) {
      std::fprintf(stderr, "REALIZ: %s\n", fault.c_str());
    }
    return faults.empty() ? 0 : 1;
  });
}
