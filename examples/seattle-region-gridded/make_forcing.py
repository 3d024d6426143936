#!/usr/bin/python3
"""Writes forcing.nc: daily gridded weather over the Seattle region example
(examples/seattle-region) as a CF NetCDF file, made from the Seattle station
files of that example with a spatial pattern, for lysim-climate.

Grid: latitude and longitude (WGS 84), 0.02 degrees of longitude (about
1.5 km) by 0.015 degrees of latitude (about 1.67 km), cell edges from
122.34 W to 121.96 W and from 47.44 N to 47.635 N (19 x 13 cells, rows from
north to south), which covers the region's 96 x 64 cells of 250 m (UTM zone
10 N, 552,000 to 576,000 m E, 5,257,250 to 5,273,250 m N) with a margin.
Grid cells wholly outside the region hold no data (_FillValue), as the sea
or a neighbouring country would in a national data set.

Days: 2012-01-01 to 2021-12-31 (the 10 years of the example's OUTPARAM.DAT,
the first 10 years of SEA_*_20Y.DAT), time at noon with daily bounds.

The pattern: a relief h rising from 40 m in the west to 500 m in the east
(the foothills), h = 40 + 460 e^1.5 with e = 0 at the west edge and 1 at the
east edge of the grid, and from it, for a grid cell and day, from the
station's values P (mm), T (deg C) and R (MJ/m2):
  precipitation  P (0.85 + 0.5 h / 500)        (about 0.89 P to 1.33 P)
  temperature    T - 6.5 (h - 40) / 1000       (lapse rate 6.5 deg C per km)
  solar          R (1 - 0.06 h / 500)          (more cloud on the uplands)
each rounded to the packed resolution below.

Variables (int16, scale_factor and add_offset, deflated):
  pr    precipitation flux, kg m-2 s-1 (packed in 0.01 mm/day steps)
  tas   air temperature, K (0.1 K steps, add_offset 273.15)
  rsds  surface downwelling shortwave flux, W m-2 (0.1 W m-2 steps)
so that lysim-climate converts all three (mm/day, deg C, MJ/m2).

  /usr/bin/python3 examples/seattle-region-gridded/make_forcing.py [OUT.nc]
"""
import os
import sys

import netCDF4
import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
station = os.path.join(here, "..", "seattle-region")
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "forcing.nc")
first_year, years = 2012, 10


def read_climate(name, year_width, width):
    """Days of the years of one climate file (37 lines a year after 4 header lines)."""
    lines = open(os.path.join(station, name)).read().splitlines()[4:]
    values = []
    for y in range(years):
        year = first_year + y
        n = 366 if year % 4 == 0 else 365
        block = lines[37 * y:37 * y + 37]
        assert all(int(l[:year_width]) == year for l in block), name
        days = []
        for l in block:
            for k in range(10):
                f = l[year_width + k * width:year_width + (k + 1) * width]
                if f.strip():
                    days.append(float(f))
        values.extend(days[:n])
    return np.array(values)


precip = read_climate("SEA_PRECIP_20Y.DAT", 10, 5)
temperature = read_climate("SEA_TEMPER_20Y.DAT", 5, 6)
solar = read_climate("SEA_SOLAR_20Y.DAT", 5, 7)
ndays = len(precip)

dlon, dlat = 0.02, 0.015
lon_edges = -122.34 + dlon * np.arange(20)
lat_edges = 47.635 - dlat * np.arange(14)
lon = (lon_edges[:-1] + lon_edges[1:]) / 2
lat = (lat_edges[:-1] + lat_edges[1:]) / 2
e = (lon - lon_edges[0]) / (lon_edges[-1] - lon_edges[0])
h = np.broadcast_to(40 + 460 * e**1.5, (len(lat), len(lon)))

# Grid cells wholly outside the region (lon -122.310 to -121.989, lat
# 47.464 to 47.611) hold no data.
outside = ((lon_edges[1:] <= -122.3101)[None, :] | (lon_edges[:-1] >= -121.9887)[None, :]
           | (lat_edges[:-1] <= 47.4642)[:, None] | (lat_edges[1:] >= 47.6106)[:, None])

fill = np.int16(-32767)
pr_mm = np.round(precip[:, None, None] * (0.85 + 0.5 * h / 500) * 100)  # 0.01 mm
tas_c = np.round((temperature[:, None, None] - 6.5 * (h - 40) / 1000) * 10)  # 0.1 K
rsds_w = np.round(solar[:, None, None] * (1 - 0.06 * h / 500) * 1e6 / 86400 * 10)  # 0.1 W m-2

ds = netCDF4.Dataset(out, "w", format="NETCDF4")
ds.Conventions = "CF-1.8"
ds.title = "Synthetic daily weather of the Seattle region example"
ds.source = ("The Seattle station files of examples/seattle-region (2012-2021) with a "
             "spatial pattern: see examples/seattle-region-gridded/make_forcing.py")
ds.history = "written by examples/seattle-region-gridded/make_forcing.py"
ds.createDimension("time", None)
ds.createDimension("lat", len(lat))
ds.createDimension("lon", len(lon))
ds.createDimension("nv", 2)

t = ds.createVariable("time", "f8", ("time",))
t.standard_name = "time"
t.units = "days since 2012-01-01 00:00:00"
t.calendar = "standard"
t.axis = "T"
t.bounds = "time_bnds"
t[:] = np.arange(ndays) + 0.5
tb = ds.createVariable("time_bnds", "f8", ("time", "nv"))
tb[:] = np.stack([np.arange(ndays), np.arange(ndays) + 1.0], axis=1)

for name, values, edges, sn, units in (("lat", lat, lat_edges, "latitude", "degrees_north"),
                                       ("lon", lon, lon_edges, "longitude", "degrees_east")):
    v = ds.createVariable(name, "f8", (name,))
    v.standard_name = sn
    v.units = units
    v.axis = "Y" if name == "lat" else "X"
    v.bounds = name + "_bnds"
    v[:] = values
    b = ds.createVariable(name + "_bnds", "f8", (name, "nv"))
    b[:] = np.stack([edges[:-1], edges[1:]], axis=1)

chunks = (366, len(lat), len(lon))


def packed(name, raw, scale, offset, attrs):
    v = ds.createVariable(name, "i2", ("time", "lat", "lon"), zlib=True, complevel=9,
                          shuffle=True, chunksizes=chunks, fill_value=fill)
    v.set_auto_maskandscale(False)
    v.scale_factor = scale
    if offset:
        v.add_offset = offset
    for k, a in attrs.items():
        setattr(v, k, a)
    raw = raw.copy()
    raw[:, outside] = fill
    v[:] = raw.astype(np.int16)


packed("pr", pr_mm, 0.01 / 86400, 0.0,
       {"standard_name": "precipitation_flux", "long_name": "daily precipitation",
        "units": "kg m-2 s-1", "cell_methods": "time: mean"})
packed("tas", tas_c, 0.1, 273.15,
       {"standard_name": "air_temperature", "long_name": "daily mean air temperature",
        "units": "K", "cell_methods": "time: mean"})
packed("rsds", rsds_w, 0.1, 0.0,
       {"standard_name": "surface_downwelling_shortwave_flux_in_air",
        "long_name": "daily mean shortwave radiation", "units": "W m-2",
        "cell_methods": "time: mean"})
ds.close()
print(out, os.path.getsize(out), "bytes")
