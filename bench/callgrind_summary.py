#!/usr/bin/env python3
"""Sums a callgrind profile of lysim by where the instructions are spent.

    bench/callgrind_summary.py callgrind.out [cell-years]

Groups the self cost (Ir) of every function: the math library (pow, exp,
log, ...), the C and C++ libraries (formatting, memory), and lysim's own
code by source folder. With the number of simulated cell-years, also prints
the instructions per cell-year.
"""
import re
import subprocess
import sys
from collections import defaultdict


def rows(path):
    out = subprocess.run(
        ["callgrind_annotate", "--auto=no", "--threshold=100", "--inclusive=no", path],
        check=True, capture_output=True, text=True).stdout
    total = None
    for line in out.splitlines():
        m = re.match(r"\s*([\d,]+)\s+\(\s*[\d.]+%\)\s+(.*)$", line)
        if not m:
            continue
        ir = int(m.group(1).replace(",", ""))
        what = m.group(2)
        if what.startswith("PROGRAM TOTALS"):
            total = ir
            continue
        yield ir, what
    if total is not None:
        yield total, "PROGRAM TOTALS"


def split(what):
    """(source file, function, object) of a callgrind_annotate row."""
    obj = re.search(r"\s\[([^\]]*)\]\s*$", what)
    if obj:
        what = what[:obj.start()]
    src, _, fn = what.partition(":")
    fn = fn.replace("(anonymous namespace)", "{anon}")
    return src, re.sub(r"\(.*", "", fn), obj.group(1) if obj else ""


def group(src, fn, obj, folder_of):
    if "libm" in obj or "/math/" in src or "/ieee754/" in src:
        return "math library (libm: pow, exp, log, ...)"
    m = re.search(r"(?:^|/)src/(\w+)/", src)
    if m:
        return "lysim " + m.group(1) + "/"
    if fn in folder_of:  # standard library code inlined into a lysim function
        return "lysim " + folder_of[fn] + "/"
    if "libstdc++" in obj or "/c++/" in src:
        return "C++ library (number formatting, strings, streams)"
    if "libc" in obj or "/string/" in src or "/stdio" in src or "/malloc/" in src:
        return "C library (memory copies, allocation, I/O)"
    return "other"


def main():
    path = sys.argv[1]
    cell_years = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    by = defaultdict(int)
    fn_cost = defaultdict(int)
    total = 0
    entries = []
    folder_of = {}
    for ir, what in rows(path):
        if what == "PROGRAM TOTALS":
            total = ir
            continue
        src, fn, obj = split(what)
        m = re.search(r"(?:^|/)src/(\w+)/", src)
        if m:
            folder_of.setdefault(fn, m.group(1))
        entries.append((ir, src, fn, obj))
    for ir, src, fn, obj in entries:
        g = group(src, fn, obj, folder_of)
        by[g] += ir
        fn_cost[(g, fn)] += ir
    print(f"total instructions: {total:,}")
    if cell_years:
        print(f"per cell-year:      {total // cell_years:,}")
    print()
    print(f"{'share':>7}  {'Ir':>15}  group")
    for g, ir in sorted(by.items(), key=lambda x: -x[1]):
        print(f"{100.0 * ir / total:6.2f}%  {ir:15,}  {g}")
    print()
    print("largest functions (self cost):")
    for (g, name), ir in sorted(fn_cost.items(), key=lambda x: -x[1])[:15]:
        print(f"{100.0 * ir / total:6.2f}%  {ir:15,}  {name}")


if __name__ == "__main__":
    main()
