#pragma once
// Input data: the three daily climate files (parsed once per run, served to
// every cell from memory) and the soil and design records (streamed).
#include <array>
#include <string>
#include <vector>

#include "layout/layout.hpp"
#include "state/simulation_state.hpp"

namespace lysim {

// ---- climate files -------------------------------------------------------

// The three climate files, read once per run and held in memory. Each cell
// reads its headers and year blocks from here with the warnings and errors
// that reading the files block by block would give.
// One line of a year block as read: its year field and its day fields
// (ten, or six on line 37 of the temperature and solar files), unconverted.
struct ClimateLine {
  int year = 0;
  std::array<float, 10> day{};
};

// The year-block lines of one climate file, parsed once when the file is
// loaded: lines[i] is line 5 + i of the file (the four header lines first).
struct ClimateBlockLines {
  std::vector<ClimateLine> lines;
  int unit_code = 2;  // unit code of the layout the lines were read with
};

struct ClimateData {
  layout::TextFile precip, temperature, solar;
  ClimateBlockLines precip_lines, temperature_lines, solar_lines;
  int solar_unit_code = 2;  // line 2 of the solar file's header
  // Mean winter radiation R of the solar file (langleys/day) for a northern
  // and a southern cell, computed once (it is the same for every cell).
  float winter_radiation_north = 0, winter_radiation_south = 0;
};

// Loads the three files (missing file: InputError naming its role), checks
// their headers and every year block, and computes the winter radiation.
ClimateData load_climate(const std::string& precip_path, const std::string& temperature_path,
                         const std::string& solar_path);

// Per-cell read position in the three files lives in the cell's state
// (s.climate_pos); the state points at the run's ClimateData (s.climate_data).
void rewind_climate(SimulationState& s);
void read_climate_headers(SimulationState& s);
void READCD(SimulationState& s, int& climate_year, int& days_in_year, int& leap_flag);
int LEAP(int year, int& leap_flag);
int MONTH(int day, int leap_flag);

// ---- soil and design records ----------------------------------------------

// Steps before the soil-water characteristics: fixed design values, the
// record (with its continuation lines), the cell-number check (console line
// to s.out.console), unit conversions, the humidity table, the layer count.
void read_cell_record(SimulationState& s, layout::LineSource& design);

// Steps after the soil-water characteristics: frozen-soil history, winter
// solar pass with the thaw constants, and the solar header read again.
void finish_cell_record(SimulationState& s);

// Reads every record of the design file before the run and throws one
// InputError listing every bad record (file, line, columns, what was expected
// and found), so that a long run never dies half way.
void check_design_file(const std::string& path, int cell_count);

}  // namespace lysim
