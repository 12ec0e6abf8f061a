#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset, build-fuzz/) and runs each on a
# copy of its seed corpus for a bounded time, as many at once as there are
# cores.
#   scripts/fuzz.sh [seconds per target]      (default 20; 0 runs the seeds only)
# Exits non-zero when any target reports a finding (crash, sanitizer report,
# uncaught exception, timeout, out of memory); the reproducing inputs are
# left in build-fuzz/artifacts/<target>/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds="${1:-20}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh [seconds per target]" >&2
  exit 2
fi

# clang and its libFuzzer runtime; setup.sh installs what is missing.
if ! command -v clang++ >/dev/null ||
   ! clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a | grep -q /; then
  "$root/scripts/setup.sh" clang libclang-rt-14-dev
fi

# ZLADDER_WERROR=ON in the environment: warnings are errors (scripts/test.sh).
cmake --preset fuzz ${ZLADDER_WERROR:+-DZLADDER_WERROR=$ZLADDER_WERROR} >/dev/null
cmake --build --preset fuzz >&2

targets=(data_file_fuzzer dat1_fuzzer suite_fuzzer approx_fuzzer zladder_fuzzer
         file_writer_fuzzer api_fuzzer request_reader_fuzzer)
if [ "$seconds" -eq 0 ]; then
  limit=(-runs=0)
else
  limit=(-max_total_time="$seconds")
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/zladder-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# One target: its own copy of the seeds, its log, and a file "$t.ok" when it
# ended without a finding (no such file: a finding, or the run could not start).
fuzz_one() {
  local t="$1"
  local corpus="$work/$t"
  local artifacts="$root/build-fuzz/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  cp "$root/fuzz/corpus/$t/"* "$corpus/"
  # One root search may take 10,000 iterations: 20 s per input is a hang.
  if "$root/build-fuzz/bin/$t" "${limit[@]}" -timeout=20 \
      -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" >"$work/$t.log" 2>&1; then
    touch "$work/$t.ok"
  fi
}

# The targets side by side, one per core at most (a libFuzzer run without
# -jobs is one process on one core): every target still runs for its full
# time, and the phase takes ceil(targets / cores) times that.
cores=$(nproc)
echo "== ${#targets[@]} targets, ${seconds}s each, $cores at a time" >&2
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$cores" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$t" &
  running=$((running + 1))
done
wait

# The reports, in the targets' order.
failed=()
for t in "${targets[@]}"; do
  echo "== $t" >&2
  if [ ! -e "$work/$t.ok" ]; then
    failed+=("$t")
    tail -n 60 "$work/$t.log" >&2 || true
  else
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::average_exec_per_sec)' \
      "$work/$t.log" >&2 || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing found problems in: ${failed[*]} (inputs in build-fuzz/artifacts/)" >&2
  exit 1
fi
echo "Fuzzing: no findings" >&2
