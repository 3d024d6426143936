// The statistics by zone and period as a NetCDF file.
#include <netcdf.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/errors.hpp"
#include "stats/output_files.hpp"
#include "stats/zones.hpp"

namespace lysim::stats {

// Writes a table of zone statistics as a NetCDF file with the dimensions zone and period. All
// dimensions, variables and attributes are declared first and the values follow, in the same order
// of quantities and statistics. The table's stats are indexed by zone, then period, then position
// in its list of quantities. The result of each netCDF call goes through the output object's own
// check, and empty tables skip the writing of values.
void write_zone_netcdf(const std::string& path, const ZoneTable& t) {
  NetcdfOutput out(path);
  const int nc = out.id();
  auto check = [&](int status) { out.check(status); };
  int d_zone = 0, d_period = 0;
  check(nc_def_dim(nc, "zone", t.codes.size(), &d_zone));
  check(nc_def_dim(nc, "period", t.periods.size(), &d_period));
  auto text = [&](int v, const char* name, const std::string& value) {
    check(nc_put_att_text(nc, v, name, value.size(), value.c_str()));
  };
  text(NC_GLOBAL, "title",
       "statistics of the cells' values by zone and period (lysim-stats zones)");
  text(NC_GLOBAL, "source", t.source);
  int v_zone = 0, v_period = 0, v_start = 0, v_end = 0, v_cells = 0, v_area = 0;
  check(nc_def_var(nc, "zone", NC_INT64, 1, &d_zone, &v_zone));
  text(v_zone, "long_name", "zone code");
  check(nc_def_var(nc, "period", NC_STRING, 1, &d_period, &v_period));
  text(v_period, "long_name", "period");
  check(nc_def_var(nc, "period_start", NC_STRING, 1, &d_period, &v_start));
  text(v_start, "long_name", "first month of the period");
  check(nc_def_var(nc, "period_end", NC_STRING, 1, &d_period, &v_end));
  text(v_end, "long_name", "last month of the period, included");
  check(nc_def_var(nc, "cells", NC_INT, 1, &d_zone, &v_cells));
  text(v_cells, "long_name", "cells of the run in the zone");
  check(nc_def_var(nc, "area", NC_DOUBLE, 1, &d_zone, &v_area));
  text(v_area, "units", "m2");
  text(v_area, "long_name", "area of the zone's cells");
  const int dims[2] = {d_zone, d_period};
  // NaN marks a zone without cells, since any number could be mistaken for a value in mm.
  const double fill = std::numeric_limits<double>::quiet_NaN();
  std::vector<std::array<int, 4>> vars;
  // The order mean, min, max, sd is shared by these names, the ids and the array of values further
  // down; change them together.
  static const char* const kStats[4] = {"mean", "min", "max", "sd"};
  static const char* const kLong[4] = {"mean", "least", "largest", "standard deviation of"};
  for (int q : t.quantities) {
    std::array<int, 4> ids{};
    for (int k = 0; k < 4; ++k) {
      const std::string name = std::string(kQuantityNames[q]) + "_" + kStats[k];
      check(nc_def_var(nc, name.c_str(), NC_DOUBLE, 2, dims, &ids[static_cast<std::size_t>(k)]));
      const int v = ids[static_cast<std::size_t>(k)];
      check(nc_put_att_double(nc, v, "_FillValue", NC_DOUBLE, 1, &fill));
      text(v, "units", "mm");
      text(v, "long_name", std::string(kLong[k]) + " " + kQuantityNames[q]);
      text(v, "comment",
           std::string("over the zone's cells, of their ") + kQuantityNames[q] +
               " over the period" + (k == 3 ? " (n - 1 in the denominator)" : ""));
    }
    // One entry per listed quantity, so vars is indexed by place in the list, not by quantity
    // number.
    vars.push_back(ids);
  }
  // Ends the definitions; the fill values must be set before it.
  check(nc_enddef(nc));
  std::vector<long long> codes(t.codes.begin(), t.codes.end());
  if (!codes.empty()) check(nc_put_var_longlong(nc, v_zone, codes.data()));
  std::vector<std::string> labels, starts, ends;
  for (const Period& p : t.periods) {
    labels.push_back(p.label);
    // Cuts the two months out of the span: "2013-01 to 2013-12" gives "2013-01" from its first 7
    // characters and "2013-12" from position 11.
    starts.push_back(p.span().substr(0, 7));
    ends.push_back(p.span().substr(11));
  }
  auto put_strings = [&](int v, const std::vector<std::string>& s) {
    // The pointers refer into the strings of `s`, which must stay unchanged until the write is
    // done.
    std::vector<const char*> c;
    c.reserve(s.size());
    for (const std::string& x : s) c.push_back(x.c_str());
    if (!c.empty()) check(nc_put_var_string(nc, v, c.data()));
  };
  put_strings(v_period, labels);
  put_strings(v_start, starts);
  put_strings(v_end, ends);
  std::vector<int> cells;
  std::vector<double> area;
  for (const auto& z : t.stats) {
    // The count comes from the zone's first period and quantity, or is 0 when there is none.
    const std::size_t n = z.empty() || z[0].empty() ? 0 : z[0][0].n;
    cells.push_back(static_cast<int>(n));
    area.push_back(static_cast<double>(n) * kCellArea);
  }
  if (!cells.empty()) {
    check(nc_put_var_int(nc, v_cells, cells.data()));
    check(nc_put_var_double(nc, v_area, area.data()));
  }
  for (std::size_t k = 0; k < t.quantities.size(); ++k)
    for (int s = 0; s < 4; ++s) {
      std::vector<double> v;
      // Zones run outside and periods inside, matching the declared dimensions: with 3 periods,
      // zone 1 and period 2 land at 1 * 3 + 2 = 5.
      for (const auto& z : t.stats)
        for (std::size_t p = 0; p < t.periods.size(); ++p) {
          const ZoneStats& x = z[p][k];
          const double values[4] = {x.mean, x.min, x.max, x.sd};
          v.push_back(x.n > 0 ? values[s] : fill);
        }
      if (!v.empty()) check(nc_put_var_double(nc, vars[k][static_cast<std::size_t>(s)], v.data()));
    }
  out.close();
}

}  // namespace lysim::stats
