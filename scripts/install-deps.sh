#!/usr/bin/env bash
# Installs what the build needs beyond a fresh machine (Debian packages).
# Does nothing when everything is already there.
set -euo pipefail
need=()
# MPI (lysim-mpi), GDAL with its NetCDF and GeoTIFF drivers (maps and the
# design builder), cairo and a font (the map page); udunits-2 and PROJ
# (lysim-climate); Python's netCDF4 (the script of the gridded example).
for pkg in cmake g++ libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev \
    libopenmpi-dev openmpi-bin libgdal-dev gdal-bin libnetcdf-dev libcairo2-dev fonts-dejavu-core \
    libudunits2-dev libproj-dev python3-netcdf4; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if ((${#need[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi
