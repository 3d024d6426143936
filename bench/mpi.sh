#!/usr/bin/env bash
# lysim-mpi on the mixed-cost grid (blocks of light cells between blocks of
# drainage-heavy ones, bench/make_mixed_grid.sh) on the 20-year climate of
# bench/data: cell-years per second and CPU time of whole runs for
#   lysim-mpi, 1 process x 1 thread   (mpirun -n 1 ... --threads 1)
#   lysim-mpi, 2 processes x 1 thread (mpirun -n 2 ... --threads 1)
#   lysim --threads 2                 (the threaded run on the same cores)
# medians of several runs, and whether every output file is the same bytes
# as lysim --threads 1's; then what the launcher alone takes (mpirun -n 2
# lysim-mpi --version: starting the processes, MPI's set-up and end, no
# run), a fixed cost of every MPI run that a short benchmark feels and a
# long run does not, and the 2 x 1 rate without it. Wall times mean
# something only on a quiet machine (check the load printed first); the
# CPU seconds (user + system of the launcher and every process) are the
# steadier comparison.
#
#   bench/mpi.sh                 3 runs each, the grid 24L 6H 24L 6H 24L (84 cells)
#   bench/mpi.sh -r 5            5 runs each
#   bench/mpi.sh -g "8L 2H 8L"   another grid (shorter check of the set-up)
# The build goes to build-bench (LYSIM_BENCH_BUILD to change it); MPIRUN
# names the launcher (default mpirun; Open MPI gets --oversubscribe
# --bind-to none, and may run as root); MPIRUN_FLAGS adds launcher options,
# e.g. MPIRUN_FLAGS="--mca pml ob1 --mca btl self,vader" (Open MPI on one
# machine: shared memory only, no probing for network transports).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
repeat=3
grid="24L 6H 24L 6H 24L"
while (($#)); do
  case "$1" in
    -r) repeat=$2; shift 2 ;;
    -g) grid=$2; shift 2 ;;
    *) echo "usage: bench/mpi.sh [-r REPEAT] [-g GRID]" >&2; exit 2 ;;
  esac
done

build=${LYSIM_BENCH_BUILD:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLYSIM_TESTS=OFF -DLYSIM_BENCH=ON >/dev/null
cmake --build "$build" --target lysim lysim-mpi lysim-writer-bench -j"$(nproc)" >/dev/null 2>&1
lysim=$build/src/lysim
lysim_mpi=$build/src/lysim-mpi
mpirun=${MPIRUN:-mpirun}
mpiflags=()
if "$mpirun" --version 2>/dev/null | grep -q "Open MPI"; then
  mpiflags=(--oversubscribe --bind-to none)
  export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
fi
# shellcheck disable=SC2206
mpiflags+=(${MPIRUN_FLAGS:-})

data=$root/bench/data
years=$(sed -n 21p "$data/OUTPARAM.DAT" | tr -d ' ')
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lysim-mpi-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=bench/common.sh
. "$root/bench/common.sh"

prepare() {
  mkdir -p "$1"
  cp "$data"/OUTPARAM.DAT "$data"/SEA_*_20Y.DAT "$1"/
  # shellcheck disable=SC2086
  "$root/bench/make_mixed_grid.sh" $grid > "$1/DESIGN.DAT"
}
prepare "$scratch/ref"
cells=$(records "$scratch/ref/DESIGN.DAT")
"$lysim" --yes --cells all --threads 1 --quiet "$scratch/ref" >"$scratch/ref.console" 2>/dev/null

echo "lysim-mpi benchmark: $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?'), $(nproc) cores," \
  "load $(cut -d' ' -f1-3 /proc/loadavg); grid $grid ($cells cells x $years years)" \
  "${MPIRUN_FLAGS:+; launcher flags $MPIRUN_FLAGS}"
printf '%-26s %9s %14s %10s %10s %9s\n' run median_s cell-years/s CPU_s vs_1x1 same_bytes

declare -A rate wall
run_case() {
  local name=$1
  shift
  local dir=$scratch/run times=() cpus=() same=yes
  for ((i = 0; i < repeat; i++)); do
    rm -rf "$dir" && prepare "$dir"
    # Wall, user and system seconds of the launcher and every process it waited for.
    /usr/bin/time -f '%e %U %S' -o "$scratch/time" "$@" --yes --cells all --quiet "$dir" \
      >"$scratch/console" 2>"$scratch/err" || { cat "$scratch/err" >&2; exit 1; }
    read -r wall user sys <"$scratch/time"
    times+=("$wall")
    cpus+=("$(calc "$user + $sys")")
    cmp -s "$scratch/console" "$scratch/ref.console" || same=no
    for f in "$scratch"/ref/*.OUT; do cmp -s "$f" "$dir/$(basename "$f")" || same=no; done
  done
  local median cpu
  median=$(median "${times[@]}")
  cpu=$(median "${cpus[@]}")
  wall[$name]=$median
  rate[$name]=$(calc "$cells * $years / $median")
  local base=${rate["mpi 1x1"]:-${rate[$name]}}
  printf '%-26s %9.2f %14.1f %10.2f %9.2fx %9s\n' "$name" "$median" "${rate[$name]}" "$cpu" \
    "$(calc "${rate[$name]} / $base")" "$same"
}

run_case "mpi 1x1" "$mpirun" -n 1 "${mpiflags[@]}" "$lysim_mpi" --threads 1
run_case "mpi 2x1" "$mpirun" -n 2 "${mpiflags[@]}" "$lysim_mpi" --threads 1
run_case "lysim --threads 2" "$lysim" --threads 2
echo "mpi 2x1 / lysim --threads 2: $(printf %.3f "$(calc "${rate["mpi 2x1"]} / ${rate["lysim --threads 2"]}")")" \
  "(aim: 2x1 at least 1.7x of 1x1, within 5 % of lysim --threads 2)"

# The launcher alone: processes started, MPI set up and ended, no run.
times=() cpus=()
for ((i = 0; i < repeat; i++)); do
  /usr/bin/time -f '%e %U %S' -o "$scratch/time" "$mpirun" -n 2 "${mpiflags[@]}" "$lysim_mpi" --version \
    >/dev/null 2>&1
  read -r w user sys <"$scratch/time"
  times+=("$w")
  cpus+=("$(calc "$user + $sys")")
done
launch=$(median "${times[@]}")
printf 'launch only (mpirun -n 2 lysim-mpi --version): %.2f s, CPU %.2f s\n' "$launch" "$(median "${cpus[@]}")"
net=$(calc "$cells * $years / (${wall["mpi 2x1"]} - $launch)")
echo "mpi 2x1 without the launch: $(printf %.1f "$net") cell-years/s," \
  "$(printf %.3f "$(calc "$net / ${rate["lysim --threads 2"]}")") of lysim --threads 2"
