#include "modes/termination.h"

#include "common/data_file.h"

namespace zl {

namespace {

DataWriter dat1_writer(const ImpedancePolynomials<Real>& imp, Count TERM,
                       const Specification& spec) {
  DataWriter w;
  w.write_count(imp.NQ);
  w.write_count(TERM);
  w.write_count(imp.EVEN);
  w.write_count(spec.NZ);
  for (int i = 0; i <= imp.NQ && i < kModesSize; ++i) {
    w.write_real(imp.P[i]);
    w.write_real(TERM == 2 ? imp.Q[i] : Real(0));
  }
  const int last_r = imp.EVEN != 0 ? imp.NQ - 1 : imp.NQ;
  for (int i = 0; i <= last_r && i < kModesSize; ++i) w.write_real(imp.R[i]);
  for (int i = 1; i <= spec.NZ && i < kModesSize; ++i) {
    w.write_real(spec.ZEROS[i]);
  }
  w.write_count(spec.M);
  w.write_real(spec.WP);
  w.write_real(spec.AMAX);
  return w;
}

}  // namespace

std::string dat1_text(const ImpedancePolynomials<Real>& imp, Count TERM,
                      const Specification& spec) {
  return dat1_writer(imp, TERM, spec).text();
}

void write_dat1(const std::filesystem::path& dir,
                const ImpedancePolynomials<Real>& imp, Count TERM,
                const Specification& spec) {
  dat1_writer(imp, TERM, spec).save(dir, "DAT1.FIL");
}

}  // namespace zl
