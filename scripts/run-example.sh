#!/usr/bin/env bash
# Builds the programs and runs one of the bundled examples in a fresh work
# folder: MODES (which hands over to REALIZ) on the example's DATA.FIL, or,
# for an example of requirements without one, APPROX (which hands over to
# MODES).
#   scripts/run-example.sh [example]      (default: elliptic5; see examples/)
# On a terminal the run is interactive; otherwise the answers are read from
# standard input, e.g.  scripts/run-example.sh elliptic5 < examples/elliptic5/answers.txt
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
name="${1:-elliptic5}"
folder="$root/examples/$name"
spec="$folder/DATA.FIL"
if [ ! -f "$folder/answers.txt" ]; then
  echo "No example named '$name'; the examples are:" >&2
  ls "$root/examples" >&2
  exit 2
fi
"$root/scripts/setup.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/zladder-$name.XXXXXX")"
echo "Work folder: $work" >&2
cd "$work"
if [ -f "$spec" ]; then
  cp "$spec" DATA.FIL
  exec "$root/build/bin/MODES"
fi
exec "$root/build/bin/APPROX"
