#!/usr/bin/python3
"""Benchmarks of commands e and s against the engine's own floor, and of m
against e.

For each size: generates seeded data (cached in the work directory), then
runs each contender several times, interleaved, and records the median wall
time and the peak resident set. Writes a table to the terminal, a CSV and a
PNG plot (with gnuplot) of time per row and peak memory against size.

  bench/run.py --build build --work out/bench [--quick] [--runs N] [--transactions N]
  bench/run.py --build build --work out/bench --measure [--transactions N] [--runs N]
  bench/run.py --build build --work out/bench --layouts [--transactions N] [--runs N]
  bench/run.py --build build --work out/bench --mine [--quick] [--runs N] [--f-binary PATH]

--layouts measures e alone on the layouts that defeat the merge's window,
each against the grouped file export of the same values, and the grouped
export to a pipe; each run gets another environment size, so that the
stack lands elsewhere (timings move with it), and the table shows medians.

--measure runs only e and m (the contenders that m is measured against),
so that the largest capture can be measured without the loads of s.

--mine measures f against the outside miners on the PATH (bench/mine.py);
--f-binary takes f from another build.
"""
import argparse
import csv
import os
import shutil
import statistics
import subprocess
import sys
import time

SIZES = [(20000, 30000), (200000, 300000), (1000000, 3000000)]
QUICK_SIZES = [(20000, 30000), (100000, 150000)]
# Rule counts that m is measured with, by capture size: rules made from the
# capture's own frequent item sets (bench_data measured-rules).
MEASURED_RULES = {100000: (20000,), 200000: (20000, 200000), 1000000: (20000, 200000)}

RULE_TABLES = ("CREATE TABLE Elements (Rule_ID, Field, Value);\n"
               "CREATE TABLE Rules (ID, Head, Value, Support, Confidence, Elements);\n"
               "COPY Elements FROM '{elements}' USING DELIMITERS ';';\n"
               "COPY Rules FROM '{records}' USING DELIMITERS ';';\n"
               "CREATE INDEX i1r ON Rules (ID,Head,Elements, Value);\n"
               "CREATE INDEX i1c ON Elements (Rule_ID,Field,Value);\n")
ITEMSET_TABLES = ("CREATE TABLE Items (Itemset_ID, Field, Value);\n"
                  "CREATE TABLE Itemsets (ID, Support, Elements);\n"
                  "COPY Items FROM '{elements}' USING DELIMITERS ';';\n"
                  "COPY Itemsets FROM '{records}' USING DELIMITERS ';';\n"
                  "CREATE INDEX i1s ON Itemsets (ID, Elements);\n"
                  "CREATE INDEX i1i ON Items (Itemset_ID, Field, Value);\n")
def measure(argv, stdin_path=None, before=None, env=None):
    """Runs argv once; returns (wall seconds, peak RSS in KiB, CPU seconds).

    The peak comes from /usr/bin/time: a child's own rusage would count the
    memory of this Python process, which it shares until exec."""
    if before:
        before()
    rss_file = os.path.join(os.environ["TMPDIR"], "peak-rss")
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    start = time.perf_counter()
    process = subprocess.run(["/usr/bin/time", "-f", "%M %U %S", "-o", rss_file] + argv,
                             stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             env=env)
    wall = time.perf_counter() - start
    if stdin_path:
        stdin.close()
    err = process.stderr.decode(errors="replace")
    if process.returncode != 0 or "Error" in err:
        sys.exit("failed: %s\n%s" % (" ".join(argv), err))
    with open(rss_file) as f:
        rss, user, system = f.read().split()[-3:]
    return wall, int(rss), float(user) + float(system)


def prepare(build, work, transactions, lines, measure_only):
    data = os.path.join(build, "bench", "bench_data")
    capture = os.path.join(work, "capture-%d.db" % transactions)
    mixed = os.path.join(work, "capture-%d-mixed.db" % transactions)
    for path, layout in ((capture, []), (mixed, ["mixed"])):
        if measure_only and path == mixed:
            continue
        if not os.path.exists(path):
            print("generating %s" % path, flush=True)
            subprocess.run([data, "capture", str(transactions), path] + layout, check=True)
    template = os.path.join(work, "mining-%d.db" % transactions)
    if not os.path.exists(template):
        subprocess.run([os.path.join(build, "vexmor"), "c", capture, template],
                       check=True, stdout=subprocess.DEVNULL)
    results = {}
    for kind in () if measure_only else ("rules", "itemsets"):
        base = os.path.join(work, "%s-%d" % (kind, lines))
        files = (base + ".txt", base + ".elements", base + ".records")
        if not all(os.path.exists(f) for f in files):
            print("generating %s" % files[0], flush=True)
            subprocess.run([data, kind, str(lines)] + list(files), check=True)
        results[kind] = files
    measured = {}
    for rules in MEASURED_RULES.get(transactions, ()):
        mining = os.path.join(work, "mining-%d-%d-rules.db" % (transactions, rules))
        if not os.path.exists(mining):
            print("generating %s" % mining, flush=True)
            exported = os.path.join(work, "measured-%d.txt" % transactions)
            if not os.path.exists(exported):
                subprocess.run([os.path.join(build, "vexmor"), "e", capture, exported],
                               check=True, stdout=subprocess.DEVNULL)
            text = os.path.join(work, "measured-%d-%d-rules.txt" % (transactions, rules))
            subprocess.run([data, "measured-rules", exported, str(rules), text], check=True)
            shutil.copyfile(template, mining + ".tmp")
            subprocess.run([os.path.join(build, "vexmor"), "s", text, mining + ".tmp", "0"],
                           check=True, stdout=subprocess.DEVNULL)
            os.rename(mining + ".tmp", mining)
        measured[rules] = mining
    return capture, mixed, template, results, measured


