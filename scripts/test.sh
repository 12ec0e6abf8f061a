#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the whole
# suite in the normal build and again under AddressSanitizer and UBSan, then
# a short run of each fuzz target.
#   scripts/test.sh            (fuzz time per target: ZLADDER_FUZZ_SECONDS, 20)
# Each phase ends with a line "== phase NAME: S s" on stderr (wall time), and
# the last lines sum them up, so that every change shows what it costs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

phase_names=()
phase_times=()
start=$SECONDS
summary() {
  local status=$?
  {
    echo "== phase times (wall, s):"
    local i
    for i in "${!phase_names[@]}"; do
      printf '   %-34s %5d\n' "${phase_names[$i]}" "${phase_times[$i]}"
    done
    printf '   %-34s %5d\n' "total" $((SECONDS - start))
  } >&2
  exit "$status"
}
trap summary EXIT
# phase NAME COMMAND...: runs the command and reports its wall time.
phase() {
  local name="$1"
  shift
  local t0=$SECONDS
  echo "== $name" >&2
  "$@"
  local dt=$((SECONDS - t0))
  phase_names+=("$name")
  phase_times+=("$dt")
  echo "== phase $name: $dt s" >&2
}

# The three builds take about 6 GB; a machine short of disk fails in the
# linker with "No space left on device" deep in the log, so the free space
# is said first, and a warning given below 8 GB.
free_kb=$(df -Pk "$root" | awk 'NR == 2 { print $4 }')
echo "== free disk at $root: $((free_kb / 1024 / 1024)) GB" >&2
if [ "$free_kb" -lt $((8 * 1024 * 1024)) ]; then
  echo "test.sh: warning: less than 8 GB free; the builds may run out of disk" >&2
fi

# Every build of the CI treats a compiler warning as an error.
export ZLADDER_WERROR=ON

# Set-up, then the default build (configure and build, by setup.sh).
phase "default build (build/)" \
  "$root/scripts/setup.sh" tmux clang libclang-rt-14-dev ngspice librsvg2-bin

# The tests that need these tools skip without them; here they must run.
for tool in ngspice rsvg-convert tmux; do
  if ! command -v "$tool" >/dev/null; then
    echo "test.sh: $tool is missing after set-up" >&2
    exit 1
  fi
done

# Test processes as ninja runs compile jobs: two more than the cores, which
# on 2 cores ran the sanitizer suite in 101 s against 106 s (2 jobs) and
# 109 s (8 jobs); many tests wait on the programs they start.
jobs=$(( $(nproc) + 2 ))
phase "tests (build/)" ctest --preset default -j "$jobs"

asan_build() {
  cmake --preset asan -DZLADDER_WERROR="$ZLADDER_WERROR" >/dev/null
  cmake --build --preset asan >&2
}
phase "asan build (build-asan/)" asan_build
phase "tests under ASan and UBSan" \
  env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --preset asan -j "$jobs"

if [ -x "$root/scripts/fuzz.sh" ]; then
  fuzz_build() {
    cmake --preset fuzz -DZLADDER_WERROR="$ZLADDER_WERROR" >/dev/null
    cmake --build --preset fuzz >&2
  }
  phase "fuzz build (build-fuzz/)" fuzz_build
  phase "fuzzing" "$root/scripts/fuzz.sh" "${ZLADDER_FUZZ_SECONDS:-20}"
fi
