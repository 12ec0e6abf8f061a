// SplitMix64: a 64-bit generator of one word of state, used to give every
// Monte-Carlo trial its own stream from (seed, trial index), so that a run
// does not depend on how its trials are shared among threads.
#ifndef ZLADDER_ANALYSIS_SPLITMIX64_H_
#define ZLADDER_ANALYSIS_SPLITMIX64_H_

#include <cstdint>

namespace zl {

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t state) : state_(state) {}

  // The stream of trial `index` of a run seeded with `seed`: the state is the
  // mixed seed XOR the index times an odd 64-bit constant, so that every
  // (seed, index) pair starts its own stream, well apart from its
  // neighbours' starts, however the trials are shared among threads.
  static SplitMix64 for_trial(std::uint64_t seed, std::uint64_t index) {
    SplitMix64 mix(seed);
    return SplitMix64(mix.next() ^ (index * 0xD1B54A32D192ED03ull));
  }

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Uniform in [0, 1), the top 53 bits.
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

 private:
  std::uint64_t state_;
};

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_SPLITMIX64_H_
