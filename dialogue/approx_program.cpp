#include "dialogue/approx_program.h"

#include <optional>
#include <string>
#include <vector>

#include "approx/approximation.h"
#include "approx/data_fil.h"
#include "approx/requirements.h"
#include "common/failure.h"
#include "dialogue/approx_report.h"

namespace zl {

namespace {

enum Kind { kElliptic = 1, kChebyshev = 2, kTypedZeros = 3 };

void redo(Console& console) { console.print_line("?Redo from start"); }

// The refusal's line, then the redo.
void refuse(Console& console, const Failure& f) {
  console.print_line(f.line());
  redo(console);
}

// Reads answers after "? " until one is a number that `accept` takes;
// `accept` raises the refusal of a number it cannot use.
template <class Accept>
Real113 ask_number(Console& console, const char* question,
                   const std::string& what, Accept accept) {
  console.print_line(question);
  for (;;) {
    console.print_text("? ");
    const std::string line = console.read_line();
    Real113 x;
    try {
      x = requirement_number(line, what);
    } catch (const Failure&) {
      redo(console);
      continue;
    }
    try {
      accept(x);
      return x;
    } catch (const Failure& f) {
      if (f.kind() != FailureKind::kBadInput) throw;
      refuse(console, f);
    }
  }
}

// As ask_number for a whole number.
template <class Accept>
int ask_count(Console& console, const char* question, Accept accept) {
  console.print_line(question);
  for (;;) {
    const int n = console.read_count("", true);
    try {
      accept(n);
      return n;
    } catch (const Failure& f) {
      if (f.kind() != FailureKind::kBadInput) throw;
      refuse(console, f);
    }
  }
}

// The zero frequencies of one typed line, separated by commas or blanks.
std::vector<Real113> zero_list(const std::string& line) {
  std::vector<Real113> zeros;
  std::string item;
  const auto take = [&] {
    if (!item.empty())
      zeros.push_back(requirement_number(item, "Zero frequency"));
    item.clear();
  };
  for (char c : line) {
    if (c == ',' || c == ' ' || c == '\t') {
      take();
    } else {
      item += c;
    }
  }
  take();
  if (zeros.empty()) raise_bad_input("No zero frequency typed");
  return zeros;
}

std::vector<Real113> ask_zeros(Console& console, const Real113& edge) {
  for (;;) {
    console.print_line("ENTER THE ZERO FREQUENCIES");
    try {
      std::vector<Real113> zeros = zero_list(console.read_line());
      check_zeros(edge, zeros, Words::kProgram);
      return zeros;
    } catch (const Failure& f) {
      if (f.kind() != FailureKind::kBadInput) throw;
      refuse(console, f);
    }
  }
}

void ask_elliptic_or_chebyshev(Console& console, ApproxRequirements& req) {
  req.stopband = ask_number(
      console, "ENTER THE STOP BAND EDGE FREQUENCY", "Stop-band edge",
      [&](const Real113& ws) { check_stopband(req.edge, ws, Words::kProgram); });
  const Real113 loss = ask_number(
      console, "ENTER THE LEAST STOP BAND LOSS (DB), 0 FOR A GIVEN ORDER",
      "Least stop-band loss", [](const Real113& amin) {
        if (!amin.is_zero()) check_loss(amin, Words::kProgram);
      });
  req.loss_db.reset();
  req.order.reset();
  if (!loss.is_zero()) {
    req.loss_db = loss;
  } else {
    req.order = ask_count(console, "ENTER THE ORDER OF THE FILTER",
                          [](int n) { check_order(n); });
  }
}

void ask_typed_zeros(Console& console, ApproxRequirements& req) {
  req.zeros = ask_zeros(console, req.edge);
  const int NZ = static_cast<int>(req.zeros.size());
  req.infinity =
      ask_count(console, "ENTER THE NUMBER OF ZEROS AT INFINITY", [&](int M) {
        check_infinity(M, std::nullopt, Words::kProgram);
        check_order(2 * NZ + M);
      });
  const Real113 ws =
      ask_number(console, "ENTER THE STOP BAND EDGE FREQUENCY, 0 IF NONE",
                 "Stop-band edge", [&](const Real113& x) {
                   if (!x.is_zero()) check_stopband(req.edge, x, Words::kProgram);
                 });
  req.stopband.reset();
  if (!ws.is_zero()) req.stopband = ws;
}

int ask_kind(Console& console) {
  return ask_count(
      console,
      "ENTER 1 FOR AN ELLIPTIC FILTER\n"
      "      2 FOR A CHEBYSHEV FILTER\n"
      "      3 FOR GIVEN ZERO FREQUENCIES",
      [](int kind) {
        if (kind < kElliptic || kind > kTypedZeros) {
          raise_bad_input("Kind " + std::to_string(kind) + " is not 1, 2 or 3");
        }
      });
}

// The questions of the kind, asked again until the approximation takes
// them together.
ApproxDesign ask_design(Console& console, ApproxRequirements& req, int kind) {
  req.chebyshev = kind == kChebyshev;
  for (;;) {
    if (kind == kTypedZeros) {
      ask_typed_zeros(console, req);
    } else {
      ask_elliptic_or_chebyshev(console, req);
    }
    try {
      return approximate(req);
    } catch (const Failure& f) {
      refuse(console, f);
    }
  }
}

}  // namespace

void run_approx(Console& console, const std::filesystem::path& dir) {
  ApproxRequirements req;
  req.words = Words::kProgram;  // the dialogue's own names
  const ApproxDesign design = in_step("REQUIREMENTS", [&] {
    console.print_line();
    req.ripple_db = ask_number(console, "ENTER THE PASS BAND RIPPLE (DB)",
                               "Pass-band ripple",
                               [](const Real113& x) { check_ripple(x, Words::kProgram); });
    req.edge = ask_number(console, "ENTER THE PASS BAND EDGE FREQUENCY",
                          "Pass-band edge",
                          [](const Real113& x) { check_edge(x, Words::kProgram); });
    const int kind = ask_kind(console);
    return ask_design(console, req, kind);
  });
  print_design_report(console, design);
  save_data_fil(dir, design, req);
}

}  // namespace zl
