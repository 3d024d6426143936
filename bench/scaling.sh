#!/usr/bin/env bash
# The figures behind the scaling model of docs/cluster.md, measured on this
# machine, printed as the rows of its table "Measured figures":
#   light, heavy   cell-years per second of one core on the light (bench/data
#                  example, 40 cells) and the drainage-heavy profile (bench/data
#                  drainage, 10 cells), 20 years, --report all and none: one
#                  thread, and every core busy (--threads $(nproc), per thread,
#                  the records repeated to 8 cells a thread)
#   region         the same for the first cells of examples/seattle-region
#                  (a mix of land classes, 10 years; -n CELLS, default 600)
#   output bytes   of the light profile's run: the detailed report and the
#                  annual totals per cell-year, the series and the console a cell
#   writing        the ordered writing alone (lysim-writer-bench, N = 2000
#                  cells of the light profile): MB/s with and without the report
#   checks         the checks of the inputs before the first cell, per design
#                  record: time from the start of a run to its first cell's
#                  line on the console, with the records of
#                  examples/seattle-region repeated to 100000 (-c) less with
#                  its first record alone, over the records in between
# Rates are medians of several runs (-r REPEAT, default 3). Each figure also
# comes as a rate per CPU second (user + system): that one changes little
# while other work loads the machine; the wall-clock rates mean something on
# a quiet machine only (the load is printed with each figure). The writing
# figures are always the wall clock's: one thread writing waits for the
# files, which its CPU seconds do not show.
#
#   bench/scaling.sh               measure, print the table rows (wall clock)
#   bench/scaling.sh --cpu         the rates per CPU second in the value
#                                  column instead (a busy machine; not
#                                  for the writing)
#   bench/scaling.sh --doc         also write them into docs/cluster.md and
#                                  recompute the tables derived from them
#                                  (bench/scaling_model.py)
#   bench/scaling.sh -r 5 -n 1000  more repeats, more region cells
#   bench/scaling.sh -c 1000000    more records for the checks
# The build goes to build-bench (LYSIM_BENCH_BUILD to change it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
repeat=3
region_cells=600
check_records=100000
doc=0
use_cpu=0
while (($#)); do
  case "$1" in
    -r) repeat=$2; shift 2 ;;
    -n) region_cells=$2; shift 2 ;;
    -c) check_records=$2; shift 2 ;;
    --doc) doc=1; shift ;;
    --cpu) use_cpu=1; shift ;;
    *) echo "usage: bench/scaling.sh [-r REPEAT] [-n REGION_CELLS] [-c CHECK_RECORDS] [--cpu] [--doc]" >&2; exit 2 ;;
  esac
done

