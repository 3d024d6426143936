#!/usr/bin/env bash
# Throughput benchmark of lysim: whole runs of a Release build, the console
# answers fed on standard input, timed from start to end. Reports cell-years
# per second (reported years; the warm-up year of each cell is not counted)
# and the peak resident memory of each run.
#
#   bench/run.sh                      both profiles, 1 and 2 threads, best of 3
#   bench/run.sh -t "1 2 4" -r 5      other thread counts and repeats
#   bench/run.sh -p example           one profile: example or drainage
#   bench/run.sh --callgrind          instruction counts instead (one thread,
#                                     10 cells of the example, 1 of drainage)
#   bench/run.sh -R all               only the runs with the full report
#
# Each profile and thread count runs with the detailed report of every cell
# (--report all) and without it (--report none); the output bytes per
# cell-year are those the run left (all fourteen files).
#
# Profiles, on the 20-year Seattle climate of bench/data:
#   example   the 40 cells of the Seattle example
#   drainage  10 cells of a drainage-heavy profile: a thin, very permeable
#             drainage layer on a clay liner, so that subprofile 1 runs 288
#             drainage steps a day
# The build goes to build-bench (LYSIM_BENCH_BUILD to change it), or
# LYSIM_BIN names a program to time instead; runs happen in scratch folders
# that are removed afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
threads="1 2"
repeat=3
profiles="example drainage"
callgrind=0
reports="all none"
while (($#)); do
  case "$1" in
    -t) threads=$2; shift 2 ;;
    -R) reports=$2; shift 2 ;;
    -r) repeat=$2; shift 2 ;;
    -p) profiles=$2; shift 2 ;;
    --callgrind) callgrind=1; shift ;;
    *) echo "usage: bench/run.sh [-t THREADS] [-r REPEAT] [-p PROFILES] [-R REPORTS] [--callgrind]" >&2; exit 2 ;;
  esac
done

if [ -n "${LYSIM_BIN:-}" ]; then
  lysim=$LYSIM_BIN  # a program built elsewhere, e.g. of an older commit
else
  build=${LYSIM_BENCH_BUILD:-$root/build-bench}
  # -g only adds the line tables callgrind_annotate needs; the code is the same.
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g -DLYSIM_TESTS=OFF >/dev/null
  cmake --build "$build" --target lysim -j"$(nproc)" >/dev/null
  lysim=$build/src/lysim
fi
data=$root/bench/data
# A program from before the command line options takes none: it runs one
# thread, and draws no progress line.
options=1
if ! "$lysim" --help 2>/dev/null | grep -q -- --threads; then
  options=0
  threads=1
fi
# A program from before the report selection writes every cell's report.
if ! "$lysim" --help 2>/dev/null | grep -q -- --report; then
  reports=all
fi
years=$(sed -n 21p "$data/OUTPARAM.DAT" | tr -d ' ')

# shellcheck source=bench/common.sh
. "$root/bench/common.sh"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lysim-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# A run folder for a profile with its first `cells` records.
prepare() {
  local profile=$1 dir=$2
  mkdir -p "$dir"
  cp "$data"/OUTPARAM.DAT "$data"/SEA_*_20Y.DAT "$dir"/
  cp "$data/$profile/DESIGN.DAT" "$dir"/
}

echo "lysim benchmark: $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?')" \
  "$(git -C "$root" diff --quiet 2>/dev/null || echo '(with local changes)'), $(nproc) cores," \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"

if ((callgrind)); then
  for profile in $profiles; do
    dir=$scratch/$profile
    prepare "$profile" "$dir"
    cells=10
    [ "$profile" = drainage ] && cells=1
    # kept for callgrind_annotate; the process id keeps runs of other
    # worktrees on the same machine apart
    out=${TMPDIR:-/tmp}/lysim-callgrind.$profile.$$.out
    args=()
    ((options)) && args=(--quiet --threads 1)
    (cd "$dir" && printf '1\n%s\n' "$cells" |
      valgrind --tool=callgrind --callgrind-out-file="$out" "$lysim" "${args[@]}" . \
        >/dev/null 2>"$dir/valgrind.log")
    echo
    echo "== $profile: $cells cells x $years years, one thread ($out)"
    python3 "$root/bench/callgrind_summary.py" "$out" $((cells * years))
  done
  exit 0
fi

printf '%-9s %5s %7s %6s %8s %9s %16s %8s %10s %14s\n' profile cells threads report best_s median_s \
  cell-years/s speedup peak_RSS bytes/cell-year
for profile in $profiles; do
  dir=$scratch/$profile
  prepare "$profile" "$dir"
  cells=$(records "$dir/DESIGN.DAT")
  for report in $reports; do
    base=""
    for t in $threads; do
      times=()
      rss=0
      args=()
      ((options)) && args=(--quiet --threads "$t")
      [ "$reports" != all ] && args+=(--report "$report")
      for ((i = 0; i < repeat; i++)); do
        start=$(date +%s.%N)
        if ! (cd "$dir" && printf '1\n%s\n' "$cells" |
          /usr/bin/time -f %M -o "$dir/rss" "$lysim" "${args[@]}" . >/dev/null 2>"$dir/err"); then
          cat "$dir/err" >&2
          exit 1
        fi
        end=$(date +%s.%N)
        times+=("$(calc "$end - $start")")
        r=$(tail -1 "$dir/rss")
        ((r > rss)) && rss=$r
      done
      sorted=$(printf '%s\n' "${times[@]}" | sort -g)
      best=$(echo "$sorted" | head -1)
      median=$(echo "$sorted" | sed -n "$(((repeat + 1) / 2))p")
      rate=$(calc "$cells * $years / $best")
      [ -z "$base" ] && base=$rate
      # The fourteen output files: everything in the folder but the inputs
      # and the files of this script.
      bytes=$(cd "$dir" && find . -maxdepth 1 -type f ! -name 'SEA_*' ! -name DESIGN.DAT \
        ! -name OUTPARAM.DAT ! -name rss ! -name err -printf '%s\n' | awk '{ s += $1 } END { print s }')
      printf '%-9s %5d %7d %6s %8.2f %9.2f %16.1f %7.2fx %7d KB %14.0f\n' "$profile" "$cells" "$t" \
        "$report" "$best" "$median" "$rate" "$(calc "$rate / $base")" "$rss" \
        "$(calc "$bytes / ($cells * $years)")"
    done
  done
done
