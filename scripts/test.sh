#!/usr/bin/env bash
# Sets everything up (Debian packages, configure, build) and runs the test
# suite. Debian's chromium, python3 and tshark are installed with the other
# packages: the tests of command v load its pages in chromium, and the sample
# traffic (a python3 script) is checked with tshark (without them those tests
# are skipped, saying so).
#
#   scripts/test.sh [build-dir]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$root/build"}

VEXMOR_EXTRA_PACKAGES="chromium python3 tshark ${VEXMOR_EXTRA_PACKAGES:-}" \
  "$root/scripts/setup.sh" "$build" -DVEXMOR_BUILD_TESTS=ON
cd "$build"
ctest --output-on-failure -j"$(nproc)"
