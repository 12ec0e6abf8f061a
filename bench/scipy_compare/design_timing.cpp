// Times design_filter from requirements to the checked ladder, in process:
// the low-pass of ripple R dB, edge 1, stop-band edge WS and least loss A dB
// at the precision asked for, elliptic or (RESPONSE chebyshev) Chebyshev.
// Usage:
//   scipy_compare_design RIPPLE WS LOSS PRECISION(auto|56|113) SECONDS [RESPONSE]
// prints one line: order=N precision=BITS runs=K us_per_run=T
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "approx/requirements.h"
#include "common/failure.h"
#include "design/design.h"

namespace {

zl::PrecisionChoice precision_of(const std::string& s) {
  if (s == "56") return zl::PrecisionChoice::k56;
  if (s == "113") return zl::PrecisionChoice::k113;
  return zl::PrecisionChoice::kAuto;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr,
                 "usage: %s RIPPLE WS LOSS auto|56|113 SECONDS [elliptic|chebyshev]\n",
                 argv[0]);
    return 2;
  }
  zl::DesignRequest req;
  req.type = zl::FilterType::kLowPass;
  if (argc == 7 && std::string(argv[6]) == "chebyshev") {
    req.response = zl::ResponseKind::kChebyshev;
  }
  try {
    req.approx.ripple_db = zl::requirement_number(argv[1], "Ripple");
    req.approx.edge = zl::Real113(1);
    req.approx.stopband = zl::requirement_number(argv[2], "Stop-band edge");
    req.approx.loss_db = zl::requirement_number(argv[3], "Loss");
  } catch (const zl::Failure& f) {
    std::fprintf(stderr, "%s\n", f.message().c_str());
    return 2;
  }
  req.ladder.precision = precision_of(argv[4]);
  const double seconds = std::atof(argv[5]);

  using Clock = std::chrono::steady_clock;
  // One run outside the timing: the statics that a first design builds.
  zl::DesignResult first = zl::design_filter(req);
  if (!first.refusal.empty()) {
    std::fprintf(stderr, "refused: %s\n", first.refusal.c_str());
    return 1;
  }
  long runs = 0;
  std::size_t sink = 0;
  const Clock::time_point start = Clock::now();
  Clock::duration elapsed{};
  do {
    const zl::DesignResult r = zl::design_filter(req);
    sink += r.output.synthesis.modes.size();
    ++runs;
    elapsed = Clock::now() - start;
  } while (std::chrono::duration<double>(elapsed).count() < seconds);
  const double us =
      std::chrono::duration<double, std::micro>(elapsed).count() / runs;
  std::printf("order=%d precision=%d runs=%ld us_per_run=%.2f sink=%zu\n",
              first.output.synthesis.order,
              static_cast<int>(first.output.synthesis.precision), runs, us,
              sink);
  return 0;
}
