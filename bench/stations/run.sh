#!/usr/bin/env bash
# Runs whose cells have the weather of many stations (lysim --climate).
#
#   bench/stations/run.sh region [RUNS]    the Seattle region, one station per 4 x 4 cells
#   bench/stations/run.sh million          10^6 cells on 62,500 stations of a weather store
#
# region: the 6,144 cells of examples/seattle-region (10 years, --report
# none) with the weather of the Seattle files for every cell, and with 384
# stations derived from them (bench/stations/make_region_stations.py: one
# station of 1 x 1 km per 4 x 4 cells); the two runs alternate, RUNS times
# each (default 3) on 1 and on 2 threads, so that both see the same load of
# a shared machine. Prints every run, the medians' cell-years per second and
# the ratio stations / single station.
#
# million: a soil and design file of 1000 x 1000 cells (bench/climate/
# make_design.py) on gridded weather of 250 x 250 grid cells of 1 km, two
# years (bench/climate/make_forcing.py); lysim-climate takes it to a store of
# 62,500 stations and the assignment, then lysim runs every cell for the two
# years with --report none on 6 threads (the outputs to /dev/null), with the
# default memory limit and with --climate-memory 256, and with the Seattle
# files for every cell. Prints wall time and peak resident memory of each.
#
# The program is built in build-bench (LYSIM_BENCH_BUILD to change it); the
# inputs are made once in build-bench/stations-data.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
what=${1:-region}
runs=${2:-3}
build=${LYSIM_BENCH_BUILD:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLYSIM_TESTS=OFF >/dev/null
cmake --build "$build" --target lysim lysim-climate -j6 >/dev/null
lysim=$build/src/lysim
data=$build/stations-data
mkdir -p "$data"
# shellcheck source=bench/common.sh
. "$root/bench/common.sh"
load() { cut -d' ' -f1-3 /proc/loadavg; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lysim-stations-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
echo "lysim stations benchmark: $(git -C "$root" rev-parse --short HEAD), $(nproc) cores, load $(load)"

# run NAME DIR ARGS...: one run, its wall time and peak resident memory
# (kB) in $wall and $rss.
run() {
  local name=$1 dir=$2
  shift 2
  /usr/bin/time -f '%e %M' -o "$scratch/time" "$lysim" --yes --cells all --quiet "$@" "$dir" \
    >/dev/null 2>"$scratch/$name.err" || { cat "$scratch/$name.err" >&2; exit 1; }
  read -r wall rss < <(tail -1 "$scratch/time")
}

if [ "$what" = region ]; then
  region=$root/examples/seattle-region
  if [ ! -f "$data/region/done" ]; then
    /usr/bin/python3 "$root/bench/stations/make_region_stations.py" "$data/region"
    touch "$data/region/done"
  fi
  dir=$scratch/region
  mkdir -p "$dir"
  cp "$region"/OUTPARAM.DAT "$region"/SEA_*_20Y.DAT "$region"/DESIGN.DAT "$dir"/
  cells=$(records "$dir/DESIGN.DAT")
  years=$(sed -n 21p "$dir/OUTPARAM.DAT" | tr -d ' ')
  stations=(--climate "$data/region/stations.csv" --climate-cells "$data/region/cells.csv")
  for t in 1 2; do
    echo "== $cells cells x $years years, $t thread(s), --report none; load $(load)"
    single=() many=()
    for ((i = 1; i <= runs; i++)); do
      run single "$dir" --threads "$t" --report none
      single+=("$wall")
      s_rss=$rss
      run stations "$dir" --threads "$t" --report none "${stations[@]}"
      many+=("$wall")
      printf 'run %d: one station %.1f s (%d MB), 384 stations %.1f s (%d MB)\n' "$i" \
        "${single[-1]}" $((s_rss / 1024)) "${many[-1]}" $((rss / 1024))
    done
    tail -1 "$scratch/stations.err"
    ms=$(median "${single[@]}")
    mm=$(median "${many[@]}")
    printf 'medians: one station %.1f cell-years/s, 384 stations %.1f cell-years/s: %.3f; load %s\n' \
      "$(calc "$cells * $years / $ms")" "$(calc "$cells * $years / $mm")" "$(calc "$ms / $mm")" \
      "$(load)"
  done
  exit 0
fi

# million
big=$data/million
if [ ! -f "$big/done" ]; then
  mkdir -p "$big"
  /usr/bin/python3 "$root/bench/climate/make_design.py" 1000 1000 "$big/DESIGN.DAT" >/dev/null
  /usr/bin/python3 "$root/bench/climate/make_forcing.py" 250 250 2 "$big/forcing" >/dev/null
  touch "$big/done"
fi
files="$big/forcing/forcing_*.nc"
/usr/bin/time -f '%e %M' -o "$scratch/time" "$build/src/lysim-climate" --design "$big/DESIGN.DAT" \
  --crs EPSG:32610 --precipitation "$files:pr" --temperature "$files:tas" --solar "$files:rsds" \
  --output "$scratch/climate" >"$scratch/climate.log"
read -r wall rss < <(tail -1 "$scratch/time")
head -1 "$scratch/climate.log"
printf 'lysim-climate: %.1f s, peak %d MB, climate.nc %d MB; load %s\n' "$wall" $((rss / 1024)) \
  $(($(stat -c %s "$scratch/climate/climate.nc") / 1048576)) "$(load)"

# The run folder: two years, every output to /dev/null.
dir=$scratch/run
mkdir -p "$dir"
cp "$root"/bench/data/SEA_*_20Y.DAT "$dir"/
ln -s "$big/DESIGN.DAT" "$dir/DESIGN.DAT"
awk 'NR >= 5 && NR <= 19 { print "/dev/null"; next } NR == 21 { print "   2"; next } { print }' \
  "$root/bench/data/OUTPARAM.DAT" >"$dir/OUTPARAM.DAT"
cells=$(records "$big/DESIGN.DAT")
printf '%-34s %9s %14s %16s\n' run wall_s peak_RSS_MB cell-years/s
for how in default 256 single; do
  case $how in
    default) args=(--climate "$scratch/climate/climate.nc" --climate-cells "$scratch/climate/climate-cells.csv") ;;
    256) args+=(--climate-memory 256) ;;
    single) args=() ;;
  esac
  run "$how" "$dir" --threads 6 --report none --no-space-check "${args[@]}"
  printf '%-34s %9.1f %14d %16.0f\n' "$how" "$wall" $((rss / 1024)) "$(calc "$cells * 2 / $wall")"
  grep 'weather of' "$scratch/$how.err" | tail -1 || true
done
echo "load at the end $(load)"
