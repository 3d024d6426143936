#!/usr/bin/env bash
# Parameter ensembles of the Seattle region (lysim-ensemble).
#
#   bench/ensemble/run.sh region [YEARS] [MEMBERS...]   the 6,144 cells, 2 threads
#   bench/ensemble/run.sh callgrind                     instructions per member-cell-year
#
# region: the region's soil and design file built from its rasters with
# lysim-design (scripts/region-landmap.sh, the tables of
# examples/seattle-region; its side file of land classes), in a copy of the
# run folder whose OUTPARAM.DAT runs YEARS years (default 1). First the plain
# run of that folder, lysim --report none on 2 threads; then lysim-ensemble
# on 2 threads with the Latin hypercube of docs/ensembles.md (the till's
# conductivity, class 2, and the lawns' curve number, class 3) and the
# evaporative zone depth of every cell (x 0.8 to 1.2, so that every cell
# runs every member), with the landfill's limit, for each member count
# (default 20 and 200). Prints the
# wall time and peak resident memory (/usr/bin/time) of each, the pairs of a
# member and a cell simulated, the
# seconds per member-cell-year against the plain run's per cell-year, and
# the load of the machine before and after each run.
#
# callgrind: the first 64 cells of the region for 2 years, one thread, under
# valgrind --tool=callgrind: lysim --report none of 1 and of 64 cells, and
# lysim-ensemble of 64 cells with 4 and with 12 members of a table that
# varies every cell (the curve number and the top layer's conductivity).
# The differences give the instructions of one more cell-year of a plain run
# and of one more member-cell-year of an ensemble, without what either does
# once (reading the inputs, writing the files).
#
# The programs are built in build-bench (LYSIM_BENCH_BUILD to change it); the
# design file is made once in build-bench/ensemble-data.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
what=${1:-region}
build=${LYSIM_BENCH_BUILD:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLYSIM_TESTS=OFF >/dev/null
cmake --build "$build" --target lysim lysim-design lysim-ensemble -j6 >/dev/null
lysim=$build/src/lysim
ensemble=$build/src/lysim-ensemble
data=$build/ensemble-data
# shellcheck source=bench/common.sh
. "$root/bench/common.sh"
load() { cut -d' ' -f1-3 /proc/loadavg; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lysim-ensemble-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
echo "lysim-ensemble benchmark: $(git -C "$root" rev-parse --short HEAD), $(nproc) cores, load $(load)"

region=$root/examples/seattle-region
if [ ! -f "$data/done" ]; then
  mkdir -p "$data"
  "$root/scripts/region-landmap.sh" "$data/landmap.tif" >/dev/null
  "$build/src/lysim-design" --classes "$data/landmap.tif" --profiles "$region/profiles.csv" \
    --surface "$region/surface.csv" --site "$region/site.txt" --output "$data/DESIGN.DAT" >/dev/null
  touch "$data/done"
fi

# folder DIR YEARS: a copy of the region's run folder running YEARS years.
folder() {
  mkdir -p "$1"
  cp "$region"/SEA_*_20Y.DAT "$data"/DESIGN.DAT "$data"/DESIGN.DAT.classes "$1"/
  awk -v y="$2" 'NR == 21 { printf "%4d\n", y; next } NR == 22 { print "   1"; next } { print }' \
    "$region/OUTPARAM.DAT" >"$1/OUTPARAM.DAT"
}

# timed NAME PROGRAM ARGS...: one run, its wall time and peak resident
# memory (kB) in $wall and $rss.
timed() {
  local name=$1
  shift
  /usr/bin/time -f '%e %M' -o "$scratch/time" "$@" >"$scratch/$name.out" 2>"$scratch/$name.err" ||
    { cat "$scratch/$name.err" >&2; exit 1; }
  read -r wall rss < <(tail -1 "$scratch/time")
}

if [ "$what" = region ]; then
  years=${2:-1}
  shift $(($# >= 2 ? 2 : $#))
  counts=("$@")
  ((${#counts[@]})) || counts=(20 200)
  dir=$scratch/region
  folder "$dir" "$years"
  cells=$(records "$dir/DESIGN.DAT")
  cat >"$scratch/uncertain.csv" <<'EOF'
field,class,kind,distribution,a,b,c
layer 3 conductivity,2,multiplier,log-uniform,0.1,10,
curve number,3,value,triangular,40,90,49
evaporative zone depth,,multiplier,uniform,0.8,1.2,
EOF
  # Every cell runs every member (the evaporative zone depth of every cell
  # varies).
  varied=$cells
  echo "== $cells cells x $years year(s) (and a year of warm-up), every cell varies"
  echo "plain run, lysim --report none --threads 2: load before $(load)"
  timed plain "$lysim" --yes --cells all --quiet --report none --threads 2 "$dir"
  plain=$wall
  printf '  %.1f s, peak %d MB, %.1f cell-years/s; load after %s\n' "$wall" $((rss / 1024)) \
    "$(calc "$cells * $years / $wall")" "$(load)"
  for n in "${counts[@]}"; do
    echo "lysim-ensemble --members $n --threads 2: load before $(load)"
    timed "members$n" "$ensemble" "$dir" --parameters "$scratch/uncertain.csv" --sampler lhs \
      --members "$n" --seed 2025 --output "$scratch/out$n" --limit leakage:1:20 --crs EPSG:32610 \
      --threads 2 --quiet
    pairs=$((varied * n + cells - varied))
    printf '  %.1f s, peak %d MB: %d member-cell pairs x %d year(s), %.1f member-cell-years/s, ' \
      "$wall" $((rss / 1024)) "$pairs" "$years" "$(calc "$pairs * $years / $wall")"
    printf '%.3f of the plain run'"'"'s time per cell-year; load after %s\n' \
      "$(calc "($wall / ($pairs * $years)) / ($plain / ($cells * $years))")" "$(load)"
    tail -1 "$scratch/members$n.err"
  done
  exit 0
fi

# callgrind
dir=$scratch/small
folder "$dir" 2
cat >"$scratch/every.csv" <<'EOF'
field,class,kind,distribution,a,b
curve number,,multiplier,uniform,0.9,1.05
layer 1 conductivity,,multiplier,log-uniform,0.5,2
EOF
# instructions NAME PROGRAM ARGS...: the instructions callgrind counts.
instructions() {
  local name=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$scratch/$name.cg" "$@" \
    >/dev/null 2>"$scratch/$name.err" || { cat "$scratch/$name.err" >&2; exit 1; }
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$scratch/$name.err"
}
p1=$(instructions p1 "$lysim" --yes --cells 1 --quiet --report none --threads 1 "$dir")
p64=$(instructions p64 "$lysim" --yes --cells 64 --quiet --report none --threads 1 "$dir")
ens=(--parameters "$scratch/every.csv" --sampler lhs --seed 1 --cells 64 --threads 1 --quiet)
e4=$(instructions e4 "$ensemble" "$dir" "${ens[@]}" --members 4 --output "$scratch/e4")
e12=$(instructions e12 "$ensemble" "$dir" "${ens[@]}" --members 12 --output "$scratch/e12")
plain=$(calc "($p64 - $p1) / (63 * 2)")
member=$(calc "($e12 - $e4) / (8 * 64 * 2)")
printf 'lysim --report none: 1 cell %d, 64 cells %d instructions\n' "$p1" "$p64"
printf 'lysim-ensemble, 64 cells: 4 members %d, 12 members %d instructions\n' "$e4" "$e12"
printf 'per cell-year of a plain run %.0f, per member-cell-year %.0f: %.4f\n' "$plain" "$member" \
  "$(calc "$member / $plain")"