build=${LYSIM_BENCH_BUILD:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLYSIM_TESTS=OFF -DLYSIM_BENCH=ON >/dev/null
cmake --build "$build" --target lysim lysim-writer-bench -j"$(nproc)" >/dev/null
lysim=$build/src/lysim
cores=$(nproc)
data=$root/bench/data
region=$root/examples/seattle-region
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lysim-scaling.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=bench/common.sh
. "$root/bench/common.sh"

# A run folder: profile (example, drainage or region) in DIR.
prepare() {
  rm -rf "$2" && mkdir -p "$2"
  if [ "$1" = region ]; then
    cp "$region"/OUTPARAM.DAT "$region"/SEA_*_20Y.DAT "$region"/DESIGN.DAT "$2"/
  else
    cp "$data"/OUTPARAM.DAT "$data"/SEA_*_20Y.DAT "$data/$1/DESIGN.DAT" "$2"/
  fi
}

echo "lysim scaling figures: $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?'), $cores cores," \
  "load $(cut -d' ' -f1-3 /proc/loadavg)" >&2

# rate PROFILE CELLS THREADS REPORT: median cell-years per second of one
# thread, wall and CPU, and the cells run ("WALL CPU CELLS"). Several
# threads get at least 8 cells each (the profile's records repeated), so
# that every core stays busy to nearly the end of the run.
rate() {
  local profile=$1 cells=$2 t=$3 report=$4 dir=$scratch/run walls=() cpus=() years
  prepare "$profile" "$dir"
  years=$(sed -n 21p "$dir/OUTPARAM.DAT" | tr -d ' ')
  if ((t > 1 && cells < 8 * t)); then
    cells=$((8 * t))
    "$root/bench/make_grid.sh" "$cells" "$dir/DESIGN.DAT" >"$dir/DESIGN.many"
    mv "$dir/DESIGN.many" "$dir/DESIGN.DAT"
  fi
  for ((i = 0; i < repeat; i++)); do
    /usr/bin/time -f '%e %U %S' -o "$scratch/time" "$lysim" --yes --cells "$cells" --threads "$t" \
      --quiet --report "$report" "$dir" >/dev/null 2>"$scratch/err" || { cat "$scratch/err" >&2; exit 1; }
    read -r w u s <"$scratch/time"
    walls+=("$(calc "$cells * $years / $w / $t")")
    cpus+=("$(calc "$cells * $years / ($u + $s)")")
  done
  echo "$(median "${walls[@]}") $(median "${cpus[@]}") $cells"
}

row() { printf '| `%s` | %s | %s | %s |\n' "$1" "$2" "$3" "$4"; }
fmt() { printf "%.${2:-1}f" "$1"; }
# pick WALL CPU: the figure of the value column.
pick() { if ((use_cpu)); then echo "$2"; else echo "$1"; fi; }
load() { echo "load $(cut -d' ' -f1 /proc/loadavg)"; }
kind=$(pick "wall clock" "per CPU second")

rows=()
for profile in example drainage region; do
  case $profile in
    example) name=light; cells=$(records "$data/example/DESIGN.DAT") ;;
    drainage) name=heavy; cells=$(records "$data/drainage/DESIGN.DAT") ;;
    region) name=region; cells=$region_cells ;;
  esac
  for report in all none; do
    read -r one cpu_one _ <<<"$(rate "$profile" "$cells" 1 "$report")"
    read -r busy cpu_busy busy_cells <<<"$(rate "$profile" "$cells" "$cores" "$report")"
    rows+=("$(row "${name}_${report}" "$(fmt "$(pick "$busy" "$cpu_busy")")" \
      "cell-years/s a thread, every core busy, --report $report" \
      "$kind, $cells cells ($busy_cells with $cores threads); wall: $(fmt "$busy") ($cores threads), $(fmt "$one") (one); per CPU second: $(fmt "$cpu_busy") ($cores threads), $(fmt "$cpu_one") (one); $(load)")")
    echo "${rows[-1]}" >&2
  done
done

