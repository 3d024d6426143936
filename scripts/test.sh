#!/usr/bin/env bash
# Builds lysim and its tests (Release, as users run it) and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# Warnings are errors in CI (CI set, as .ci/run does); LYSIM_WERROR=ON|OFF
# chooses for a run by hand.
werror=${LYSIM_WERROR:-$([ -n "${CI:-}" ] && echo ON || echo OFF)}
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLYSIM_WERROR="$werror" >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
