#!/usr/bin/env bash
# Builds the programs and runs MODES (which hands over to REALIZ) in a fresh
# work folder on one of the bundled example specifications.
#   scripts/run-example.sh [example]      (default: elliptic5; see examples/)
# On a terminal the run is interactive; otherwise the answers are read from
# standard input, e.g.  scripts/run-example.sh elliptic5 < examples/elliptic5/answers.txt
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
name="${1:-elliptic5}"
spec="$root/examples/$name/DATA.FIL"
if [ ! -f "$spec" ]; then
  echo "No example named '$name'; the examples are:" >&2
  ls "$root/examples" >&2
  exit 2
fi
"$root/scripts/setup.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/zladder-$name.XXXXXX")"
cp "$spec" "$work/DATA.FIL"
echo "Work folder: $work" >&2
cd "$work"
exec "$root/build/bin/MODES"
