#!/usr/bin/env bash
# Sets everything up (Debian packages, configure, build) and runs the test
# suite.
#
#   scripts/test.sh [build-dir]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$root/build"}

"$root/scripts/setup.sh" "$build" -DVEXMOR_BUILD_TESTS=ON
cd "$build"
ctest --output-on-failure -j"$(nproc)"
