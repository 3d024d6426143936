// Coordinate systems: checked and described with GDAL's OGRSpatialReference.
#include "maps/crs.hpp"

#include <cpl_error.h>
#include <ogr_spatialref.h>
#include <ogr_srs_api.h>

#include <memory>

#include "base/errors.hpp"
#include "maps/gdal_errors.hpp"
#include "maps/map_files.hpp"

namespace lysim::maps {
namespace {

// Fills srs from the text and returns an empty string when the maps can use it, otherwise the
// message for the user.
std::string parse(const std::string& text, OGRSpatialReference& srs) {
  QuietGdal quiet;
  if (srs.SetFromUserInput(text.c_str()) != OGRERR_NONE)
    return "'" + text + "' is not a coordinate system GDAL knows (e.g. EPSG:32610)";
  // Has to come before the unit check, because GDAL assumes 1.0 for the linear unit when a system
  // states none.
  if (!srs.IsProjected())
    return "'" + text + "' is not a projected coordinate system: the maps' cells are 250 m";
  // The unit's length in metres: a system in international feet gives 0.3048 and is refused.
  if (srs.GetLinearUnits() != 1.0)
    return "'" + text + "' is not in metres: the maps' cells are 250 m";
  return {};
}

// GDAL allocates the text and the caller must free it with CPLFree, hence the copy into a string
// first. A null text becomes an empty string.
std::string wkt(const OGRSpatialReference& srs, const char* format) {
  char* text = nullptr;
  const char* options[] = {format, nullptr};
  srs.exportToWkt(&text, options);
  std::string s = text ? text : "";
  CPLFree(text);
  return s;
}

}  // namespace

// Makes the same checks as cf_grid_mapping(), but hands the message back instead of throwing it.
std::string coordinate_system_problem(const std::string& crs) {
  OGRSpatialReference srs;
  return parse(crs, srs);
}

CfGridMapping cf_grid_mapping(const std::string& crs) {
  OGRSpatialReference srs;
  if (const std::string problem = parse(crs, srs); !problem.empty()) throw InputError(problem);
  CfGridMapping m;
  m.wkt1 = wkt(srs, "FORMAT=WKT1_GDAL");
  m.wkt2 = wkt(srs, "FORMAT=WKT2_2019");
  // Null when the system has no such node, and a std::string must not be built from null.
  const char* projection = srs.GetAttrValue("PROJECTION");
  const std::string p = projection ? projection : "";
  auto add = [&](const char* name, double v) { m.parameters.emplace_back(name, v); };
  // Returns the parameter in metres or degrees, or the fallback when the system does not state it.
  // For EPSG:32610 the scale factor is 0.9996, the central meridian -123 and the false easting
  // 500000.
  auto parm = [&](const char* name, double fallback) {
    return srs.GetNormProjParm(name, fallback);
  };
  // Other projections are described by their WKT alone (crs_wkt), which GDAL
  // and most CF readers take.
  if (p == SRS_PT_TRANSVERSE_MERCATOR) {
    m.grid_mapping_name = "transverse_mercator";
    add("scale_factor_at_central_meridian", parm(SRS_PP_SCALE_FACTOR, 1.0));
    add("longitude_of_central_meridian", parm(SRS_PP_CENTRAL_MERIDIAN, 0.0));
    add("latitude_of_projection_origin", parm(SRS_PP_LATITUDE_OF_ORIGIN, 0.0));
  }
  // The false origin belongs to a named projection, so it is left out when only the WKT describes
  // the system. The ellipsoid and prime meridian below are added in either case.
  if (!m.grid_mapping_name.empty()) {
    add("false_easting", parm(SRS_PP_FALSE_EASTING, 0.0));
    add("false_northing", parm(SRS_PP_FALSE_NORTHING, 0.0));
  }
  add("semi_major_axis", srs.GetSemiMajor());
  add("inverse_flattening", srs.GetInvFlattening());
  add("longitude_of_prime_meridian", srs.GetPrimeMeridian());
  return m;
}

// Builds the projection again from m.wkt2, so m must come from cf_grid_mapping(). Both vectors are
// resized here, and cell (r, c) is at r * columns + c.
void geographic_centres(const CfGridMapping& m, const MapGrid& g, std::vector<double>& lat,
                        std::vector<double>& lon) {
  OGRSpatialReference projected;
  projected.importFromWkt(m.wkt2.c_str());
  // Fixes the order as x, y whatever the definition says. Without this and the same call on the
  // geographic system, one that lists latitude first would swap the two arrays.
  projected.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  auto release = [](OGRSpatialReference* s) { s->Release(); };
  // The clone belongs to the caller and is given back through Release(). It keeps the projection's
  // own datum, so the transformation only undoes the projection.
  std::unique_ptr<OGRSpatialReference, decltype(release)> geographic(projected.CloneGeogCS(),
                                                                     release);
  if (!geographic) throw InputError("maps: the coordinate system has no geographic one");
  geographic->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);  // longitude, latitude
  auto destroy = [](OGRCoordinateTransformation* c) { OGRCoordinateTransformation::DestroyCT(c); };
  std::unique_ptr<OGRCoordinateTransformation, decltype(destroy)> t(
      OGRCreateCoordinateTransformation(&projected, geographic.get()), destroy);
  if (!t) throw InputError("maps: the cells' coordinates cannot be turned into latitudes");
  const std::size_t columns = static_cast<std::size_t>(g.columns);
  lat.resize(columns * static_cast<std::size_t>(g.rows));
  lon.resize(lat.size());
  for (int r = 0; r < g.rows; ++r) {
    // Transform() works in place: lon holds the eastings and lat the northings of the row until
    // the call turns them into degrees.
    double* x = lon.data() + static_cast<std::size_t>(r) * columns;
    double* y = lat.data() + static_cast<std::size_t>(r) * columns;
    for (std::size_t c = 0; c < columns; ++c) {
      x[c] = g.x_of(static_cast<int>(c));
      y[c] = g.y_of(r);
    }
    // One failed point fails the whole row, and the exception then leaves lat and lon partly
    // converted.
    if (!t->Transform(static_cast<int>(columns), x, y))
      throw InputError("maps: the cells' coordinates cannot be turned into latitudes");
  }
}

}  // namespace lysim::maps
