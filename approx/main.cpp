// APPROX: the order and the zeros of an equal-ripple LC ladder filter from
// its requirements, then MODES.
#include "dialogue/approx_program.h"
#include "dialogue/console.h"
#include "dialogue/hand_over.h"
#include "dialogue/program.h"
#include "dialogue/terminal.h"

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
