// One-band GeoTIFFs of the multi-year means, written with GDAL.
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <memory>

#include "base/errors.hpp"
#include "maps/crs.hpp"
#include "maps/map_files.hpp"

namespace lysim::maps {

void write_geotiff(const std::string& path, const MapGrid& g, const std::vector<float>& values,
                   const std::string& crs, const std::string& description) {
  GDALAllRegister();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
  if (!driver) throw InputError("maps: GDAL has no GeoTIFF driver");
  CPLStringList options;
  options.SetNameValue("COMPRESS", "DEFLATE");
  options.SetNameValue("PREDICTOR", "3");  // floating point
  if (g.columns > 512 || g.rows > 512) options.SetNameValue("TILED", "YES");
  auto close = [](GDALDataset* d) { GDALClose(d); };
  std::unique_ptr<GDALDataset, decltype(close)> ds(
      driver->Create(path.c_str(), g.columns, g.rows, 1, GDT_Float32, options.List()), close);
  if (!ds) throw InputError("maps: " + path + " cannot be written: " + CPLGetLastErrorMsg());
  double transform[6] = {g.west, kCellSize, 0, g.north, 0, -kCellSize};
  ds->SetGeoTransform(transform);
  if (!crs.empty()) {
    OGRSpatialReference srs;
    srs.SetFromUserInput(crs.c_str());
    ds->SetSpatialRef(&srs);
  }
  GDALRasterBand* band = ds->GetRasterBand(1);
  band->SetNoDataValue(kNoData);
  band->SetDescription(description.c_str());
  band->SetUnitType("mm");
  if (band->RasterIO(GF_Write, 0, 0, g.columns, g.rows, const_cast<float*>(values.data()),
                     g.columns, g.rows, GDT_Float32, 0, 0) != CE_None)
    throw InputError("maps: writing " + path + " failed: " + CPLGetLastErrorMsg());
  CPLErrorReset();
  ds.reset();  // closing writes the last blocks
  if (CPLGetLastErrorType() == CE_Failure)
    throw InputError("maps: writing " + path + " failed: " + CPLGetLastErrorMsg());
}

}  // namespace lysim::maps
