#pragma once
// The simulation state of one grid cell being simulated. Every operation of
// the model takes it by reference; nothing else is shared, so several cells
// can run at once, each with its own SimulationState.
//
// Units inside the model: water depths and lengths in inches, rates per day,
// daily air temperature in degrees Fahrenheit, solar radiation in langleys;
// the snow model keeps its pack in millimetres and degrees Celsius.
// Reals are 32-bit unless double; names ending in _d are the 64-bit working
// copies of the drainage routing. All tables count from 1 (see Table).
#include <bit>
#include <cstdint>
#include <string>

#include "state/run_parameters.hpp"
#include "state/table.hpp"

namespace lysim {

inline constexpr int kMaxLayers = 20;
inline constexpr int kMaxSegments = 67;
inline constexpr int kMaxBoundaries = 68;
inline constexpr int kMaxSubprofiles = 6;
inline constexpr int kMaxLiners = 5;
inline constexpr int kZoneSegments = 7;
inline constexpr int kMaxYears = 100;
inline constexpr int kSeriesComponents = 12;

// Layer types of the design record.
enum LayerType : int {
  kVerticalPercolation = 1,  // soil draining downward only
  kLateralDrainage = 2,      // sloped layer drained sideways to a collector
  kBarrierSoil = 3,          // low-permeability soil liner
  kGeomembrane = 4,          // flexible membrane liner
};
// A liner: a barrier soil or a geomembrane. Heads build up on it and it
// bounds a subprofile.
inline constexpr bool is_liner_type(int layer_type) {
  return layer_type == kBarrierSoil || layer_type == kGeomembrane;
}

// Maximum saturated depth over a drained liner at the peak drainage rate and
// where it stands, in the report's units: depth in inches or millimetres,
// distance from the drain in feet or metres.
struct PeakMound {
  float max_depth = 0;
  float distance = 0;
};

// A change of the daily weather as it was read (a climate-change
// scenario): per month (1 to 12) the factor of the precipitation and of the
// solar radiation and the offset of the temperature (degrees C), and the
// table they come from, for the report's echo.
struct WeatherChange {
  std::string file;  // the table, as the run names it
  Table<float, 12> precipitation_factor, temperature_offset, solar_factor;
};

// Header lines of the three climate files, read again for every cell.
struct ClimateHeaders {
  int precip_source_code = 0, temperature_source_code = 0, solar_source_code = 0;
  std::string precip_title, temp_title, solar_title;  // 40 columns as read
  Table<float, 12> precip_normals;                    // mm per month, as read
  Table<float, 12> temperature_normals;               // degrees C, as read
  float station_latitude = 0;
  // The change of the weather the cell was given (held by its weather
  // while the cell runs); null: the weather as read.
  const WeatherChange* change = nullptr;
};

// One year of daily weather, replaced by every READCD call.
struct ClimateYear {
  Table<float, 370> daily_precipitation;    // inches (days 367..370 stay mm)
  Table<float, 366> daily_temperature;      // degrees F
  Table<float, 366> daily_solar_radiation;  // langleys
  int climate_year = 0;
  int days_in_year = 0;
  int leap_flag = 0;
};

struct Calendar {
  int cell_ordinal = 0;  // the cell's place in the run, from 1
  int record = 0;        // its record's number in the design file; 0: cell_ordinal
  int record_number() const { return record > 0 ? record : cell_ordinal; }
  int year_index = 0;
  Table<int, kMaxYears> years;  // climate_year of each simulated year
  int day_of_year = 0;
  int month = 0;          // month of the current day (read by SOLT)
  int current_month = 0;  // month of the current day as kept by the driver
  int month_index = 0;    // month counter of the year, 1..12
  int days_in_month_so_far = 0;
};

struct SiteDesign {
  int cell_number = 0;
  float cell_x = 0, cell_y = 0;
  float latitude = 0;                // degrees, negative south
  float wind_speed = 0;              // mph
  Table<float, 366> daily_humidity;  // percent
  int growing_season_start = 0, growing_season_end = 0;
  float max_leaf_area_index = 0;
  float evap_zone_depth = 0;   // inches
  float extraction_depth = 0;  // inches
  float curve_number = 0;
  int cn_option = 0;
  float cn_user_value = 0, surface_slope = 0, slope_length = 0;
  int cn_texture = 0, vegetation_class = 0;
  float max_retention_normal = 0, max_retention_frozen = 0;  // inches
  int moisture_option = 0;                                   // 0 warm-up year, 2 reported run
  int layer_count = 0;
  float cell_area = 0;                           // hectares
  float runoff_area_fraction = 0;                // percent as read, fraction after SGMNT
  float initial_snow = 0, start_snow_water = 0;  // inches
  float total_subsurface_inflow = 0;             // inches/day
  float root_channel_factor = 0;
  int thaw_days_needed = 0, thaw_counter_limit = 0;
  float evap_coef = 0, stage1_evap_limit = 0;
  int precip_data_units = 0, temp_data_units = 0, solar_data_units = 0;
  int evap_data_units = 0, design_data_units = 0;
  Table<float, kZoneSegments> top_segment_weights;
};

// Layer tables, 20 entries each.
struct Layers {
  Table<int, kMaxLayers> layer_type;  // LayerType
  Table<int, kMaxLayers> texture_number;
  Table<float, kMaxLayers> thickness;  // inches (cm as read, converted by SGMNT)
  Table<float, kMaxLayers> porosity, field_capacity, wilting_point, initial_water, residual_water;
  Table<float, kMaxLayers> sat_conductivity;  // cm/s
  Table<float, kMaxLayers> pore_size_index, bubbling_pressure;
  Table<float, kMaxLayers> layer_evap_coef;
  Table<float, kMaxLayers> drain_length, drain_slope;  // feet (m as read), percent
  Table<float, kMaxLayers> subsurface_inflow;
  Table<int, kMaxLayers> has_inflow;
  Table<float, kMaxLayers> recirc_percent;
  Table<int, kMaxLayers> recirc_target_layer, receives_recirc;
  Table<float, kMaxLayers> pinhole_density, install_defects;
  Table<int, kMaxLayers> placement_quality;
  Table<float, kMaxLayers> geotextile_transmissivity;
  Table<int, kMaxLayers> layer_first_seg, layer_last_seg;
  Table<float, kMaxLayers> layer_start_water;  // inches, at the start of the reported run
};

// What a computation segment is (Segments::seg_type): a piece of a soil
// layer (its layer type), or the segment that stands for a liner at the
// bottom of a subprofile, whose kind decides how the liner leaks.
enum SegmentKind : int {
  kSegmentPercolationSoil = kVerticalPercolation,
  kSegmentDrainageSoil = kLateralDrainage,
  kSegmentBarrier = 3,               // barrier soil, the last layer of its group
  kSegmentBarrierUnderMembrane = 4,  // barrier soil with a membrane on it (composite)
  kSegmentBarrierAboveLiner = 5,     // barrier soil with another liner layer below it
  kSegmentMembraneOnSoilBelow = 6,   // a lone membrane, leaking through the soil below
  kSegmentMembraneOnSoilAbove = 7,   // a lone membrane, leaking through the soil above
};
// A segment of soil that water passes through (not a liner's segment).
inline constexpr bool is_soil_segment(int kind) { return kind <= kSegmentDrainageSoil; }

// Computation segments, 67 entries each (boundaries 68).
struct Segments {
  int seg_count = 0;
  Table<float, kMaxSegments> seg_thickness;
  Table<double, kMaxSegments> seg_thickness_d;
  Table<int, kMaxSegments> seg_layer, seg_owner_layer, seg_type;
  Table<float, kMaxSegments> seg_sat_storage, seg_fc_storage, seg_wp_storage, seg_residual_storage;
  Table<double, kMaxSegments> seg_sat_storage_d, seg_fc_storage_d, seg_wp_storage_d,
      seg_residual_storage_d;
  Table<float, kMaxSegments> seg_sat_conductivity;  // inches/day
  Table<double, kMaxSegments> seg_sat_conductivity_d;
  Table<float, kMaxSegments> seg_pore_size_index, seg_bubbling_pressure;
  Table<double, kMaxSegments> seg_pore_size_index_d, seg_bubbling_pressure_d;
  Table<float, kMaxSegments> seg_evap_coef;
  Table<float, kMaxSegments> seg_inflow;
  Table<double, kMaxSegments> seg_inflow_d;
  Table<float, kMaxSegments> seg_water;  // follows seg_water_d
  Table<double, kMaxSegments> seg_water_d;
  Table<float, kMaxSegments> seg_initial_water;
  Table<double, kMaxSegments> seg_change_d, seg_prev_change_d, seg_change_copy_d;
  Table<double, kMaxSegments> seg_start_water_d;
  Table<double, kMaxBoundaries> boundary_flow_d;  // entry i+1: out of the bottom of segment i
  Table<float, kMaxSegments> seg_et_extraction;
  Table<double, kMaxSegments> seg_recirc_in;
};

// ---- Drainage-step memo (subsurface/) ----
// The drainage step calls pow up to 288 times a day for every segment, most
// often with the same operands as in the step before (the conductivity at a
// lower limit that is the segment's field capacity, an unchanged suction of
// the segment below). Each entry keeps the last operand of one computation
// of one segment (the water content or suction the computation starts from)
// and its result; the result is reused only when the operand is
// bit-identical, so the value is the one the computation would give again.
// Everything else a computation reads (the exponents, the storages and
// pressures of the segments) is a property of the segments, fixed by the
// cell's set-up; the set-up clears the memo, so that no cell keeps another's
// entries. Operands are compared as bit patterns, so that -0.0 and 0.0 are
// never taken for one another; an empty entry holds a signalling NaN, which
// no arithmetic operation or conversion ever yields.
inline constexpr std::uint64_t kNoOperandBits = 0x7ff0000000000001;
struct PowMemo {
  double operand = std::bit_cast<double>(kNoOperandBits);
  double result = 0;
};
struct SegmentPowMemo {
  PowMemo conductivity_at_lower_limit;            // ((LL - res) / (sat - res))^x of K(LL), by LL
  PowMemo conductivity_at_w, conductivity_at_w2;  // the same of K(W) and K(W2), by W and W2
  PowMemo suction_below;                          // u^(-1/lambda) of the segment below, by u
  PowMemo lower_limit_ratio;                      // (hb / psi)^lambda of the segment, by psi
  PowMemo newton_constant;  // (1 / (sat - res))^x of the Newton iteration, by sat - res
  // The equilibrium lower limit, by the water of the segment below at the
  // start of the step.
  double water_below = std::bit_cast<double>(kNoOperandBits);
  float equilibrium_lower_limit = 0;
};
// atan, sin and cos of a drainage layer's slope (its last slope operand).
struct SlopeMemo {
  double slope = 0, alpha = 0, sin_alpha = 0, cos_alpha = 1;  // atan(0), sin(0), cos(0)
};
// Values of a segment that stay the same over a day's drainage steps, formed
// by DRAIN for its segments before the first step, with exactly the
// operations the step would use.
struct SegmentStepConstants {
  double span = 0;            // sat - res: storage between residual and saturation, inches
  double x = 0;               // 2 / lambda + 3: exponent of the unsaturated conductivity
  double Ks_dt = 0;           // Ks * dt: saturated conductivity over one step, inches
  double neg_inv_lambda = 0;  // -1 / lambda: exponent of the suction
  float u_wp = 0;             // (wp - res) / span: relative saturation at wilting point
};
struct StepConstants {
  double dt = 0;  // the step, days
  Table<SegmentStepConstants, kMaxSegments> seg;
};
struct DrainageMemo {
  Table<SegmentPowMemo, kMaxSegments> seg;
  Table<SlopeMemo, kMaxLayers> slope;
  // The constants of every subprofile's segments (their ranges do not
  // overlap), formed for the step of constants_dt[k] days; dt of the
  // subprofile being drained.
  StepConstants step;
  Table<double, kMaxSubprofiles> constants_dt = [] {
    Table<double, kMaxSubprofiles> t;
    t.fill(std::bit_cast<double>(kNoOperandBits));  // none formed yet
    return t;
  }();
  // The day's inputs per step of the subprofile being drained: its
  // evapotranspiration, subsurface inflow and recirculated inflow per
  // segment, inches.
  Table<double, kMaxSegments> step_extraction, step_sub_inflow, step_recirc;
};

// The top seven segments that divide the evaporative zone.
struct EvapZone {
  Table<float, kZoneSegments> ez_seg_depth_mm;
  Table<float, kZoneSegments> ez_seg_capacity_mm;
  Table<float, kZoneSegments> ez_seg_available;  // inches above wilting point
  Table<float, kZoneSegments> soil_temperature;  // degrees C
};

struct Subprofiles {
  Table<int, kMaxSubprofiles> subprofile_seg_count;  // 0: the subprofile does not exist
  Table<int, kMaxSubprofiles> subprofile_first_seg, subprofile_drain_seg, subprofile_bottom_seg;
  Table<int, kMaxSubprofiles> subprofile_first_layer, subprofile_last_layer, subprofile_liner_layer;
  Table<int, kMaxLiners> subprofile_drain_layer, subprofile_fml_quality, subprofile_liner_case;
  Table<int, kMaxSubprofiles> drain_steps;
  Table<float, kMaxSubprofiles> subprofile_inflow;
  Table<float, kMaxSubprofiles> subprofile_excess;
  Table<double, kMaxSubprofiles> lateral_drainage, percolation, liner_head;
  Table<double, kMaxLiners> recirc_drained;
};

struct SurfaceState {
  // snow cover
  float snow_water = 0;                                                          // inches
  float snow_ice = 0, snow_heat_deficit = 0, snow_liquid = 0, snow_storage = 0;  // mm
  Table<float, 4> snow_lag;                                                      // mm
  float snow_total = 0;                                                          // mm
  float snow_temp_index = 0;                                                     // degrees C
  // snow constants of the cell
  float melt_factor_max = 0, melt_factor_min = 0, neg_melt_factor = 0, temp_index_weight = 0;
  float wind_function = 0, melt_base_temp = 0, snow_temp_threshold = 0;
  float liquid_holding_fraction = 0, ground_melt_rate = 0;
  float new_snow_threshold = 0, rain_on_snow_threshold = 0;
  float initial_liquid_fraction = 0;  // set with the other snow constants, not read by the melt
  // frozen soil
  int soil_frozen = 0;
  int thaw_counter = 0;
  float temp_sum_30 = 0, temp_mean_30 = 0;
  Table<float, 30> temp_last_30;  // degrees F, newest first
  // vegetation
  float leaf_area_index = 0, leaf_area_index_peak = 0;
  float biomass = 0, residue = 0, cover_biomass = 0;  // kg/ha
  float heat_unit_fraction = 0, season_heat_units = 0;
  float annual_mean_temp = 0, temp_amplitude = 0;
  float base_temperature = 0, optimal_temperature = 0, temperature_stress = 0;
  Table<float, 12> monthly_temp_offset;
  float damping_depth = 0;
  // soil evaporation
  float soil_evap_sum = 0;
  int stage2_days = 0;
  float soil_cover_index = 0;
};

struct DayFluxes {
  float surface_water_input = 0;
  float snow_outflow = 0, ground_melt = 0;
  float max_retention = 0;
  float runoff_today = 0;
  float interception_today = 0, pot_et_today = 0;
  float infiltration_today = 0;
  float surface_excess = 0;
  float et_today = 0, surface_evap_today = 0, transpiration_today = 0, subsurface_evap_today = 0;
  Table<double, kMaxLayers> recirc_in_today;
  float wp_refill = 0;
  float evap_zone_water = 0;
  int precip_kind = 0;
  char precip_marker = ' ', frozen_marker = ' ';
};

struct YearTallies {
  Table<float, 12> monthly_precipitation, monthly_runoff, monthly_et;
  Table2<float, 6, 12> monthly_percolation;
  Table2<float, 5, 12> monthly_lateral_drainage, monthly_recirculation;
  Table2<float, 5, 31> daily_heads;
  Table2<float, 5, 12> monthly_head, monthly_head_sd;
  Table2<float, 20, 12> monthly_recirc_in, monthly_inflow;
  float annual_precipitation = 0, annual_runoff = 0, annual_et = 0;
  Table<float, 6> annual_percolation;
  Table<float, 5> annual_lateral_drainage, annual_recirculation, annual_head;
  Table<float, 20> annual_recirc_in, annual_inflow_by_layer;
  float profile_water = 0, end_storage = 0;
  float start_snow_water = 0, end_snow_water = 0;
  float annual_inflow = 0, storage_change = 0, annual_balance = 0;
};

struct CellTallies {
  float peak_precipitation = 0, peak_runoff = 0, peak_snow_water = 0;
  Table<float, 6> peak_percolation;
  Table<float, 5> peak_lateral_drainage, peak_head, peak_recirculation;
  Table<float, 20> peak_recirc_in;
  float max_evap_zone_water = 0, min_evap_zone_water = 0;
  // sums and sums of squares over the averaged years
  float annual_sum_precipitation = 0, annual_sumsq_precipitation = 0;
  float annual_sum_runoff = 0, annual_sumsq_runoff = 0;
  float annual_sum_et = 0, annual_sumsq_et = 0;
  float annual_sum_storage_change = 0, annual_sumsq_storage_change = 0;
  Table<float, 6> annual_sum_percolation, annual_sumsq_percolation;
  Table<float, 5> annual_sum_lateral_drainage, annual_sumsq_lateral_drainage;
  Table<float, 5> annual_sum_recirculation, annual_sumsq_recirculation;
  Table<float, 20> annual_sum_recirc_in, annual_sumsq_recirc_in;
  Table<float, 5> annual_sum_head, annual_sumsq_head;
  Table<float, 12> monthly_sum_precipitation, monthly_sumsq_precipitation;
  Table<float, 12> monthly_sum_runoff, monthly_sumsq_runoff;
  Table<float, 12> monthly_sum_et, monthly_sumsq_et;
  Table2<float, 6, 12> monthly_sum_percolation, monthly_sumsq_percolation;
  Table2<float, 5, 12> monthly_sum_lateral_drainage, monthly_sumsq_lateral_drainage;
  Table2<float, 5, 12> monthly_sum_recirculation, monthly_sumsq_recirculation;
  Table2<float, 5, 12> monthly_sum_head, monthly_sumsq_head;
  Table2<float, 20, 12> monthly_sum_recirc_in, monthly_sumsq_recirc_in;
};

// Grid series values of the series year (mm).
struct SeriesAccumulators {
  Table2<double, 366, kSeriesComponents> series_daily;  // [day][component]
  Table2<float, 183, kSeriesComponents> series_two_day;
  Table2<float, 12, kSeriesComponents> series_monthly;
  Table<float, kSeriesComponents> series_annual;
};

// Working values of the detailed report kept between daily output calls:
// the day's head, drainage and leakage of subprofiles 4 and 5 and the
// leakage of subprofile 6 (in the report's units), printed as one table at
// the year end and overwritten the next year.
struct ReportWork {
  Table2<float, 366, 7>
      deep_daily_rows;  // [day][head4, drain4, leak4, head5, drain5, leak5, leak6]
};

// Where the processes of a cell write their notes (a year whose climate
// files differ, a drainage that did not converge, an evaporative zone cut
// back to the first liner, the record's cell number): the cell's console
// and report lines, which the driver points at the cell's outputs
// (output/cell_output.hpp) while it runs the cell.
struct CellNotes {
  std::string* console = nullptr;
  std::string* report = nullptr;
};

// Read position of a cell in the three climate files (next line to read).
struct ClimatePosition {
  int precip_line = 1, temperature_line = 1, solar_line = 1;
};

struct SimulationState {
  const RunParameters* run = nullptr;  // read-only options of the run
  ClimatePosition climate_pos;         // in the weather the cell is given

  ClimateHeaders climate_headers;
  ClimateYear climate;
  Calendar calendar;
  SiteDesign site;
  Layers layers;
  Segments segs;
  DrainageMemo
      drain_memo;  // drainage step: pow/atan/sin/cos reuse, the day's constants (subsurface/)
  EvapZone ez;
  Subprofiles sub;
  SurfaceState surface;
  DayFluxes day;
  YearTallies year;
  CellTallies cell;
  SeriesAccumulators series;
  ReportWork report_work;  // detailed report's year-end table (output/)
  CellNotes notes;         // the cell's console and report lines, while it runs

  SimulationState() {
    site.top_segment_weights = {{0.085f, 0.334f, 0.252f, 0.151f, 0.091f, 0.054f, 0.033f}};
  }
};

}  // namespace lysim
