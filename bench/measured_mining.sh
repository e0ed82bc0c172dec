#!/usr/bin/env bash
# Makes, once, the mining database of 200,000 measured rules that the
# benchmarks of v and x read: a capture of 100,000 transactions
# (bench_data), 200,000 distinct rules of 1 to 4 items from e's export,
# loaded with s and measured with m. Kept in <work-dir> between runs.
#
#   bench/measured_mining.sh <build-dir> <work-dir>
set -euo pipefail

build=$1
work=$2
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
