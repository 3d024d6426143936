#!/usr/bin/env bash
# The Seattle region from rasters to a run: the land map LANDMAP.txt becomes
# a GeoTIFF of class codes (EPSG:32610, 250 m cells, cell 1 centred at
# x = 552125, y = 5273125), lysim-design writes the soil and design file from
# it with the region's profile, surface and site tables, and lysim runs the
# region with its maps (UTM zone 10N). Works in a scratch folder (the source
# tree is never written); prints where the outputs are. Options after the
# script's name are passed to lysim (e.g. --threads 2); CELLS=N runs only the
# first N cells (default: all).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target lysim lysim-design
region="$root/examples/seattle-region"
work=$(mktemp -d "${TMPDIR:-/tmp}/lysim-region.XXXXXX")
cp "$region"/OUTPARAM.DAT "$region"/SEA_*.DAT "$work"/

"$root/scripts/region-landmap.sh" "$work/landmap.tif"

"$build/src/lysim-design" --classes "$work/landmap.tif" --profiles "$region/profiles.csv" \
  --surface "$region/surface.csv" --site "$region/site.txt" --output "$work/DESIGN.DAT"
maps=()
if "$build/src/lysim" --help | grep -q -- '--maps'; then maps=(--maps --crs EPSG:32610); fi
"$build/src/lysim" --yes --cells "${CELLS:-all}" --quiet --report none "$@" "${maps[@]}" "$work" >"$work/console.log"
echo
echo "outputs in $work (console lines in $work/console.log)"
if ((${#maps[@]})); then echo "maps in $work/maps"; fi
