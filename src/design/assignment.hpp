#pragma once
// The assignment of the design file's cells to climate stations, written
// by lysim-design beside the design file (`cell,station`, the file a run
// takes with --climate-cells): each cell gets the station nearest to its
// centre (Thiessen polygons, in the class raster's coordinate system), or
// the station whose number a zone raster holds at its centre.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "design/raster.hpp"
#include "design/tables.hpp"

namespace lysim::builder {

class StationAssigner {
 public:
  // The stations of a station table (station, x, y) for the nearest
  // station, in the coordinate system of the class raster.
  static std::unique_ptr<StationAssigner> nearest(const std::string& stations_table);
  // The stations of a zone raster: each whole number it holds is a station
  // identifier; the raster is georeferenced in the class raster's system
  // (any grid: its cell that holds a cell's centre gives the station).
  static std::unique_ptr<StationAssigner> zones(const std::string& raster, const Raster& classes);
  virtual ~StationAssigner() = default;

  // The station of the cell centred at (x, y); empty, with `problem` set
  // ("outside the zone raster"), when it has none.
  virtual std::string station(double x, double y, std::string& problem) = 0;
  // What the stations are, for the summary ("the nearest of the 4 stations
  // of stations.csv").
  virtual std::string source() const = 0;
  // The files read (for the check that no output is one of them).
  virtual std::vector<std::string> files() const = 0;
};

// A line `cell,station` of the assignment (the identifier quoted when it
// holds a comma, a quote or a blank at either end).
std::string assignment_line(int cell, const std::string& station);

}  // namespace lysim::builder
