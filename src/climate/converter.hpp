#pragma once
// lysim-climate's conversion: gridded daily weather (CF NetCDF) to a weather
// store of the grid cells the cells of a design file lie in, and the
// assignment of every cell to its station.
#include <cstddef>
#include <string>
#include <vector>

#include "climate/grid_input.hpp"

namespace lysim::climate {

inline constexpr const char* kStoreFile = "climate.nc";
inline constexpr const char* kAssignmentFile = "climate-cells.csv";

struct ConvertRequest {
  std::string design;  // the soil and design file
  std::string crs;     // of its coordinates
  std::string output;  // folder of climate.nc and climate-cells.csv
  InputRequest precipitation, temperature, solar;
  // Daily minimum and maximum temperature in place of the mean (their mean
  // is taken) when min_max is set.
  bool min_max = false;
  InputRequest minimum, maximum;
  int first_year = 0, last_year = 0;             // 0: every whole year of the data
  std::size_t memory = std::size_t{1024} << 20;  // bytes of working memory, about
  std::string history;                           // program and command line
};

struct ConvertSummary {
  std::size_t cells = 0, stations = 0;
  int first_year = 0, last_year = 0;
  std::vector<std::string> notes;  // inputs, units, days left out
  std::string store, assignment;   // the files written
  std::size_t slabs = 0, batches = 0;
};

// Reads, checks and converts; writes DIR/climate.nc and
// DIR/climate-cells.csv only when everything is right. Throws InputError
// listing the problems (files, variables, dates, grid cells, cells), with
// nothing written.
ConvertSummary convert(const ConvertRequest& q);

std::string summary_text(const ConvertSummary& s);

}  // namespace lysim::climate
