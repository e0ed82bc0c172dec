#!/usr/bin/env bash
# Sets everything up and runs the whole mining pipeline on the sample data
# in sample/: build the capture database, merge its catalogue (c), export
# its transactions (e), mine them with f for the rules that say something
# new (-r) and for the closed itemsets, load both (s ... 0, s ... 1),
# measure them against the capture (m), show what landed and the rules of
# highest lift, write the page (v), and write the mining database as
# SQLite 3 (x).
#
#   scripts/demo.sh [work-dir]      (default: ./out/demo, recreated)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
work=${1:-"$root/out/demo"}

# Only the two programs the demo runs: no test suite, no GoogleTest.
VEXMOR_TARGETS="vexmor sqlite2_shell" "$root/scripts/setup.sh" "$build" \
  -DVEXMOR_BUILD_TESTS=OFF
vexmor="$build/vexmor"
sqlite2="$build/sqlite2"

rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$sqlite2" capture.db < "$root/sample/capture.sql"

step() { printf '\n$ %s\n' "$*"; "$@"; }
step "$vexmor" c capture.db mining.db
step "$vexmor" e capture.db transactions.txt
printf '\n(first lines of transactions.txt)\n'
head -n 3 transactions.txt
step "$vexmor" f transactions.txt rules.txt 0 -s20 -c80 -r
step "$vexmor" f capture.db sets.txt 1 -s20 -tc
printf '\n(first lines of rules.txt and sets.txt)\n'
head -n 3 rules.txt sets.txt
step "$vexmor" s rules.txt mining.db 0
step "$vexmor" s sets.txt mining.db 1
step "$vexmor" m capture.db mining.db

show() { printf '\n$ sqlite2 mining.db "%s"\n' "$1"; "$sqlite2" -header mining.db "$1"; }
show "SELECT * FROM Field_Type;"
show "SELECT r.ID AS ID, f.Protocol||'.'||f.Field AS Head, r.Value AS Value, r.Support AS Support, r.Confidence AS Confidence, r.Elements AS Elements FROM Rules r JOIN Field_Type f ON f.id = r.Head LIMIT 5;"
show "SELECT * FROM Elements LIMIT 5;"
show "SELECT * FROM Itemsets LIMIT 5;"
show "SELECT * FROM Items LIMIT 5;"
show "SELECT i.Itemset_ID AS Itemset, f.Protocol||'.'||f.Field AS Item, i.Value AS Value FROM Items i JOIN Field_Type f ON f.id = i.Field WHERE f.Field = 'user_agent' LIMIT 3;"
show "SELECT m.Rule_ID, m.Lift, m.Confidence, m.Support, i.Role, i.Protocol, i.Field, i.Value FROM (SELECT * FROM Rule_Measures WHERE Improvement > 0 ORDER BY Lift DESC LIMIT 5) m, Rule_Items i WHERE i.Rule_ID = m.Rule_ID ORDER BY m.Lift DESC, m.Rule_ID, i.Role DESC;"

# The page of it all, and with a chromium at hand a picture of it.
step "$vexmor" v mining.db report.html
if command -v chromium >/dev/null; then
  chromium --headless --no-sandbox --disable-gpu --no-first-run --hide-scrollbars \
    --user-data-dir="$work/.chromium" --window-size=1280,1100 --virtual-time-budget=5000 \
    --screenshot="$work/report.png" "file://$work/report.html" >/dev/null 2>&1 &&
    rm -rf "$work/.chromium"
fi
printf '\nThe page: %s (open it in a browser)\n' "$work/report.html"

# The mining database for today's tools (Python's sqlite3, pandas, DuckDB).
step "$vexmor" x mining.db mining.sqlite3
