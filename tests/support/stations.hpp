#pragma once
// Runs whose cells have the weather of several stations, for the tests: the
// stations derived from the example's weather, the example's run folder with
// a station table and an assignment, and the run of one cell alone with its
// station's files named in the run parameter file, which a cell of a
// station run must equal.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "support/case_files.hpp"

namespace lysim::testing {

// A station whose weather is the example's changed by its factors.
struct DerivedStation {
  std::string id;
  double precipitation = 1;  // every day's precipitation and the normals times this
  double temperature = 0;    // deg C added to every day and to the normals
  double solar = 1;          // every day's solar radiation times this
};

// The three climate files of `s` in `dir`, ID_P.DAT, ID_T.DAT and ID_S.DAT
// (title "STATION ID"), derived from the example's; returns their names.
std::array<std::string, 3> write_derived_station(const fs::path& dir, const DerivedStation& s);

// The example's run folder (40 cells, 3 years) whose cells have the weather
// of `stations`: their files in stations/, the table stations.csv and the
// assignment cells.csv, which gives record r station (r - 1) mod
// stations.size() (records named by their cell numbers).
class StationFolder {
 public:
  explicit StationFolder(std::vector<DerivedStation> stations, const fs::path& base = {});
  const fs::path& path() const { return dir_.path(); }
  fs::path file(const std::string& name) const { return dir_.path() / name; }
  // --climate stations.csv --climate-cells cells.csv, as paths.
  std::vector<std::string> options() const;
  const DerivedStation& station_of(int record) const {
    return stations_[static_cast<std::size_t>(record - 1) % stations_.size()];
  }
  const std::vector<DerivedStation>& stations() const { return stations_; }

 private:
  ScratchDir dir_;
  std::vector<DerivedStation> stations_;
};

// Three stations: the example's own weather, a wetter and colder upland and
// a drier and warmer lowland.
std::vector<DerivedStation> three_stations();

// Makes `dir` a run folder of record `record` of the design file `design`
// alone, with the run parameter file `parameters` naming the three climate
// files `climate` (copied into `dir`) in its lines 1 to 3.
void make_single_cell_folder(const fs::path& dir, const fs::path& parameters,
                             const fs::path& design, int record,
                             const std::array<fs::path, 3>& climate);

// The same for the example's record `record` and the three files of `s`.
void make_single_station_folder(const fs::path& dir, int record, const DerivedStation& s);

// Every one of the fourteen outputs of the run in `single` (one cell) is a
// part of the same output of the run in `run`: the cell's lines are those
// of the run of it alone.
void expect_cell_of_run(const fs::path& run, const fs::path& single);

}  // namespace lysim::testing
