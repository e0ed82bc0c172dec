#!/usr/bin/env python3
"""Command p against tshark on every capture of a folder of real traffic.

    tshark_oracle.py VEXMOR SQLITE2_SHELL TRAFFIC_DIR [JOBS]

For each capture, p runs with every timeout off (-t0 -u0 -a0) under a time
limit, and tshark decodes the same file with IP reassembly and TCP stream
reassembly off (p reads each packet alone). The flows are compared per
two-way 5-tuple (addresses, protocol, ports; ICMP: request type and code):
packets and layer-3 bytes summed over p's flows of that 5-tuple, and the
sets of DNS names, HTTP hosts and TLS server names. Every file must be read
without a crash or a hang, and p must read as many packets as tshark does.

Where the two differ by design the comparison follows p's rules, and each
case is counted in the summary, never silently dropped:
- The flow is the outermost IP header's; names count only where tshark
  decodes the application directly over that header's TCP or UDP (not in a
  tunnel), and a packet counts only when the layers below that IP header are
  ones p reads (Ethernet, VLAN, MPLS, PPPoE, PPP, Cisco HDLC, Linux cooked,
  null/loopback, raw IP).
- p reads DNS on ports 53, 5353 and 5355 only: tshark's DNS heuristic over
  UDP is turned off.
- p reads an HTTP request's Host only in the segment that holds its request
  line; tshark also reads header lines from a segment that continues one
  (no request method in it): such hosts are counted, not compared.
- Names p finds that tshark does not: where tshark gives the 5-tuple's port
  to another application protocol, or reads no hello or request at all
  (p reads a TLS hello or an HTTP request cut by its segment's end, tshark
  without reassembly does not). They are listed in the summary.
- A file holding a packet whose IP or transport header tshark itself finds
  broken (malformed, bogus lengths, cut short) is compared on the packets
  read only: the two decoders then disagree on where such a packet belongs.
  So is a pcap file with a record longer than the file's snapshot length,
  which libpcap cuts to that length and tshark does not.
  So is a file of a link type tshark does not read (it reads no packet).
- Values tshark cannot show (bytes that are no UTF-8, control bytes) are
  compared as tshark shows them: each run of non-ASCII characters as one
  '?', control bytes as tshark escapes them.
"""
import collections
import multiprocessing
import os
import struct
import subprocess
import sys
import tempfile

FIELDS = [
    "frame.protocols", "_ws.malformed", "_ws.short", "_ws.expert.message", "ip.src", "ip.dst",
    "ip.proto", "ip.len", "ip.flags.mf", "ip.frag_offset", "ip.id", "ipv6.src", "ipv6.dst",
    "ipv6.plen", "ipv6.opt.jumbo", "ipv6.fraghdr.nxt", "ah.next_header", "ipv6.routing.nxt",
    "ipv6.dstopts.nxt", "ipv6.hopopts.nxt", "ipv6.nxt", "ipv6.fraghdr.offset",
    "ipv6.fraghdr.ident", "tcp.srcport", "tcp.dstport", "udp.srcport", "udp.dstport",
    "icmp.type", "icmp.code", "icmpv6.type", "icmpv6.code", "dns.qry.name",
    "http.request.method", "http.host", "tls.handshake.extensions_server_name",
]
NAME_FIELDS = (("DNS.qname", "dns.qry.name", {"dns", "mdns", "llmnr"}),
               ("HTTP.host", "http.host", {"http"}),
               ("TLS.sni", "tls.handshake.extensions_server_name", {"tls"}))
LINKS = {"eth", "ethertype", "vlan", "mpls", "pppoes", "ppp", "sll", "null", "raw", "chdlc"}
HEADERS = {"IP", "IPv4", "IPv6", "TCP", "UDP", "ICMP", "ICMPv6"}
BROKEN_HEADER_WORDS = ("Bogus", "exceeds packet length", "exceeds framing length",
                       "payload length equals 0")
AGGREGATOR = "\x1e"  # between the values of one field in one packet
ICMP_REQUEST = {0: 8, 14: 13, 16: 15, 18: 17}
TIME_LIMIT = 60


