#pragma once
// The three daily climate files of a station: parsed once per run, served to
// every cell from memory.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "layout/layout.hpp"
#include "state/simulation_state.hpp"

namespace lysim {

// One line of a year block as read: its year field and its day fields
// (ten, or six on line 37 of the temperature and solar files), unconverted.
struct ClimateLine {
  int year = 0;
  std::array<float, 10> day{};
  bool operator==(const ClimateLine&) const = default;
};

// The year-block lines of one climate file, parsed once when the file is
// loaded: lines[i] is line 5 + i of the file (the four header lines first).
struct ClimateBlockLines {
  std::vector<ClimateLine> lines;
  int unit_code = 2;  // unit code of the layout the lines were read with
};

// The weather of a station: its three climate files, read once and held in
// memory. A cell reads its headers and year blocks from here with the
// warnings and errors that reading the files block by block would give.
struct ClimateData {
  layout::TextFile precip, temperature, solar;
  ClimateBlockLines precip_lines, temperature_lines, solar_lines;
  int solar_unit_code = 2;  // line 2 of the solar file's header
  // Mean winter radiation R of the solar file (langleys/day) for a northern
  // and a southern cell, computed once (it is the same for every cell).
  float winter_radiation_north = 0, winter_radiation_south = 0;
  // The change the daily values were read with (change_climate); none: as
  // the files hold them.
  std::optional<WeatherChange> change;
};

// Loads the three files (missing file: InputError naming its role), checks
// their headers and every year block, and computes the winter radiation.
ClimateData load_climate(const std::string& precip_path, const std::string& temperature_path,
                         const std::string& solar_path);
// The same for the texts of the three files, however they were had (named
// in messages as each TextFile is).
ClimateData load_climate(layout::TextFile precip, layout::TextFile temperature,
                         layout::TextFile solar);

// Changes the weather `c` by the months of `change` (a climate-change
// scenario), as if the files had held the changed values: every day of a
// year block (days 1 to 365, or 366 in a leap year, of its line's year; the
// fields past the year's end are left as read) takes the change of its
// month, as 32-bit floats: precipitation * factor, temperature + offset
// (degrees C; an offset of 0 leaves the value as read), solar radiation *
// factor (in the file's unit, MJ/m2 or langleys). The winter radiation is
// computed again from the changed days; the headers' monthly normals are
// changed when a cell reads them (read_climate_headers). A change whose
// every month is the identity leaves `c` as it is, without a change.
void change_climate(ClimateData& c, const WeatherChange& change);

// The checks of the three files before the run, over the whole of each
// file: a tab, a line of a year block whose year is not the block's, a value
// that is not physically possible, fewer complete years than `year_count`.
// Throws one InputError listing every problem (file, line, columns, what is
// allowed and what was found); returns the warnings: blocks whose years do
// not follow each other, blank days the run uses, the first block the run
// uses in which the files' years differ.
std::vector<std::string> check_climate(const ClimateData& c, int year_count);

// A cell reads the weather it is given, `c`, from its own read position in
// the three files (s.climate_pos): the headers at the cell's start, then a
// year block a year (into s.climate, in the model's units).
void rewind_climate(SimulationState& s);
void read_climate_headers(SimulationState& s, const ClimateData& c);
void READCD(SimulationState& s, const ClimateData& c, int& climate_year, int& days_in_year,
            int& leap_flag);
int LEAP(int year, int& leap_flag);
int MONTH(int day, int leap_flag);

}  // namespace lysim
