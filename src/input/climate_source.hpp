#pragma once
// Where the weather of a run's cells comes from. The run holds one climate
// source; before each cell it asks the source for that cell's weather and
// hands it to the cell's simulation, which reads nothing else of the
// climate. Every kind of source gives a cell the same thing, the weather of
// one station (ClimateData); the kinds differ in where they find it. The
// first kind is the three climate files of the run parameter file
// (input/station_files.hpp), the weather of one station for every cell.
//
// A new kind of weather is a class of its own in input/ deriving from
// ClimateSource, its line in open_climate_source (climate_source.cpp), and
// the option that makes the program choose it (cli/).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/climate.hpp"

namespace lysim {

// A file the weather of a run is read from. The journal of the run keeps its
// size and content hash, so that a resume with the file changed is refused.
struct ClimateFile {
  std::string role;  // "precipitation file"
  std::string name;  // as the run names it ("SEA_P.DAT")
  std::string path;  // as it is opened
};

// What a climate source is, as another process of the run needs it to open
// the same source (the start message of an MPI run carries it).
struct ClimateDescription {
  std::string kind;                 // "station files"
  std::vector<std::string> values;  // what the kind needs, in its own order
};

// The cell whose weather is asked for.
struct ClimateCell {
  int cell = 0;    // its place in the run, from 1
  int record = 0;  // the number of its record in the soil and design file
};

// A change of the weather as it is read (a climate-change scenario,
// input/climate_change.hpp): called on each station's weather once, right
// after its files are read and before any check, with the station's
// identifier (empty for the one station of the three climate files).
// Called from several threads at once.
using ClimateDataChange = std::function<void(ClimateData& weather, const std::string& station)>;

class ClimateSource {
 public:
  virtual ~ClimateSource() = default;

  virtual ClimateDescription description() const = 0;

  // The files the weather is read from, in a fixed order.
  virtual std::vector<ClimateFile> files() const = 0;

  // The checks of the whole source before the first cell, for a run of
  // `year_count` years: throws one InputError listing every problem (file,
  // line, columns, what is allowed and what was found); returns the
  // warnings.
  virtual std::vector<std::string> check(int year_count) const = 0;

  // The name of the station, for the maps' attributes; when the cells have
  // the weather of several (station_count() > 1), what they are ("384
  // stations of stations.csv").
  virtual std::string station_title() const = 0;

  // The stations that give the cells their weather.
  virtual int station_count() const { return 1; }

  // What reading the weather took, for the run's summary (stations loaded,
  // memory held); empty: nothing to say.
  virtual std::string usage() const { return {}; }

  // The identifiers of the stations, in their order; empty: the one
  // station of the three climate files, which has none.
  virtual std::vector<std::string> station_ids() const { return {}; }

  // From now on every station's weather is changed by `change` as it is
  // read (the weather read already too). Called once, before the first
  // check or cell. A source that cannot be changed throws InputError.
  virtual void change_weather(const ClimateDataChange& change);

  // What the weather was changed by, for the maps' attributes ("scenario.csv:
  // precipitation_factor 1.15 ..."); empty: the weather as read.
  virtual std::string weather_change() const { return {}; }

  // The weather of `cell`, held by the caller while the cell runs. Called
  // from the run's workers at once: safe from several threads. Throws
  // InputError when the weather cannot be had.
  virtual std::shared_ptr<const ClimateData> weather(const ClimateCell& cell) const = 0;
};

// Opens the source that `d` describes (description() of a source of
// another process). An unknown kind throws InputError.
std::unique_ptr<ClimateSource> open_climate_source(const ClimateDescription& d);

}  // namespace lysim
