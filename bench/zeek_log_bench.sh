#!/usr/bin/env bash
# The benchmark of p on Zeek connection logs: a seeded log of a million
# connections in both forms (bench/make_conn_log.py), read by the reader
# alone (log_read, flows dropped) and by the whole of p (capture database
# written), the median of three runs each, with the peak memory of p.
#
#   bench/zeek_log_bench.sh [connections]    (default 1000000; data in out/bench)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
count=${1:-1000000}
work="$root/out/bench"
VEXMOR_EXTRA_PACKAGES="python3 time ${VEXMOR_EXTRA_PACKAGES:-}" VEXMOR_TARGETS="vexmor log_read" \
  "$root/scripts/setup.sh" "$root/build" -DVEXMOR_BUILD_BENCH=ON >/dev/null
mkdir -p "$work"
cd "$work"
[ -f "conn-$count.log" ] ||
  python3 "$root/bench/make_conn_log.py" "$count" "conn-$count.log" "conn-$count.json"

median() { sort -n | sed -n 2p; }
for form in log json; do
  log="conn-$count.$form"
  for run in 1 2 3; do "$root/build/bench/log_read" "$log"; done |
    sed 's/.* \([0-9.]*\) s, .*/\1/' | median | xargs printf '%s: reader alone %s s\n' "$log"
  for run in 1 2 3; do
    rm -f capture.db
    /usr/bin/time -f '%e %U %S %M' "$root/build/vexmor" p "$log" capture.db 2>&1 >/dev/null
  done | sort -n | sed -n 2p |
    awk -v name="$log" '{ printf "%s: p %s s wall (%s s user, %s s system), %d MB peak\n",
                          name, $1, $2, $3, $4 / 1024 }'
done
rm -f capture.db
