// REALIZ: element values of the LC ladder from the polynomials of MODES.
#include "common/console.h"
#include "common/program.h"
#include "common/terminal.h"
#include "realiz/realiz_program.h"

int main() {
  zl::ProcessTerminal terminal;
  zl::Console console(terminal);
  return zl::run_program(console, [&] { zl::run_realiz(console, "."); });
}
