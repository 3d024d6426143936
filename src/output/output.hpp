#pragma once
// Outputs of a cell: the detailed report, the annual totals lines and the
// grid series lines. Every writer reads the state and changes nothing in it;
// it appends its text to the cell's sinks (`out`, the state's CellOutput).
// The report is in the run's units: inches, feet and acres, or millimetres
// (heads in centimetres), metres and hectares.
#include "output/cell_output.hpp"
#include "state/simulation_state.hpp"

namespace lysim {

// Input echo at the start of the reported run: layers, general design,
// evaporative zone and weather data.
void OUTDAT(const SimulationState& s, CellOutput& out);
// The day's report line (precipitation, runoff, evapotranspiration, zone water
// in vol/vol, head, drainage and leakage of subprofiles 1 to 3), with the
// year's legend and header on its first day and the table of subprofiles 4 to
// 6 on its last; in a metric run also the day's grid series values. `work`
// keeps the deeper subprofiles' rows of the year, `series` the series year.
void OUTDAY(const SimulationState& s, ReportWork& work, SeriesAccumulators& series, CellOutput& out,
            float evap_zone_water, int& daily_header_done, char precip_marker, char frozen_marker,
            int& daily_column_count);
// The year's monthly totals and monthly head statistics (when switched on).
void OUTMO(const SimulationState& s, CellOutput& out);
// The monthly section in inches (OUTMO1) or in millimetres and centimetres
// (OUTMO2).
void OUTMO1(const SimulationState& s, CellOutput& out);
void OUTMO2(const SimulationState& s, CellOutput& out);
// The year's annual totals section with volumes and shares of the
// precipitation, and the year's line of the annual totals file.
void OUTYR(const SimulationState& s, CellOutput& out);
// Averages and standard deviations over the reported run, monthly and
// annual, and the cell's two summary lines of the annual totals file.
void OUTAV(const SimulationState& s, CellOutput& out);
// For a cell without a report: the year's line of the annual totals file
// alone, and at the cell's end its two summary lines alone (the same bytes
// OUTYR and OUTAV write there, without formatting the report's sections).
void annual_file_year(const SimulationState& s, CellOutput& out);
void annual_file_averages(const SimulationState& s, CellOutput& out);
// Peak daily values of the reported run, with the maximum saturated depth
// over each drained liner (`mounds`, from peak_mounds).
void OUTPEK(const SimulationState& s, const Table<PeakMound, kMaxLiners>& mounds, CellOutput& out);
// Final water storage of each layer (inches or cm, and vol/vol) and of the
// snow cover.
void OUTSW(const SimulationState& s, CellOutput& out);

// Values of the maps (CellOutput::maps), when the run keeps them: the
// reported year just ended, before the report converts its totals; and the
// cell's end, after its grid series lines.
void map_values_year(const SimulationState& s, CellMapValues& m);
void map_values_cell_end(SimulationState& s, CellMapValues& m);

}  // namespace lysim
