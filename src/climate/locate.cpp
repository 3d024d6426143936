// Cells to grid cells through a coordinate transformation.
#include "climate/locate.hpp"

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "base/errors.hpp"

namespace lysim::climate {
namespace {

// Places design cells on a climate grid and turns grid cells back into longitude and latitude.
// Both directions build two coordinate systems with easting first, create a transformation between
// them, and transform x and y arrays in place before reading the result. Unusable coordinate
// systems end in an InputError, while single cells that cannot be placed are collected as problems
// so that the rest still get an answer. This guard silences GDAL's own error output for a scope,
// and its destructor restores the previous handler even when an exception leaves the function.
struct QuietGdal {
  QuietGdal() { CPLPushErrorHandler(CPLQuietErrorHandler); }
  ~QuietGdal() { CPLPopErrorHandler(); }
  QuietGdal(const QuietGdal&) = delete;
  QuietGdal& operator=(const QuietGdal&) = delete;
};

// GDAL creates the transformation, so it goes back through GDAL's own DestroyCT instead of a plain
// delete.
struct TransformFree {
  void operator()(OGRCoordinateTransformation* t) const {
    OGRCoordinateTransformation::DestroyCT(t);
  }
};
using Transform = std::unique_ptr<OGRCoordinateTransformation, TransformFree>;

// Easting (longitude) first, whatever the system's own axis order.
OGRSpatialReference srs_from(const std::string& text, bool wkt) {
  OGRSpatialReference s;
  // WKT from a grid is parsed strictly as WKT; text from the user may take any form GDAL accepts,
  // such as EPSG:32610.
  const OGRErr e = wkt ? s.importFromWkt(text.c_str()) : s.SetFromUserInput(text.c_str());
  if (e != OGRERR_NONE) throw InputError("'" + text + "' is not a coordinate system GDAL knows");
  // EPSG:4326 officially puts latitude first, so without this a longitude of -122 in the x array
  // would be taken for a latitude.
  s.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return s;
}

Transform transform(const OGRSpatialReference& from, const OGRSpatialReference& to) {
  Transform t(OGRCreateCoordinateTransformation(&from, &to));
  if (!t)
    throw InputError("no coordinate transformation between the cells' and the grid's systems");
  return t;
}

std::string wkt2(const OGRSpatialReference& srs) {
  char* wkt = nullptr;
  const char* options[] = {"FORMAT=WKT2_2019", nullptr};
  std::string text;
  // The export allocates the buffer, which is freed below on failure too; a failed export gives an
  // empty text.
  if (srs.exportToWkt(&wkt, options) == OGRERR_NONE && wkt) text = wkt;
  CPLFree(wkt);
  return text;
}

std::string num(double v) {
  char b[32];
  // Seven significant digits: 551234.56 becomes 551234.6.
  std::snprintf(b, sizeof b, "%.7g", v);
  return b;
}

}  // namespace

std::string file_crs(const std::string& path, const std::string& variable) {
  // The static initialiser runs once, at the first call, so the drivers are registered before the
  // open below and not again.
  static const bool registered = [] {
    GDALAllRegister();
    return true;
  }();
  (void)registered;
  QuietGdal quiet;
  // The quotes keep a colon inside the path from being read as the separator before the variable.
  const std::string name = "NETCDF:\"" + path + "\":" + variable;
  GDALDatasetH ds =
      GDALOpenEx(name.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  if (!ds) return {};
  const OGRSpatialReferenceH srs = GDALGetSpatialRef(ds);
  // The dataset owns srs, so its text must be taken before GDALClose.
  std::string text = srs ? wkt2(*OGRSpatialReference::FromHandle(srs)) : "";
  GDALClose(ds);
  return text;
}

std::string wgs84_crs() {
  OGRSpatialReference srs;
  srs.importFromEPSG(4326);
  return wkt2(srs);
}

std::string crs_problem(const std::string& crs) {
  QuietGdal quiet;
  OGRSpatialReference s;
  // The same parser as srs_from uses for the cells' system, so a text accepted here is also
  // accepted there.
  if (s.SetFromUserInput(crs.c_str()) != OGRERR_NONE)
    return "'" + crs + "' is not a coordinate system GDAL knows (e.g. EPSG:32610)";
  return {};
}

std::vector<long long> locate_cells(std::span<const DesignCell> cells, const std::string& cells_crs,
                                    const GridInput& grid, Problems& p) {
  QuietGdal quiet;
  const OGRSpatialReference from = srs_from(cells_crs, false);
  const OGRSpatialReference to = srs_from(grid.crs(), true);
  const Transform t = transform(from, to);
  const long nx = static_cast<long>(grid.x().centre.size());
  // Cells start as not found, so the branches that report a problem can simply move on.
  std::vector<long long> found(cells.size(), -1);
  // Batches bound the size of the buffers and keep the count within Transform's int: 150,000 cells
  // go as 65,536, 65,536 and 18,928.
  constexpr std::size_t kBatch = 1 << 16;
  std::vector<double> x, y;
  std::vector<int> ok;
  for (std::size_t b = 0; b < cells.size(); b += kBatch) {
    const std::size_t n = std::min(kBatch, cells.size() - b);
    x.resize(n);
    y.resize(n);
    // Flags are cleared for each batch, so none from the batch before can pass for a success.
    ok.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      x[i] = cells[b + i].x;
      y[i] = cells[b + i].y;
    }
    t->Transform(static_cast<int>(n), x.data(), y.data(), nullptr, ok.data());
    for (std::size_t i = 0; i < n; ++i) {
      const DesignCell& c = cells[b + i];
      const std::string cell = "cell " + std::to_string(c.number) + " (line " +
                               std::to_string(c.line) + ", x " + num(c.x) + ", y " + num(c.y) + ")";
      // Tested before the axis lookup, so that find only gets finite coordinates.
      if (!ok[i] || !std::isfinite(x[i]) || !std::isfinite(y[i])) {
        p.add(cell + ": cannot be transformed into the grid's coordinate system");
        continue;
      }
      const long ix = grid.x().find(x[i]), iy = grid.y().find(y[i]);
      if (ix < 0 || iy < 0) {
        p.add(cell + " lies at " + grid.x().name + " " + num(x[i]) + ", " + grid.y().name + " " +
              num(y[i]) + ", outside the grid of " + grid.where() + " (" + grid.x().name + " " +
              num(grid.x().minimum()) + " to " + num(grid.x().maximum()) + ", " + grid.y().name +
              " " + num(grid.y().minimum()) + " to " + num(grid.y().maximum()) + ")");
        continue;
      }
      // With 100 columns, row 2 and column 5 give 205. Widening before the product keeps it from
      // overflowing where long has 32 bits.
      found[b + i] = static_cast<long long>(iy) * nx + ix;
    }
  }
  return found;
}

std::vector<std::pair<double, double>> grid_cell_centres(const GridInput& grid,
                                                         std::span<const long long> cells) {
  QuietGdal quiet;
  const OGRSpatialReference from = srs_from(grid.crs(), true);
  OGRSpatialReference wgs84;
  wgs84.importFromEPSG(4326);
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  const Transform t = transform(from, wgs84);
  const long nx = static_cast<long>(grid.x().centre.size());
  std::vector<double> x(cells.size()), y(cells.size());
  std::vector<int> ok(cells.size(), 0);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Undoes the numbering of locate_cells: with 100 columns, 205 gives column 5 and row 2. The
    // entries must be real cell numbers; the -1 of a cell outside the grid is not one.
    x[i] = grid.x().centre[static_cast<std::size_t>(cells[i] % nx)];
    y[i] = grid.y().centre[static_cast<std::size_t>(cells[i] / nx)];
  }
  if (!cells.empty())
    t->Transform(static_cast<int>(cells.size()), x.data(), y.data(), nullptr, ok.data());
  std::vector<std::pair<double, double>> r(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    double lon = x[i];
    // Brings longitudes counted from 0 to 360 into the -180 to 180 range: 237.5 becomes -122.5,
    // and 180 itself stays.
    if (lon > 180) lon -= 360;
    // A point that failed still takes its place, as 0, 0, so the results line up with the input
    // cells.
    r[i] = ok[i] ? std::pair{lon, y[i]} : std::pair{0.0, 0.0};
  }
  return r;
}

}  // namespace lysim::climate
