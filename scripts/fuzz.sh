#!/usr/bin/env bash
# Builds the libFuzzer target for the result-line path with clang (ASan and
# UBSan on the project's code) and fuzzes it for a bounded time, starting
# from the seed corpus in fuzz/corpus.
#
#   scripts/fuzz.sh [seconds] [build-dir]   (defaults: 60, ./build-fuzz)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
build=${2:-"$root/build-fuzz"}

VEXMOR_EXTRA_PACKAGES="clang libclang-rt-14-dev ${VEXMOR_EXTRA_PACKAGES:-}" \
CC=clang CXX=clang++ "$root/scripts/setup.sh" "$build" -DVEXMOR_FUZZ=ON \
  -DVEXMOR_SANITIZE=ON -DVEXMOR_SQLITE2_NO_SANITIZE=ON -DVEXMOR_BUILD_TESTS=OFF \
  -DVEXMOR_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The seed corpus stays as committed; new inputs go to a scratch copy.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/tmp"
cp "$root"/fuzz/corpus/* "$work/corpus/"
TMPDIR="$work/tmp" "$build/fuzz/result_line_fuzzer" -max_total_time="$seconds" \
  -max_len=8192 -artifact_prefix="$build/" -print_final_stats=1 "$work/corpus"
