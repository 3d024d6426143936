#!/usr/bin/python3
"""Writes daily gridded weather on a grid of 1 km cells in UTM zone 10 N
(CF grid mapping transverse_mercator, x and y in metres), one file per year
(OUTDIR/forcing_YEAR.nc), from the Seattle station files
(bench/data/SEA_*_20Y.DAT) with a smooth spatial pattern: precipitation
from 0.8 to 1.6 times the station's from west to east, temperature 3 deg C
lower in the east, solar radiation 6 % lower. Variables pr (kg m-2 s-1),
tas (K) and rsds (W m-2) in int16 with scale_factor, deflated, one chunk a
day.

  bench/climate/make_forcing.py COLUMNS ROWS YEARS OUTDIR [WEST NORTH]

The grid's outer north-west corner is WEST, NORTH (default 500000,
5250000); the years start with 2012.
"""
import os
import sys

import netCDF4
import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
columns, rows, years, outdir = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
west = float(sys.argv[5]) if len(sys.argv) > 5 else 500000.0
north = float(sys.argv[6]) if len(sys.argv) > 6 else 5250000.0
data = os.path.join(here, "..", "data")


def read_climate(name, year_width, width):
    lines = open(os.path.join(data, name)).read().splitlines()[4:]
    per_year = []
    for y in range(years):
        year = 2012 + y
        n = 366 if year % 4 == 0 else 365
        days = []
        for l in lines[37 * y:37 * y + 37]:
            for k in range(10):
                f = l[year_width + k * width:year_width + (k + 1) * width]
                if f.strip():
                    days.append(float(f))
        per_year.append(np.array(days[:n]))
    return per_year


precip = read_climate("SEA_PRECIP_20Y.DAT", 10, 5)
temperature = read_climate("SEA_TEMPER_20Y.DAT", 5, 6)
solar = read_climate("SEA_SOLAR_20Y.DAT", 5, 7)

x = west + 1000.0 * (np.arange(columns) + 0.5)
y = north - 1000.0 * (np.arange(rows) + 0.5)
e = np.broadcast_to((np.arange(columns) + 0.5) / columns, (rows, columns))
n = np.broadcast_to(((np.arange(rows) + 0.5) / rows)[:, None], (rows, columns))
p_factor = (0.8 + 0.8 * e + 0.1 * np.sin(6.0 * n)).astype(np.float32)
t_offset = (-3.0 * e + 0.5 * np.cos(5.0 * n)).astype(np.float32)
s_factor = (1.0 - 0.06 * e).astype(np.float32)
os.makedirs(outdir, exist_ok=True)
for k in range(years):
    year = 2012 + k
    path = os.path.join(outdir, "forcing_%d.nc" % year)
    ds = netCDF4.Dataset(path, "w", format="NETCDF4")
    ds.Conventions = "CF-1.8"
    ds.createDimension("time", None)
    ds.createDimension("y", rows)
    ds.createDimension("x", columns)
    t = ds.createVariable("time", "f8", ("time",))
    t.units = "days since %d-01-01" % year
    t.calendar = "standard"
    t[:] = np.arange(len(precip[k]), dtype=float)
    for name, values, sn in (("y", y, "projection_y_coordinate"), ("x", x, "projection_x_coordinate")):
        v = ds.createVariable(name, "f8", (name,))
        v.standard_name = sn
        v.units = "m"
        v[:] = values
    crs = ds.createVariable("crs", "i4", ())
    crs.grid_mapping_name = "transverse_mercator"
    crs.scale_factor_at_central_meridian = 0.9996
    crs.longitude_of_central_meridian = -123.0
    crs.latitude_of_projection_origin = 0.0
    crs.false_easting = 500000.0
    crs.false_northing = 0.0
    crs.semi_major_axis = 6378137.0
    crs.inverse_flattening = 298.257223563

    def variable(name, units, scale, offset):
        v = ds.createVariable(name, "i2", ("time", "y", "x"), zlib=True, complevel=1, shuffle=True,
                              chunksizes=(1, rows, columns))
        v.set_auto_maskandscale(False)
        v.scale_factor = scale
        if offset:
            v.add_offset = offset
        v.units = units
        v.grid_mapping = "crs"
        return v

    pr = variable("pr", "kg m-2 s-1", 0.01 / 86400, 0.0)
    tas = variable("tas", "K", 0.1, 273.15)
    rsds = variable("rsds", "W m-2", 0.1, 0.0)
    for d in range(len(precip[k])):
        pr[d] = np.round(precip[k][d] * p_factor * 100).astype(np.int16)
        tas[d] = np.round((temperature[k][d] + t_offset) * 10).astype(np.int16)
        rsds[d] = np.round(solar[k][d] * s_factor * 1e6 / 86400 * 10).astype(np.int16)
    ds.close()
    print(path)
