#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan on the project's
# code) and fuzzes each for a bounded time: the result-line path from the
# seed corpus in fuzz/corpus, the connection log's reader from
# fuzz/zeek_corpus.
#
#   scripts/fuzz.sh [seconds] [build-dir]   (defaults: 60 each, ./build-fuzz)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
build=${2:-"$root/build-fuzz"}

VEXMOR_EXTRA_PACKAGES="clang libclang-rt-14-dev ${VEXMOR_EXTRA_PACKAGES:-}" \
CC=clang CXX=clang++ "$root/scripts/setup.sh" "$build" -DVEXMOR_FUZZ=ON \
  -DVEXMOR_SANITIZE=ON -DVEXMOR_SQLITE2_NO_SANITIZE=ON -DVEXMOR_BUILD_TESTS=OFF \
  -DVEXMOR_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The seed corpora stay as committed; new inputs go to scratch copies.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/zeek_corpus" "$work/tmp"
cp "$root"/fuzz/corpus/* "$work/corpus/"
cp "$root"/fuzz/zeek_corpus/* "$work/zeek_corpus/"
TMPDIR="$work/tmp" "$build/fuzz/result_line_fuzzer" -max_total_time="$seconds" \
  -max_len=8192 -artifact_prefix="$build/" -print_final_stats=1 "$work/corpus"
"$build/fuzz/zeek_log_fuzzer" -max_total_time="$seconds" -max_len=8192 \
  -artifact_prefix="$build/zeek-" -print_final_stats=1 "$work/zeek_corpus"
