// Time of reading numbers and data files against their length: a number's
// text converted to the Real and the Real113 (digits of no pattern after
// "0.", at a moderate exponent and near the bottom of the range), the exact
// conversion of all the digits for comparison, the refusal of a number of a
// million digits, and the refusal of a data file one byte over the limit,
// of a 16 GiB sparse file and of an endless FIFO.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>  // mkdtemp
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "common/bounded_read.h"
#include "common/data_file.h"
#include "common/failure.h"
#include "common/number_text.h"
#include "common/real.h"

namespace {

namespace fs = std::filesystem;

// `count` digits of no pattern, the first not 0.
std::string digits_of(long count) {
  std::mt19937 g(12345);
  std::string s;
  for (long i = 0; i < count; ++i) {
    s += static_cast<char>('0' + (i == 0 ? 1 + g() % 9 : g() % 10));
  }
  return s;
}

// "0.<digits>E<exp10>", at most kMaxNumberLength characters for the lengths
// registered below.
std::string number_text(long count, long exp10) {
  return "0." + digits_of(count) + "E" + std::to_string(exp10);
}

template <class T>
void convert(benchmark::State& state, long exp10) {
  const std::string text = number_text(state.range(0), exp10);
  for (auto _ : state) {
    zl::Decimal n;
    if (!zl::parse_whole_text(text, n)) {
      state.SkipWithError("not a number");
      return;
    }
    benchmark::DoNotOptimize(zl::to_real<T>(n));
  }
  state.counters["chars"] = static_cast<double>(text.size());
}

void BM_ReadReal(benchmark::State& state) { convert<zl::Real>(state, 0); }
void BM_ReadRealNearBottom(benchmark::State& state) {
  convert<zl::Real>(state, -37);
}
void BM_ReadReal113(benchmark::State& state) { convert<zl::Real113>(state, 0); }
void BM_ReadReal113NearBottom(benchmark::State& state) {
  convert<zl::Real113>(state, -4900);
}
// The lengths: from a written value (16 digits) to the longest number read.
#define ZL_LENGTHS                                                    \
  Arg(16)->Arg(100)->Arg(147)->Arg(1000)->Arg(4000)->Arg(4080)        \
      ->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_ReadReal)->ZL_LENGTHS;
BENCHMARK(BM_ReadRealNearBottom)->ZL_LENGTHS;
BENCHMARK(BM_ReadReal113)->ZL_LENGTHS;
BENCHMARK(BM_ReadReal113NearBottom)->ZL_LENGTHS;

// Every digit through the exact conversion, as for numbers without the
// length bound: the cost grows with the square of the length.
void BM_ExactConversionOfAllDigits(benchmark::State& state) {
  const std::string digits = digits_of(state.range(0));
  const long exp10 = -state.range(0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(zl::Real::from_decimal(false, digits, exp10));
  }
}
BENCHMARK(BM_ExactConversionOfAllDigits)
    ->Arg(1000)->Arg(4096)->Arg(16384)->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// A million digits are refused after the first kMaxNumberLength + 3.
void BM_RefuseMillionDigitNumber(benchmark::State& state) {
  const std::string text = std::string(1000000, '7');
  for (auto _ : state) {
    zl::Decimal n;
    benchmark::DoNotOptimize(zl::parse_whole_text(text, n));
  }
}
BENCHMARK(BM_RefuseMillionDigitNumber)->Unit(benchmark::kMicrosecond);

// A scratch folder for the file benchmarks, removed at the end of each.
class Scratch {
 public:
  Scratch() {
    std::string name =
        (fs::temp_directory_path() / "zladder-bench-XXXXXX").string();
    if (mkdtemp(name.data()) != nullptr) path_ = name;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// DataReader::open on a file of `bytes` bytes; `sparse`: made by resizing,
// with no block written.
void refuse_file(benchmark::State& state, std::uintmax_t bytes, bool sparse) {
  Scratch scratch;
  if (scratch.path().empty()) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const fs::path p = scratch.path() / "DATA.FIL";
  if (sparse) {
    std::ofstream(p, std::ios::binary).close();
    fs::resize_file(p, bytes);
  } else {
    std::ofstream(p, std::ios::binary) << std::string(bytes, ' ');
  }
  for (auto _ : state) {
    try {
      zl::DataReader::open(scratch.path(), "DATA.FIL");
      state.SkipWithError("not refused");
      return;
    } catch (const zl::Failure& f) {
      benchmark::DoNotOptimize(f.kind());
    }
  }
}

void BM_RefuseFileOneByteOver(benchmark::State& state) {
  refuse_file(state, zl::DataReader::kMaxFileBytes + 1, false);
}
BENCHMARK(BM_RefuseFileOneByteOver)->Unit(benchmark::kMicrosecond);

void BM_RefuseSparseFile16GiB(benchmark::State& state) {
  refuse_file(state, std::uintmax_t{1} << 34, true);
}
BENCHMARK(BM_RefuseSparseFile16GiB)->Unit(benchmark::kMicrosecond);

// A FIFO written without end by a thread, read until refused.
void BM_RefuseEndlessFifo(benchmark::State& state) {
  Scratch scratch;
  const fs::path fifo = scratch.path() / "DATA.FIL";
  if (scratch.path().empty() || ::mkfifo(fifo.c_str(), 0600) != 0) {
    state.SkipWithError("no FIFO");
    return;
  }
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  for (auto _ : state) {
    std::thread writer([&fifo] {
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      if (fd < 0) return;
      const std::string block(65536, '1');
      while (::write(fd, block.data(), block.size()) > 0) {
      }
      ::close(fd);
    });
    const zl::BoundedText r =
        zl::read_bounded(fifo, zl::DataReader::kMaxFileBytes);
    // Lets a writer still waiting for a reader go.
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    writer.join();
    if (r.status != zl::BoundedText::Status::kTooLarge) {
      state.SkipWithError("not refused");
      break;
    }
  }
  std::signal(SIGPIPE, previous);
}
BENCHMARK(BM_RefuseEndlessFifo)->Unit(benchmark::kMicrosecond);

}  // namespace
