// APPROX: the order and the zeros of an equal-ripple LC ladder filter from
// its requirements, then MODES.
#include "approx/approx_program.h"
#include "common/console.h"
#include "common/hand_over.h"
#include "common/program.h"
#include "common/terminal.h"

int main() {
  zl::ProcessTerminal terminal;
  zl::Console console(terminal);
  return zl::run_program(console, [&] {
    zl::run_approx(console, ".");
    console.flush();
    zl::in_step("HAND-OVER", [] { zl::hand_over("MODES"); });
  });
}
