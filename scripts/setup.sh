#!/usr/bin/env bash
# Installs what the build needs (Debian packages) when it is missing, then
# configures and builds the programs into build/bin.
#   scripts/setup.sh [extra package ...]
set -euo pipefail
cd "$(dirname "$0")/.."

# libboost1.81-dev: the Real relies on correctly rounded sums, which
# cpp_bin_float gives only from Boost 1.81 on. zlib1g-dev and
# libjs-dygraphs: `zladder serve` (its gzip answers) and its page; chromium, chromium-driver,
# python3-selenium and python3-pytest: the page's tests in a real browser;
# python3-jsonschema: the test of the documented keys and result fields.
packages=(cmake ninja-build g++ pkg-config libboost1.81-dev libgtest-dev
          libbenchmark-dev libcli11-dev nlohmann-json3-dev libplplot-dev
          zlib1g-dev libjs-dygraphs chromium chromium-driver python3-selenium
          python3-pytest ngspice python3-dev pybind11-dev python3-numpy
          python3-jsonschema "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q >&2
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi

# ZLADDER_WERROR=ON in the environment: warnings are errors (scripts/test.sh).
cmake --preset default ${ZLADDER_WERROR:+-DZLADDER_WERROR=$ZLADDER_WERROR} >/dev/null
cmake --build --preset default >&2
