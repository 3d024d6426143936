#!/usr/bin/env bash
# Writes the climate files of the example's derived stations from the
# Seattle station files of examples/seattle-region (scripts/derive_station.py:
# daily precipitation times a factor, temperature plus a shift, solar
# radiation times a factor, the normals of the headers likewise):
#
#   station    precipitation  temperature  solar radiation
#   UPLAND     x 1.35         -1.8 deg C   x 0.94   wetter and cooler, east
#   FOOTHILL   x 1.15         -0.8 deg C   x 0.97   south-east
#   LOWLAND    x 0.80         +0.6 deg C   x 1.03   drier and warmer, south-west
#
# The fourth station, SEA, is the Seattle files themselves. We have no
# second real station for the region: the factors stand for the rise of
# precipitation towards the Cascade foothills and the drier lowland to the
# south-west. Run from anywhere; the files are written next to this script.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sea="$here/../seattle-region"
derive() { # NAME P T S TITLE
  /usr/bin/python3 "$here/../../scripts/derive_station.py" "$sea/SEA_PRECIP_20Y.DAT" \
    "$sea/SEA_TEMPER_20Y.DAT" "$sea/SEA_SOLAR_20Y.DAT" "$here/$1" \
    --precipitation "$2" --temperature "$3" --solar "$4" --title "$5" >/dev/null
}
derive UPLAND 1.35 -1.8 0.94 "UPLAND (SEATTLE DERIVED)"
derive FOOTHILL 1.15 -0.8 0.97 "FOOTHILL (SEATTLE DERIVED)"
derive LOWLAND 0.80 0.6 1.03 "LOWLAND (SEATTLE DERIVED)"
