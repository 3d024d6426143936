#!/usr/bin/python3
"""Writes a soil and design file of COLUMNS x ROWS cells of 250 m on a
lattice in UTM zone 10 N (EPSG:32610), numbered row by row from the
north-west corner: the records of the Seattle example (examples/seattle,
40 records of 1 to 12 layers) repeated in order, each with its cell number
and the centre of its place (columns 1-30).

  bench/climate/make_design.py COLUMNS ROWS OUT [WEST NORTH]

WEST and NORTH (default 500000 and 5250000) are the outer corner of the
north-west cell, in metres.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
columns, rows, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
west = float(sys.argv[4]) if len(sys.argv) > 4 else 500000.0
north = float(sys.argv[5]) if len(sys.argv) > 5 else 5250000.0

# The example's records: the first line without columns 1-30, and the
# continuation lines (one per six layers beyond the first six).
records = []
lines = open(os.path.join(here, "..", "..", "examples", "seattle", "DESIGN.DAT")).read().splitlines()
i = 0
while i < len(lines):
    layers = int(lines[i][110:120])
    n = 1 + (layers - 1) // 6
    records.append((lines[i][30:], lines[i + 1:i + n]))
    i += n

with open(out, "w") as f:
    cell = 0
    for r in range(rows):
        y = north - (r + 0.5) * 250.0
        parts = []
        for c in range(columns):
            rest, more = records[cell % len(records)]
            cell += 1
            parts.append("%10d%10.1f%10.1f%s\n" % (cell, west + (c + 0.5) * 250.0, y, rest))
            for m in more:
                parts.append(m + "\n")
        f.write("".join(parts))
print(out, cell, "cells")
