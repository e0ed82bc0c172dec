#!/usr/bin/env bash
# Builds the project and SQLite 2 with AddressSanitizer and
# UndefinedBehaviorSanitizer in a separate build directory, the project's
# assertions on (no NDEBUG: every REQUIRES is checked), and runs the whole
# test suite there.
#
#   scripts/sanitize.sh [build-dir]      (default: ./build-asan)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$root/build-asan"}

"$root/scripts/setup.sh" "$build" -DVEXMOR_SANITIZE=ON -DVEXMOR_BUILD_TESTS=ON \
  -DVEXMOR_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g"
cd "$build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$(nproc)"
