#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan on the project's
# code) and fuzzes each for a bounded time, starting from its seed corpus:
# the result-line path (fuzz/corpus), the packet path (fuzz/packet_corpus)
# and the connection log's reader (fuzz/zeek_corpus).
#
#   scripts/fuzz.sh [seconds] [build-dir]   (defaults: 60 for each, ./build-fuzz)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
build=${2:-"$root/build-fuzz"}

VEXMOR_EXTRA_PACKAGES="clang libclang-rt-14-dev ${VEXMOR_EXTRA_PACKAGES:-}" \
CC=clang CXX=clang++ "$root/scripts/setup.sh" "$build" -DVEXMOR_FUZZ=ON \
  -DVEXMOR_SANITIZE=ON -DVEXMOR_SQLITE2_NO_SANITIZE=ON -DVEXMOR_BUILD_TESTS=OFF \
  -DVEXMOR_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The seed corpora stay as committed; new inputs go to a scratch copy.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
fuzz() {  # target, corpus
  mkdir "$work/$2"
  cp "$root/fuzz/$2"/* "$work/$2/"
  TMPDIR="$work/tmp" "$build/fuzz/$1" -max_total_time="$seconds" \
    -max_len=8192 -artifact_prefix="$build/$1-" -print_final_stats=1 "$work/$2"
}
fuzz result_line_fuzzer corpus
fuzz packet_decoder_fuzzer packet_corpus
fuzz zeek_log_fuzzer zeek_corpus
