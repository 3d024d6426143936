// Opening a climate source from its description, whatever its kind.
#include "input/climate_source.hpp"

#include "base/errors.hpp"
#include "input/climate_change.hpp"
#include "input/station_files.hpp"
#include "input/station_weather.hpp"

namespace lysim {

// Rebuilds a source from its description by dispatching on the kind string, and makes sources that
// do not override change_weather refuse a change by exception.
void ClimateSource::change_weather(const ClimateDataChange&) {
  throw InputError("the weather of " + description().kind + " cannot be changed");
}

std::unique_ptr<ClimateSource> open_climate_source(const ClimateDescription& d) {
  if (d.kind == kClimateChangeKind) return open_climate_change(d);
  if (d.kind == kStationFilesKind) return open_station_files(d);
  // Two kinds share one opener, which gets the whole description and so can still tell them apart.
  if (d.kind == kStationTableKind || d.kind == kWeatherStoreKind) return open_station_weather(d);
  throw InputError("a climate source of an unknown kind ('" + d.kind + "')");
}

}  // namespace lysim
