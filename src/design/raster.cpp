// Rasters of the design builder, read with GDAL.
#include "design/raster.hpp"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <mutex>

#include "base/errors.hpp"
#include "design/builder.hpp"
#include "design/value_text.hpp"
#include "maps/gdal_errors.hpp"
#include "state/grid.hpp"

namespace lysim::builder {
namespace {

// GDAL can open nothing before its drivers are registered. The once_flag lets each Raster ask for
// this, from several threads too, while the work is done a single time.
void register_drivers() {
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
}

using maps::gdal_message;
using maps::QuietGdal;

// The hint uses mode resampling, which takes the most frequent code in the new cell. Averaging
// would make up codes: classes 2 and 4 would give 3, a different class.
std::string resample_hint(const std::string& path) {
  return "resample it with 'gdalwarp -tr 250 250 -r mode " + path + " classes_250m.tif'";
}

}  // namespace

// A constructor that throws does not get its destructor run, so each failure after the dataset is
// open must close ds_ by hand before throwing.
Raster::Raster(const std::string& path, const std::string& role) : path_(path), role_(role) {
  register_drivers();
  QuietGdal quiet;
  ds_ = GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY);
  if (ds_ == nullptr)
    throw InputError(role + " " + path + ": cannot be read as a raster (" + gdal_message() + ")");
  if (ds_->GetRasterCount() < 1) {
    GDALClose(ds_);
    throw InputError(role + " " + path + ": holds no raster band");
  }
  band_ = ds_->GetRasterBand(1);
  columns_ = ds_->GetRasterXSize();
  rows_ = ds_->GetRasterYSize();
  // A raster without georeferencing still opens; the methods that depend on the grid test has_gt_.
  // The six terms are the origin x, cell width, row rotation, origin y, column rotation and cell
  // height, the height being negative when rows run southward.
  has_gt_ = ds_->GetGeoTransform(gt_.data()) == CE_None;
  int has_nodata = 0;
  const double nd = band_->GetNoDataValue(&has_nodata);
  if (has_nodata) nodata_ = nd;

  // Leaves one of three states: geographic_ set, where y already is the latitude; to_geographic_
  // set, for other reference systems; or neither, which has_crs() reports as no reference system.
  const OGRSpatialReference* srs = ds_->GetSpatialRef();
  if (srs != nullptr && !srs->IsEmpty()) {
    geographic_ = srs->IsGeographic();
    if (!geographic_) {
      OGRSpatialReference from(*srs);
      // Fixes the order as x then y, and longitude then latitude, on both sides. Some reference
      // systems define latitude or northing first, and row_latitudes would then pass swapped
      // coordinates or read longitudes as latitudes.
      from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
      std::unique_ptr<OGRSpatialReference> geo(from.CloneGeogCS());
      if (geo) {
        geo->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        to_geographic_.reset(OGRCreateCoordinateTransformation(&from, geo.get()));
      }
      if (!to_geographic_) {
        GDALClose(ds_);
        throw InputError(role + " " + path +
                         ": its coordinate reference system cannot be transformed to latitude "
                         "and longitude (" +
                         gdal_message() + ")");
      }
    }
  }
}

Raster::~Raster() {
  // Closing the dataset also ends band_, which belongs to it and must not be freed separately.
  if (ds_ != nullptr) GDALClose(ds_);
}

bool Raster::has_crs() const { return geographic_ || to_geographic_ != nullptr; }

void Raster::read_row(int row, std::vector<double>& values) const {
  values.resize(static_cast<std::size_t>(columns_));
  QuietGdal quiet;
  // GDAL converts the band's own type to double while reading, so integer class codes of up to 32
  // bits arrive exactly.
  if (band_->RasterIO(GF_Read, 0, row, columns_, 1, values.data(), columns_, 1, GDT_Float64, 0, 0,
                      nullptr) != CE_None)
    throw InputError(role_ + " " + path_ + ": row " + std::to_string(row + 1) +
                     " cannot be read (" + gdal_message() + ")");
}

std::vector<std::string> Raster::files() const {
  std::vector<std::string> names;
  char** list = ds_->GetFileList();
  for (char** f = list; f != nullptr && *f != nullptr; ++f) names.emplace_back(*f);
  // GDAL hands the list over to the caller; the names are copied into strings before it is freed.
  CSLDestroy(list);
  return names;
}

// NaN equals nothing, itself included, so it needs its own test even where the band's no-data
// value is NaN.
bool Raster::is_nodata(double v) const { return std::isnan(v) || (nodata_ && v == *nodata_); }

void Raster::require_design_grid() const {
  const std::string at = role_ + " " + path_ + ": ";
  if (!has_gt_)
    throw InputError(at +
                     "no georeferencing: the cell size and the cell coordinates are unknown; "
                     "give it a grid, e.g. with 'gdal_translate -a_ullr' or a world file");
  // centre_x and centre_y leave out the two rotation terms, so on a rotated grid they would give
  // wrong places.
  if (gt_[2] != 0.0 || gt_[4] != 0.0)
    throw InputError(at +
                     "the grid is rotated; warp it north-up with 'gdalwarp -tr 250 250 -r mode " +
                     path_ + " classes_250m.tif'");
  if (gt_[5] >= 0.0)
    throw InputError(at +
                     "the first row is not the northern one; warp it north-up with 'gdalwarp -tr "
                     "250 250 -r mode " +
                     path_ + " classes_250m.tif'");
  if (geographic_)
    throw InputError(at + "cells of " + value_text(gt_[1]) + " x " + value_text(-gt_[5]) +
                     " degrees; the soil and design file needs 250 m cells in a projected "
                     "coordinate system: warp it with 'gdalwarp -t_srs EPSG:<your UTM zone> -tr "
                     "250 250 -r mode " +
                     path_ + " classes_250m.tif'");
  // Metres per map unit; without a reference system the units are taken as metres.
  double metres = 1.0;
  std::string units = "m";
  if (has_crs()) {
    const OGRSpatialReference* srs = ds_->GetSpatialRef();
    const char* name = nullptr;
    metres = srs->GetLinearUnits(&name);
    if (metres != 1.0 && name != nullptr)
      units = std::string(name) + " (" + value_text(metres) + " m)";
  }
  // Both sizes are compared in metres. With a foot of 0.3048 m, cells of 820.21 units come to
  // 250.000008 m, which is 0.000008 m off and beyond the tolerance. A negative cell width, a grid
  // mirrored east to west, fails here as well.
  const double dx = gt_[1] * metres, dy = -gt_[5] * metres;
  constexpr double kTolerance = 1e-6;  // m
  if (std::fabs(dx - kCellSize) > kTolerance || std::fabs(dy - kCellSize) > kTolerance)
    throw InputError(at + "cells of " + value_text(gt_[1]) + " x " + value_text(-gt_[5]) + " " +
                     units +
                     "; the soil and design file needs 250 m cells: " + resample_hint(path_));
}

void Raster::require_same_grid(const Raster& other) const {
  const std::string at = role_ + " " + path_ + ": ";
  if (columns_ != other.columns_ || rows_ != other.rows_)
    throw InputError(at + std::to_string(columns_) + " x " + std::to_string(rows_) +
                     " cells; the class raster " + other.path_ + " has " +
                     std::to_string(other.columns_) + " x " + std::to_string(other.rows_) +
                     ": warp it onto the class raster's grid with 'gdalwarp -te <xmin ymin xmax "
                     "ymax> -tr 250 250'");
  // The tolerance grows with the term compared, to absorb rounding in stored origins. With 250 m
  // cells it is 2.5e-7 x (1 + |term|): about 0.125 for an origin of 500000, but about 0.00006 for
  // a cell size of 250.
  bool same = has_gt_ == other.has_gt_;
  for (int i = 0; i < 6 && same; ++i)
    same = std::fabs(gt_[static_cast<std::size_t>(i)] - other.gt_[static_cast<std::size_t>(i)]) <=
           1e-9 * kCellSize * (1.0 + std::fabs(other.gt_[static_cast<std::size_t>(i)]));
  if (!same)
    throw InputError(at + "its grid (origin " + value_text(gt_[0]) + ", " + value_text(gt_[3]) +
                     ", cells " + value_text(gt_[1]) + " x " + value_text(-gt_[5]) +
                     ") is not the grid of the class raster " + other.path_ + " (origin " +
                     value_text(other.gt_[0]) + ", " + value_text(other.gt_[3]) + ", cells " +
                     value_text(other.gt_[1]) + " x " + value_text(-other.gt_[5]) + ")");
  require_same_crs(other);
}

// When one of the two has no reference system there is nothing to compare, and its coordinates are
// taken to be in the system of the other.
void Raster::require_same_crs(const Raster& other) const {
  const std::string at = role_ + " " + path_ + ": ";
  if (!has_gt_)
    throw InputError(at +
                     "no georeferencing: where its cells lie is unknown; give it a grid, "
                     "e.g. with 'gdal_translate -a_ullr' or a world file");
  if (has_crs() && other.has_crs() && !ds_->GetSpatialRef()->IsSame(other.ds_->GetSpatialRef()))
    throw InputError(at + "its coordinate reference system is not that of the class raster " +
                     other.path_);
}

// Inverts all six terms, so unlike the centre methods it also works on rotated or south-up grids
// and with any cell size.
std::optional<std::pair<int, int>> Raster::cell_at(double x, double y) const {
  double inverse[6];
  if (!has_gt_ || !GDALInvGeoTransform(const_cast<double*>(gt_.data()), inverse))
    return std::nullopt;
  // Floor and not a cast: a point just west of the raster, at column -0.3, must become -1 and be
  // refused, where a cast would give 0. A point on the edge between two cells goes to the higher
  // index.
  const double column = std::floor(inverse[0] + inverse[1] * x + inverse[2] * y);
  const double row = std::floor(inverse[3] + inverse[4] * x + inverse[5] * y);
  // Compared as doubles before the cast, since a far-off point could exceed the range of int.
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return std::nullopt;
  return std::pair{static_cast<int>(row), static_cast<int>(column)};
}

// Without a reference system the result is the plain y coordinate and no latitude, so a caller
// must ask has_crs() first.
void Raster::row_latitudes(int row, std::vector<double>& latitudes) const {
  const std::size_t n = static_cast<std::size_t>(columns_);
  latitudes.assign(n, centre_y(row));
  if (geographic_ || !to_geographic_) return;
  std::vector<double> x(n);
  for (std::size_t c = 0; c < n; ++c) x[c] = centre_x(static_cast<int>(c));
  std::vector<int> ok(n, 0);
  QuietGdal quiet;
  // Transforms in place: `latitudes` goes in holding y and comes out holding latitudes, while the
  // longitudes left in x are dropped. Each column is transformed because latitude can vary along a
  // row of a projected grid. Success is judged point by point from `ok`, so the message can name
  // the failing cell.
  to_geographic_->Transform(static_cast<int>(n), x.data(), latitudes.data(), nullptr, ok.data());
  for (std::size_t c = 0; c < n; ++c)
    if (!ok[c] || !std::isfinite(latitudes[c]))
      throw InputError(role_ + " " + path_ + ": row " + std::to_string(row + 1) + ", column " +
                       std::to_string(c + 1) +
                       ": the cell centre cannot be transformed to a latitude (" + gdal_message() +
                       ")");
}

}  // namespace lysim::builder
