// Where the syntheses check a ladder against its function: normalized
// prototype frequencies (the pass-band edge at 1 rad/s) across the pass
// band, its edge, the transition and the stop band up to 30 times the
// edge; each synthesis adds the points beside its zeros.
#ifndef ZLADDER_SYNTHESIS_SELF_CHECK_FREQUENCIES_H_
#define ZLADDER_SYNTHESIS_SELF_CHECK_FREQUENCIES_H_

namespace zl {

inline constexpr double kSelfCheckFrequencies[] = {
    0.0, 0.03, 0.1, 0.3, 0.5, 0.7, 0.8, 0.9, 0.95, 0.99, 1.0,
    1.01, 1.05, 1.1, 1.2, 1.5, 2.0, 3.0, 5.0, 10.0, 30.0};

}  // namespace zl

#endif  // ZLADDER_SYNTHESIS_SELF_CHECK_FREQUENCIES_H_