def tuple_key(src, dst, proto, a, b):
    if proto == 1:
        a = ICMP_REQUEST.get(a, a)
    if proto == 58 and a == 129:
        a = 128
    if proto in (1, 58):
        return tuple(sorted([src, dst])) + (proto, a, b)
    return tuple(sorted([(src, a), (dst, b)])) + (proto,)


def render(text):
    """A value as tshark shows it, non-ASCII runs folded to one '?'."""
    out, run = [], False
    for c in text:
        if ord(c) > 0x7e:
            if not run:
                out.append("?")
            run = True
            continue
        run = False
        out.append("\\%03o" % ord(c) if ord(c) < 0x20 or ord(c) == 0x7f else c)
    return "".join(out)


def layer_of(message):
    """'IP' of '[Malformed Packet: IP]' or of '[... capture: IP truncated]'."""
    if ":" not in message:
        return ""
    return message.split(":", 1)[1].strip(" ]").split(",")[0].split(" ")[0]


def tshark_rows(path):
    cmd = ["tshark", "-r", path, "-n", "-o", "ip.defragment:FALSE", "-o",
           "ipv6.defragment:FALSE", "-o", "tcp.desegment_tcp_streams:FALSE",
           "--disable-heuristic", "dns_udp", "-T", "fields", "-E", "occurrence=a",
           "-E", "aggregator=" + AGGREGATOR, "-E", "separator=/t"]
    for field in FIELDS:
        cmd += ["-e", field]
    run = subprocess.run(cmd, capture_output=True, timeout=600)
    text = run.stdout.decode("utf-8", "replace")
    rows = []
    for line in text.split("\n"):
        if not line:
            continue
        cells = line.split("\t")
        row = {field: cell.split(AGGREGATOR)[0] for field, cell in zip(FIELDS, cells)}
        row["_ws.expert.message"] = cells[FIELDS.index("_ws.expert.message")]
        rows.append(row)
    return run.returncode, rows


def record_beyond_snapshot(path):
    """True for a pcap file holding a record longer than the file's snapshot
    length, which libpcap (p's reader) cuts to that length and tshark does not."""
    with open(path, "rb") as capture:
        data = capture.read()
    if len(data) < 24 or data[:4] not in (b"\xd4\xc3\xb2\xa1", b"\xa1\xb2\xc3\xd4",
                                          b"\x4d\x3c\xb2\xa1", b"\xa1\xb2\x3c\x4d"):
        return False
    order = "<" if data[0] in (0xd4, 0x4d) else ">"
    snapshot = struct.unpack(order + "I", data[16:20])[0]
    at = 24
    while at + 16 <= len(data):
        captured = struct.unpack(order + "I", data[at + 8:at + 12])[0]
        if captured > snapshot:
            return True
        at += 16 + captured
    return False


def broken_header(row):
    for field in ("_ws.malformed", "_ws.short"):
        if row[field] and layer_of(row[field]) in HEADERS:
            return True
    return any(word in row["_ws.expert.message"] for word in BROKEN_HEADER_WORDS)


