// The termination question of MODES.
#ifndef ZLADDER_DIALOGUE_MODES_TERMINATION_H_
#define ZLADDER_DIALOGUE_MODES_TERMINATION_H_

#include "common/data_file.h"
#include "dialogue/console.h"

namespace zl {

// Asks whether the ladder is singly (1) or doubly (2) terminated; the prompt
// stands at row 20, column 45, and the cursor goes to row 24, column 1
// afterwards. Any whole number is taken as it is typed.
Count ask_termination(Console& console);

}  // namespace zl

#endif  // ZLADDER_DIALOGUE_MODES_TERMINATION_H_
