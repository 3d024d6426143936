// Zones of the cells and the statistics per zone, period and quantity.
#include "stats/zones.hpp"

#include <gdal_priv.h>
#include <gdal_utils.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <set>

#include "base/errors.hpp"
#include "maps/collector.hpp"
#include "state/grid.hpp"
#include "stats/output_files.hpp"
#include "stats/periods.hpp"

namespace lysim::stats {
namespace {

using Dataset = std::unique_ptr<GDALDataset, void (*)(GDALDataset*)>;
// An owner that holds nothing yet. The deleter is a plain function pointer, so it has to be
// supplied here; a later reset keeps it, and GDALClose then runs on whatever dataset is held.
Dataset no_dataset() {
  return Dataset(nullptr, [](GDALDataset* d) { GDALClose(d); });
}

// Text for messages, such as "WGS 84 (EPSG:4326)". GDAL may return null for each part, so the code
// is added only when authority and code are both known.
std::string srs_name(const OGRSpatialReference& s) {
  const char* name = s.GetName();
  const char* code = s.GetAuthorityCode(nullptr);
  const char* auth = s.GetAuthorityName(nullptr);
  std::string t = name ? name : "a coordinate system";
  if (code && auth) t += std::string(" (") + auth + ":" + code + ")";
  return t;
}

// A whole-number zone code, or nullopt.
std::optional<long long> code_of(double v) {
  // The finiteness test comes first because casting NaN or infinity to an integer is undefined.
  // The bound lies just under 2^53, up to which a double holds every whole number exactly. So 3.0
  // gives 3, and 3.5 gives nullopt.
  if (!std::isfinite(v) || v != std::floor(v) || std::abs(v) > 9.0e15) return std::nullopt;
  return static_cast<long long>(v);
}

}  // namespace

// Reads the raster twice: warped onto the lattice for the zone of each cell, then pixel by pixel
// for the codes that no cell may have met. Only the first pass rejects fractional values.
CellZones raster_zones(const RunMaps& run, const std::string& raster) {
  GDALAllRegister();
  CPLErrorReset();
  const std::string what = "zone raster " + raster;
  Dataset src = no_dataset();
  {
    // The quiet handler keeps GDAL from printing, yet the error is still recorded, so
    // CPLGetLastErrorMsg can supply the reason below.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    src.reset(GDALDataset::Open(raster.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    CPLPopErrorHandler();
  }
  if (!src) throw InputError(what + ": cannot be read as a raster (" + CPLGetLastErrorMsg() + ")");
  if (src->GetRasterCount() < 1) throw InputError(what + ": has no band");
  const OGRSpatialReference* src_srs = src->GetSpatialRef();
  OGRSpatialReference run_srs;
  const bool run_has_crs = !run.crs_wkt().empty();
  if (run_has_crs) run_srs.importFromWkt(run.crs_wkt().c_str());
  // Both sides must have a coordinate system or neither. With neither, the coordinates of raster
  // and maps are compared as they stand.
  if (run_has_crs && !src_srs)
    throw InputError(what +
                     ": has no coordinate system, so where its zones lie is unknown; the "
                     "maps of the run are in " +
                     srs_name(run_srs) +
                     ": give the raster its own (gdal_edit.py -a_srs EPSG:...)");
  if (!run_has_crs && src_srs)
    throw InputError(what + ": is in " + srs_name(*src_srs) + ", but the maps of the run (" +
                     run.path() +
                     ") carry no coordinate system: run lysim with --crs, so that the zones can "
                     "be placed on the cells");
  double gt[6];
  if (src->GetGeoTransform(gt) != CE_None)
    throw InputError(what + ": has no georeferencing (no geotransform)");

  // The lattice of the cells as an in-memory raster, filled by nearest value.
  const maps::MapGrid& g = run.grid();
  GDALDriver* mem = GetGDALDriverManager()->GetDriverByName("MEM");
  Dataset dst(mem->Create("", g.columns, g.rows, 1, GDT_Float64, nullptr),
              [](GDALDataset* d) { GDALClose(d); });
  // GDAL's order: west edge, cell width, rotation, north edge, rotation, row step. The step is
  // negative because rows run from north to south.
  double dgt[6] = {g.west, kCellSize, 0, g.north, 0, -kCellSize};
  dst->SetGeoTransform(dgt);
  if (run_has_crs) dst->SetSpatialRef(&run_srs);
  // NaN marks cells without a zone because it can't collide with a code; 0 therefore stays usable
  // as a zone.
  const double none = std::numeric_limits<double>::quiet_NaN();
  dst->GetRasterBand(1)->SetNoDataValue(none);
  dst->GetRasterBand(1)->Fill(none);
  // Nearest value is required: interpolating between zones 3 and 5 could invent a zone 4.
  // INIT_DEST makes cells the raster doesn't reach start as no-data.
  const char* args[] = {"-r", "near", "-wo", "INIT_DEST=NO_DATA", "-q", nullptr};
  GDALWarpAppOptions* options = GDALWarpAppOptionsNew(const_cast<char**>(args), nullptr);
  GDALDatasetH source = GDALDataset::ToHandle(src.get());
  int usage_error = 0;
  CPLErrorReset();
  CPLPushErrorHandler(CPLQuietErrorHandler);
  // Given a destination dataset, GDALWarp writes into it and returns that same handle, so dst
  // remains the owner and done must not be closed.
  GDALDatasetH done =
      GDALWarp(nullptr, GDALDataset::ToHandle(dst.get()), 1, &source, options, &usage_error);
  CPLPopErrorHandler();
  // Freed before the result is tested, so that the throw doesn't leak the options.
  GDALWarpAppOptionsFree(options);
  if (!done)
    throw InputError(what + ": cannot be resampled onto the cells (" + CPLGetLastErrorMsg() + ")");
  std::vector<double> values(static_cast<std::size_t>(g.size()));
  // Fills values row by row from the north-west corner. g.index must count the same way: with 10
  // columns, row 2 and column 3, both from 0, is position 23.
  if (dst->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, g.columns, g.rows, values.data(), g.columns,
                                      g.rows, GDT_Float64, 0, 0) != CE_None)
    throw InputError(what + ": cannot be resampled onto the cells (" + CPLGetLastErrorMsg() + ")");

