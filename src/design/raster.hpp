#pragma once
// Rasters of the design builder, read with GDAL: band 1, row by row from the
// north, its no-data value, its grid (origin, cell size) and its coordinate
// reference system, from which each cell's latitude is derived.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class GDALDataset;
class GDALRasterBand;
class OGRCoordinateTransformation;

namespace lysim::builder {

class Raster {
 public:
  // Opens `path` (any raster GDAL reads); `role` names it in messages
  // ("class raster"). Throws InputError when it cannot be read.
  Raster(const std::string& path, const std::string& role);
  ~Raster();
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;

  const std::string& path() const { return path_; }
  // The files GDAL reads for it: the raster and its side files (a world
  // file, .aux.xml, .prj, overviews).
  std::vector<std::string> files() const;
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  bool has_crs() const;

  // Row `row` (0 = north) of band 1 into `values` (resized to columns()).
  void read_row(int row, std::vector<double>& values) const;
  // A cell without a value: the band's no-data value, or not a number.
  bool is_nodata(double v) const;

  // Requires a north-up grid of 250 m cells in a projected CRS in metres (or
  // of 250 map units without a CRS); else InputError saying how to resample.
  void require_design_grid() const;
  // Requires the grid of `other` (size, origin, cell size, CRS).
  void require_same_grid(const Raster& other) const;
  // Requires georeferencing, and the CRS of `other` when both have one.
  void require_same_crs(const Raster& other) const;

  // The cell (row, column, 0-based) that holds the point (x, y) of the
  // raster's coordinates, or none outside the raster.
  std::optional<std::pair<int, int>> cell_at(double x, double y) const;

  // Centre of cell (row, column), 0-based, in the raster's coordinates.
  double centre_x(int column) const { return gt_[0] + (column + 0.5) * gt_[1]; }
  double centre_y(int row) const { return gt_[3] + (row + 0.5) * gt_[5]; }

  // Latitudes (degrees) of the centres of `row` through the CRS; InputError
  // when the CRS cannot be transformed to geographic coordinates.
  void row_latitudes(int row, std::vector<double>& latitudes) const;

 private:
  std::string path_, role_;
  GDALDataset* ds_ = nullptr;
  GDALRasterBand* band_ = nullptr;
  int columns_ = 0, rows_ = 0;
  std::array<double, 6> gt_{};
  bool has_gt_ = false;
  std::optional<double> nodata_;
  std::unique_ptr<OGRCoordinateTransformation> to_geographic_;
  bool geographic_ = false;
};

}  // namespace lysim::builder
