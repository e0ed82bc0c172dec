#!/usr/bin/env bash
# Sets everything up and runs the whole pipeline from packets: write the
# sample traffic (scripts/make_sample_traffic.py: ten minutes of an office
# network, a port scan in the second half), make it a capture database (p),
# merge its catalogue (c), export its transactions (e), mine them with f for
# the rules that say something new (-r) and for the closed itemsets, load
# both (s ... 0, s ... 1), measure them against the capture (m), compare the
# second half with the first (d), show what landed and the rules of highest
# lift, write the page of it all (v), and write the mining database as
# SQLite 3 for today's tools (x).
#
#   scripts/demo.sh [work-dir]      (default: ./out/demo, recreated)
#
# Each step is one function, run in the order of `steps` below; a new step
# is a function and its name in that list.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
work=${1:-"$root/out/demo"}

# Only the two programs the demo runs: no test suite, no GoogleTest.
VEXMOR_EXTRA_PACKAGES="python3 ${VEXMOR_EXTRA_PACKAGES:-}" VEXMOR_TARGETS="vexmor sqlite2_shell" \
  "$root/scripts/setup.sh" "$build" -DVEXMOR_BUILD_TESTS=OFF
vexmor="$build/vexmor"
sqlite2="$build/sqlite2"

rm -rf "$work"
mkdir -p "$work"
cd "$work"

step() { printf '\n$ %s\n' "$*"; "$@"; }
show() { printf '\n$ sqlite2 %s "%s"\n' "$1" "$2"; "$sqlite2" -header "$1" "$2"; }

make_traffic() { step python3 "$root/scripts/make_sample_traffic.py" traffic.pcap; }

read_packets() { step "$vexmor" p traffic.pcap capture.db; }

merge_catalogue() { step "$vexmor" c capture.db mining.db; }

export_transactions() {
  step "$vexmor" e capture.db transactions.txt
  printf '\n(first lines of transactions.txt)\n'
  head -n 3 transactions.txt
}

mine() {
  step "$vexmor" f transactions.txt rules.txt 0 -s2 -c90 -r
  step "$vexmor" f capture.db sets.txt 1 -s5 -tc
  printf '\n(first lines of rules.txt and sets.txt)\n'
  head -n 3 rules.txt sets.txt
}

store() {
  step "$vexmor" s rules.txt mining.db 0
  step "$vexmor" s sets.txt mining.db 1
}

measure() { step "$vexmor" m capture.db mining.db; }

show_findings() {
  show capture.db "SELECT * FROM transactions LIMIT 3;"
  show mining.db "SELECT * FROM Field_Type;"
  show mining.db "SELECT r.ID AS ID, f.Protocol||'.'||f.Field AS Head, r.Value AS Value, r.Support AS Support, r.Confidence AS Confidence, r.Elements AS Elements FROM Rules r JOIN Field_Type f ON f.id = r.Head LIMIT 5;"
  show mining.db "SELECT * FROM Itemsets LIMIT 5;"
  show mining.db "SELECT i.Itemset_ID AS Itemset, f.Protocol||'.'||f.Field AS Item, i.Value AS Value FROM Items i JOIN Field_Type f ON f.id = i.Field WHERE f.Protocol = 'DNS' LIMIT 6;"
  printf '\n(the rules of highest lift)\n'
  show mining.db "SELECT m.Rule_ID, m.Lift, m.Confidence, m.Support, i.Role, i.Protocol, i.Field, i.Value FROM (SELECT * FROM Rule_Measures WHERE Improvement > 0 ORDER BY Lift DESC LIMIT 5) m, Rule_Items i WHERE i.Rule_ID = m.Rule_ID ORDER BY m.Lift DESC, m.Rule_ID, i.Role DESC;"
  printf '\n(the certain rules of one item, lift over 2.5, most supported first: the resolver, then the scanner)\n'
  show mining.db "SELECT m.Rule_ID, m.Lift, m.Confidence, m.Support, i.Role, i.Protocol, i.Field, i.Value FROM (SELECT m.* FROM Rule_Measures m, Rules r WHERE r.ID = m.Rule_ID AND r.Elements = 1 AND m.Improvement > 0 AND m.Lift > 2.5 AND m.Confidence = 100 ORDER BY m.Support DESC, m.Lift DESC LIMIT 12) m, Rule_Items i WHERE i.Rule_ID = m.Rule_ID ORDER BY m.Support DESC, m.Lift DESC, m.Rule_ID, i.Role DESC;"
}

# The page of it all, and with a chromium at hand a picture of it.
write_page() {
  step "$vexmor" v mining.db report.html
  if command -v chromium >/dev/null; then
    chromium --headless --no-sandbox --disable-gpu --no-first-run --hide-scrollbars \
      --user-data-dir="$work/.chromium" --window-size=1280,1100 --virtual-time-budget=5000 \
      --screenshot="$work/report.png" "file://$work/report.html" >/dev/null 2>&1 &&
      rm -rf "$work/.chromium"
  fi
  printf '\nThe page: %s (open it in a browser)\n' "$work/report.html"
}

# What changed: the capture's second half (the incident) against its first.
compare_halves() {
  local first last middle
  first=$("$sqlite2" capture.db "SELECT min(First_Seen_s) FROM transactions;")
  last=$("$sqlite2" capture.db "SELECT max(First_Seen_s) + 1 FROM transactions;")
  middle=$(((first + last) / 2))
  step "$vexmor" d capture.db capture.db mining.db 1 -s2 "-b$first,$middle" "-i$middle,$last"
}

# The mining database for today's tools (Python's sqlite3, pandas, DuckDB).
export_sqlite3() { step "$vexmor" x mining.db mining.sqlite3; }

steps=(make_traffic read_packets merge_catalogue export_transactions mine store measure
  compare_halves show_findings write_page export_sqlite3)
for name in "${steps[@]}"; do "$name"; done
