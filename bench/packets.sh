#!/usr/bin/env bash
# Command p against nfpcapd (flow records) and tshark -T fields on one file of
# more than 500,000 packets of real traffic; see bench/README.md.
#
#   bench/packets.sh [--runs N]     (data in out/bench/packets; default 5 runs)
#
# The file: every Ethernet pcap of ../shared/traffic/ndpi merged in time
# order (mergecap), then repeated six more times, each copy a day after the
# one before (editcap -t), and the seven concatenated. Each contender runs N
# times after a warm-up; the medians of CPU time (user + system) and the
# largest resident size are printed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=5
[ "${1:-}" = "--runs" ] && runs=$2
traffic=${VEXMOR_TRAFFIC_DIR:-"$root/../shared/traffic"}
[ -d "$traffic/ndpi" ] || { echo "no real traffic at $traffic" >&2; exit 1; }
VEXMOR_EXTRA_PACKAGES="nfdump tshark wireshark-common time python3 ${VEXMOR_EXTRA_PACKAGES:-}" \
  "$root/scripts/setup.sh" "$root/build" -DVEXMOR_BUILD_BENCH=ON
work="$root/out/bench/packets"
mkdir -p "$work"
cd "$work"

if [ ! -s week.pcap ]; then
  python3 - "$traffic/ndpi" >ethernet.txt <<'PY'
import os, struct, sys
for name in sorted(os.listdir(sys.argv[1])):
    path = os.path.join(sys.argv[1], name)
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) == 24 and head[:4] in (b"\xd4\xc3\xb2\xa1", b"\x4d\x3c\xb2\xa1"):
        if struct.unpack("<I", head[20:24])[0] == 1:
            print(path)
PY
  mapfile -t files <ethernet.txt
  mergecap -F pcap -w day1.pcap "${files[@]}"
  for day in 2 3 4 5 6 7; do editcap -t $((86400 * (day - 1))) day1.pcap "day$day.pcap"; done
  mergecap -a -F pcap -w week.pcap day1.pcap day2.pcap day3.pcap day4.pcap day5.pcap \
    day6.pcap day7.pcap
  rm -f day?.pcap
fi

fields=(ip.src ip.dst ip.proto ip.ttl tcp.srcport tcp.dstport tcp.flags udp.srcport udp.dstport
        icmp.type icmp.code dns.qry.name dns.qry.type dns.flags.rcode http.request.method
        http.host http.response.code tls.handshake.extensions_server_name
        tls.handshake.version tls.handshake.extensions_alpn_str)
tshark_fields=()
for field in "${fields[@]}"; do tshark_fields+=(-e "$field"); done

# One run of a contender: "<cpu seconds> <max resident kB>".
measure() {
  rm -rf p.db w.db nf && mkdir nf
  /usr/bin/time -f "%U %S %M" -o time.txt "$@" >/dev/null 2>&1
  awk '{ printf "%.3f %d\n", $1 + $2, $3 }' time.txt
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

report() {  # name, command...
  local name=$1
  shift
  measure "$@" >/dev/null
  : >runs.txt
  for _ in $(seq "$runs"); do measure "$@" >>runs.txt; done
  printf "%-34s cpu %6.3f s  max rss %7d kB\n" "$name" "$(cut -d' ' -f1 runs.txt | median)" \
    "$(cut -d' ' -f2 runs.txt | sort -n | tail -1)"
}

echo "$(capinfos -c week.pcap | tail -1 | tr -s ' ') in week.pcap, $(du -h week.pcap | cut -f1)"
report "p (database written, closed)" "$root/build/vexmor" p week.pcap p.db
report "p: read, decode, flows" "$root/build/bench/packet_floor" flows week.pcap
report "nfpcapd -r (flow records)" nfpcapd -r week.pcap -w nf
report "tshark -T fields (${#fields[@]} fields)" tshark -r week.pcap -n -T fields "${tshark_fields[@]}"
echo "the load alone (COPY of the staged rows into empty tables, commit):"
"$root/build/bench/packet_floor" load week.pcap w.db
