#pragma once
#include <array>
#include <string>

namespace lysim {

// The options and file names of OUTPARAM.DAT, plus the cell count typed at the
// console. Filled once before the first cell; read-only afterwards.
struct RunParameters {
  std::string precip_file_name;
  std::string temperature_file_name;
  std::string solar_file_name;
  std::string design_file_name;
  std::string daily_file_name;  // listed on the console, never opened
  std::string annual_file_name;
  std::string report_file_name;
  std::array<std::string, 12> series_file_names;  // components 1..12 at [0..11]

  int output_units = 0;        // 1: inches/feet/acres; other: metric
  int year_count = 0;          // 1..100
  int series_year = 0;         // ordinal of the year of the grid series files
  int average_skip_years = 0;  // first averaged year minus 1
  int daily_output_switch = 0;
  int monthly_output_switch = 0;
  int annual_output_switch = 0;
  int summary_output_switch = 0;
  int cell_count = 0;
  // Keep each cell's values for the maps (CellOutput::maps); set by the
  // program, not read from OUTPARAM.DAT.
  bool collect_map_values = false;
  // With it, also the monthly values of every reported year (--maps-monthly).
  bool collect_monthly_map_values = false;
};

}  // namespace lysim
