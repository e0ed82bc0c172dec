#!/usr/bin/env python3
"""Writes the project's sample traffic: a small pcap of an office network.

Ten minutes of ordinary traffic (clients asking the resolver for names, then
fetching pages over HTTP and HTTPS, pinging the gateway, asking the time
server) and, in the second half, one plain incident: a host outside scans
300 ports of the intranet web server with SYNs, answered by RSTs (SYN-ACKs
from its three open ports, which the scanner resets).

The file is the same byte for byte on every run (a fixed seed, fixed
times): Ethernet frames, IPv4 with correct checksums, TCP with consistent
sequence numbers, DNS, HTTP/1.1, TLS ClientHello (SNI, ALPN) and ServerHello.

    scripts/make_sample_traffic.py out.pcap
"""

import calendar
import random
import struct
import sys

START = calendar.timegm((2026, 11, 2, 9, 0, 0))
WINDOW = 600.0  # seconds of traffic
SCAN_START = 330.0  # the incident, well inside the second half
SCAN_PORTS = 300  # of the 1024 below 1025, its three open ones among them
SEED = 32

GATEWAY = "10.1.0.1"
RESOLVER = "10.1.0.2"
TIME_SERVER = "10.1.0.3"
CLIENTS = ["10.1.0.%d" % n for n in range(10, 40)]
SCANNER = "192.0.2.66"
INTRANET = "10.1.1.20"
INTRANET_OPEN = (22, 80, 443)

# name: (address, what it serves, ALPN offered by clients, ALPN chosen, TLS version)
SITES = {
    "intranet.corp.example": (INTRANET, "http", None, None, None),
    "updates.example.com": ("198.51.100.40", "http", None, None, None),
    "www.example.com": ("198.51.100.10", "https", ["h2", "http/1.1"], "h2", 0x0304),
    "mail.example.org": ("198.51.100.25", "https", ["http/1.1"], "http/1.1", 0x0303),
    "cdn.example.net": ("203.0.113.10", "https", ["h2", "http/1.1"], "h2", 0x0304),
    "api.example.net": ("203.0.113.11", "https", ["h2"], "h2", 0x0304),
}
MISSING_NAMES = ["wwww.example.com", "intranet.corp.exmaple"]
PAGES = [("/", 200), ("/index.html", 200), ("/news", 200), ("/login", 302), ("/old", 404)]
AGENTS = ["Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0",
          "curl/7.88.1"]


def checksum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


def address(text):
    return bytes(int(part) for part in text.split("."))


def mac(ip):
    """Local hosts have their own address; every other one is behind the gateway."""
    if not ip.startswith("10.1."):
        ip = GATEWAY
    return bytes([0x02, 0x00]) + address(ip)


class Capture:
    """The packets, each with its time; written sorted by time."""

    def __init__(self):
        self.packets = []
        self.ip_id = 1

    def ip(self, t, src, dst, proto, payload, ttl=64):
        self.ip_id = (self.ip_id + 1) & 0xFFFF
        header = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(payload), self.ip_id, 0x4000,
                             ttl, proto, 0, address(src), address(dst))
        header = header[:10] + struct.pack("!H", checksum(header)) + header[12:]
        frame = mac(dst) + mac(src) + b"\x08\x00" + header + payload
        self.packets.append((t, len(self.packets), frame))

    def transport(self, t, src, dst, proto, segment, ttl=64):
        pseudo = address(src) + address(dst) + struct.pack("!BBH", 0, proto, len(segment))
        offset = 16 if proto == 6 else 6
        value = checksum(pseudo + segment) or (0xFFFF if proto == 17 else 0)
        segment = segment[:offset] + struct.pack("!H", value) + segment[offset + 2:]
        self.ip(t, src, dst, proto, segment, ttl)

    def udp(self, t, src, sport, dst, dport, payload):
        self.transport(t, src, dst, 17, struct.pack("!HHHH", sport, dport, 8 + len(payload), 0)
                       + payload)

    def icmp_echo(self, t, src, dst, kind, ident, seq):
        body = struct.pack("!BBHHH", kind, 0, 0, ident, seq) + bytes(range(56))
        body = body[:2] + struct.pack("!H", checksum(body)) + body[4:]
        self.ip(t, src, dst, 1, body)

    def write(self, path):
        with open(path, "wb") as out:
            out.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 1))
            for t, _, frame in sorted(self.packets):
                micros = round(t * 1e6)
                out.write(struct.pack("<IIII", START + micros // 1000000, micros % 1000000,
                                      len(frame), len(frame)))
                out.write(frame)


FIN, SYN, RST, PSH, ACK = 0x01, 0x02, 0x04, 0x08, 0x10


class TcpSide:
    def __init__(self, ip, port, seq):
        self.ip, self.port, self.seq = ip, port, seq


