#!/usr/bin/python3
"""Writes the stations of the region benchmark: one station per 4 x 4 cells
of the Seattle region (examples/seattle-region, 96 x 64 cells of 250 m:
24 x 16 = 384 stations of 1 x 1 km), each derived from the Seattle station
files (scripts/derive_station.py) by factors that vary smoothly over the
region, and the assignment of every cell to the station of its block.

  bench/stations/make_region_stations.py OUTDIR

For the station of block column c (0 to 23, west to east) and block row r
(0 to 15, north to south), with u = c / 23 and v = r / 15:

  precipitation  x (0.80 + 0.50 u + 0.10 v)      wetter to the east
  temperature    + (-2.0 u + 0.5 v) deg C         cooler to the east
  solar          x (1.03 - 0.06 u)

Writes OUTDIR/stations/B<r>_<c>_{PRECIP,TEMPER,SOLAR}.DAT, the station
table OUTDIR/stations.csv and the assignment OUTDIR/cells.csv.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.join(here, "..", "..")
sys.path.insert(0, os.path.join(root, "scripts"))
from derive_station import derive  # noqa: E402

region = os.path.join(root, "examples", "seattle-region")
WEST, NORTH, CELL = 552000.0, 5273250.0, 250.0  # outer corner of the north-west cell
COLUMNS, ROWS, BLOCK = 96, 64, 4

out = sys.argv[1]
os.makedirs(os.path.join(out, "stations"), exist_ok=True)
table = ["station,precipitation,temperature,solar"]
for r in range(ROWS // BLOCK):
    for c in range(COLUMNS // BLOCK):
        u, v = c / (COLUMNS // BLOCK - 1), r / (ROWS // BLOCK - 1)
        name = f"B{r}_{c}"
        derive(os.path.join(region, "SEA_PRECIP_20Y.DAT"), os.path.join(region, "SEA_TEMPER_20Y.DAT"),
               os.path.join(region, "SEA_SOLAR_20Y.DAT"), os.path.join(out, "stations", name),
               precipitation=round(0.80 + 0.50 * u + 0.10 * v, 4),
               temperature=round(-2.0 * u + 0.5 * v, 2), solar_factor=round(1.03 - 0.06 * u, 4),
               title=f"BLOCK {r} {c} (SEATTLE DERIVED)")
        table.append(f"{name},stations/{name}_PRECIP.DAT,stations/{name}_TEMPER.DAT,"
                     f"stations/{name}_SOLAR.DAT")
with open(os.path.join(out, "stations.csv"), "w") as f:
    f.write("\n".join(table) + "\n")

# Every record of the region's design file by its centre (columns 11-30).
cells = ["cell,station"]
lines = open(os.path.join(region, "DESIGN.DAT")).read().splitlines()
i = 0
while i < len(lines):
    line = lines[i]
    number, x, y = int(line[0:10]), float(line[10:20]), float(line[20:30])
    column, row = int((x - WEST) // CELL), int((NORTH - y) // CELL)
    cells.append(f"{number},B{row // BLOCK}_{column // BLOCK}")
    i += 1 + (int(line[110:120]) - 1) // 6
with open(os.path.join(out, "cells.csv"), "w") as f:
    f.write("\n".join(cells) + "\n")
print(f"{len(table) - 1} stations, {len(cells) - 1} cells in {out}")
