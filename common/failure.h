// Failures that end a run.
//
// Every arithmetic or file failure that the dialogue does not handle itself
// ends the run with one line: the message, " in " and the name of the step
// where it occurred (for example "Division by zero in REDUCE"). The numeric
// code only raises; the program's main catches the Failure at the top, prints
// it and exits with status 1.
#ifndef ZLADDER_COMMON_FAILURE_H_
#define ZLADDER_COMMON_FAILURE_H_

#include <exception>
#include <string>
#include <utility>

#include "common/quantity_name.h"

namespace zl {

enum class FailureKind {
  kIllegalFunctionCall,  // square root of a negative value
  kOverflow,             // a result too large for a Real
  kDivisionByZero,
  kFileNotFound,  // a data file, or the program file of the hand-over
  kInputPastEnd,  // a data file ended before all its values were read
  kDiskFull,      // a data file could not be written completely
  kNoConvergence,  // a root search ran past its iteration bound
  kEndOfInput,     // standard input ended while a typed line was awaited
  kBadInput,       // a data file or specification outside what is handled
};

// The fixed message of each kind; kBadInput carries its own text.
const char* failure_message(FailureKind kind);

// A message may name quantities by their keys (common/quantity_name.h):
// message() and line() show the keys as they are, line(spell) in a front
// end's spelling, and marked_line() keeps the marks, for a message that
// quotes this one.
class Failure : public std::exception {
 public:
  explicit Failure(FailureKind kind)
      : kind_(kind), message_(failure_message(kind)), plain_(message_) {}
  Failure(FailureKind kind, std::string message)
      : kind_(kind), message_(std::move(message)), plain_(plain_text(message_)) {}

  FailureKind kind() const { return kind_; }
  const std::string& message() const { return plain_; }
  // Empty until the innermost step that sees the failure names itself.
  const std::string& step() const { return step_; }
  void set_step(std::string step) { step_ = std::move(step); }

  // The one line that ends the run: "<message> in <step>", or the message
  // alone when no step has claimed the failure.
  std::string line() const { return plain_text(marked_line()); }
  std::string line(Spelling spell) const { return spelled(marked_line(), spell); }
  std::string marked_line() const { return step_.empty() ? message_ : message_ + " in " + step_; }
  const char* what() const noexcept override { return plain_.c_str(); }

 private:
  FailureKind kind_;
  std::string message_;  // with the marks
  std::string plain_;
  std::string step_;
};

[[noreturn]] inline void raise(FailureKind kind) { throw Failure(kind); }

[[noreturn]] inline void raise_bad_input(std::string message) {
  throw Failure(FailureKind::kBadInput, std::move(message));
}

// Runs f as the step `name`: a failure raised inside it that no inner step
// has claimed yet is reported as having occurred in `name`.
template <class F>
decltype(auto) in_step(const char* name, F&& f) {
  try {
    return f();
  } catch (Failure& failure) {
    if (failure.step().empty()) failure.set_step(name);
    throw;
  }
}

// Runs f, a step of library code (Boost.Math's functions, say) that reports
// its failures as standard exceptions: such an exception becomes a
// kNoConvergence Failure whose message is `what` followed by the
// exception's own text. A Failure passes as it is.
template <class F>
decltype(auto) as_failure(const char* what, F&& f) {
  try {
    return f();
  } catch (const Failure&) {
    throw;
  } catch (const std::exception& e) {
    throw Failure(FailureKind::kNoConvergence, std::string(what) + e.what());
  }
}

}  // namespace zl

#endif  // ZLADDER_COMMON_FAILURE_H_
