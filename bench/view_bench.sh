#!/usr/bin/env bash
# Benchmark of command v (see bench/README.md, "Command v"): a mining
# database of 200,000 rules with their measures and examples
# (bench/measured_mining.sh, kept in out/bench/view between runs); then the
# CPU time and size of writing its page, and the time a headless Chromium
# takes to draw it, read from the mark the page sets once drawn.
#
#   bench/view_bench.sh [--runs N]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=3
[ "${1:-}" = --runs ] && runs=$2
VEXMOR_EXTRA_PACKAGES="time chromium ${VEXMOR_EXTRA_PACKAGES:-}" \
  "$root/scripts/setup.sh" "$root/build" -DVEXMOR_BUILD_BENCH=ON
build="$root/build"
work="$root/out/bench/view"
mkdir -p "$work"
cd "$work"

"$root/bench/measured_mining.sh" "$build" "$work"

echo "Writing the page ($runs runs): user s, system s, wall s, peak KiB"
for _ in $(seq "$runs"); do
  /usr/bin/time -f "  %U %S %e %M" "$build/vexmor" v mining.db report.html >/dev/null
done
echo "Page size: $(stat -c %s report.html) bytes"

browse() {  # <page> <action>: wall seconds of a fresh headless Chromium run
  rm -rf profile
  local start end
  start=$(date +%s.%N)
  chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --window-size=1280,1000 --user-data-dir="$work/profile" "$2" "file://$work/$1" \
    >dom.html 2>/dev/null
  end=$(date +%s.%N)
  python3 -c "print(f'{$end - $start:.2f}')"
}
echo '<!DOCTYPE html><p>nothing</p>' > empty.html
echo "Chromium ($runs runs): drawn at ms after navigation start, points;" \
  "wall s of a screenshot of the page and of an empty page"
for _ in $(seq "$runs"); do
  wall=$(browse report.html --screenshot="$work/report.png")
  empty=$(browse empty.html --screenshot="$work/empty.png")
  browse report.html --dump-dom >/dev/null
  drawn=$(grep -o 'data-drawn-ms="[0-9]*"' dom.html | tr -dc 0-9)
  points=$(grep -o 'data-points="[0-9]*"' dom.html | tr -dc 0-9)
  errors=$(grep -c 'data-errors="' dom.html || true)
  echo "  drawn ${drawn:-never} ms, ${points:-0} points, $errors script errors; wall $wall s; empty page $empty s"
done
rm -rf profile
