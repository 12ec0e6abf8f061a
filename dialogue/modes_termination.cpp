/*
 * Shows the two choices and reads the answer at a fixed place on the screen; off a terminal, the
 * cursor moves only end an unfinished line.
 */
#include "dialogue/modes_termination.h"

namespace zl {

Count ask_termination(Console& console) {
  console.print_line("ENTER 1 FOR SINGLY TERMINATED LC FILTER");
  console.print_line("      2 FOR DOUBLY TERMINATED LC FILTER");
  console.print_line();
  console.print_line();
  console.move_cursor(20, 45);
  const Count TERM = console.read_count(" * * * * * * *  ", false);
  console.move_cursor(24, 1);
  return TERM;
}

}  // namespace zl