  CellZones z;
  z.source = what;
  std::set<long long> codes;
  for (std::size_t i = 0; i < g.index.size(); ++i) {
    const double v = values[static_cast<std::size_t>(g.index[i])];
    if (std::isnan(v)) {
      // An empty entry is still added, keeping zone[i] in step with cell i.
      z.zone.emplace_back();
      continue;
    }
    const auto c = code_of(v);
    if (!c)
      throw InputError(what + ": the zone of cell " + std::to_string(run.cell_numbers()[i]) +
                       " (record " + std::to_string(run.records()[i]) + ") is " +
                       std::to_string(v) + ", not a whole-number zone code");
    z.zone.push_back(*c);
    codes.insert(*c);
  }
  // Every code of the raster, so that a zone the run does not reach is told.
  GDALRasterBand* band = src->GetRasterBand(1);
  int has_nodata = 0;
  const double nodata = band->GetNoDataValue(&has_nodata);
  std::vector<double> row(static_cast<std::size_t>(src->GetRasterXSize()));
  for (int r = 0; r < src->GetRasterYSize(); ++r) {
    if (band->RasterIO(GF_Read, 0, r, src->GetRasterXSize(), 1, row.data(), src->GetRasterXSize(),
                       1, GDT_Float64, 0, 0) != CE_None)
      throw InputError(what + ": row " + std::to_string(r + 1) + " cannot be read (" +
                       CPLGetLastErrorMsg() + ")");
    for (double v : row) {
      // NaN equals nothing, itself included, so a no-data value of NaN needs isnan instead of ==.
      if ((has_nodata && (v == nodata || (std::isnan(nodata) && std::isnan(v)))) || std::isnan(v))
        continue;
      // A fractional pixel is passed over here, since it would already have thrown if a cell had
      // taken its value.
      if (const auto c = code_of(v)) codes.insert(*c);
    }
  }
  // The set has removed duplicates and iterates in ascending order, which gives the sorted codes.
  z.codes.assign(codes.begin(), codes.end());
  return z;
}

// The codes come from the cells themselves, so unlike a raster, a layer yields no zone without
// cells.
CellZones layer_zones(const RunMaps& run, const std::string& layer) {
  const auto v = run.layer(layer);
  if (!v)
    throw InputError("--zone-layer " + layer + ": " + run.path() +
                     " has no per-cell layer of that name (cell_number, record, subprofiles, "
                     "liner, bottom_layer_type, and land_class for design files of lysim-design)");
  CellZones z;
  z.source = "layer " + layer + " of " + run.path();
  std::set<long long> codes;
  for (std::int32_t c : *v) {
    if (c == maps::kNoDataInt) {
      z.zone.emplace_back();
      continue;
    }
    z.zone.push_back(c);
    codes.insert(c);
  }
  z.codes.assign(codes.begin(), codes.end());
  return z;
}

