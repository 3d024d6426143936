#!/usr/bin/env bash
# Writes a design file of N cells to standard output: the records of a design
# file (default: the Seattle example's 40) repeated in order, numbered 1 to N
# (columns 1-10), for runs of regions larger than the example.
#
#   bench/make_grid.sh 4000 > DESIGN.DAT
#   bench/make_grid.sh 4000 other/DESIGN.DAT > DESIGN.DAT
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:?usage: bench/make_grid.sh CELLS [DESIGN.DAT]}
from=${2:-$root/examples/seattle/DESIGN.DAT}
awk -v n="$n" '
  # A record takes one line per six layers (layer count in columns 111-120).
  {
    if (skip > 0) { rec[r] = rec[r] "\n" $0; skip--; next }
    rec[++r] = substr($0, 11)
    skip = int((substr($0, 111, 10) + 0 - 1) / 6)
  }
  END {
    for (c = 1; c <= n; c++) printf "%10d%s\n", c, rec[(c - 1) % r + 1]
  }' "$from"
