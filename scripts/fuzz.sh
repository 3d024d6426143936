#!/usr/bin/env bash
# Builds the fuzz targets of the readers with clang, libFuzzer and the
# address and undefined-behaviour sanitizers, and runs each for a bounded
# time on its corpus in fuzz/corpus/<target>/.
#
#   scripts/fuzz.sh                 every target, 60 s each
#   scripts/fuzz.sh 300 design      one target, 5 minutes
#
# New inputs the fuzzer finds go to build-fuzz/new/<target>/ (the corpus in
# the repository is left as it is: add an input by hand when it is worth
# keeping); a crash, a hang or a sanitizer report stops the target, leaves
# the input in build-fuzz/artifacts/ and makes the script fail.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(run_parameters climate design layout)

"$root/scripts/install-fuzz-deps.sh"
out="$root/build-fuzz"
# Every library built instrumented (CMake option LYSIM_FUZZ): libFuzzer's
# coverage, AddressSanitizer and UndefinedBehaviorSanitizer. RelWithDebInfo
# keeps the table bounds checks on.
cmake -S "$root" -B "$out" -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYSIM_FUZZ=ON -DLYSIM_TESTS=OFF >/dev/null
cmake --build "$out" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"
mkdir -p "$out/artifacts"

status=0
for t in "${targets[@]}"; do
  exe="$out/fuzz/fuzz_$t"
  mkdir -p "$out/new/$t"
  echo "fuzzing $t for $seconds s"
  if ! "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$out/artifacts/${t}-" \
      "$out/new/$t" "$root/fuzz/corpus/$t" > "$out/fuzz_$t.log" 2>&1; then
    echo "fuzz_$t: FAILED, see $out/fuzz_$t.log and $out/artifacts/"
    status=1
  fi
  grep -E "^stat::number_of_executed_units|^Done|^#[0-9]+.*DONE" "$out/fuzz_$t.log" | tail -2 || true
done
exit $status
