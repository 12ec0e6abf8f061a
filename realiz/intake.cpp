/*
 * Reads the data file's values in one fixed order into a Dat1 and refuses a count as soon as it is
 * read, before it bounds a loop or an index into the fixed arrays.
 */
#include "realiz/intake.h"

#include <string>

#include "common/failure.h"

namespace zl {

namespace {

void require(bool ok, const std::string& what) {
  if (!ok) raise_bad_input(what);
}

std::string count_named(const char* name, int value) {
  return std::string(name) + " = " + std::to_string(value);
}

}  // namespace

Dat1 read_dat1(DataReader& in) {
  Dat1 d;
  d.NQ = in.read_count();
  require(d.NQ >= 0 && d.NQ < kPolySize,
          count_named("NQ", d.NQ) + " is outside 0 to 16");
  d.TERM = in.read_count();
  d.EVEN = in.read_count();
  require(d.EVEN == 0 || d.EVEN == 1,
          count_named("EVEN", d.EVEN) + " is neither 0 nor 1");
  d.NZ = in.read_count();
  require(d.NZ >= 0 && d.NZ <= kZeroSize,
          count_named("NZ", d.NZ) + " is outside 0 to 20");
  for (int i = 0; i <= d.NQ; ++i) {
    d.P[i] = in.read_real<Real>();
    d.Q[i] = in.read_real<Real>();
  }
  // With EVEN = 1 the list of R is one shorter: NQ = 4 reads R(0..3) and leaves R(4) as
  // initialized, and NQ = 0 reads none.
  const int last_r = d.EVEN != 0 ? d.NQ - 1 : d.NQ;
  for (int i = 0; i <= last_r; ++i) d.R[i] = in.read_real<Real>();
  for (int k = 1; k <= d.NZ; ++k) d.ZEROS[k] = in.read_real<Real>();
  d.M = in.read_count();
  require(d.M >= 0, count_named("M", d.M) + " is negative");
  // A finite zero takes two slots and a single element one: NZ = 10 with M = 12 just fills the 32,
  // M = 13 is refused.
  const int rows = 2 * d.NZ + d.M;
  require(rows <= kSlotSize, count_named("2*NZ+M", rows) +
                                 " element slots, more than 32");
  require(d.NZ + d.M > 0, "M + NZ = 0: no section to realize");
  d.WP = in.read_real<Real>();
  d.AMAX = in.read_real<Real>();
  return d;
}

}  // namespace zl
