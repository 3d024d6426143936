#!/usr/bin/env bash
# The style checks CI runs: every C++ file of the tree formatted as
# .clang-format says (clang-format --dry-run -Werror), and the checks of
# .clang-tidy over every source file of src/ and tests/, in parallel.
#
#   scripts/check-style.sh [BUILD_DIR]
#
# BUILD_DIR: a configured build folder with compile_commands.json (the
# top-level CMakeLists.txt always writes it); default build/, configured
# here when it is not.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cd "$root"
"$root/scripts/install-deps.sh"

mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h')
echo "check-style: clang-format over ${#files[@]} files"
clang-format --dry-run -Werror "${files[@]}"

if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
echo "check-style: clang-tidy over the sources of src/ and tests/"
# The tidy of a file is its output; the run fails on any finding (the
# checks are errors, see .clang-tidy).
if ! run-clang-tidy -p "$build" -j "$(nproc)" -quiet "$root/(src|tests|fuzz|bench)/" \
  >"$build/clang-tidy.log" 2>&1; then
  sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E "(warning|error):" | sort -u
  echo "check-style: clang-tidy found the above (all of its output: $build/clang-tidy.log)"
  exit 1
fi
echo "check-style: clean"
