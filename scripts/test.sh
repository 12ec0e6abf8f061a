#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the whole
# suite in the normal build and again under AddressSanitizer and UBSan, then
# a short run of each fuzz target.
#   scripts/test.sh            (fuzz time per target: ZLADDER_FUZZ_SECONDS, 20)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/setup.sh" tmux clang libclang-rt-14-dev ngspice librsvg2-bin

# The tests that need these tools skip without them; here they must run.
for tool in ngspice rsvg-convert tmux; do
  if ! command -v "$tool" >/dev/null; then
    echo "test.sh: $tool is missing after set-up" >&2
    exit 1
  fi
done

echo "== tests (build/)" >&2
ctest --preset default

echo "== tests under AddressSanitizer and UBSan (build-asan/)" >&2
cmake --preset asan >/dev/null
cmake --build --preset asan >&2
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --preset asan

if [ -x "$root/scripts/fuzz.sh" ]; then
  echo "== fuzzing" >&2
  "$root/scripts/fuzz.sh" "${ZLADDER_FUZZ_SECONDS:-20}"
fi
