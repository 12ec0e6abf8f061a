// The 56-bit Real on machine integers against the same Real on
// cpp_bin_float<56> (BasicReal<56, -128, 126, true>, the type it replaced):
// each operation over 4096 seeded operands of moderate exponents, the two
// types in alternating rounds in one process, and a Horner evaluation of a
// degree-25 polynomial (the inner loop of the root finders). Counters:
// machine_ns and boost_ns per operation, speedup = boost_ns / machine_ns.
// Pin it to one core (taskset -c N) for steady figures.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "common/real.h"

namespace {

using zl::Real;
using Reference = zl::BasicReal<56, -128, 126, true>;
constexpr int kOperands = 4096;

template <class T>
std::vector<T> operands(std::uint64_t seed, bool positive) {
  std::mt19937_64 g(seed);
  std::vector<T> v;
  for (int i = 0; i < kOperands; ++i) {
    const auto sig = static_cast<long long>((g() >> 8) | (std::uint64_t{1} << 55));
    const int e = static_cast<int>(g() % 41) - 20 - 55;
    const T x = T::scaled(sig, e);
    v.push_back(positive || (g() & 1) ? x : -x);
  }
  return v;
}

enum class Op { kAdd, kSub, kMul, kDiv, kSqrt, kLess, kHorner };

template <class T>
double round_ns(Op op, const std::vector<T>& a, const std::vector<T>& b) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  long count = 0;
  T sink = 0;
  int less = 0;
  switch (op) {
    case Op::kAdd:
      for (int i = 0; i < kOperands; ++i) sink = a[i] + b[i];
      count = kOperands;
      break;
    case Op::kSub:
      for (int i = 0; i < kOperands; ++i) sink = a[i] - b[i];
      count = kOperands;
      break;
    case Op::kMul:
      for (int i = 0; i < kOperands; ++i) sink = a[i] * b[i];
      count = kOperands;
      break;
    case Op::kDiv:
      for (int i = 0; i < kOperands; ++i) sink = a[i] / b[i];
      count = kOperands;
      break;
    case Op::kSqrt:
      for (int i = 0; i < kOperands; ++i) sink = sqrt(abs(a[i]));
      count = kOperands;
      break;
    case Op::kLess:
      for (int i = 0; i < kOperands; ++i) less += a[i] < b[i];
      count = kOperands;
      break;
    case Op::kHorner:
      // p(x) of degree 25 at 157 points |x| < 1/2: a multiply and an add
      // per degree.
      for (int p = 0; p + 26 <= kOperands; p += 26) {
        T acc = a[p];
        const T x = ldexp(b[p], -22);
        for (int k = 1; k < 26; ++k) acc = acc * x + a[p + k];
        sink = acc;
        count += 25;
      }
      break;
  }
  benchmark::DoNotOptimize(sink);
  benchmark::DoNotOptimize(less);
  const std::chrono::duration<double, std::nano> ns = Clock::now() - start;
  return ns.count() / static_cast<double>(count);
}

void BM_MachineAgainstBoost(benchmark::State& state) {
  const Op op = static_cast<Op>(state.range(0));
  const bool positive = op == Op::kDiv || op == Op::kSqrt;
  const auto ma = operands<Real>(1, false), mb = operands<Real>(2, positive);
  const auto ra = operands<Reference>(1, false), rb = operands<Reference>(2, positive);
  double machine = 0, boost = 0;
  long rounds = 0;
  for (auto _ : state) {
    machine += round_ns(op, ma, mb);
    boost += round_ns(op, ra, rb);
    ++rounds;
  }
  state.counters["machine_ns"] = machine / rounds;
  state.counters["boost_ns"] = boost / rounds;
  state.counters["speedup"] = boost / machine;
}
BENCHMARK(BM_MachineAgainstBoost)
    ->ArgName("op")
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
