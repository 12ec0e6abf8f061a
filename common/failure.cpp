#include "common/failure.h"

namespace zl {

const char* failure_message(FailureKind kind) {
  switch (kind) {
    case FailureKind::kIllegalFunctionCall: return "Illegal function call";
    case FailureKind::kOverflow: return "Overflow";
    case FailureKind::kDivisionByZero: return "Division by zero";
    case FailureKind::kFileNotFound: return "File not found";
    case FailureKind::kInputPastEnd: return "Input past end";
    case FailureKind::kDiskFull: return "Disk full";
    case FailureKind::kNoConvergence: return "No convergence";
    case FailureKind::kEndOfInput: return "End of input";
    case FailureKind::kBadInput: return "Bad input";
  }
  return "Bad input";
}

}  // namespace zl
