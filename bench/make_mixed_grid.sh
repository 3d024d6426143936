#!/usr/bin/env bash
# Writes a design file of mixed cost to standard output: blocks of light
# cells (the Seattle example's records, bench/data/example) between blocks of
# drainage-heavy ones (bench/data/drainage: subprofile 1 runs 288 drainage
# steps a day, some 20 times the work of a light cell), each block taking the
# next records of its profile in turn, numbered 1 to N (columns 1-10). The
# blocks are given as COUNT followed by L (light) or H (heavy).
#
#   bench/make_mixed_grid.sh 24L 6H 24L 6H 24L > DESIGN.DAT    (the benchmark's grid)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(($#)) || { echo "usage: bench/make_mixed_grid.sh BLOCK... (e.g. 24L 6H 24L)" >&2; exit 2; }
for b in "$@"; do
  [[ $b =~ ^[0-9]+[LH]$ ]] || { echo "make_mixed_grid: a block is COUNT then L or H, not '$b'" >&2; exit 2; }
done
awk -v blocks="$*" '
  # A record takes one line per six layers (layer count in columns 111-120);
  # its text after the cell number is kept.
  function take(file, kind,    line, skip, n) {
    n = 0
    while ((getline line < file) > 0) {
      if (skip > 0) { rec[kind, n] = rec[kind, n] "\n" line; skip--; continue }
      rec[kind, ++n] = substr(line, 11)
      skip = int((substr(line, 111, 10) + 0 - 1) / 6)
    }
    count[kind] = n
  }
  BEGIN {
    take(ARGV[1], "L"); take(ARGV[2], "H")
    nb = split(blocks, b, " ")
    for (i = 1; i <= nb; i++) {
      kind = substr(b[i], length(b[i]))
      for (k = 0; k < b[i] + 0; k++) {
        used[kind]++
        printf "%10d%s\n", ++cell, rec[kind, (used[kind] - 1) % count[kind] + 1]
      }
    }
  }' "$root/bench/data/example/DESIGN.DAT" "$root/bench/data/drainage/DESIGN.DAT"
