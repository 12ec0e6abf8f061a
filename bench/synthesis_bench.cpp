// The general synthesis (synthesis/) in process, from the characteristic
// polynomials to the checked ladder, beside the z-domain path of the
// equal-ripple ladders (design/ladder_synthesis.h) at 113 and 56 bits:
//   order-11 Butterworth            |K|^2 = w^22
//   order-11 inverse Chebyshev      80 dB equal minima from ws = 1.5
//   order-11 elliptic (z-domain)    0.1 dB ripple, WS/WP = 1.2
// Each general case includes the spectral factorization (E from F F* + P P*)
// and the ladder's self-check; the polynomials F and P are built once.
#include <benchmark/benchmark.h>

#include <vector>

#include "approx/approximation.h"
#include "approx/data_fil.h"
#include "design/ladder_synthesis.h"
#include "synthesis/ladder_extraction.h"
#include "tests/synthesis/characteristic.h"

namespace zl {
namespace {

void general(benchmark::State& state, const Polynomial<Real113>& F,
             const Polynomial<Real113>& P) {
  for (auto _ : state) {
    GeneralLadderRequest g;
    g.tf = from_characteristic(F, P);
    GeneralLadder l = extract_ladder(g);
    benchmark::DoNotOptimize(l.values.data());
  }
}

void BM_GeneralButterworth11(benchmark::State& state) {
  std::vector<Real113> f(12, Real113(0));
  f.back() = Real113(1);
  general(state, Polynomial<Real113>(f), Polynomial<Real113>::constant(Real113(1)));
}
BENCHMARK(BM_GeneralButterworth11)->Unit(benchmark::kMillisecond);

void BM_GeneralInverseChebyshev11(benchmark::State& state) {
  const TransferPolynomials tf =
      test::inverse_chebyshev(11, Real113(3) / Real113(2), Real113(1) / Real113(10000));
  general(state, tf.F, tf.P);
}
BENCHMARK(BM_GeneralInverseChebyshev11)->Unit(benchmark::kMillisecond);

void z_domain_elliptic(benchmark::State& state, Precision precision) {
  ApproxRequirements req;
  req.ripple_db = Real113(1) / Real113(10);
  req.edge = Real113(1);
  req.stopband = Real113(6) / Real113(5);
  req.order = 11;
  const ApproxDesign design = approximate(req);
  SynthesisRequest sr;
  sr.data_fil = data_fil_text(design, req);
  sr.precision = precision;
  sr.unit = "R";
  sr.impedance = "1";
  for (auto _ : state) {
    Synthesis s = synthesize(sr);
    benchmark::DoNotOptimize(s.slots.data());
  }
}

void BM_ZDomainElliptic11At113(benchmark::State& state) {
  z_domain_elliptic(state, Precision::k113);
}
BENCHMARK(BM_ZDomainElliptic11At113)->Unit(benchmark::kMillisecond);

void BM_ZDomainElliptic11At56(benchmark::State& state) {
  z_domain_elliptic(state, Precision::k56);
}
BENCHMARK(BM_ZDomainElliptic11At56)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zl
