#!/usr/bin/env bash
# The Seattle region with the weather of four stations
# (examples/seattle-region-stations): lysim-design writes the region's soil
# and design file from its land map and, from the stations' coordinates, the
# station of every cell (the nearest one); lysim runs the region with each
# cell on its station's weather and writes its maps (UTM zone 10N), whose
# page holds the map of mean annual precipitation below that of recharge.
# Works in a scratch folder (the source tree is never written); prints where
# the outputs are. Options after the script's name are passed to lysim
# (e.g. --threads 2); CELLS=N runs only the first N cells (default: all).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target lysim lysim-design
region="$root/examples/seattle-region"
stations="$root/examples/seattle-region-stations/stations.csv"
work=$(mktemp -d "${TMPDIR:-/tmp}/lysim-stations.XXXXXX")
# The climate files of OUTPARAM.DAT are not read: each cell's station's are.
cp "$region/OUTPARAM.DAT" "$work"/

"$root/scripts/region-landmap.sh" "$work/landmap.tif"
"$build/src/lysim-design" --classes "$work/landmap.tif" --profiles "$region/profiles.csv" \
  --surface "$region/surface.csv" --site "$region/site.txt" --output "$work/DESIGN.DAT" \
  --stations "$stations" --assignment "$work/cells.csv"
"$build/src/lysim" --yes --cells "${CELLS:-all}" --quiet --report none "$@" \
  --climate "$stations" --climate-cells "$work/cells.csv" --maps --crs EPSG:32610 \
  "$work" >"$work/console.log"
echo
echo "outputs in $work (console lines in $work/console.log), maps in $work/maps"
