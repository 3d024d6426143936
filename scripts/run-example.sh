#!/usr/bin/env bash
# Builds lysim and runs it on the Seattle example in a scratch copy (the
# source tree is never written), answering the console dialogue from the
# command line: continue (1), all cells of the design file, with the maps
# (in maps/ of the scratch folder; the example's coordinates are UTM zone 10N).
# Prints where the outputs are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target lysim
work=$(mktemp -d "${TMPDIR:-/tmp}/lysim-example.XXXXXX")
cp "$root"/examples/seattle/* "$work"/
"$build/src/lysim" --yes --cells all --maps --crs EPSG:32610 "$work"
echo
echo "outputs in $work"
