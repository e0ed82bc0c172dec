#!/usr/bin/env bash
# Runs each command once on the sample data (p on the sample traffic and on
# the connection logs of the fuzzer's seeds) under valgrind's memcheck and
# fails on any invalid access or definite leak.
#
#   scripts/memcheck.sh [build-dir]     (default: ./build)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$root/build"}

VEXMOR_EXTRA_PACKAGES="valgrind python3 ${VEXMOR_EXTRA_PACKAGES:-}" "$root/scripts/setup.sh" "$build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/sqlite2" capture.db < "$root/sample/capture.sql"
check() {
  valgrind --quiet --error-exitcode=99 --leak-check=full \
    --suppressions="$root/valgrind/third_party.supp" \
    --errors-for-leak-kinds=definite --show-leak-kinds=definite "$build/vexmor" "$@" >/dev/null
  echo "memcheck clean: vexmor $*"
}
python3 "$root/scripts/make_sample_traffic.py" traffic.pcap
check p traffic.pcap traffic.db
check p "$root/fuzz/zeek_corpus/tsv" zeek.db
check p "$root/fuzz/zeek_corpus/json" zeek.db

# One DNS query over UDP as a pcap file, for command p.
printf '%b' '\324\303\262\241\002\000\004\000\000\000\000\000\000\000\000\000\377\377\000\000\001\000\000\000\000\361\123\145\000\000\000\000\107\000\000\000\107\000\000\000\002\002\002\002\002\002\002\002\002\002\002\002\010\000\105\000\000\071\000\001\000\000\100\021\000\000\012\000\000\001\012\000\000\065\013\270\000\065\000\045\000\000\022\064\001\000\000\001\000\000\000\000\000\000\007\145\170\141\155\160\154\145\003\157\162\147\000\000\001\000\001' >dns.pcap
check p dns.pcap flows.db
check p dns.pcap flows.db -f udp
check c capture.db mining.db
check e capture.db transactions.txt
check f transactions.txt rules.txt 0 -s20 -c80 -r
check f capture.db sets.txt 1 -s20 -tc
check s "$root/sample/rules.txt" mining.db 0
check s "$root/sample/sets.txt" mining.db 1
check m capture.db mining.db
check d capture.db capture.db mining.db 0 -s20 -c60 -b1765790000,1765790042 -i1765790042,1765790100
check d capture.db transactions.txt mining.db -s20 -j2
printf 'both\nIP.proto:* head\nPacket.det:* none\nIP.ttl:64 in\n' >appearance.txt
check d capture.db transactions.txt mining.db 0 -s20 -c60 -R appearance.txt -X HTTP.host,HTTP.user_agent
check v mining.db report.html
check x mining.db mining.sqlite3
check x capture.db capture csv
