#pragma once
// What one cell writes: its console lines, its report, its lines of the
// annual totals and grid series files, and its values for the maps. Gathered
// while the cell runs and written by the run in cell order, so the bytes
// never depend on how the cells were scheduled.
#include <string>

#include "state/simulation_state.hpp"
#include "state/table.hpp"

namespace lysim {

// Quantities of the maps, one value per reported year (mm).
enum MapQuantity : int {
  kMapPrecipitation = 1,
  kMapRunoff,
  kMapEvapotranspiration,
  kMapLateralDrainage,  // all subprofiles
  kMapBottomOutflow,    // percolation out of the last subprofile: recharge or leakage
  kMapStorageChange,
};
inline constexpr int kMapQuantities = 6;
// The monthly map values are the first five quantities: the report's monthly
// sections have no change of storage.
inline constexpr int kMapMonthlyQuantities = 5;

// A cell's values for the maps, taken where the annual totals file and the
// grid series files take theirs, in millimetres whatever the report's units.
// Filled only when the run writes maps (RunParameters::collect_map_values).
struct CellMapValues {
  bool present = false;  // the cell's values are complete
  int cell_number = 0;
  float cell_x = 0, cell_y = 0;
  int years = 0;                                    // reported years
  Table<int, kMaxYears> climate_year;               // of each reported year
  Table2<float, kMaxYears, kMapQuantities> annual;  // [year][quantity], mm
  // Over the averaged years, as the annual totals file's A and s lines.
  Table<float, kMapQuantities> mean, sd;
  // Sums and sums of squares over the averaged years, inches (working values).
  Table<float, kMapQuantities> sum, sumsq;
  bool has_series = false;                              // the series year is in the run
  Table2<float, 12, kSeriesComponents> series_monthly;  // [month][component], mm
  // Every month of every reported year, as the report's monthly sections
  // (RunParameters::collect_monthly_map_values): [12 (year - 1) + month][quantity], mm.
  bool has_monthly = false;
  Table2<float, 12 * kMaxYears, kMapMonthlyQuantities> monthly;
  // What the cell is: its subprofiles, whether a layer is a liner, and the
  // type of its last layer (1 to 4, as the design file's layer types).
  int subprofiles = 0;
  bool has_liner = false;
  int bottom_layer_type = 0;
};

// Everything one cell writes.
struct CellOutput {
  std::string console;
  std::string report;
  std::string annual;
  Table<std::string, kSeriesComponents> series;
  CellMapValues maps;  // plain values, no allocation
  void clear() {
    console.clear();
    report.clear();
    annual.clear();
    for (auto& s : series) s.clear();
    maps.present = false;
  }
};

// Points the notes of the processes of `s` at the console and report lines
// of `out` (see CellNotes).
inline void write_notes_to(SimulationState& s, CellOutput& out) {
  s.notes.console = &out.console;
  s.notes.report = &out.report;
}

}  // namespace lysim
