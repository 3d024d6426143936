// GeoTIFFs of the maps, written with GDAL: one band of a multi-year mean, or
// integer bands of what each cell is.
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <memory>

#include "base/errors.hpp"
#include "maps/crs.hpp"
#include "maps/gdal_errors.hpp"
#include "maps/map_files.hpp"

namespace lysim::maps {

namespace {

using GdalDataset = std::unique_ptr<GDALDataset, void (*)(GDALDataset*)>;

// A new GeoTIFF of the grid: `bands` bands of `type`, the lattice's
// geotransform, the CRS when given, no-data -9999 (one value for all bands).
GdalDataset create_geotiff(const std::string& path, const MapGrid& g, int bands, GDALDataType type,
                           const std::string& crs) {
  // The driver manager finds no GTiff driver until the drivers are registered. Registering again
  // for each file does no harm.
  GDALAllRegister();
  // GDAL's messages go into the InputError, not onto standard error.
  QuietGdal quiet;
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
  if (!driver) throw InputError("maps: GDAL has no GeoTIFF driver");
  CPLStringList options;
  options.SetNameValue("COMPRESS", "DEFLATE");
  // Predictor 3 is defined for floating-point samples only, so the integer bands take 2. Both
  // store differences between neighbouring cells, which DEFLATE packs better than the plain
  // values.
  options.SetNameValue("PREDICTOR", type == GDT_Float32 ? "3" : "2");  // floating point, integers
  // A grid of 512 by 512 still goes out in strips; 513 columns or rows turn tiles on.
  if (g.columns > 512 || g.rows > 512) options.SetNameValue("TILED", "YES");
  // The deleter closes the dataset on every way out, including an InputError thrown while the
  // bands are being written.
  GdalDataset ds(driver->Create(path.c_str(), g.columns, g.rows, bands, type, options.List()),
                 [](GDALDataset* d) { GDALClose(d); });
  if (!ds) throw InputError("maps: " + path + " cannot be written: " + CPLGetLastErrorMsg());
  // GDAL's order is west edge, cell width, rotation, north edge, rotation, cell height. The height
  // is negative because rows run south from the north edge. The edges are outer edges, not
  // centres: with west at 552000, the centres of column 0 lie at 552125.
  double transform[6] = {g.west, kCellSize, 0, g.north, 0, -kCellSize};
  ds->SetGeoTransform(transform);
  if (!crs.empty()) {
    OGRSpatialReference srs;
    srs.SetFromUserInput(crs.c_str());
    ds->SetSpatialRef(&srs);
  }
  for (int b = 1; b <= bands; ++b) ds->GetRasterBand(b)->SetNoDataValue(kNoData);
  return ds;
}

// Writes the whole of band b, counted from 1. The buffer must hold g.columns * g.rows numbers of
// exactly `type`, row by row from the north-west corner; the two zero spacings tell GDAL that they
// are packed without gaps.
void write_band(GDALDataset& ds, int b, const MapGrid& g, void* values, GDALDataType type,
                const std::string& path) {
  if (ds.GetRasterBand(b)->RasterIO(GF_Write, 0, 0, g.columns, g.rows, values, g.columns, g.rows,
                                    type, 0, 0) != CE_None)
    throw InputError("maps: writing " + path + " failed: " + CPLGetLastErrorMsg());
}

// Blocks still in GDAL's cache reach the disk only on closing, so a full disk may first show here.
// The deleter returns nothing, which leaves GDAL's error state as the sign of failure; it is
// cleared first so that an older error is not taken for one of this closing. Afterwards `ds` is
// null.
void close_geotiff(GdalDataset& ds, const std::string& path) {
  CPLErrorReset();
  ds.reset();  // closing writes the last blocks
  // A warning raised while closing does not fail the file.
  if (CPLGetLastErrorType() == CE_Failure)
    throw InputError("maps: writing " + path + " failed: " + CPLGetLastErrorMsg());
}

// The dataset's item of what the weather was changed by, when it was.
void set_climate_change(GDALDataset& ds, const std::string& climate_change) {
  if (!climate_change.empty()) ds.SetMetadataItem("CLIMATE_CHANGE", climate_change.c_str());
}

}  // namespace

void write_geotiff(const std::string& path, const MapGrid& g, const std::vector<float>& values,
                   const std::string& crs, const std::string& description,
                   const std::string& climate_change) {
  GdalDataset ds = create_geotiff(path, g, 1, GDT_Float32, crs);
  set_climate_change(*ds, climate_change);
  GDALRasterBand* band = ds->GetRasterBand(1);
  band->SetDescription(description.c_str());
  band->SetUnitType("mm");
  // RasterIO takes a non-const pointer for reading and writing alike; with GF_Write the values are
  // only read, so the cast changes nothing.
  write_band(*ds, 1, g, const_cast<float*>(values.data()), GDT_Float32, path);
  close_geotiff(ds, path);
}

namespace {

// `type` must name the element type of Layer::values, because the data go on as an untyped pointer
// and the compiler cannot check the match: GDT_Int32 for GeotiffLayer, GDT_Float32 for
// GeotiffBand.
template <class Layer>
void write_bands(const std::string& path, const MapGrid& g, const std::vector<Layer>& layers,
                 const std::string& crs, GDALDataType type,
                 const std::string& climate_change = {}) {
  GdalDataset ds = create_geotiff(path, g, static_cast<int>(layers.size()), type, crs);
  set_climate_change(*ds, climate_change);
  for (std::size_t i = 0; i < layers.size(); ++i) {
    // GDAL counts bands from 1, so layers[0] becomes band 1.
    const int b = static_cast<int>(i) + 1;
    ds->GetRasterBand(b)->SetDescription(layers[i].description.c_str());
    write_band(*ds, b, g, const_cast<void*>(static_cast<const void*>(layers[i].values.data())),
               type, path);
  }
  close_geotiff(ds, path);
}

}  // namespace

void write_geotiff_layers(const std::string& path, const MapGrid& g,
                          const std::vector<GeotiffLayer>& layers, const std::string& crs,
                          const std::string& climate_change) {
  write_bands(path, g, layers, crs, GDT_Int32, climate_change);
}

void write_geotiff_bands(const std::string& path, const MapGrid& g,
                         const std::vector<GeotiffBand>& bands, const std::string& crs) {
  write_bands(path, g, bands, crs, GDT_Float32);
}

}  // namespace lysim::maps