void write_zone_statistics(const ZoneRequest& q, std::ostream& err) {
  const RunMaps run(q.run_dir);
  // A layer name takes precedence; the raster is used only when it is empty.
  const CellZones z = q.layer.empty() ? raster_zones(run, q.raster) : layer_zones(run, q.layer);
  const std::vector<Period> periods = read_periods(q.periods, run);

  // The cells of each zone.
  std::map<long long, std::vector<std::size_t>> members;
  // Indexing alone creates an empty list, so a zone without cells still gets its rows.
  for (long long c : z.codes) members[c];
  long long outside = 0;
  for (std::size_t i = 0; i < z.zone.size(); ++i) {
    if (z.zone[i])
      members[*z.zone[i]].push_back(i);
    else
      ++outside;
  }
  for (const auto& [code, cells] : members)
    if (cells.empty())
      err << "lysim-stats: zone " << code << " of the " << z.source
          << " holds no cell of the run: its rows have 0 cells and no values\n";
  if (outside > 0)
    err << "lysim-stats: " << outside << (outside == 1 ? " cell" : " cells") << " of the run ("
        << number_text(static_cast<double>(outside) * kCellArea) << " m2) lie in no zone of the "
        << z.source << " (no-data or beyond it) and are in no row\n";

  // Values per period and quantity, then the statistics of each zone.
  ZoneTable t;
  t.source = run.path();
  t.periods = periods;
  for (int k = 0; k < kQuantityCount; ++k)
    if (quantity_fits(k, periods)) t.quantities.push_back(k);
  for (const auto& [code, cells] : members) {
    t.codes.push_back(code);
    // Filled in the map's ascending order of codes, which the row counter below relies on.
    t.stats.emplace_back(periods.size(), std::vector<ZoneStats>(t.quantities.size()));
  }
  for (std::size_t p = 0; p < periods.size(); ++p)
    for (std::size_t k = 0; k < t.quantities.size(); ++k) {
      // Fetched once per period and quantity and shared by all zones; v is indexed by the cell
      // positions in members.
      const std::vector<double> v = period_values(run, t.quantities[k], periods[p]);
      std::size_t row = 0;
      for (const auto& [code, cells] : members) {
        // The row advances before the empty-zone continue, otherwise later zones would land in the
        // wrong row.
        ZoneStats& s = t.stats[row++][p][k];
        s.n = cells.size();
        if (cells.empty()) continue;
        double sum = 0;
        // Starting from a real value, not 0, keeps the minimum of all-positive values right.
        s.min = s.max = v[cells.front()];
        for (std::size_t i : cells) {
          sum += v[i];
          s.min = std::min(s.min, v[i]);
          s.max = std::max(s.max, v[i]);
        }
        s.mean = sum / static_cast<double>(cells.size());
        double dev = 0;
        for (std::size_t i : cells) dev += (v[i] - s.mean) * (v[i] - s.mean);
        // Values 2, 4 and 9 have mean 5 and squared deviations 9 + 1 + 16 = 26, so sd is sqrt(26 /
        // 2), about 3.61. A single cell gets 0, avoiding division by zero.
        s.sd = cells.size() > 1 ? std::sqrt(dev / static_cast<double>(cells.size() - 1)) : 0.0;
      }
    }

  CsvWriter out(q.output);
  out.line("zone,period,quantity,cells,area_m2,mean,min,max,sd");
  for (std::size_t r = 0; r < t.codes.size(); ++r)
    for (std::size_t p = 0; p < periods.size(); ++p)
      for (std::size_t k = 0; k < t.quantities.size(); ++k) {
        const ZoneStats& s = t.stats[r][p][k];
        std::string line = std::to_string(t.codes[r]) + "," + csv_text(periods[p].label) + "," +
                           kQuantityNames[t.quantities[k]] + "," + std::to_string(s.n) + "," +
                           number_text(static_cast<double>(s.n) * kCellArea);
        // Five fields are already in the line; four more follow, blank for an empty zone, so each
        // row matches the nine header columns.
        if (s.n > 0)
          line += "," + number_text(s.mean) + "," + number_text(s.min) + "," + number_text(s.max) +
                  "," + number_text(s.sd);
        else
          line += ",,,,";
        out.line(line);
      }
  if (!q.netcdf.empty()) write_zone_netcdf(q.netcdf, t);
  out.close();
}

}  // namespace lysim::stats
