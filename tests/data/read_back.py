#!/usr/bin/env python3
"""Reads what `vexmor x` wrote back through the readers analysts use and
compares every row with the SQLite 2 rows it came from.

    read_back.py ROWS SQLITE3_FILE CSV_FOLDER

ROWS holds the SQLite 2 rows as the test read them, one line each:
"T <name>" starts a table or view (hex), "C <name>..." its column names,
"R <value>..." a row, each value "-" for NULL or "=" and its bytes in hex.
Either output may be "-" to leave it out. Prints one line per reader and
exits 1 at the first difference, naming it.
"""
import csv
import math
import os
import sqlite3
import sys


def read_rows(path):
    tables = {}
    order = []
    current = None
    with open(path, encoding="ascii") as f:
        for line in f:
            kind, *cells = line.rstrip("\n").split(" ")
            if kind == "T":
                current = bytes.fromhex(cells[0]).decode("utf-8", "surrogateescape")
                order.append(current)
                tables[current] = {"columns": [], "rows": []}
            elif kind == "C":
                tables[current]["columns"] = [bytes.fromhex(c) for c in cells if c != ""]
            else:
                row = [None if c == "-" else bytes.fromhex(c[1:]) for c in cells]
                tables[current]["rows"].append(row)
    return order, tables


def fail(message):
    print("MISMATCH: " + message)
    sys.exit(1)


def same_sqlite3_value(stored, value):
    """A value read through Python's sqlite3 is the stored text, typed."""
    if stored is None:
        return value is None
    text = stored.decode("utf-8", "surrogateescape")
    if isinstance(value, bool) or value is None:
        return False
    if isinstance(value, int):
        return str(value) == text
    if isinstance(value, float):
        # The very double the text reads as (an integer of a column of
        # reals too); which texts may be reals at all the test checks.
        return math.isfinite(value) and float(text) == value
    if isinstance(value, bytes):
        try:
            stored.decode("utf-8")
            return False  # valid UTF-8 must come back as a text
        except UnicodeDecodeError:
            return value == stored
    return value.encode("utf-8") == stored


def check_sqlite3(path, order, tables):
    connection = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
    if connection.execute("PRAGMA integrity_check").fetchall() != [("ok",)]:
        fail("integrity_check of " + path)
    names = {row[0] for row in connection.execute("SELECT name FROM sqlite_master")}
    rows = 0
    for name in order:
        if name not in names:
            fail("no table or view %r in %s" % (name, path))
        quoted = '"' + name.replace('"', '""') + '"'
        cursor = connection.execute("SELECT * FROM " + quoted)
        columns = [d[0].encode("utf-8") for d in cursor.description]
        if columns != tables[name]["columns"]:
            fail("columns of %r: %r" % (name, columns))
        got = cursor.fetchall()
        want = tables[name]["rows"]
        if len(got) != len(want):
            fail("%r holds %d rows, not %d" % (name, len(got), len(want)))
        for i, (g, w) in enumerate(zip(got, want)):
            for j, (value, stored) in enumerate(zip(g, w)):
                if not same_sqlite3_value(stored, value):
                    fail("%r row %d column %d: %r for %r" % (name, i, j, value, stored))
        rows += len(got)
    print("sqlite3: %d tables and views, %d rows equal" % (len(order), rows))
    return connection


def csv_name(name):
    out = ""
    for i, b in enumerate(name.encode("utf-8", "surrogateescape")):
        if b == 0x2F or b < 0x20 or b == 0x7F or b == 0x25 or (i == 0 and b == 0x2E):
            out += "%%%02X" % b
        else:
            out += bytes([b]).decode("utf-8", "surrogateescape")
    return out + ".csv"


def check_csv(folder, order, tables):
    rows = 0
    for name in order:
        path = os.path.join(folder, csv_name(name))
        with open(path, newline="", encoding="utf-8", errors="surrogateescape") as f:
            got = list(csv.reader(f, strict=True))
        header = [c.encode("utf-8", "surrogateescape") for c in got[0]]
        if header != tables[name]["columns"]:
            fail("header of %s: %r" % (path, header))
        want = tables[name]["rows"]
        if len(got) - 1 != len(want):
            fail("%s holds %d rows, not %d" % (path, len(got) - 1, len(want)))
        for i, (g, w) in enumerate(zip(got[1:], want)):
            # The csv module reads NULL and the empty text alike; the test
            # itself tells them apart in the file's bytes.
            expected = [b"" if v is None else v for v in w]
            if [c.encode("utf-8", "surrogateescape") for c in g] != expected:
                fail("%s row %d: %r" % (path, i, g))
        rows += len(want)
    print("csv: %d files, %d rows equal" % (len(order), rows))


def check_pandas(connection, folder, order, tables):
    try:
        import pandas
    except ImportError:
        print("pandas: not installed, left out")
        return
    for name in order:
        quoted = '"' + name.replace('"', '""') + '"'
        frame = pandas.read_sql("SELECT * FROM " + quoted, connection)
        if len(frame) != len(tables[name]["rows"]):
            fail("pandas.read_sql of %r: %d rows" % (name, len(frame)))
        if folder != "-":
            frame = pandas.read_csv(os.path.join(folder, csv_name(name)), dtype=str,
                                    keep_default_na=False, encoding_errors="surrogateescape")
            for i, w in enumerate(tables[name]["rows"]):
                expected = ["" if v is None else v.decode("utf-8", "surrogateescape") for v in w]
                if list(frame.iloc[i]) != expected:
                    fail("pandas.read_csv of %r row %d: %r" % (name, i, list(frame.iloc[i])))
    print("pandas: %d tables and views equal" % len(order))


def main():
    order, tables = read_rows(sys.argv[1])
    connection = None
    if sys.argv[2] != "-":
        connection = check_sqlite3(sys.argv[2], order, tables)
    if sys.argv[3] != "-":
        check_csv(sys.argv[3], order, tables)
    if connection is not None:
        check_pandas(connection, sys.argv[3], order, tables)


main()
