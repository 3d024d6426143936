#!/usr/bin/env bash
# Installs what the build needs beyond a fresh machine (Debian packages).
# Does nothing when everything is already there.
set -euo pipefail
need=()
# MPI (lysim-mpi), GDAL with its NetCDF and GeoTIFF drivers (maps, the
# design builder and lysim-stats), netCDF and HDF5 (the maps), cairo and a
# font (the map pages), xxHash (the hashes of the outputs kept in the
# journal), udunits-2 and PROJ (lysim-climate; the tests' check of the CF
# attributes); Python's netCDF4, xarray and matplotlib (the script of the
# gridded example; the tests run the xarray lines of the guides);
# clang-format and clang-tidy (the style checks, scripts/check-style.sh).
for pkg in cmake g++ libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev \
    libopenmpi-dev openmpi-bin libgdal-dev gdal-bin libnetcdf-dev libhdf5-dev libcairo2-dev \
    fonts-dejavu-core libxxhash-dev libudunits2-dev libproj-dev python3-xarray python3-netcdf4 \
    python3-matplotlib clang-format clang-tidy; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if ((${#need[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi
