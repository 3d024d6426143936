#!/usr/bin/env bash
# Installs what the build needs beyond a fresh machine (Debian packages).
# Does nothing when everything is already there.
set -euo pipefail
need=()
for pkg in cmake g++ libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if ((${#need[@]})); then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${need[@]}"
fi
