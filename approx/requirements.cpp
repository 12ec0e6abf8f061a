/*
 * Refuses unusable filter requirements, one quantity or pair of quantities per check, by raising a
 * bad-input failure whose text shows the offending value. Comparisons are made in Real113; the
 * ripple and the edge are also turned into their written text and read back as the shorter Real,
 * since a value can be good in the first and lost in the second. The checks keep no state and
 * return nothing on success. Those that take the pass-band edge do not test it themselves, so
 * check_edge has to come before them: they multiply or divide by it.
 */
#include "approx/requirements.h"

#include <algorithm>

#include "approx/figures.h"
#include "common/data_file.h"
#include "common/failure.h"
#include "common/ripple_factor.h"
#include "common/number_text.h"

namespace zl {

namespace {

// The result is dereferenced untested, which suits the small fixed exponents passed here, 6 and
// -6.
Real113 power_of_ten(int e) { return *Real113::from_decimal(false, "1", e); }

// The value that a program of the suite reads back from the 16-digit text
// written for x: empty when it is beyond the range of the 56-bit Real.
std::optional<Real> read_back(const Real113& x) {
  Decimal n;
  // The parse result is not looked at: the text comes from figure_text, not from a user.
  parse_whole_text(figure_text(x), n);
  return to_real<Real>(n);
}

// The normalized frequency f/WP must be at most 10^6; `what` begins the
// message. Tested as a product, which cannot overflow for an edge the data
// files can hold, so that a huge f gives this message and not "Overflow".
void check_band_ratio(const Real113& f, const Real113& edge,
                      const std::string& what, Words w) {
  if (f > edge * power_of_ten(kMaxBandRatioExponent)) {
    raise_bad_input(what + " is too far above the " +
                    named_value(w, "pass-band edge", "WP", figure_text(edge)) +
                    " (more than 1000000 times it)");
  }
}

}  // namespace

std::string named_value(Words w, const std::string& name, const char* symbol,
                        const std::string& value) {
  return w == Words::kProgram ? name + " " + symbol + " = " + value : name + " " + value;
}

Real113 requirement_number(std::string_view text, const std::string& what) {
  Decimal n;
  // Text that does not parse and a number beyond the range of Real113 both fall through to the one
  // refusal below.
  if (parse_whole_text(trim_blanks(text), n)) {
    if (const std::optional<Real113> v = to_real<Real113>(n)) return *v;
  }
  raise_bad_input(what + " " + quoted_text(text) + " is not a number");
}

void check_ripple(const Real113& ripple_db, Words w) {
  const std::string shown =
      named_value(w, "Pass-band ripple", "AMAX", figure_text(ripple_db)) + " dB";
  if (!(ripple_db > Real113(0))) raise_bad_input(shown + " is not above 0");
  // Has to precede the read-back, which is dereferenced without a test: a value too large for Real
  // would leave it empty.
  if (ripple_db > Real113(kMaxRippleDb)) {
    raise_bad_input(shown + " is above " + std::to_string(kMaxRippleDb) +
                    " dB");
  }
  // The test of MODES on the value it reads back.
  const Real amax = *read_back(ripple_db);
  // A ripple above 0 in 113 bits can still vanish here: once its factor rounds to exactly 1 in
  // Real, it looks like no ripple at all.
  if (ripple_factor(amax) == Real(1)) {
    raise_bad_input(shown + " is too small to be told from 0");
  }
}

void check_edge(const Real113& edge, Words w) {
  const std::string shown = named_value(w, "Pass-band edge", "WP", figure_text(edge));
  if (!(edge > Real113(0))) raise_bad_input(shown + " is not above 0");
  const std::optional<Real> back = read_back(edge);
  // Two ways to fall out of range: too large gives no value, while an edge above 0 may come back
  // as zero.
  if (!back || back->is_zero()) {
    raise_bad_input(shown + " is outside the range of the data files");
  }
}

void check_stopband(const Real113& edge, const Real113& stopband, Words w) {
  const std::string shown = named_value(w, "Stop-band edge", "WS", figure_text(stopband));
  const std::string pass = named_value(w, "pass-band edge", "WP", figure_text(edge));
  if (!(stopband > edge)) raise_bad_input(shown + " is not above the " + pass);
  check_band_ratio(stopband, edge, shown, w);
  // Relative, so the unit of the edges does not matter: edges 2 and 2.000001 give about 5e-7,
  // below 1e-6, and are refused.
  if (stopband / edge - Real113(1) < power_of_ten(kMinTransitionExponent)) {
    raise_bad_input(shown + " is too close to the " + pass +
                    (w == Words::kProgram ? " (WS/WP below 1.000001)"
                                          : " (their ratio below 1.000001)"));
  }
}

void check_loss(const Real113& loss_db, Words w) {
  if (!(loss_db > Real113(0))) {
    raise_bad_input(named_value(w, "Least stop-band loss", "AMIN", figure_text(loss_db)) +
                    " dB is not above 0");
  }
}

void check_order(int order) {
  if (order < kMinDesignOrder || order > kMaxDesignOrder) {
    raise_bad_input("Order " + std::to_string(order) + " is outside " +
                    std::to_string(kMinDesignOrder) + " to " +
                    std::to_string(kMaxDesignOrder));
  }
}

void check_infinity(int M, std::optional<int> order, Words w) {
  const std::string shown =
      (w == Words::kProgram ? "M = " : "") + std::to_string(M) + " zeros at infinity";
  if (M < 0) {
    raise_bad_input(named_value(w, "Number of zeros at infinity", "M", std::to_string(M)) +
                    " is negative");
  }
  // With no order yet, parity cannot be judged; only the largest order limits M, so a caller that
  // later fixes an order must check again.
  if (!order) {
    if (M > kMaxDesignOrder) {
      raise_bad_input(shown + " exceed the largest order " +
                      std::to_string(kMaxDesignOrder));
    }
    return;
  }
  if (M > *order) {
    raise_bad_input(shown + " exceed the order " + std::to_string(*order));
  }
  // Order 7 with M = 3 leaves 4, two pairs, and passes; M = 2 leaves 5 and is refused. M equal to
  // the order leaves 0, which also passes.
  if ((*order - M) % 2 != 0) {
    raise_bad_input("Order " + std::to_string(*order) + " minus " + shown +
                    " is odd: the finite zeros come in pairs");
  }
}

void check_zeros(const Real113& edge, const std::vector<Real113>& zeros, Words w) {
  if (zeros.size() > static_cast<std::size_t>(kMaxDesignZeros)) {
    raise_bad_input(std::to_string(zeros.size()) +
                    " typed zeros are more than " +
                    std::to_string(kMaxDesignZeros));
  }
  for (std::size_t i = 0; i < zeros.size(); ++i) {
    const std::string shown = "Zero frequency " + figure_text(zeros[i]);
    // Done before the division below, so the quotient formed there is already bounded above.
    check_band_ratio(zeros[i], edge, shown, w);
    // On the ratio: a zero whose f/WP rounds to 1 would have the image 0.
    if (!(zeros[i] / edge > Real113(1))) {
      raise_bad_input(shown + " is not above the " +
                      named_value(w, "pass-band edge", "WP", figure_text(edge)));
    }
    // Looks only at the entries before this one, so of 2, 3, 2 the last is reported. Equality is
    // exact: zeros that differ in the last bit count as distinct.
    if (std::find(zeros.begin(), zeros.begin() + static_cast<long>(i),
                  zeros[i]) != zeros.begin() + static_cast<long>(i)) {
      raise_bad_input(shown + " is typed twice");
    }
  }
}

}  // namespace zl
