#!/usr/bin/env bash
# The Seattle region's example (examples/seattle-region, 6,144 cells, 10
# reported years) run twice with maps in UTM zone 10N: as its climate files
# give it (base/) and with its weather changed by the climate change
# examples/seattle-region/scenario-warmer.csv (scenario/: 2 deg C warmer all
# year, precipitation times 1.15 from December to February and times 0.80
# from June to August); then lysim-stats compare writes the change of every
# quantity (change/). Works in a scratch folder (the source tree is never
# written); prints where the outputs are. Options after the script's name
# are passed to lysim (e.g. --threads 2).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target lysim lysim-stats lysim-maps
region="$root/examples/seattle-region"
work=$(mktemp -d "${TMPDIR:-/tmp}/lysim-scenario.XXXXXX")
cd "$work"
mkdir base scenario
cp "$region"/*.DAT base/
cp "$region"/*.DAT scenario/
cp "$region/scenario-warmer.csv" .
"$build/src/lysim" --yes --cells all --quiet --report none "$@" --maps --crs EPSG:32610 \
  base >base/console.log
"$build/src/lysim" --yes --cells all --quiet --report none "$@" --maps --crs EPSG:32610 \
  --climate-change scenario-warmer.csv scenario >scenario/console.log
"$build/src/lysim-stats" compare base scenario --output change
echo
echo "base run in $work/base, scenario in $work/scenario, their change in $work/change"
