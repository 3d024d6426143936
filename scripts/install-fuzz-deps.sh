#!/usr/bin/env bash
# Installs what the fuzz targets need beyond the normal build (Debian
# packages): clang and its sanitizer and libFuzzer runtime. Kept apart from
# install-deps.sh: the normal build and CI do not need them.
set -euo pipefail
"$(dirname "$0")/install-deps.sh"
need=()
for pkg in clang libclang-rt-dev; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if ((${#need[@]})); then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${need[@]}"
fi
