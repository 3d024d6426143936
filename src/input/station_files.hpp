#pragma once
// The weather of one station for every cell: the three climate files that
// the run parameter file names (precipitation, mean air temperature, solar
// radiation), read once before the run.
#include <memory>
#include <string>

#include "input/climate_source.hpp"
#include "state/run_parameters.hpp"

namespace lysim {

inline constexpr const char* kStationFilesKind = "station files";

// The three files of the run parameter file of `p`, in the run folder `dir`:
// loaded and parsed at once (a missing or bad file throws InputError naming
// it), checked with the whole-file checks by check().
std::unique_ptr<ClimateSource> open_station_files(const RunParameters& p, const std::string& dir);

// The same files again, from the description() of such a source.
std::unique_ptr<ClimateSource> open_station_files(const ClimateDescription& d);

}  // namespace lysim
