#!/usr/bin/env bash
# Builds lysim and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (any report fails the test that met it) in a
# build folder of its own, build-sanitize/, and runs every test once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# Warnings are errors in CI (CI set, as .ci/run does); LYSIM_WERROR=ON|OFF
# chooses for a run by hand.
werror=${LYSIM_WERROR:-$([ -n "${CI:-}" ] && echo ON || echo OFF)}
build="$root/build-sanitize"
# GCC's uninitialised-use analysis gives false reports inside library headers
# (std::regex, std::function) once the sanitizers instrument the code.
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -Wno-maybe-uninitialized"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYSIM_WERROR="$werror" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks of the system libraries we link (MPI, GDAL, cairo) are not reported.
export LSAN_OPTIONS=suppressions="$root/tests/lsan.supp":print_suppressions=0
# The tests that start lysim-mpi or lysim-ensemble-mpi under mpirun run in
# the Release suite only: the MPI launcher and its libraries are not built
# for the sanitizers (the components MPI unloads at its end are reported as
# leaks of no module).
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -E "${LYSIM_SANITIZE_EXCLUDE:-^LysimMpi|^EnsembleMpi|^mpi_run$}"
