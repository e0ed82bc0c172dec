"""Benchmark of command f against the outside miners on the PATH.

Runs `vexmor f` and whichever of apriori (6.x), fpgrowth, eclat and lcm
are on the PATH on the same files and thresholds (a benchmark never builds
them) and records CPU time (user + system), wall time, peak resident set
(/usr/bin/time) and the records each writes. f runs single-threaded (-j1)
and with two threads (-j2); from a capture database it is measured against
e alone on the same capture. Called by `bench/run.py --mine`.

Workloads (seeded data, generated once into the work directory):
  traffic  the text e writes for captures with realistic traffic
           (bench_data capture N db profiles), 200 thousand and 1 million
  sparse   100 thousand baskets after Agrawal and Srikant (basket_data sparse)
  dense    67,557 transactions of 43 three-valued attributes (basket_data dense)
lcm reads items as numbers only: it gets a copy of each text with every
item replaced by a number (made once, not timed), and an absolute support.
"""
import csv
import math
import os
import shutil
import statistics
import subprocess

from run import cpu_model, measure

# (name, data, target, support %, confidence %)
WORKLOADS = [
    ("traffic 200k, sets, 1 %", "traffic-200000", "sets", "1", None),
    ("traffic 200k, sets, 0.01 %", "traffic-200000", "sets", "0.01", None),
    ("traffic 200k, rules, 0.01 %", "traffic-200000", "rules", "0.01", "80"),
    ("traffic 1M, sets, 1 %", "traffic-1000000", "sets", "1", None),
    ("traffic 1M, sets, 0.01 %", "traffic-1000000", "sets", "0.01", None),
    ("sparse, sets, 0.01 %", "sparse", "sets", "0.01", None),
    ("sparse, sets, 0.005 %", "sparse", "sets", "0.005", None),
    ("dense, sets, 85 %", "dense", "sets", "85", None),
]
QUICK_WORKLOADS = {"traffic 200k, sets, 1 %", "traffic 200k, sets, 0.01 %",
                   "sparse, sets, 0.01 %", "dense, sets, 85 %"}
# The classic miner's family: same options, same result grammar.
CLASSIC_MINERS = ("apriori", "fpgrowth", "eclat")
# Captures that f reads directly, against e alone: (name, transactions, support %).
CAPTURES = [("capture 200k, sets, 1 %", 200000, "1"),
            ("capture 1M, sets, 1 %", 1000000, "1")]


def prepare(build, work):
    """Generates the data files once; returns {data name: (text, numeric text, lines)}."""
    bench_data = os.path.join(build, "bench", "bench_data")
    basket_data = os.path.join(build, "bench", "basket_data")
    vexmor = os.path.join(build, "vexmor")
    files = {}
    for transactions in (200000, 1000000):
        capture = os.path.join(work, "capture-profiles-%d.db" % transactions)
        text = os.path.join(work, "traffic-%d.txt" % transactions)
        if not os.path.exists(capture):
            print("generating %s" % capture, flush=True)
            subprocess.run([bench_data, "capture", str(transactions), capture, "profiles"],
                           check=True)
        if not os.path.exists(text):
            subprocess.run([vexmor, "e", capture, text], check=True, stdout=subprocess.DEVNULL)
        files["traffic-%d" % transactions] = text
    for name, argv in (("sparse", ["sparse", "100000"]), ("dense", ["dense"])):
        text = os.path.join(work, name + ".txt")
        if not os.path.exists(text):
            print("generating %s" % text, flush=True)
            subprocess.run([basket_data] + argv + [text], check=True)
        files[name] = text
    prepared = {}
    for name, text in files.items():
        numeric = text if name in ("sparse", "dense") else numbered(text)
        with open(text, "rb") as f:
            lines = sum(1 for _ in f)
        prepared[name] = (text, numeric, lines)
    return prepared


def numbered(text):
    """A copy of a transaction file with each item replaced by a number, for lcm."""
    path = text[:-len(".txt")] + ".numbers.txt"
    if os.path.exists(path):
        return path
    numbers = {}
    with open(text) as source, open(path + ".tmp", "w") as out:
        for line in source:
            items = {numbers.setdefault(item, len(numbers)) for item in line.split()}
            out.write(" ".join(map(str, sorted(items))) + "\n")
    os.rename(path + ".tmp", path)
    return path


def count_lines(path):
    count = 0
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            count += block.count(b"\n")
    return count


def contenders_of(workload, data, f_binary, out):
    """[(contender, threads, argv, records correction)] for one workload."""
    _, _, target, support, confidence = workload
    text, numeric, lines = data
    fmt = "1" if target == "sets" else "0"
    thresholds = ["-s" + support] + (["-c" + confidence] if confidence else [])
    found = []
    for threads in (1, 2):
        found.append(("vexmor f", threads,
                      [f_binary, "f", text, out, fmt] + thresholds + ["-j%d" % threads], 0))
    for miner in CLASSIC_MINERS:
        path = shutil.which(miner)
        if path:
            found.append((miner, 1, [path, "-t" + target[0]] + thresholds + ["-S101", text, out],
                          0))
    lcm = shutil.which("lcm")
    if lcm and target == "sets":
        # Counted as the classic miners count: at least the percentage of
        # the lines, rounded up.
        minimum = max(1, math.ceil(float(support) * lines / 100 - 1e-9))
        found.append(("lcm", 1, [lcm, "Ff_", numeric, str(minimum), out], -1))  # + empty set
    return found


