#!/usr/bin/env python3
"""Writes a seeded Zeek connection log in both of Zeek's forms, for the
benchmark of p on logs: the same connections as tab-separated values under
Zeek's header, and as JSON lines.

    bench/make_conn_log.py <connections> <conn.log> <conn.json>
"""

import json
import random
import sys

FIELDS = [("ts", "time"), ("uid", "string"), ("id.orig_h", "addr"), ("id.orig_p", "port"),
          ("id.resp_h", "addr"), ("id.resp_p", "port"), ("proto", "enum"),
          ("service", "string"), ("duration", "interval"), ("orig_bytes", "count"),
          ("resp_bytes", "count"), ("conn_state", "string"), ("local_orig", "bool"),
          ("local_resp", "bool"), ("missed_bytes", "count"), ("history", "string"),
          ("orig_pkts", "count"), ("orig_ip_bytes", "count"), ("resp_pkts", "count"),
          ("resp_ip_bytes", "count"), ("tunnel_parents", "set[string]")]


def connections(count, rng):
    t = 1591367999.0
    for _ in range(count):
        t += rng.random() * 0.01
        yield ["%.6f" % t, "C%016x" % rng.getrandbits(64),
               "10.0.%d.%d" % (rng.randint(0, 255), rng.randint(1, 254)),
               rng.randint(1024, 65535), "192.168.%d.%d" % (rng.randint(0, 3), rng.randint(1, 254)),
               rng.choice([80, 443, 53, 22]), rng.choice(["tcp", "udp", "tcp", "icmp"]),
               rng.choice(["http", "ssl", "dns", None]), "%.6f" % (rng.random() * 5),
               rng.randint(0, 5000), rng.randint(0, 50000),
               rng.choice(["SF", "S0", "REJ", "RSTO"]), True, False, 0,
               rng.choice(["ShADadFf", "S", "ShR", "Dd"]), rng.randint(1, 50),
               rng.randint(40, 60000), rng.randint(0, 50), rng.randint(0, 60000), []]


def tsv_cell(value):
    if value is None:
        return "-"
    if isinstance(value, bool):
        return "T" if value else "F"
    if isinstance(value, list):
        return ",".join(value) or "(empty)"
    return str(value)


def main():
    count, tsv_path, json_path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    rng = random.Random(6)
    with open(tsv_path, "w") as tsv, open(json_path, "w") as lines:
        tsv.write("#separator \\x09\n#set_separator\t,\n#empty_field\t(empty)\n"
                  "#unset_field\t-\n#path\tconn\n#fields\t%s\n#types\t%s\n"
                  % ("\t".join(f for f, _ in FIELDS), "\t".join(t for _, t in FIELDS)))
        for row in connections(count, rng):
            tsv.write("\t".join(tsv_cell(v) for v in row) + "\n")
            obj = {}
            for (name, kind), value in zip(FIELDS, row):
                if value is not None:
                    obj[name] = value if kind not in ("time", "interval") else json.loads(value)
            lines.write(json.dumps(obj, separators=(",", ":")) + "\n")


if __name__ == "__main__":
    main()
