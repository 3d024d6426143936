#!/usr/bin/python3
"""Derives the climate files of a station from those of another.

    derive_station.py PRECIP TEMPER SOLAR OUT_PREFIX --precipitation F
        --temperature D --solar F [--title TEXT]

reads the three climate files of a station (the layouts of docs/files.md:
precipitation in mm, temperature in deg C, solar radiation in MJ/m2) and
writes OUT_PREFIX_PRECIP.DAT, OUT_PREFIX_TEMPER.DAT and OUT_PREFIX_SOLAR.DAT,
the same days with

  - every daily precipitation and the twelve precipitation normals times F
    (rounded to 0.01 mm, halves away from zero; a day of 100 mm or more to
    0.1 mm, as its five columns allow),
  - every daily mean temperature and the twelve temperature normals plus D
    deg C (exact: the values are tenths, the normals hundredths),
  - every daily solar radiation times F (rounded to 0.1 MJ/m2),

the title (line 3) replaced when --title is given, and the latitude of the
solar file kept. Blank day fields stay blank. The arithmetic is on the
decimal digits of the files (no binary floating point), so the same
factors always give the same files.

Used by the station example (examples/seattle-region-stations) and the
station benchmark (bench/stations); `derive()` is its function for them.
"""
import argparse
from decimal import ROUND_HALF_UP, Decimal
from pathlib import Path

HEADER_LINES = 4
# Year-field width, day-field width, decimals of each file's year blocks.
PRECIP = (10, 5, 2)
TEMPER = (5, 6, 1)
SOLAR = (5, 7, 1)


def rounded(value, decimals):
    # Halves away from zero (ROUND_HALF_UP of decimal rounds the magnitude).
    return value.quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP)


def field(value, width, decimals):
    """`value` in `width` columns with `decimals`, fewer decimals if it does
    not fit (the reader takes the decimal point written)."""
    for d in range(decimals, -1, -1):
        text = f"{rounded(value, d):.{d}f}"
        if d == 0:
            text += "."
        if len(text) <= width:
            return text.rjust(width)
    raise ValueError(f"{value} does not fit {width} columns")


def derive_lines(lines, fmt, change, normals):
    """The lines of one file with `change` applied to its day fields and,
    when `normals` is given, `normals` applied to the twelve values of
    line 4."""
    year_width, width, decimals = fmt
    out = list(lines[:HEADER_LINES])
    if normals is not None:
        values = [Decimal(lines[3][6 * i:6 * i + 6]) for i in range(12)]
        out[3] = "".join(field(normals(v), 6, 2) for v in values)
    for line in lines[HEADER_LINES:]:
        text = line[:year_width]
        k = year_width
        while k < len(line):
            cell = line[k:k + width]
            text += cell if not cell.strip() else field(change(Decimal(cell)), width, decimals)
            k += width
        out.append(text)
    return out


def read_lines(path):
    return Path(path).read_text().split("\n")[:-1]


def write_lines(path, lines):
    Path(path).write_text("".join(line + "\n" for line in lines))


def derive(precip, temper, solar, out_prefix, precipitation=1.0, temperature=0.0,
           solar_factor=1.0, title=None):
    """Writes the three derived files; returns their paths."""
    p_factor = Decimal(str(precipitation))
    t_shift = Decimal(str(temperature))
    s_factor = Decimal(str(solar_factor))
    files = [
        (precip, PRECIP, lambda v: v * p_factor, lambda v: v * p_factor, "_PRECIP.DAT"),
        (temper, TEMPER, lambda v: v + t_shift, lambda v: v + t_shift, "_TEMPER.DAT"),
        (solar, SOLAR, lambda v: v * s_factor, None, "_SOLAR.DAT"),
    ]
    written = []
    for source, fmt, change, normals, suffix in files:
        lines = derive_lines(read_lines(source), fmt, change, normals)
        if title is not None:
            lines[2] = title[:40]
        path = f"{out_prefix}{suffix}"
        write_lines(path, lines)
        written.append(path)
    return written


def main():
    a = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    a.add_argument("precip_file", metavar="PRECIP")
    a.add_argument("temper_file", metavar="TEMPER")
    a.add_argument("solar_file", metavar="SOLAR")
    a.add_argument("out_prefix", metavar="OUT_PREFIX")
    a.add_argument("--precipitation", type=float, default=1.0, help="factor of precipitation")
    a.add_argument("--temperature", type=float, default=0.0, help="deg C added to temperature")
    a.add_argument("--solar", type=float, default=1.0, help="factor of solar radiation")
    a.add_argument("--title", help="title line of the three files (40 characters at most)")
    o = a.parse_args()
    for path in derive(o.precip_file, o.temper_file, o.solar_file, o.out_prefix,
                       o.precipitation, o.temperature, o.solar, o.title):
        print(path)


if __name__ == "__main__":
    main()