class TsharkFlows:
    def __init__(self):
        self.counts = {}
        self.names = collections.defaultdict(lambda: collections.defaultdict(set))
        self.apps = collections.defaultdict(set)
        self.first_fragments = {}
        self.other_links = 0
        self.continued_hosts = 0

    def add(self, row):
        layers = row["frame.protocols"].split(":")
        ip = next((i for i, p in enumerate(layers) if p in ("ip", "ipv6")), None)
        if ip is None:
            return
        if any(layer not in LINKS for layer in layers[:ip]):
            self.other_links += 1
            return
        v6 = layers[ip] == "ipv6"
        after = ip + 1
        while after < len(layers) and (layers[after].startswith("ipv6.") or
                                       (v6 and layers[after] == "ah")):
            after += 1
        transport = layers[after] if after < len(layers) else ""
        app = layers[after + 1] if after + 1 < len(layers) else ""
        src, dst = (row["ipv6.src"], row["ipv6.dst"]) if v6 else (row["ip.src"], row["ip.dst"])
        if not src or not dst:
            return
        if v6:
            size = 40 + int(row["ipv6.plen"] or 0)
            if row["ipv6.plen"] == "0" and row["ipv6.opt.jumbo"]:
                size = 40 + int(row["ipv6.opt.jumbo"])
            proto = {"tcp": 6, "udp": 17, "icmpv6": 58, "icmp": 1}.get(transport, -1)
            for field in ("ipv6.fraghdr.nxt", "ah.next_header", "ipv6.routing.nxt",
                          "ipv6.dstopts.nxt", "ipv6.hopopts.nxt", "ipv6.nxt"):
                if proto < 0 and row[field]:
                    proto = int(row[field])
            fragment_id = row["ipv6.fraghdr.ident"]
            offset = row["ipv6.fraghdr.offset"]
            fragment = fragment_id != ""
        else:
            size = int(row["ip.len"] or 0)
            proto = int(row["ip.proto"] or -1)
            fragment_id = row["ip.id"]
            offset = row["ip.frag_offset"]
            fragment = row["ip.flags.mf"] == "1" or offset not in ("", "0")
        first = offset in ("", "0")
        ports = None
        names = {"tcp": 6, "udp": 17, "icmp": 1, "icmpv6": 58}
        if first and names.get(transport) == proto:
            prefix = {"icmpv6": "icmpv6.", "icmp": "icmp."}.get(transport, transport + ".")
            keys = ("type", "code") if proto in (1, 58) else ("srcport", "dstport")
            ports = (row[prefix + keys[0]], row[prefix + keys[1]])
            if "" in ports:
                ports = None
        fragment_key = (src, dst, proto, fragment_id)
        if fragment and first and ports:
            self.first_fragments[fragment_key] = ports
        elif fragment and not first:
            ports = self.first_fragments.get(fragment_key)
        a, b = (int(ports[0]), int(ports[1])) if ports else (0, 0)
        key = tuple_key(src, dst, proto, a, b)
        count = self.counts.setdefault(key, [0, 0])
        count[0] += 1
        count[1] += size
        if app and app != "data":
            self.apps[key].add(app)
        if transport not in ("tcp", "udp"):
            return
        for name, field, protocols in NAME_FIELDS:
            value = row[field]
            if not value or app not in protocols:
                continue
            if name == "HTTP.host" and not row["http.request.method"]:
                self.continued_hosts += 1
                continue
            if value == "<Root>":
                value = "."
            if not (value.startswith("<") and value.endswith(">")):
                self.names[key][name].add(render(value))


def p_flows(vexmor, shell, path, db):
    run = subprocess.run([vexmor, "p", path, db, "-t0", "-u0", "-a0"], capture_output=True,
                         timeout=TIME_LIMIT)
    out = run.stdout.decode("latin1")
    if run.returncode != 0:
        return run.returncode, run.stderr.decode("latin1"), None, None, None
    read = int(out.split("Packets read: ")[1].split(",")[0])
    query = ("SELECT t.ID, t.Bytes_Count, t.Packets_Count, f.Protocol || '.' || f.Field, e.Value "
             "FROM transactions t, Elements e, Field_Type f "
             "WHERE e.Trans_ID = t.ID AND f.ID = e.Type_ID;")
    rows = subprocess.run([shell, db], input=query.encode(), capture_output=True).stdout
    flows = collections.defaultdict(lambda: collections.defaultdict(list))
    sizes = {}
    for line in rows.decode("latin1").split("\n"):
        cells = line.split("|", 4)
        if len(cells) == 5:
            flows[cells[0]][cells[3]].append(cells[4])
            sizes[cells[0]] = (int(cells[2]), int(cells[1]))
    counts = {}
    names = collections.defaultdict(lambda: collections.defaultdict(set))
    for flow_id, items in flows.items():
        proto = int(items["IP.proto"][0])
        a = b = 0
        for prefix in ("TCP.", "UDP."):
            if items.get(prefix + "sport"):
                a, b = int(items[prefix + "sport"][0]), int(items[prefix + "dport"][0])
        if proto in (1, 58) and items.get("ICMP.type"):
            a, b = int(items["ICMP.type"][0]), int(items["ICMP.code"][0])
        key = tuple_key(items["IP.src"][0], items["IP.dst"][0], proto, a, b)
        count = counts.setdefault(key, [0, 0])
        count[0] += sizes[flow_id][0]
        count[1] += sizes[flow_id][1]
        for name, _, _ in NAME_FIELDS:
            for value in items.get(name, []):
                names[key][name].add(render(value.encode("latin1").decode("utf-8", "replace")))
    return 0, "", read, counts, names