def tcp(cap, t, a, b, flags, payload=b"", window=64240, ttl=64, mss=False):
    """One segment from side a to side b; a's sequence number moves on."""
    options = struct.pack("!BBH", 2, 4, 1460) if mss else b""
    ack = b.seq if flags & ACK else 0
    segment = struct.pack("!HHIIBBHHH", a.port, b.port, a.seq, ack, (5 + len(options) // 4) << 4,
                          flags, window, 0, 0) + options + payload
    cap.transport(t, a.ip, b.ip, 6, segment, ttl)
    a.seq = (a.seq + len(payload) + (1 if flags & (SYN | FIN) else 0)) & 0xFFFFFFFF


def tcp_session(cap, rng, t, client, server, exchanges):
    """Handshake, each (request, response) with its acknowledgement, client's close."""
    rtt = rng.uniform(0.002, 0.004) if server.startswith("10.") else rng.uniform(0.015, 0.08)
    c = TcpSide(client, rng.randint(32768, 60999), rng.getrandbits(32))
    s = TcpSide(server, exchanges[0][2], rng.getrandbits(32))
    tcp(cap, t, c, s, SYN, mss=True)
    tcp(cap, t + rtt, s, c, SYN | ACK, mss=True)
    t += rtt * 1.01
    tcp(cap, t, c, s, ACK)
    for request, response, _ in exchanges:
        t += rng.uniform(0.0001, 0.002)
        tcp(cap, t, c, s, PSH | ACK, request)
        t += rtt + rng.uniform(0.001, 0.03)
        for i in range(0, len(response), 1448):
            tcp(cap, t, s, c, PSH | ACK if i + 1448 >= len(response) else ACK, response[i:i + 1448])
            t += 0.0002
        t += rtt * 0.5
        tcp(cap, t, c, s, ACK)
    t += rng.uniform(0.05, 2.0)
    tcp(cap, t, c, s, FIN | ACK)
    tcp(cap, t + rtt / 2, s, c, FIN | ACK)
    tcp(cap, t + rtt, c, s, ACK)


def dns_name(name):
    return b"".join(bytes([len(label)]) + label.encode() for label in name.split(".")) + b"\0"


def dns(cap, rng, t, client, name, qtype=1):
    """A query to the resolver and its answer: the site's address, or NXDOMAIN."""
    ident = rng.getrandbits(16)
    sport = rng.randint(32768, 60999)
    question = dns_name(name) + struct.pack("!HH", qtype, 1)
    cap.udp(t, client, sport, RESOLVER, 53, struct.pack("!HHHHHH", ident, 0x0100, 1, 0, 0, 0)
            + question)
    site = SITES.get(name)
    if site is None:
        answer, flags, count = b"", 0x8183, 0
    elif qtype == 1:
        answer, flags, count = (struct.pack("!HHHIH", 0xC00C, 1, 1, 300, 4) + address(site[0]),
                                0x8180, 1)
    else:
        answer, flags, count = b"", 0x8180, 0  # no IPv6 address
    cap.udp(t + rng.uniform(0.0005, 0.02), RESOLVER, 53, client, sport,
            struct.pack("!HHHHHH", ident, flags, 1, count, 0, 0) + question + answer)


def http_exchange(rng, host):
    path, status = rng.choice(PAGES)
    reason = {200: "OK", 302: "Found", 404: "Not Found"}[status]
    request = ("GET %s HTTP/1.1\r\nHost: %s\r\nUser-Agent: %s\r\nAccept: */*\r\n\r\n"
               % (path, host, rng.choice(AGENTS))).encode()
    body = (b"<html><body>" + b"x" * rng.randint(100, 4000) + b"</body></html>\n"
            if status == 200 else b"")
    response = ("HTTP/1.1 %d %s\r\nServer: nginx\r\nContent-Type: text/html\r\n"
                "Content-Length: %d\r\n\r\n" % (status, reason, len(body))).encode() + body
    return request, response, 80


def extension(kind, data):
    return struct.pack("!HH", kind, len(data)) + data


def handshake_record(kind, body):
    message = bytes([kind]) + struct.pack("!I", len(body))[1:] + body
    return b"\x16\x03\x01" + struct.pack("!H", len(message)) + message


def client_hello(rng, name, alpn):
    names = b"\0" + struct.pack("!H", len(name)) + name.encode()
    protocols = b"".join(bytes([len(p)]) + p.encode() for p in alpn)
    extensions = (extension(0, struct.pack("!H", len(names)) + names)
                  + extension(10, struct.pack("!HHHH", 6, 0x001D, 0x0017, 0x0018))
                  + extension(13, struct.pack("!HHHH", 6, 0x0403, 0x0804, 0x0401))
                  + extension(16, struct.pack("!H", len(protocols)) + protocols)
                  + extension(43, b"\x04\x03\x04\x03\x03"))
    suites = struct.pack("!HHHHH", 8, 0x1301, 0x1302, 0xC02F, 0xC030)
    body = (b"\x03\x03" + rng.randbytes(32) + b"\x20" + rng.randbytes(32) + suites + b"\x01\x00"
            + struct.pack("!H", len(extensions)) + extensions)
    return handshake_record(1, body)


def server_hello(rng, alpn, version):
    if version == 0x0304:
        extensions = (extension(43, b"\x03\x04")
                      + extension(51, struct.pack("!HH", 0x001D, 32) + rng.randbytes(32)))
        suite = 0x1301
    else:
        chosen = bytes([len(alpn)]) + alpn.encode()
        extensions = extension(16, struct.pack("!H", len(chosen)) + chosen) + extension(0xFF01, b"\0")
        suite = 0xC02F
    body = (b"\x03\x03" + rng.randbytes(32) + b"\x20" + rng.randbytes(32)
            + struct.pack("!HB", suite, 0) + struct.pack("!H", len(extensions)) + extensions)
    return handshake_record(2, body)


def application_data(rng, size):
    return b"\x17\x03\x03" + struct.pack("!H", size) + rng.randbytes(size)


def tls_exchanges(rng, name):
    _, _, offered, chosen, version = SITES[name]
    exchanges = [(client_hello(rng, name, offered), server_hello(rng, chosen, version), 443)]
    for _ in range(rng.randint(1, 3)):
        exchanges.append((application_data(rng, rng.randint(80, 600)),
                          application_data(rng, rng.randint(200, 3000)), 443))
    return exchanges


def visit(cap, rng, t):
    """A client looks a name up and, when it resolves, fetches from the site."""
    client = rng.choice(CLIENTS)
    if rng.random() < 0.05:
        dns(cap, rng, t, client, rng.choice(MISSING_NAMES))
        return
    name = rng.choice(sorted(SITES))
    dns(cap, rng, t, client, name)
    if rng.random() < 0.3:
        dns(cap, rng, t + 0.0001, client, name, qtype=28)
    server, service = SITES[name][0], SITES[name][1]
    start = t + rng.uniform(0.03, 0.06)
    if service == "http":
        exchanges = [http_exchange(rng, name) for _ in range(rng.randint(1, 2))]
    else:
        exchanges = tls_exchanges(rng, name)
    tcp_session(cap, rng, start, client, server, exchanges)


def ping(cap, rng, t):
    client = rng.choice(CLIENTS)
    ident = rng.getrandbits(16)
    for seq in range(1, rng.randint(2, 4)):
        cap.icmp_echo(t + seq, client, GATEWAY, 8, ident, seq)
        cap.icmp_echo(t + seq + rng.uniform(0.0003, 0.001), GATEWAY, client, 0, ident, seq)


def ntp(cap, rng, t):
    client = rng.choice(CLIENTS)
    request = b"\x23" + bytes(39) + rng.randbytes(8)
    cap.udp(t, client, 123, TIME_SERVER, 123, request)
    cap.udp(t + rng.uniform(0.0003, 0.002), TIME_SERVER, 123, client, 123,
            b"\x24\x02" + rng.randbytes(38) + request[40:])


def scan(cap, rng):
    """SYNs to ports below 1025 of the intranet server, in random order."""
    closed = [port for port in range(1, 1025) if port not in INTRANET_OPEN]
    ports = rng.sample(closed, SCAN_PORTS - len(INTRANET_OPEN)) + list(INTRANET_OPEN)
    rng.shuffle(ports)
    scanner = TcpSide(SCANNER, 48211, 0)
    t = SCAN_START
    for port in ports:
        t += rng.uniform(0.005, 0.03)
        scanner.seq = rng.getrandbits(32)
        target = TcpSide(INTRANET, port, rng.getrandbits(32))
        tcp(cap, t, scanner, target, SYN, window=1024, ttl=41, mss=True)
        if port in INTRANET_OPEN:
            tcp(cap, t + 0.004, target, scanner, SYN | ACK, mss=True)
            tcp(cap, t + 0.008, scanner, target, RST, window=0, ttl=41)
        else:
            target.seq = 0
            tcp(cap, t + 0.004, target, scanner, RST | ACK, window=0)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_sample_traffic.py <out.pcap>")
    rng = random.Random(SEED)
    cap = Capture()
    for make, count in ((visit, 260), (ping, 25), (ntp, 20)):
        for _ in range(count):
            make(cap, rng, rng.uniform(0, WINDOW - 5))
    scan(cap, rng)
    cap.write(sys.argv[1])


if __name__ == "__main__":
    main()
