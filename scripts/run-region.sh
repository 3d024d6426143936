#!/usr/bin/env bash
# Builds lysim and runs it on the regional example (6,144 cells of the
# Seattle region, 10 reported years) in a scratch copy, with the maps in
# UTM zone 10N and without the detailed report (--report none: the other
# 13 text files are written as always); the maps go to
# maps/ in the scratch folder. Options after the script's name are passed
# to lysim (e.g. --threads 2).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target lysim
work=$(mktemp -d "${TMPDIR:-/tmp}/lysim-region.XXXXXX")
cp "$root"/examples/seattle-region/*.DAT "$work"/
"$build/src/lysim" --yes --cells all --quiet --report none "$@" --maps --crs EPSG:32610 "$work" >"$work/console.log"
echo
echo "outputs in $work, maps in $work/maps (console lines in $work/console.log)"
