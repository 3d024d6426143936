#!/usr/bin/env bash
# Time and peak resident memory of lysim-climate on a synthetic region: a
# soil and design file of 1000 x 1000 cells of 250 m (10^6 cells,
# make_design.py) on daily gridded weather of 250 x 250 grid cells of 1 km
# (62,500 grid cells, all used; make_forcing.py), 10 years in one file a
# year, converted with --memory 1024 and 256 (MB).
#
#   bench/climate/run.sh                 the figures of docs/performance.md
#   bench/climate/run.sh "4096 1024"     other --memory values
#
# The inputs are made once, in build-bench/climate-data (about 530 MB); the
# program is built in build-bench (LYSIM_BENCH_BUILD to change it) unless
# LYSIM_CLIMATE_BIN names one. The outputs go to a scratch folder that is
# removed afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
memories=${1:-1024 256}
build=${LYSIM_BENCH_BUILD:-$root/build-bench}
if [ -n "${LYSIM_CLIMATE_BIN:-}" ]; then
  climate=$LYSIM_CLIMATE_BIN
else
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLYSIM_TESTS=OFF >/dev/null
  cmake --build "$build" --target lysim-climate -j6 >/dev/null
  climate=$build/src/lysim-climate
fi
data=$build/climate-data
if [ ! -f "$data/done" ]; then
  mkdir -p "$data"
  /usr/bin/python3 "$root/bench/climate/make_design.py" 1000 1000 "$data/DESIGN.DAT" >/dev/null
  /usr/bin/python3 "$root/bench/climate/make_forcing.py" 250 250 10 "$data/forcing" >/dev/null
  touch "$data/done"
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lysim-climate-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
files="$data/forcing/forcing_*.nc"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
printf '%10s %9s %14s %10s %7s %7s\n' memory_MB wall_s peak_RSS_MB store_MB slabs blocks
for m in $memories; do
  rm -rf "$scratch/out"
  /usr/bin/time -f '%e %M' -o "$scratch/time" "$climate" --design "$data/DESIGN.DAT" \
    --crs EPSG:32610 --precipitation "$files:pr" --temperature "$files:tas" \
    --solar "$files:rsds" --output "$scratch/out" --memory "$m" >"$scratch/log"
  read -r wall rss < <(tail -1 "$scratch/time")
  read -r slabs blocks < <(sed -n 's/.*read in \([0-9]*\) slabs* of days, written in \([0-9]*\) block.*/\1 \2/p' "$scratch/log")
  awk -v m="$m" -v w="$wall" -v r="$rss" -v s="$(stat -c %s "$scratch/out/climate.nc")" \
    -v a="$slabs" -v b="$blocks" \
    'BEGIN { printf "%10d %9.1f %14.0f %10.0f %7d %7d\n", m, w, r / 1024, s / 1048576, a, b }'
done
head -1 "$scratch/log"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
