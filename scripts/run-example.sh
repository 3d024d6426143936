#!/usr/bin/env bash
# Builds lysim and runs it on the Seattle example in a scratch copy (the
# source tree is never written), answering the console dialogue: continue (1),
# all cells of the design file. Prints where the outputs are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target lysim
work=$(mktemp -d "${TMPDIR:-/tmp}/lysim-example.XXXXXX")
cp "$root"/examples/seattle/* "$work"/
# A record takes one line per six layers (layer count in columns 111-120).
cells=$(awk '{ if (skip > 0) { skip--; next } n++; skip = int((substr($0,111,10)+0-1)/6) } END { print n }' "$work/DESIGN.DAT")
cd "$work"
printf '1\n%s\n' "$cells" | "$build/src/lysim"
echo
echo "outputs in $work"
