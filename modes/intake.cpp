#include "modes/intake.h"

#include <string>

#include "common/failure.h"

namespace zl {

Specification read_specification(DataReader& in) {
  Specification s;
  s.NZ = in.read_count();
  if (s.NZ < 0) {
    raise_bad_input("Negative number of finite zeros (NZ = " +
                    std::to_string(s.NZ) + ")");
  }
  if (s.NZ > kMaxFiniteZeros) {
    raise_bad_input("More than nine finite zeros (NZ = " +
                    std::to_string(s.NZ) + ")");
  }
  for (int i = 1; i <= s.NZ; ++i) s.ZEROS[i] = in.read_real<Real>();
  s.M = in.read_count();
  if (s.M < 0) {
    raise_bad_input("Negative number of zeros at infinity (M = " +
                    std::to_string(s.M) + ")");
  }
  const int order = 2 * static_cast<int>(s.NZ) + static_cast<int>(s.M);
  if (order < 2 || order > kModesSize - 1) {
    raise_bad_input("Filter order 2*NZ+M = " + std::to_string(order) +
                    " is outside 2 to 25");
  }
  s.AMAX = in.read_real<Real>();
  s.WP = in.read_real<Real>();
  return s;
}

std::array<Count, kModesSize> removal_sequence(std::string_view line,
                                               Count NZ) {
  std::array<Count, kModesSize> ZSEQ{};
  for (int i = 1; i <= NZ && i < kModesSize; ++i) {
    const std::size_t pos = static_cast<std::size_t>(2 * i - 2);  // 0-based
    if (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') {
      ZSEQ[i] = static_cast<Count>(line[pos] - '0');
    }
  }
  return ZSEQ;
}

bool removal_names_zeros(const std::array<Count, kModesSize>& ZSEQ,
                         Count NZ) {
  for (int i = 1; i <= NZ && i < kModesSize; ++i) {
    if (ZSEQ[i] < 1 || ZSEQ[i] > NZ) return false;
  }
  return true;
}

std::array<Real, kModesSize> reorder_zeros(
    const std::array<Real, kModesSize>& ZEROS,
    const std::array<Count, kModesSize>& ZSEQ, Count NZ) {
  std::array<Real, kModesSize> out{};
  for (int i = 1; i <= NZ && i < kModesSize; ++i) {
    if (ZSEQ[i] >= 1 && ZSEQ[i] <= NZ) out[i] = ZEROS[ZSEQ[i]];
  }
  return out;
}

}  // namespace zl
