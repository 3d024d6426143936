#!/usr/bin/env bash
# Paired wall-clock comparison of two lysim programs (an older build and a
# newer one): whole runs of the benchmark profiles of bench/run.sh, one
# thread, the full report, the two programs run alternately so that both
# see the same drift of a shared or throttled machine. Prints every run, then
# per profile and program the median and best time and the cell-years per
# second of the median, and the ratio new / old.
#
#   bench/paired.sh OLD_LYSIM NEW_LYSIM            5 runs of each, both profiles
#   bench/paired.sh -r 7 -p example OLD NEW        7 runs, one profile
#
# The machine's load is printed at the start and the end of each profile.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
repeat=5
profiles="example drainage"
while (($# > 2)); do
  case "$1" in
    -r) repeat=$2; shift 2 ;;
    -p) profiles=$2; shift 2 ;;
    *) break ;;
  esac
done
if (($# != 2)); then
  echo "usage: bench/paired.sh [-r RUNS] [-p PROFILES] OLD_LYSIM NEW_LYSIM" >&2
  exit 2
fi
programs=("$(realpath "$1")" "$(realpath "$2")")
data=$root/bench/data
years=$(sed -n 21p "$data/OUTPARAM.DAT" | tr -d ' ')
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lysim-paired.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=bench/common.sh
. "$root/bench/common.sh"
load() { cut -d' ' -f1-3 /proc/loadavg; }

echo "paired runs on $(nproc) cores: old ${programs[0]}, new ${programs[1]}"
for profile in $profiles; do
  dir=$scratch/$profile
  mkdir -p "$dir"
  cp "$data"/OUTPARAM.DAT "$data"/SEA_*_20Y.DAT "$data/$profile/DESIGN.DAT" "$dir"/
  cells=$(records "$dir/DESIGN.DAT")
  echo "== $profile: $cells cells x $years years, one thread, full report; load $(load)"
  old=() new=()
  for ((i = 1; i <= repeat; i++)); do
    for p in 0 1; do
      rm -f "$dir"/*.OUT
      start=$(date +%s.%N)
      (cd "$dir" && printf '1\n%s\n' "$cells" | "${programs[$p]}" --quiet --threads 1 . >/dev/null 2>&1)
      t=$(calc "$(date +%s.%N) - $start")
      if ((p == 0)); then old+=("$t"); else new+=("$t"); fi
    done
    printf 'run %d: old %.2f s, new %.2f s\n' "$i" "${old[-1]}" "${new[-1]}"
  done
  for p in old new; do
    declare -n times=$p
    m=$(median "${times[@]}")
    best=$(printf '%s\n' "${times[@]}" | sort -g | head -1)
    printf '%s: median %.2f s (%.1f cell-years/s), best %.2f s (%.1f cell-years/s)\n' "$p" "$m" \
      "$(calc "$cells * $years / $m")" "$best" "$(calc "$cells * $years / $best")"
  done
  printf 'new / old, cell-years per second of the medians: %.2fx; load at the end %s\n' \
    "$(calc "$(median "${old[@]}") / $(median "${new[@]}")")" "$(load)"
done
