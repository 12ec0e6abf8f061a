// A band of frequencies in hertz: a pass band or a stop band of a design's
// requirements, as the check, the masks and the plot take it.
#ifndef ZLADDER_ANALYSIS_FREQUENCY_BAND_H_
#define ZLADDER_ANALYSIS_FREQUENCY_BAND_H_

namespace zl {

// A frequency interval; high_hz may be +infinity, low_hz may be 0.
struct FrequencyBand {
  double low_hz = 0;
  double high_hz = 0;
};

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_FREQUENCY_BAND_H_
