#!/usr/bin/env bash
# Writes the Seattle region's land map (examples/seattle-region/LANDMAP.txt)
# as a GeoTIFF of class codes, OUT (EPSG:32610, 250 m cells, cell 1 centred
# at x = 552125, y = 5273125), for lysim-design.
#
#   scripts/region-landmap.sh OUT.tif
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1
# LANDMAP.txt: one line per row, north first; letters to class codes 6-9.
# An ESRI ASCII grid whose lower-left corner lies 64 rows of 250 m below the
# north edge (5273250), converted to a GeoTIFF with its CRS.
asc="${out%.tif}.asc"
{
  echo "ncols 96"
  echo "nrows 64"
  echo "xllcorner 552000"
  echo "yllcorner 5257250"
  echo "cellsize 250"
  echo "NODATA_value 0"
  sed -e 's/C/6/g; s/L/7/g; s/O/8/g; s/D/9/g' -e 's/./& /g' "$root/examples/seattle-region/LANDMAP.txt"
} > "$asc"
gdal_translate -q -of GTiff -ot Byte -a_srs EPSG:32610 "$asc" "$out"
rm "$asc"
