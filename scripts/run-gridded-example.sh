#!/usr/bin/env bash
# Builds lysim-climate and takes the gridded example
# (examples/seattle-region-gridded/forcing.nc) to a weather store and the
# assignment of the Seattle region's 6,144 cells (UTM zone 10N) to its grid
# cells, in a scratch folder (the source tree is never written); writes the
# station of cell 1 as the three climate files of a single-station run; then
# runs the region with each cell on its grid cell's weather and writes its
# maps (the page: recharge, and below it mean annual precipitation). Prints
# where the outputs are. Options after the script's name are passed to lysim
# (e.g. --threads 2); CELLS=N runs only the first N cells (default: all).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target lysim lysim-climate
work=$(mktemp -d "${TMPDIR:-/tmp}/lysim-gridded.XXXXXX")
forcing="$root/examples/seattle-region-gridded/forcing.nc"
"$build/src/lysim-climate" --design "$root/examples/seattle-region/DESIGN.DAT" --crs EPSG:32610 \
  --precipitation "$forcing:pr" --temperature "$forcing:tas" --solar "$forcing:rsds" \
  --output "$work/climate"
station=$(awk -F, '$1 == 1 { print $2 }' "$work/climate/climate-cells.csv")
"$build/src/lysim-climate" --station-files "$station" "$work/station" "$work/climate/climate.nc"
cp "$root/examples/seattle-region/OUTPARAM.DAT" "$root/examples/seattle-region/DESIGN.DAT" "$work"/
"$build/src/lysim" --yes --cells "${CELLS:-all}" --quiet --report none "$@" \
  --climate "$work/climate/climate.nc" --climate-cells "$work/climate/climate-cells.csv" \
  --maps --crs EPSG:32610 "$work" >"$work/console.log"
echo
echo "store and assignment in $work/climate, the climate files of cell 1 in $work/station"
echo "outputs of the run in $work (console lines in $work/console.log), maps in $work/maps"
