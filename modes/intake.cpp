#include "modes/intake.h"

#include <string>

#include "common/failure.h"
#include "common/ripple_factor.h"

namespace zl {

namespace {

// A value as the data files write it, without the sign position's blank.
std::string trimmed_text(const Real& x) { return trimmed_real_text(x); }

// A wider value in a message: its 56-bit neighbour's text, or its double's
// when it lies beyond the Real's range.
std::string trimmed_text(const Real113& x) {
  try {
    return trimmed_text(Real::rounded_from(x));
  } catch (const Failure&) {
    return std::to_string(x.to_double());
  }
}

}  // namespace

template <class T>
BasicSpecification<T> read_specification_as(DataReader& in) {
  BasicSpecification<T> s;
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
    s.ZEROS[i] = in.read_real<T>();
    // A finite zero at omega > 1 has its image sqrt(1 - 1/omega^2) strictly
    // between 0 and 1; any other value is no transmission zero, and a
    // negative one would silently give the modes of another filter.
    if (!(s.ZEROS[i] > T(0) && s.ZEROS[i] < T(1))) {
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
  s.AMAX = in.read_real<T>();
  // Without ripple the mode polynomial has real roots only and no natural
  // modes; the search would report rounding noise as modes. The same holds
  // for a ripple too small to change the ripple factor sqrt(10^(AMAX/10))
  // from 1 (below about 1e-15 dB).
  if (!(s.AMAX > T(0))) {
    raise_bad_input("Pass-band ripple AMAX = " + trimmed_text(s.AMAX) +
                    " dB is not above 0");
  }
  if (ripple_factor(s.AMAX) == T(1)) {
    raise_bad_input("Pass-band ripple AMAX = " + trimmed_text(s.AMAX) +
                    " dB is too small to be told from 0");
  }
  s.WP = in.read_real<T>();
  return s;
}

template BasicSpecification<Real> read_specification_as<Real>(DataReader&);
template BasicSpecification<Real113> read_specification_as<Real113>(
    DataReader&);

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

}  // namespace zl