def compare(job):
    vexmor, shell, path, scratch = job
    db = os.path.join(scratch, "%d.db" % os.getpid())
    if os.path.exists(db):
        os.remove(db)
    result = {"path": path, "problems": [], "p_only": [], "broken": False, "unread": False,
              "tuples": 0,
              "other_links": 0, "continued_hosts": 0, "by_design": 0}
    try:
        status, error, read, counts, names = p_flows(vexmor, shell, path, db)
    except subprocess.TimeoutExpired:
        result["problems"].append("p did not end within %d s" % TIME_LIMIT)
        return result
    tshark_status, rows = tshark_rows(path)
    if tshark_status != 0 and not rows:
        result["unread"] = True
        return result
    if status != 0:
        result["problems"].append("p failed (%d): %s" % (status, error.strip()[:200]))
        return result
    if read != len(rows):
        result["problems"].append("p read %d packets, tshark %d" % (read, len(rows)))
    if any(broken_header(row) for row in rows) or record_beyond_snapshot(path):
        result["broken"] = True
        return result
    tshark = TsharkFlows()
    for row in rows:
        tshark.add(row)
    result["tuples"] = len(tshark.counts)
    result["other_links"] = tshark.other_links
    result["continued_hosts"] = tshark.continued_hosts
    for key in set(counts) | set(tshark.counts):
        if counts.get(key) != tshark.counts.get(key):
            result["problems"].append("%s: p %s, tshark %s (packets, bytes)" %
                                      (key, counts.get(key), tshark.counts.get(key)))
    for key in set(names) | set(tshark.names):
        for name, _, protocols in NAME_FIELDS:
            ours, theirs = names[key][name], tshark.names[key][name]
            if ours == theirs:
                continue
            if theirs < ours:
                result["p_only"].append("%s %s: %s" % (key, name, sorted(ours - theirs)))
                if tshark.apps[key] - protocols:
                    result["by_design"] += 1
                continue
            result["problems"].append("%s %s: p %s, tshark %s" %
                                      (key, name, sorted(ours), sorted(theirs)))
    return result


def main():
    vexmor, shell, folder = sys.argv[1:4]
    jobs = int(sys.argv[4]) if len(sys.argv) > 4 else 4
    paths = sorted(os.path.join(root, name) for root, _, files in os.walk(folder)
                   for name in files if not name.endswith(".md"))
    totals = collections.Counter()
    failed = 0
    with tempfile.TemporaryDirectory() as scratch, multiprocessing.Pool(jobs) as pool:
        for result in pool.imap(compare, [(vexmor, shell, p, scratch) for p in paths]):
            totals["files"] += 1
            totals["tuples"] += result["tuples"]
            totals["broken"] += result["broken"]
            totals["unread"] += result["unread"]
            totals["other_links"] += result["other_links"]
            totals["continued_hosts"] += result["continued_hosts"]
            totals["p_only"] += len(result["p_only"])
            totals["p_only_other_protocol"] += result["by_design"]
            for line in result["p_only"]:
                print("names only p found in %s: %s" % (result["path"], line))
            if result["problems"]:
                failed += 1
                for line in result["problems"][:10]:
                    print("MISMATCH %s: %s" % (result["path"], line))
    print("files: %(files)d (tshark reads no packet of %(unread)d); 5-tuples compared: "
          "%(tuples)d; files with broken IP or transport "
          "headers (packets read compared only): %(broken)d; packets under link layers p does "
          "not read: %(other_links)d; HTTP hosts in continued headers: %(continued_hosts)d; "
          "5-tuples with names only p found: %(p_only)d (%(p_only_other_protocol)d on a port "
          "tshark gives another protocol)" % totals)
    print("files with mismatches: %d" % failed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
