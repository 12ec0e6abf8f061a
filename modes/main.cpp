// MODES: natural modes of an equal-ripple LC ladder filter, then REALIZ.
#include "dialogue/console.h"
#include "dialogue/hand_over.h"
#include "dialogue/modes_program.h"
#include "dialogue/program.h"
#include "dialogue/terminal.h"

int main() {
  zl::report_closed_output();
  zl::ProcessTerminal terminal;
  zl::Console console(terminal);
  return zl::run_program(console, [&] {
    zl::run_modes(console, ".");
    // A failed write throws here, before the hand-over; REALIZ replaces this
    // process, so its exit status is the run's.
    console.flush();
    zl::in_step("HAND-OVER", [] { zl::hand_over("REALIZ"); });
  });
}
