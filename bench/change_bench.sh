#!/usr/bin/env bash
# Benchmark of command d (see bench/README.md, "Command d against f"): two
# captures of 200,000 transactions made with bench_data (realistic traffic,
# and the same traffic drawn again with a scan in one flow of 20; kept in
# out/bench/change between runs); then f on the baseline and d on the two,
# interleaved, at each support, and the median CPU time, wall time and peak
# memory of each.
#
#   bench/change_bench.sh [--runs N] [supports...]   (default: 1 0.5 0.1)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=5
if [ "${1:-}" = --runs ]; then
  runs=$2
  shift 2
fi
supports=("$@")
[ ${#supports[@]} -eq 0 ] && supports=(1 0.5 0.1)
VEXMOR_EXTRA_PACKAGES="time python3 ${VEXMOR_EXTRA_PACKAGES:-}" \
  "$root/scripts/setup.sh" "$root/build" -DVEXMOR_BUILD_BENCH=ON
build="$root/build"
work="$root/out/bench/change"
mkdir -p "$work"
cd "$work"
[ -s baseline.db ] || "$build/bench/bench_data" capture 200000 baseline.db profiles
[ -s incident.db ] || "$build/bench/bench_data" capture 200000 incident.db scanned

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
echo "support  command  cpu s  wall s  peak MiB  records"
for s in "${supports[@]}"; do
  : >f.times
  : >d.times
  for _ in $(seq "$runs"); do
    /usr/bin/time -o f.time -f "%U %S %e %M" "$build/vexmor" f baseline.db f.txt 1 "-s$s" -j4 \
      >/dev/null
    cat f.time >>f.times
    rm -f mining.db
    /usr/bin/time -o d.time -f "%U %S %e %M" "$build/vexmor" d baseline.db incident.db \
      mining.db "-s$s" -j4 >d.out
    cat d.time >>d.times
  done
  for c in f d; do
    cpu=$(awk '{print $1 + $2}' "$c.times" | median)
    wall=$(awk '{print $3}' "$c.times" | median)
    peak=$(awk '{printf "%.0f\n", $4 / 1024}' "$c.times" | median)
    if [ "$c" = f ]; then
      records=$(wc -l <f.txt)
    else
      records=$(grep -o '^[0-9]* sets compared' d.out | cut -d' ' -f1)
    fi
    printf "%-8s %-8s %6s %7s %9s  %s\n" "$s" "$c" "$cpu" "$wall" "$peak" "$records"
  done
done