def run_size(build, work, transactions, lines, runs, measure_only=False):
    vexmor = os.path.join(build, "vexmor")
    shell = os.path.join(build, "sqlite2")
    floor = os.path.join(build, "bench", "export_floor")
    capture, mixed, template, results, measured = prepare(build, work, transactions, lines,
                                                          measure_only)
    export_out = os.path.join(work, "transactions.txt")
    mining = os.path.join(work, "mining-run.db")
    tmp = os.path.join(work, "tmp")
    os.makedirs(tmp, exist_ok=True)
    os.environ["TMPDIR"] = tmp

    def fresh_export():
        if os.path.exists(export_out):
            os.remove(export_out)

    def fresh_mining():
        shutil.copyfile(template, mining)

    # The shell runs the export's statements as the product has them.
    shell_export = os.path.join(work, "export.sql")
    with open(shell_export, "w") as f:
        f.write(".output /dev/null\n")
        f.write(subprocess.run([floor, "sql"], check=True, capture_output=True,
                               text=True).stdout)
    contenders = [
        ("e", "floor", transactions, lambda: measure([floor, "sequential", capture])),
        ("e", "side-by-side", transactions,
         lambda: measure([floor, "side-by-side", capture])),
        ("e", "sqlite2 shell", transactions, lambda: measure([shell, capture], shell_export)),
        ("e", "vexmor", transactions,
         lambda: measure([vexmor, "e", capture, export_out], before=fresh_export)),
        ("e mixed", "vexmor", transactions,
         lambda: measure([vexmor, "e", mixed, export_out], before=fresh_export)),
    ]
    if measure_only:
        contenders = [c for c in contenders if (c[0], c[1]) == ("e", "vexmor")]
    for kind, fmt, tables in (("rules", "0", RULE_TABLES), ("itemsets", "1", ITEMSET_TABLES)):
        if kind not in results:
            continue
        text, elements, records = results[kind]
        script = os.path.join(work, "load-%s.sql" % kind)
        with open(script, "w") as f:
            f.write(tables.format(elements=elements, records=records))
        contenders.append(("s " + kind, "floor", lines,
                           lambda s=script: measure([shell, mining], s, before=fresh_mining)))
        contenders.append(("s " + kind, "vexmor", lines,
                           lambda t=text, f=fmt: measure([vexmor, "s", t, mining, f],
                                                         before=fresh_mining)))
    for rules, source in sorted(measured.items()):
        # The rules' figures are placeholders: m warns that they disagree.
        contenders.append(("m %dk rules" % (rules // 1000), "vexmor", transactions,
                           lambda s=source: measure([vexmor, "m", capture, mining],
                                                    before=lambda: shutil.copyfile(s, mining))))
    samples = {(c[0], c[1]): [] for c in contenders}
    for c in contenders:  # warm the page cache
        c[3]()
    for _ in range(runs):
        for command, name, _, run in contenders:
            samples[(command, name)].append(run())
    rows = []
    for command, name, count, _ in contenders:
        runs_of = samples[(command, name)]
        rows.append({"command": command, "contender": name, "rows": count,
                     "transactions": transactions,
                     "wall_s": statistics.median(w for w, _, _ in runs_of),
                     "cpu_s": statistics.median(c for _, _, c in runs_of),
                     "peak_rss_kib": max(r for _, r, _ in runs_of)})
    for row in rows:
        # The mixed layout is measured against the grouped export of the
        # same values; everything else against its command's floor.
        # m is measured against e on the same capture.
        against_e = row["command"] == "e mixed" or row["command"].startswith("m ")
        base_of = ("e", "vexmor") if against_e or measure_only else (row["command"], "floor")
        base = next(r for r in rows if (r["command"], r["contender"]) == base_of)
        row["ratio_to_floor"] = row["wall_s"] / base["wall_s"]
        row["cpu_ratio"] = row["cpu_s"] / base["cpu_s"]
        row["rows_per_s"] = row["rows"] / row["wall_s"]
        row["us_per_row"] = 1e6 * row["wall_s"] / row["rows"]
    fresh_export()
    return rows


def print_table(rows):
    header = "%-12s %-14s %9s %9s %7s %8s %9s %12s %9s %10s" % (
        "command", "contender", "rows", "median s", "ratio", "cpu s", "cpu ratio", "rows/s",
        "us/row", "peak MiB")
    print(header)
    print("-" * len(header))
    for r in rows:
        print("%-12s %-14s %9d %9.3f %7.3f %8.3f %9.3f %12.0f %9.3f %10.1f" % (
            r["command"], r["contender"], r["rows"], r["wall_s"], r["ratio_to_floor"],
            r["cpu_s"], r["cpu_ratio"], r["rows_per_s"], r["us_per_row"],
            r["peak_rss_kib"] / 1024.0))


def write_csv(rows, path):
    fields = ["command", "contender", "transactions", "rows", "wall_s", "ratio_to_floor",
              "cpu_s", "cpu_ratio", "rows_per_s", "us_per_row", "peak_rss_kib"]
    with open(path, "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=fields, extrasaction="ignore")
        writer.writeheader()
        writer.writerows(rows)


def plot(rows, path):
    if shutil.which("gnuplot") is None:
        print("gnuplot not found: no plot")
        return
    series = []
    data_dir = os.path.dirname(path)
    for command in ("e", "e mixed", "s rules", "s itemsets", "m 20k rules", "m 200k rules"):
        for name in ("floor", "vexmor"):
            chosen = [r for r in rows if r["command"] == command and r["contender"] == name]
            if not chosen:
                continue
            data = os.path.join(data_dir, "plot-%s-%s.dat" % (command.replace(" ", "_"), name))
            with open(data, "w") as f:
                for r in chosen:
                    f.write("%d %f %f\n" % (r["rows"], r["us_per_row"], r["peak_rss_kib"] / 1024.0))
            series.append((data, "%s %s" % (command, name)))
    time_plot = ", ".join("'%s' using 1:2 with linespoints title '%s'" % s for s in series)
    memory_plot = ", ".join("'%s' using 1:3 with linespoints title '%s'" % s for s in series)
    script = """set terminal pngcairo size 1200,500 font ',10'
set output '%s'
set multiplot layout 1,2
set logscale x
set xlabel 'rows (transactions for e, result lines for s)'
set key top left
set title 'time per row (flat = linear cost)'
set ylabel 'microseconds per row'
set yrange [0:*]
plot %s
set title 'peak resident memory'
set ylabel 'MiB'
plot %s
unset multiplot
""" % (path, time_plot, memory_plot)
    subprocess.run(["gnuplot"], input=script.encode(), check=True)
    for data, _ in series:
        os.remove(data)


LAYOUTS = ("far20", "far1pct", "reversed")


def cpu_model():
    for line in subprocess.run(["lscpu"], capture_output=True, text=True).stdout.splitlines():
        if line.startswith("Model name:"):
            return line.split(":", 1)[1].strip()
    return "unknown CPU"


def run_layouts(build, work, transactions, runs):
    vexmor = os.path.join(build, "vexmor")
    floor = os.path.join(build, "bench", "export_floor")
    data = os.path.join(build, "bench", "bench_data")
    captures = {"grouped": os.path.join(work, "capture-%d.db" % transactions)}
    for layout in LAYOUTS:
        captures[layout] = os.path.join(work, "capture-%d-%s.db" % (transactions, layout))
    for layout, path in captures.items():
        if not os.path.exists(path):
            print("generating %s" % path, flush=True)
            extra = [] if layout == "grouped" else [layout]
            subprocess.run([data, "capture", str(transactions), path] + extra, check=True)
    export_out = os.path.join(work, "transactions.txt")
    fifo = os.path.join(work, "pipe")
    if not os.path.exists(fifo):
        os.mkfifo(fifo)
    tmp = os.path.join(work, "tmp")
    os.makedirs(tmp, exist_ok=True)
    os.environ["TMPDIR"] = tmp

    def fresh_export():
        if os.path.exists(export_out):
            os.remove(export_out)

    def to_file(layout, env):
        return measure([vexmor, "e", captures[layout], export_out], before=fresh_export, env=env)

    def to_pipe(env):
        reader = subprocess.Popen(["cat", fifo], stdout=subprocess.DEVNULL)
        try:
            return measure([vexmor, "e", captures["grouped"], fifo], env=env)
        finally:
            reader.wait()

    contenders = [("floor", lambda env: measure([floor, "sequential", captures["grouped"]],
                                                env=env)),
                  ("grouped", lambda env: to_file("grouped", env)),
                  ("grouped, pipe", to_pipe)]
    contenders += [(layout, lambda env, l=layout: to_file(l, env)) for layout in LAYOUTS]
    samples = {name: [] for name, _ in contenders}
    base_env = dict(os.environ)
    for name, run in contenders:  # warm the page cache
        run(base_env)
    for index in range(runs):
        # Environment sizes spread over 0 to 496 bytes in steps of 16.
        env = dict(base_env, VEXMOR_BENCH_PAD="x" * (16 * ((index * 31 // max(runs - 1, 1)))))
        for name, run in contenders:
            samples[name].append(run(env))
    rows = []
    for name, _ in contenders:
        rows.append({"layout": name, "transactions": transactions,
                     "cpu_s": statistics.median(c for _, _, c in samples[name]),
                     "cpu_min_s": min(c for _, _, c in samples[name]),
                     "cpu_max_s": max(c for _, _, c in samples[name]),
                     "wall_s": statistics.median(w for w, _, _ in samples[name]),
                     "peak_rss_kib": max(r for _, r, _ in samples[name])})
    grouped = next(r for r in rows if r["layout"] == "grouped")
    floor_row = rows[0]
    for row in rows:
        base = grouped if row["layout"] not in ("floor", "grouped") else floor_row
        row["against"] = base["layout"]
        row["cpu_ratio"] = row["cpu_s"] / base["cpu_s"]
    fresh_export()
    return rows


def print_layouts(rows, runs):
    print("e by layout, %s, %d runs each (median CPU = user + system)" % (cpu_model(), runs))
    header = "%-14s %9s %8s %15s %9s %-8s %9s" % (
        "layout", "rows", "cpu s", "cpu range s", "ratio", "against", "peak MiB")
    print(header)
    print("-" * len(header))
    for r in rows:
        print("%-14s %9d %8.3f %7.3f-%7.3f %9.3f %-8s %9.1f" % (
            r["layout"], r["transactions"], r["cpu_s"], r["cpu_min_s"], r["cpu_max_s"],
            r["cpu_ratio"], r["against"], r["peak_rss_kib"] / 1024.0))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--quick", action="store_true", help="two small sizes only")
    parser.add_argument("--runs", type=int, default=0, help="runs per contender")
    parser.add_argument("--layouts", action="store_true",
                        help="e on the layouts beyond the merge's window, and to a pipe")
    parser.add_argument("--transactions", type=int, default=0,
                        help="only the size with this many transactions (--layouts: "
                             "the capture size, 200000 when not given)")
    parser.add_argument("--measure", action="store_true",
                        help="only e and m, m against e (results in measure-<size>.csv)")
    parser.add_argument("--mine", action="store_true",
                        help="f against the outside miners on the PATH (results in mine/)")
    parser.add_argument("--f-binary", help="the vexmor that runs f (default: the build's)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    if args.mine:
        import mine
        mine.main(build, work, os.path.abspath(args.f_binary or os.path.join(build, "vexmor")),
                  args.runs or 3, args.quick)
        return
    if args.layouts:
        runs = args.runs or 5
        rows = run_layouts(build, work, args.transactions or 200000, runs)
        print()
        print_layouts(rows, runs)
        path = os.path.join(work, "layouts-%d.csv" % (args.transactions or 200000))
        with open(path, "w", newline="") as f:
            writer = csv.DictWriter(f, fieldnames=list(rows[0].keys()))
            writer.writeheader()
            writer.writerows(rows)
        print("\nwrote %s" % os.path.relpath(path))
        return
    if args.measure:
        size = args.transactions or 200000
        rows = run_size(build, work, size, 0, args.runs or 5, measure_only=True)
        print()
        print_table(rows)
        path = os.path.join(work, "measure-%d.csv" % size)
        write_csv(rows, path)
        print("\nwrote %s" % os.path.relpath(path))
        return
    rows = []
    for transactions, lines in (QUICK_SIZES if args.quick else SIZES):
        if args.transactions and transactions != args.transactions:
            continue
        runs = args.runs or (7 if transactions <= 200000 else 3)
        rows += run_size(build, work, transactions, lines, runs)
    print()
    print_table(rows)
    write_csv(rows, os.path.join(work, "results.csv"))
    plot(rows, os.path.join(work, "results.png"))
    print("\nwrote %s and %s" % (os.path.relpath(os.path.join(work, "results.csv")),
                                 os.path.relpath(os.path.join(work, "results.png"))))


if __name__ == "__main__":
    main()
