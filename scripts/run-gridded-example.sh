#!/usr/bin/env bash
# Builds lysim-climate and takes the gridded example
# (examples/seattle-region-gridded/forcing.nc) to a weather store and the
# assignment of the Seattle region's 6,144 cells (UTM zone 10N) to its grid
# cells, in a scratch folder (the source tree is never written); then writes
# the station of cell 1 as the three climate files of a single-station run.
# Prints where the outputs are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target lysim-climate
work=$(mktemp -d "${TMPDIR:-/tmp}/lysim-gridded.XXXXXX")
forcing="$root/examples/seattle-region-gridded/forcing.nc"
"$build/src/lysim-climate" --design "$root/examples/seattle-region/DESIGN.DAT" --crs EPSG:32610 \
  --precipitation "$forcing:pr" --temperature "$forcing:tas" --solar "$forcing:rsds" \
  --output "$work/climate"
station=$(awk -F, '$1 == 1 { print $2 }' "$work/climate/climate-cells.csv")
"$build/src/lysim-climate" --station-files "$station" "$work/station" "$work/climate/climate.nc"
echo
echo "store and assignment in $work/climate, the climate files of cell 1 in $work/station"
