// APPROX: the order and the zeros of an equal-ripple LC ladder filter from
// its requirements, then MODES.
#include "approx/approx_program.h"
#include "common/console.h"
#include "common/hand_over.h"
#include "common/program.h"
#include "common/terminal.h"

int main() {
  zl::report_closed_output();
  zl::ProcessTerminal terminal;
  zl::Console console(terminal);
  return zl::run_program(console, [&] {
    zl::run_approx(console, ".");
    // A failed write throws here, before the hand-over; MODES (and then
    // REALIZ) replaces this process, so its exit status is the run's.
    console.flush();
    zl::in_step("HAND-OVER", [] { zl::hand_over("MODES"); });
  });
}
