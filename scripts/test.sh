#!/usr/bin/env bash
# Sets everything up (Debian packages, configure, build) and runs the test
# suite. Debian's chromium is installed with the other packages: the tests of
# command v load its pages in it (without it they are skipped, saying so),
# and Python 3 with pandas reads what command x writes. tshark is the oracle
# of command p's flows over ../shared/traffic (or $VEXMOR_TRAFFIC_DIR), when
# that folder is there, and checks the sample traffic that python3 writes
# (scripts/make_sample_traffic.py).
#
#   scripts/test.sh [build-dir]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$root/build"}

VEXMOR_EXTRA_PACKAGES="chromium tshark python3 python3-pandas ${VEXMOR_EXTRA_PACKAGES:-}" \
  "$root/scripts/setup.sh" "$build" -DVEXMOR_BUILD_TESTS=ON
cd "$build"
ctest --output-on-failure -j"$(nproc)"
