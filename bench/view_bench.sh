#!/usr/bin/env bash
# Benchmark of command v (see bench/README.md, "Command v"): a mining
# database of 200,000 rules with their measures and examples, made with
# bench_data, c, e, s and m (kept in out/bench/view between runs); then the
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

if [ ! -s mining.db ] || [ ! -e measured ]; then
  rm -f capture.db mining.db transactions.txt rules.txt measured
  echo "Making 200,000 measured rules over a capture of 100,000 transactions..."
  "$build/bench/bench_data" capture 100000 capture.db
  "$build/vexmor" c capture.db mining.db >/dev/null
  "$build/vexmor" e capture.db transactions.txt >/dev/null
  "$build/bench/bench_data" measured-rules transactions.txt 200000 rules.txt
  "$build/vexmor" s rules.txt mining.db 0 >/dev/null
  # The rules' figures are placeholders, so m warns that they disagree.
  "$build/vexmor" m capture.db mining.db >/dev/null 2>&1
  touch measured
fi
"$build/sqlite2" mining.db \
  "SELECT count(*) || ' rules, ' FROM Rule_Measures; SELECT count(*) || ' examples' FROM Rule_Transactions;" |
  tr -d '\n'
echo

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
