#!/usr/bin/env bash
# Peak resident memory of whole runs of 40 and 4000 cells (the Seattle
# example's records repeated with new cell numbers, bench/make_grid.sh) on the
# example's 4-year climate, with 1 and 2 threads. The memory must not grow
# with the number of cells.
#
#   bench/memory.sh                 40 and 4000 cells
#   bench/memory.sh "40 400"        other cell counts
# The build is the one of bench/run.sh (build-bench, or LYSIM_BIN).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
counts=${1:-40 4000}
if [ -n "${LYSIM_BIN:-}" ]; then
  lysim=$LYSIM_BIN
else
  build=${LYSIM_BENCH_BUILD:-$root/build-bench}
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g -DLYSIM_TESTS=OFF >/dev/null
  cmake --build "$build" --target lysim -j"$(nproc)" >/dev/null
  lysim=$build/src/lysim
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lysim-memory.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

printf '%6s %7s %9s %14s %14s\n' cells threads wall_s peak_RSS_KB report_MB
for cells in $counts; do
  for t in 1 2; do
    dir=$scratch/run
    rm -rf "$dir" && mkdir -p "$dir"
    cp "$root"/examples/seattle/* "$dir"/
    "$root/bench/make_grid.sh" "$cells" > "$dir/DESIGN.DAT"
    (cd "$dir" && printf '1\n%s\n' "$cells" |
      /usr/bin/time -f '%e %M' -o "$dir/time" "$lysim" --threads "$t" --quiet . >/dev/null 2>"$dir/err")
    read -r wall rss < <(tail -1 "$dir/time")
    printf '%6d %7d %9.2f %14d %14.1f\n' "$cells" "$t" "$wall" "$rss" \
      "$(awk -v b="$(stat -c %s "$dir/REPORT.OUT")" 'BEGIN { print b / 1048576 }')"
  done
done
