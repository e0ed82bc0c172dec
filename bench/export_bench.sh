#!/usr/bin/env bash
# Benchmark of command x (see bench/README.md, "Command x"): the mining
# database of 200,000 measured rules of bench/measured_mining.sh (shared
# with the benchmark of v, in out/bench/view), written as SQLite 3 and as
# CSV; CPU and wall time, rows a second, peak memory.
#
#   bench/export_bench.sh [--runs N]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=5
[ "${1:-}" = --runs ] && runs=$2
VEXMOR_EXTRA_PACKAGES="time ${VEXMOR_EXTRA_PACKAGES:-}" \
  "$root/scripts/setup.sh" "$root/build" -DVEXMOR_BUILD_BENCH=ON
build="$root/build"
work="$root/out/bench/view"
"$root/bench/measured_mining.sh" "$build" "$work"
cd "$work"

echo "format   user s  system s  wall s  peak KiB       rows   rows/s (wall)"
for _ in $(seq "$runs"); do
  for format in sqlite3 csv; do
    out=mining.$format
    /usr/bin/time -o time.txt -f "%U %S %e %M" "$build/vexmor" x mining.db "$out" "$format" \
      >report.txt
    rows=$(grep -o '[0-9]* rows' report.txt | tr -dc 0-9)
    read -r user system wall peak <time.txt
    python3 -c "print(f'{\"$format\":8} {$user:6.2f} {$system:9.2f} {$wall:7.2f} {$peak:9} {$rows:10} {$rows / $wall:12,.0f}')"
  done
done
echo "SQLite 3 file: $(stat -c %s mining.sqlite3) bytes; CSV folder: $(du -sb mining.csv | cut -f1) bytes"