# Output bytes of the light profile's run (20 years, full report).
dir=$scratch/run
prepare example "$dir"
cells=$(records "$dir/DESIGN.DAT")
years=$(sed -n 21p "$dir/OUTPARAM.DAT" | tr -d ' ')
"$lysim" --yes --cells all --threads 1 --quiet "$dir" >"$dir/console" 2>/dev/null
size() { stat -c %s "$@" | awk '{ s += $1 } END { print s }'; }
rows+=("$(row report_bytes "$(fmt "$(calc "$(size "$dir/REPORT.OUT") / $cells / $years")" 0)" \
  "bytes of detailed report a cell-year" "the light profile's run, $years years (fixed by the layouts)")")
rows+=("$(row annual_bytes "$(fmt "$(calc "$(size "$dir/ANNUAL.OUT") / $cells / $years")" 0)" \
  "bytes of annual totals a cell-year" "light profile")")
rows+=("$(row cell_bytes "$(fmt "$(calc "$(size "$dir"/S[0-9][0-9]_*.OUT "$dir/console") / $cells")" 0)" \
  "bytes of the twelve series files and the console a cell, whatever the years" "light profile")")

# The ordered writing alone: medians of REPEAT runs.
prepare example "$dir"
for ((i = 0; i < repeat; i++)); do
  "$build/lysim-writer-bench" "$dir" 2000 >"$scratch/writer.$i"
  cat "$scratch/writer.$i" >&2
done
for report in all none; do
  walls=() cpus=()
  for ((i = 0; i < repeat; i++)); do
    line=$(grep "report $report" "$scratch/writer.$i")
    walls+=("$(sed 's/.*: *\([0-9.]*\) MB\/s.*/\1/' <<<"$line")")
    cpus+=("$(sed 's/.*; *\([0-9.]*\) MB and.*/\1/' <<<"$line")")
  done
  mbs=$(median "${walls[@]}") cpu_mbs=$(median "${cpus[@]}")
  rows+=("$(row "writer_${report}" "$(fmt "$mbs" 0)" "MB/s of ordered writing, --report $report" \
    "wall clock, lysim-writer-bench into the page cache; wall $(fmt "$mbs" 0), per CPU second $(fmt "$cpu_mbs" 0); $(load)")")
done

# The checks before the first cell, per design record. The first cell's
# line on the console ("maille 1", written and flushed once that cell is
# done; the prompt for the number of cells, printed before the checks, says
# "mailles" too) marks the end of what the run does before its first cell.
# The time to it, less the time of a whole run of the first record alone,
# over the records in between is what the run spends per record before it
# starts (the checks of the inputs, the index of the records). The region's
# records are repeated to CHECK_RECORDS (-c, default 100000), so that the
# polling every 10 ms is far below the time measured.
first_cell() { # DIR: "WALL CPU" seconds from the start to the first cell's line
  local dir=$1 start now cpu pid
  rm -f "$dir"/*.OUT "$dir/console"
  start=$(date +%s.%N)
  "$lysim" --yes --cells all --threads 1 --quiet --report none "$dir" >"$dir/console" 2>/dev/null &
  pid=$!
  until grep -qE '^ +maille +1 *$' "$dir/console" 2>/dev/null; do sleep 0.01; done
  now=$(date +%s.%N)
  cpu=$(awk -v t="$tick" '{ sub(/.*\) /, ""); print ($12 + $13) / t }' "/proc/$pid/stat")
  kill "$pid" && wait "$pid" 2>/dev/null || true
  echo "$(calc "$now - $start") $cpu"
}
whole_run() { # DIR: "WALL CPU" seconds of the whole run
  local dir=$1
  rm -f "$dir"/*.OUT
  /usr/bin/time -f '%e %U %S' -o "$scratch/time" "$lysim" --yes --cells all --threads 1 --quiet \
    --report none "$dir" >/dev/null 2>&1
  awk '{ print $1, $2 + $3 }' "$scratch/time"
}
tick=$(getconf CLK_TCK)
many=$scratch/many one=$scratch/one
prepare region "$many"
"$root/bench/make_grid.sh" "$check_records" "$region/DESIGN.DAT" >"$many/DESIGN.DAT"
prepare region "$one"
"$root/bench/make_grid.sh" 1 "$region/DESIGN.DAT" >"$one/DESIGN.DAT"
walls=() cpus=()
for ((i = 0; i < repeat; i++)); do
  read -r w_many c_many <<<"$(first_cell "$many")"
  read -r w_one c_one <<<"$(whole_run "$one")"
  walls+=("$(calc "($w_many - $w_one) / ($check_records - 1) * 1e6")")
  cpus+=("$(calc "($c_many - $c_one) / ($check_records - 1) * 1e6")")
done
rows+=("$(row check_us "$(fmt "$(pick "$(median "${walls[@]}")" "$(median "${cpus[@]}")")" 1)" \
  "µs a design record before the first cell (the checks of the inputs)" \
  "$kind, time to the first cell of $check_records records (examples/seattle-region repeated) less a run of its first record alone; wall $(fmt "$(median "${walls[@]}")" 1), CPU $(fmt "$(median "${cpus[@]}")" 1); $(load)")")

echo
printf '%s\n' "${rows[@]}"
if ((doc)); then
  printf '%s\n' "${rows[@]}" | python3 "$root/bench/scaling_model.py" --figures - "$root/docs/cluster.md"
  echo "docs/cluster.md: figures and the tables derived from them written" >&2
fi
