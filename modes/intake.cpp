#include "modes/intake.h"

#include <string>

#include "common/failure.h"

namespace zl {

namespace {

// A value as the data files write it, without the sign position's blank.
std::string trimmed_text(const Real& x) {
  std::string t = real_text(x);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  if (!t.empty() && t.front() == ' ') t.erase(0, 1);
  return t;
}

}  // namespace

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
  for (int i = 1; i <= s.NZ; ++i) {
    s.ZEROS[i] = in.read_real<Real>();
    // A finite zero at omega > 1 has its image sqrt(1 - 1/omega^2) strictly
    // between 0 and 1; any other value is no transmission zero, and a
    // negative one would silently give the modes of another filter.
    if (!(s.ZEROS[i] > Real(0) && s.ZEROS[i] < Real(1))) {
      raise_bad_input("Finite zero " + std::to_string(i) + " = " +
                      trimmed_text(s.ZEROS[i]) + " is not between 0 and 1");
    }
  }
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
  // Without ripple the mode polynomial has real roots only and no natural
  // modes; the search would report rounding noise as modes. The same holds
  // for a ripple too small to change the ripple factor sqrt(10^(AMAX/10))
  // from 1 (below about 1e-15 dB).
  if (!(s.AMAX > Real(0))) {
    raise_bad_input("Pass-band ripple AMAX = " + trimmed_text(s.AMAX) +
                    " dB is not above 0");
  }
  if (sqrt(pow10(s.AMAX / Real(10))) == Real(1)) {
    raise_bad_input("Pass-band ripple AMAX = " + trimmed_text(s.AMAX) +
                    " dB is too small to be told from 0");
  }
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