def run_mine(build, work, f_binary, runs, quick):
    prepared = prepare(build, work)
    out = os.path.join(work, "mined.txt")
    tmp = os.path.join(work, "tmp")
    os.makedirs(tmp, exist_ok=True)
    os.environ["TMPDIR"] = tmp

    def fresh():
        if os.path.exists(out):
            os.remove(out)

    rows = []
    for workload in WORKLOADS:
        if quick and workload[0] not in QUICK_WORKLOADS:
            continue
        contenders = contenders_of(workload, prepared[workload[1]], f_binary, out)
        samples = {(name, threads): [] for name, threads, _, _ in contenders}
        records = {}
        for name, threads, argv, correction in contenders:  # warm-up, and the records
            measure(argv, before=fresh)
            records[(name, threads)] = count_lines(out) + correction
        for _ in range(runs):
            for name, threads, argv, _ in contenders:
                samples[(name, threads)].append(measure(argv, before=fresh))
        rows += summarize(workload[0], contenders, samples, records)
        print_rows(rows[-len(contenders):])
    for name, transactions, support in CAPTURES:
        if quick and transactions != 200000:
            continue
        capture = os.path.join(work, "capture-profiles-%d.db" % transactions)
        vexmor = os.path.join(build, "vexmor")
        contenders = [("e", 1, [vexmor, "e", capture, out], 0),
                      ("vexmor f", 1, [f_binary, "f", capture, out, "1", "-s" + support,
                                       "-j1"], 0)]
        samples = {(c[0], c[1]): [] for c in contenders}
        records = {}
        for contender, threads, argv, _ in contenders:
            measure(argv, before=fresh)
            records[(contender, threads)] = count_lines(out)
        for _ in range(runs):
            for contender, threads, argv, _ in contenders:
                samples[(contender, threads)].append(measure(argv, before=fresh))
        rows += summarize(name, contenders, samples, records, base=("e", 1))
        print_rows(rows[-len(contenders):])
    fresh()
    return rows


def summarize(workload, contenders, samples, records, base=None):
    """Medians, and the ratios against the fastest outside miner by CPU time
    (wall time: the quickest; memory: the fastest's), or against the base."""
    rows = []
    for name, threads, _, _ in contenders:
        runs_of = samples[(name, threads)]
        rows.append({"workload": workload, "contender": name, "threads": threads,
                     "records": records[(name, threads)],
                     "cpu_s": statistics.median(c for _, _, c in runs_of),
                     "wall_s": statistics.median(w for w, _, _ in runs_of),
                     "peak_mib": max(r for _, r, _ in runs_of) / 1024.0})
    others = [r for r in rows if r["contender"] != "vexmor f"]
    if base:
        fastest = next(r for r in rows if (r["contender"], r["threads"]) == base)
        quickest = fastest
    elif others:
        fastest = min(others, key=lambda r: r["cpu_s"])
        quickest = min(others, key=lambda r: r["wall_s"])
    else:
        return rows
    # lcm reads numbers, not the text: the fastest of the miners that read
    # the same text as f is given too.
    readers = [r for r in others if r["contender"] in CLASSIC_MINERS]
    text_fastest = min(readers, key=lambda r: r["cpu_s"]) if readers and not base else None
    for row in rows:
        row["against"] = fastest["contender"]
        row["cpu_ratio"] = row["cpu_s"] / fastest["cpu_s"]
        row["wall_ratio"] = row["wall_s"] / quickest["wall_s"]
        row["peak_ratio"] = row["peak_mib"] / fastest["peak_mib"]
        if text_fastest:
            row["text_against"] = text_fastest["contender"]
            row["text_cpu_ratio"] = row["cpu_s"] / text_fastest["cpu_s"]
    return rows


HEADER = "%-30s %-10s %2s %10s %7s %7s %8s  %-9s %6s %6s %6s  %-9s %6s" % (
    "workload", "contender", "j", "records", "cpu s", "wall s", "peak MiB", "against",
    "cpu x", "wall x", "mem x", "text", "cpu x")


def print_rows(rows):
    for r in rows:
        ratios = ("  %-9s %6.2f %6.2f %6.2f" % (r["against"], r["cpu_ratio"], r["wall_ratio"],
                                                 r["peak_ratio"])) if "against" in r else ""
        if "text_against" in r:
            ratios += "  %-9s %6.2f" % (r["text_against"], r["text_cpu_ratio"])
        print("%-30s %-10s %2d %10d %7.2f %7.2f %8.1f%s" % (
            r["workload"], r["contender"], r["threads"], r["records"], r["cpu_s"], r["wall_s"],
            r["peak_mib"], ratios), flush=True)


def main(build, work, f_binary, runs, quick):
    work = os.path.join(work, "mine")
    os.makedirs(work, exist_ok=True)
    print("f against the outside miners on %s, %d runs each after a warm-up (medians)" %
          (cpu_model(), runs))
    print(HEADER)
    print("-" * len(HEADER))
    rows = run_mine(build, work, f_binary, runs, quick)
    path = os.path.join(work, "mine.csv")
    with open(path, "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=["workload", "contender", "threads", "records",
                                               "cpu_s", "wall_s", "peak_mib", "against",
                                               "cpu_ratio", "wall_ratio", "peak_ratio",
                                               "text_against", "text_cpu_ratio"])
        writer.writeheader()
        writer.writerows(rows)
    print("\nwrote %s" % os.path.relpath(path))
