#pragma once
// Climate-change scenarios by the delta method: a table of monthly changes
// applied to a run's daily weather as it is read, before the checks, so
// that everything derived from the weather follows (the headers' monthly
// normals of the vegetation set-up, the frozen soil's winter radiation, the
// checks of the values and the years).
//
// The table is a CSV file (read with CsvRows) with the header
// `month,precipitation_factor,temperature_offset,solar_factor` and an
// optional `station` column, in any order: twelve rows, months 1 to 12, for
// every station. A row whose station is empty (or a table without the
// column) holds the month of every station that has no row of its own for
// it; a station's own row of a month takes its place. Every station of the
// run must end with all twelve months. The arithmetic is change_climate's
// (input/climate.hpp).
//
// The change is a source wrapping the run's climate source: it gives the
// same stations with their weather changed, says so in its description
// (for the other processes of an MPI run), its files (the table, for the
// journal's fingerprint) and what it changed (for the maps).
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input/climate_source.hpp"

namespace lysim {

inline constexpr const char* kClimateChangeKind = "climate change";
// The role of the table among the source's files.
inline constexpr const char* kClimateChangeRole = "climate-change table";

// The bounds of a table's values: factors from 0 to kMaxClimateFactor,
// offsets (degrees C) from -kMaxTemperatureOffset to kMaxTemperatureOffset.
inline constexpr double kMaxClimateFactor = 10;
inline constexpr double kMaxTemperatureOffset = 30;

// A month's change as the table gives it.
struct MonthChange {
  float precipitation_factor = 1, temperature_offset = 0, solar_factor = 1;
  bool operator==(const MonthChange&) const = default;
};
using MonthRows = std::array<std::optional<MonthChange>, 12>;  // months 1 to 12

class ClimateChangeTable {
 public:
  // Reads and checks the table at `path`: a bad header, a month missing or
  // repeated, a value that is no number or out of its bounds throws one
  // InputError listing every problem (file:line: column: what was expected,
  // what was found).
  explicit ClimateChangeTable(const std::string& path);

  const std::string& path() const { return path_; }
  bool has_station_column() const { return station_column_; }
  // Every row's change is the identity (factors 1, offsets 0).
  bool identity() const { return identity_; }

  // The months of `station` (empty: the station of the three climate
  // files); throws InputError when a month has no row.
  WeatherChange months_of(const std::string& station) const;

  // The problems of the table with the run's stations (`ids`, empty for
  // the one station of the three climate files): a station of the table the
  // run does not have, a station left without some month; empty: none.
  std::vector<std::string> station_problems(const std::vector<std::string>& ids) const;

  // "scenario.csv: precipitation_factor 1.15 1.15 ... ; temperature_offset
  // 2 2 ...; solar_factor 1 1 ..." (per station after the rows without a
  // station: "station SEA: ..."; a month without a row: "-").
  std::string summary() const;

 private:
  std::string path_;
  bool station_column_ = false;
  bool identity_ = true;
  MonthRows common_;                         // the rows without a station
  std::map<std::string, MonthRows> own_;     // the rows of each station
  std::map<std::string, int> station_line_;  // the first line of each
};

// `inner` with its weather changed by the table at `table_path` (read and
// checked now; a table with a station column for the one station of the
// three climate files is refused here, the stations of a table or store
// when the source is checked).
std::unique_ptr<ClimateSource> open_climate_change(std::unique_ptr<ClimateSource> inner,
                                                   const std::string& table_path);

// The same, from the description() of such a source.
std::unique_ptr<ClimateSource> open_climate_change(const ClimateDescription& d);

}  // namespace lysim
