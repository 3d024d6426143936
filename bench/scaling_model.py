#!/usr/bin/env python3
"""The scaling model of docs/cluster.md, computed from its table of measured
figures: how many workers the ordered writing keeps up with, and the expected
time of 10^6 and 10^7 cells x 30 years on 4, 16 and 64 nodes of 32 cores.

    bench/scaling_model.py docs/cluster.md
        recomputes the tables between <!-- model:begin --> and
        <!-- model:end --> from the rows between <!-- figures:begin --> and
        <!-- figures:end --> (edit a figure there, then run this)
    bench/scaling.sh | ... | bench/scaling_model.py --figures - docs/cluster.md
        first replaces those rows by the ones read (table rows as
        bench/scaling.sh prints them; figures not given are kept)

A figure row is | `key` | value | what | how measured |.
"""
import re
import sys

YEARS = 30
CORES = 32
NODES = (4, 16, 64)
CELLS = (10**6, 10**7)
PROFILES = (("light", "light profiles"), ("heavy", "heavy drainage profiles"),
            ("region", "the Seattle region's mix"))


def rows_of(text):
    """The figure rows of a table text, by key, in order."""
    rows = {}
    for line in text.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        m = re.fullmatch(r"`([a-z_]+)`", cells[0]) if len(cells) >= 2 else None
        if m:
            rows[m.group(1)] = line.strip()
    return rows


def value(rows, key):
    cells = [c.strip() for c in rows[key].strip().strip("|").split("|")]
    return float(cells[1].replace(",", ""))


def duration(seconds):
    if seconds < 90:
        return f"{seconds:.0f} s"
    if seconds < 90 * 60:
        return f"{seconds / 60:.1f} min"
    return f"{seconds / 3600:.1f} h"


def model(rows):
    f = {k: value(rows, k) for k in rows}
    out = []

    def cell_bytes(report, years):
        b = f["cell_bytes"] + f["annual_bytes"] * years
        return b + f["report_bytes"] * years if report == "all" else b

    def writer_cells(report, years):  # cells a second the ordered writing keeps up with
        return f[f"writer_{report}"] * 1e6 / cell_bytes(report, years)

    out.append(f"Bytes a cell at {YEARS} years: {cell_bytes('none', YEARS) / 1e3:,.0f} KB with "
               f"`--report none`, {cell_bytes('all', YEARS) / 1e6:.2f} MB with the full report; "
               f"the ordered writing then keeps up with {writer_cells('none', YEARS):,.0f} and "
               f"{writer_cells('all', YEARS):,.0f} cells a second.")
    out.append("")
    out.append("Workers (threads over all processes, every core busy) that the ordered "
               f"writing keeps up with, {YEARS} years:")
    out.append("")
    out.append("| profile | `--report all` | `--report none` |")
    out.append("| --- | ---: | ---: |")
    for key, _ in PROFILES:
        w = [writer_cells(r, YEARS) * YEARS / f[f"{key}_{r}"] for r in ("all", "none")]
        out.append(f"| {key} ({f[key + '_none']:,.1f} cell-years/s a thread without the report) "
                   f"| {w[0]:,.0f} | {w[1]:,.0f} |")
    out.append("")
    out.append(f"Expected times, {YEARS} years, nodes of {CORES} cores, `--report none`: the checks "
               "before the first cell, then the larger of the computing and the ordered writing "
               "(the full report's writing alone in the last column):")
    out.append("")
    out.append("| cells | nodes | checks | compute, light | compute, heavy | compute, region mix "
               "| writing | whole run, light | whole run, region mix | writing, full report |")
    out.append("| ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |")
    verdict = None
    writing_all_max = 0.0
    for cells in CELLS:
        checks = cells * f["check_us"] / 1e6
        writing = cells / writer_cells("none", YEARS)
        writing_all = cells / writer_cells("all", YEARS)
        for nodes in NODES:
            compute = {k: cells * YEARS / (f[k + "_none"] * CORES * nodes) for k, _ in PROFILES}
            whole = {k: checks + max(compute[k], writing) for k in compute}
            out.append(f"| 10^{len(str(cells)) - 1} | {nodes} | {duration(checks)} "
                       f"| {duration(compute['light'])} | {duration(compute['heavy'])} "
                       f"| {duration(compute['region'])} | {duration(writing)} "
                       f"| {duration(whole['light'])} | {duration(whole['region'])} "
                       f"| {duration(writing_all)} |")
            if cells == CELLS[-1] and nodes == NODES[-1]:
                verdict = (checks, compute, writing, whole)
                writing_all_max = writing_all
    checks, compute, writing, whole = verdict
    limit = "the ordered writing" if writing > compute["region"] else "the computing"
    out.append("")
    out.append(f"10^7 cells x {YEARS} years on {NODES[-1]} nodes, `--report none`, the region's "
               f"mix of profiles: {duration(checks)} of checks, then {duration(compute['region'])} "
               f"of computing and {duration(writing)} of writing: about "
               f"{duration(whole['region'])} in all, "
               f"{'under' if whole['region'] < 3600 else 'over'} the hour, limited by {limit}. "
               f"A grid of heavy drainage profiles alone: {duration(whole['heavy'])}; "
               f"with the full detailed report of every cell: {duration(checks + max(compute['region'], writing_all_max))} "
               "(the writing).")
    return out


def replace_between(text, name, lines):
    begin, end = f"<!-- {name}:begin -->", f"<!-- {name}:end -->"
    a, b = text.index(begin) + len(begin), text.index(end)
    return text[:a] + "\n" + "\n".join(lines) + "\n" + text[b:]


def main(argv):
    given = None
    if len(argv) >= 3 and argv[1] == "--figures":
        given = rows_of(sys.stdin.read() if argv[2] == "-" else open(argv[2]).read())
        argv = argv[:1] + argv[3:]
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    path = argv[1]
    text = open(path).read()
    begin, end = "<!-- figures:begin -->", "<!-- figures:end -->"
    table = text[text.index(begin) + len(begin):text.index(end)]
    rows = rows_of(table)
    if given:
        rows.update(given)
        head = [l for l in table.strip().splitlines() if not re.match(r"\|\s*`[a-z_]+`\s*\|", l)]
        text = replace_between(text, "figures", head + list(rows.values()))
    text = replace_between(text, "model", model(rows))
    open(path, "w").write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
