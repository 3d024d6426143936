// Detailed report, first section of every cell: the echo of its layers,
// design and evaporative-zone data, weather data and the origin of the three
// climate series. Always in metric units (the design and climate data of
// every cell are metric).
#include <string>

#include "output/output.hpp"
#include "output/report_common.hpp"
#include "state/units.hpp"

namespace lysim {
namespace {

// Appends the block of layer `l` (counted from 1) to the report. Title, texture, thickness and
// soil data are written for every layer; drainage geometry, membrane data and inflow only where
// they apply. The layouts are function statics, built on the first call and reused for every later
// layer and cell. Values are converted only as they are written, so the state keeps its own units.
void write_layer(const SimulationState& s, std::string& out, int l) {
  static const layout::Layout title{"(1X/36X,'LAYER',I3/36X,8('-')/)"};
  static const layout::Layout type1{"(22X,'TYPE 1 - VERTICAL PERCOLATION LAYER')"};
  static const layout::Layout type2{"(24X,'TYPE 2 - LATERAL DRAINAGE LAYER')"};
  static const layout::Layout type3{"(26X,'TYPE 3 - BARRIER SOIL LINER')"};
  static const layout::Layout type4{"(24X,'TYPE 4 - FLEXIBLE MEMBRANE LINER')"};
  static const layout::Layout texture{"(26X,'MATERIAL TEXTURE NUMBER',I4)"};
  static const layout::Layout thickness{"(12X,'THICKNESS',17X,'  =',F12.2,'      CM')"};
  static const layout::Layout soil{
      "(12X,'POROSITY',18X,'  =',F12.4,' VOL/VOL'/12X,'FIELD CAPACITY              =',F12.4,"
      "' VOL/VOL'/12X,'WILTING POINT               =',F12.4,' VOL/VOL'/12X,'INITIAL SOIL WATER "
      "CONTENT  =',F12.4,' VOL/VOL'/12X,'EFFECTIVE SAT. HYD. COND.   =',F12.8,'  CM/SEC')"};
  static const layout::Layout slope{"(12X,'SLOPE',21X,'  =',F12.4,' PERCENT')"};
  static const layout::Layout length{"(12X,'DRAINAGE LENGTH',11X,'  =',F12.4,'  METERS')"};
  static const layout::Layout holes{
      "(12X,'FML PINHOLE DENSITY         =',F10.2,'   HOLES/HECTARE'/12X,'FML INSTALLATION "
      "DEFECTS    =',F10.2,'   HOLES/HECTARE')"};
  static const layout::Layout quality1{"(12X,'FML PLACEMENT QUALITY       =  1 - PERFECT  ')"};
  static const layout::Layout quality2{"(12X,'FML PLACEMENT QUALITY       =  2 - EXCELLENT')"};
  static const layout::Layout quality3{"(12X,'FML PLACEMENT QUALITY       =  3 - GOOD     ')"};
  static const layout::Layout quality4{"(12X,'FML PLACEMENT QUALITY       =  4 - POOR     ')"};
  static const layout::Layout quality5{"(12X,'FML PLACEMENT QUALITY       =  5 - BAD      ')"};
  static const layout::Layout quality6{
      "(12X,'FML PLACEMENT QUALITY       =  6 - W/ GEOTEXTILE'/12X,'GEOTEXTILE TRANSMISSIVITY   "
      "=',F14.6,' CM*CM/SEC')"};
  static const layout::Layout inflow{"(12X,'SUBSURFACE INFLOW',11X,'=',F9.1,'    MM/YR')"};
  static const layout::Layout gap{"(//)"};

  const Layers& ly = s.layers;

  layout::write(out, title, l);
  // A type code outside 1 to 4 writes no type line, but the rest of the block still follows.
  switch (ly.layer_type[l]) {
    case 1:
      layout::write(out, type1);
      break;
    case 2:
      layout::write(out, type2);
      break;
    case 3:
      layout::write(out, type3);
      break;
    case 4:
      layout::write(out, type4);
      break;
    default:
      break;
  }
  layout::write(out, texture, ly.texture_number[l]);
  // Thickness is held in inches: 10 inches print as 25.40 CM.
  layout::write(out, thickness, ly.thickness[l] * kCmPerInch);
  // The five values must stay in the order of the fields in `soil`. They are written as stored:
  // the first four are fractions of volume, and the conductivity is already in cm/s.
  layout::write(out, soil, ly.porosity[l], ly.field_capacity[l], ly.wilting_point[l],
                ly.initial_water[l], ly.sat_conductivity[l]);

  // A group of adjacent drainage layers shows its geometry once, under its
  // lowest layer; a layer below the profile is never a drainage layer.
  const bool next_is_drain =
      l + 1 <= s.site.layer_count && ly.layer_type[l + 1] == kLateralDrainage;
  // With layers 2 and 3 both lateral drainage, layer 2 finds a drainage layer under it and skips
  // these lines, and layer 3 writes them for the pair. The bound on `l + 1` is tested first, so
  // the type of an entry below the last layer is never considered.
  if (ly.layer_type[l] == kLateralDrainage && !next_is_drain) {
    layout::write(out, slope, ly.drain_slope[l]);
    // Feet to metres: a drainage length of 100 feet prints as 30.4785.
    layout::write(out, length, ly.drain_length[l] / 3.281f);
  }

  if (ly.layer_type[l] == kGeomembrane) {
    // Densities are held per acre and printed per hectare, with 2.471 acres to the hectare: 2
    // holes per acre print as 4.94.
    layout::write(out, holes, ly.pinhole_density[l] * 2.471f, ly.install_defects[l] * 2.471f);
    // Each quality code has its complete line as fixed text. A code outside 1 to 6 writes nothing,
    // and the membrane block then ends with the two densities.
    switch (ly.placement_quality[l]) {
      case 1:
        layout::write(out, quality1);
        break;
      case 2:
        layout::write(out, quality2);
        break;
      case 3:
        layout::write(out, quality3);
        break;
      case 4:
        layout::write(out, quality4);
        break;
      case 5:
        layout::write(out, quality5);
        break;
      case 6:
        // Quality 6 is the one case with a value to fill in: its layout adds a second line for the
        // transmissivity, which is written without conversion.
        layout::write(out, quality6, ly.geotextile_transmissivity[l]);
        break;
      default:
        break;
    }
  }

  // Inflow is held in inches per day and printed as millimetres per 365-day year: 0.01 inches per
  // day gives 0.01 * 25.4 * 365 = 92.7 MM/YR. A layer without inflow gets no line.
  if (ly.subsurface_inflow[l] > 0.0f) {
    layout::write(out, inflow, ly.subsurface_inflow[l] * kMmPerInch * 365.0f);
  }
  layout::write(out, gap);
}

// Where a climate series comes from, by its source code (same wording for
// the three series).
void write_origin_line(std::string& out, int code) {
  static const layout::Layout origin1{"(19X,'WAS ENTERED FROM THE DEFAULT DATA FILE.')"};
  static const layout::Layout origin3{"(19X,'WAS ENTERED BY THE USER.')"};
  static const layout::Layout origin4{"(19X,'WAS ENTERED AND EDITED BY THE USER.')"};
  static const layout::Layout origin5{"(19X,'WAS ENTERED FROM A NOAA DATA FILE.')"};
  static const layout::Layout origin6{"(19X,'WAS ENTERED FROM A EARTH INFO CLIMATEDATA.')"};
  static const layout::Layout origin7{"(19X,'WAS ENTERED FROM AN ASCII DATA FILE.')"};
  static const layout::Layout origin8{"(19X,'WAS CONVERTED FROM A KOVA V.2 DATA FILE.')"};
  static const layout::Layout origin9{"(19X,'WAS ENTERED FROM CANADIAN ENVIRONMENTAL DATA.')"};
  // Code 2, synthetic data, has no case on purpose: write_climate_notes has by then named the
  // coefficients used, and no origin line may follow. Other codes without a case also write
  // nothing.
  switch (code) {
    case 1:
      layout::write(out, origin1);
      break;
    case 3:
      layout::write(out, origin3);
      break;
    case 4:
      layout::write(out, origin4);
      break;
    case 5:
      layout::write(out, origin5);
      break;
    case 6:
      layout::write(out, origin6);
      break;
    case 7:
      layout::write(out, origin7);
      break;
    case 8:
      layout::write(out, origin8);
      break;
    case 9:
      layout::write(out, origin9);
      break;
    default:
      break;
  }
}

// The change of the daily weather as it was read (a climate-change
// scenario): the table and the twelve months' values the cell's station
// was given (the notes above name the station).
void write_weather_change(const WeatherChange& c, std::string& out) {
  static const layout::Layout title{
      "(///10X,'NOTE:  THE DAILY WEATHER WAS CHANGED AS READ BY THE CLIMATE CHANGE OF'/19X,A)"};
  static const layout::Layout columns{
      "(/19X,'MONTH',4X,'PRECIPITATION',5X,'TEMPERATURE',5X,'SOLAR RADIATION'/31X,'FACTOR',7X,"
      "'OFFSET (DEG C)',8X,'FACTOR'/19X,'-----',4X,'-------------',3X,'--------------',4X,"
      "'---------------')"};
  static const layout::Layout month{"(20X,A3,F15.4,F15.2,F19.4)"};
  static constexpr const char* kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  // The file name goes into an A field without a width, so it is printed at its full length,
  // unlike the station titles, which use A40.
  layout::write(out, title, c.file);
  layout::write(out, columns);
  // The month names are a plain array counted from 0, while the three tables of the change are
  // counted from 1, hence `m - 1` for the name alone.
  for (int m = 1; m <= 12; ++m)
    layout::write(out, month, kMonths[m - 1], c.precipitation_factor[m], c.temperature_offset[m],
                  c.solar_factor[m]);
}

// Writes one note per series, in the order precipitation, temperature, solar radiation. Each
// follows the same pattern: source code 2 means generated data, so the title names the station of
// the coefficients and the values behind the generation follow; with other codes the title names
// the data themselves. The three codes are independent, so a report can mix measured and generated
// series.
void write_climate_notes(const SimulationState& s, std::string& out) {
  static const layout::Layout precip_from{"(///10X,'NOTE:  PRECIPITATION DATA FOR     ',A40)"};
  static const layout::Layout precip_synthetic{
      "(///10X,'NOTE:  PRECIPITATION DATA WAS SYNTHETICALLY GENERATED USING')"};
  static const layout::Layout precip_normals{
      "(/21X,'NORMAL MEAN MONTHLY PRECIPITATION (MM)'//6X,'JAN/JUL',5X,'FEB/AUG',5X,'MAR/SEP',5X,"
      "'APR/OCT',5X,'MAY/NOV',5X,'JUN/DEC'/6X,'-------',5(5X,'-------')/4X,F8.1,5F12.1/4X,F8.1,"
      "5F12.1)"};
  static const layout::Layout temp_from{"(///10X,'NOTE:  TEMPERATURE DATA FOR     ',A40)"};
  static const layout::Layout temp_synthetic{
      "(///10X,'NOTE:  TEMPERATURE DATA WAS SYNTHETICALLY GENERATED USING')"};
  static const layout::Layout temp_normals{
      "(/15X,'NORMAL MEAN MONTHLY TEMPERATURE (DEGREES CELSIUS)'//6X,'JAN/JUL',5X,'FEB/AUG',5X,"
      "'MAR/SEP',5X,'APR/OCT',5X,'MAY/NOV',5X,'JUN/DEC'/6X,'-------',5(5X,'-------')/4X,F8.1,"
      "5F12.1/4X,F8.1,5F12.1)"};
  static const layout::Layout solar_from{"(///10X,'NOTE:  SOLAR RADIATION DATA FOR     ',A40)"};
  static const layout::Layout solar_synthetic{
      "(///10X,'NOTE:  SOLAR RADIATION DATA WAS SYNTHETICALLY GENERATED USING')"};
  static const layout::Layout solar_latitude{
      "(20X,' AND STATION LATITUDE  = ',F6.2,' DEGREES'///)"};
  static const layout::Layout coefficients{"(19X,'COEFFICIENTS FOR    ',A40)"};

  const ClimateHeaders& h = s.climate_headers;

  const int pc = h.precip_source_code;
  if (pc != 2) {
    layout::write(out, precip_from, h.precip_title);
  } else {
    layout::write(out, precip_synthetic);
    layout::write(out, coefficients, h.precip_title);
    // The table of normals fills twelve fields, six to a row: January to June on the first row and
    // July to December on the second, which is why each column heading names two months.
    layout::write(out, precip_normals, h.precip_normals);
  }
  // Called for code 2 as well, where it adds nothing, so the branch above needs no second test.
  write_origin_line(out, pc);

  const int tc = h.temperature_source_code;
  if (tc != 2) {
    layout::write(out, temp_from, h.temp_title);
  } else {
    layout::write(out, temp_synthetic);
    layout::write(out, coefficients, h.temp_title);
    layout::write(out, temp_normals, h.temperature_normals);
  }
  write_origin_line(out, tc);

  const int sc = h.solar_source_code;
  if (sc != 2) {
    layout::write(out, solar_from, h.solar_title);
  } else {
    layout::write(out, solar_synthetic);
    layout::write(out, coefficients, h.solar_title);
    // Generated solar radiation is described by the station latitude, where the other two series
    // list monthly normals.
    layout::write(out, solar_latitude, h.station_latitude);
  }
  write_origin_line(out, sc);
  // `change` is empty when the weather was used as read; the table is then left out and the notes
  // end with the solar series.
  if (h.change) write_weather_change(*h.change, out);
}

}  // namespace

// Writes the section from top to bottom in printing order, to the report sink alone. The water
// totals of the design block are summed here first, from the zone's segments and from the layers,
// because that block is printed after the layers.
void OUTDAT(const SimulationState& s, CellOutput& sink) {
  static const layout::Layout design_title{
      "(1X//20X,'GENERAL DESIGN AND EVAPORATIVE ZONE DATA'/20X,40('-')/)"};
  static const layout::Layout curve_number{
      "(10X,'NOTE:  SCS RUNOFF CURVE NUMBER WAS USER-SPECIFIED.'//9X,'SCS RUNOFF CURVE "
      "NUMBER',11X,'  =',F10.2)"};
  static const layout::Layout design{
      "(9X,'FRACTION OF AREA ALLOWING RUNOFF    =',F9.1,'    PERCENT'/9X,'AREA PROJECTED ON "
      "HORIZONTAL PLANE  =',F12.4,' HECTARES'/9X,'EVAPORATIVE ZONE DEPTH              =',F9.1,'"
      "    CM'/9X,'INITIAL WATER IN EVAPORATIVE ZONE   =',F11.3,'  CM'/9X,'UPPER LIMIT OF "
      "EVAPORATIVE STORAGE  =',F11.3,'  CM'/9X,'LOWER LIMIT OF EVAPORATIVE STORAGE  =',F11.3,' "
      " CM'/9X,'INITIAL SNOW WATER                  =',F11.3,'  CM'/9X,'INITIAL WATER IN LAYER "
      "MATERIALS    =',F11.3,'  CM'/9X,'TOTAL INITIAL WATER                 =',F11.3,'  "
      "CM'/9X,'TOTAL SUBSURFACE INFLOW             =',F10.2,'   MM/YR'//)"};
  static const layout::Layout weather_title{
      "(//21X,'EVAPOTRANSPIRATION AND WEATHER DATA '/21X,35('-')//10X,'NOTE:  EVAPOTRANSPIRATION "
      "DATA WAS OBTAINED FROM'/19X,A40/)"};
  static const layout::Layout latitude{"(14X,'STATION LATITUDE',23X,'= ',F6.2,' DEGREES')"};
  static const layout::Layout vegetation{
      "(14X,'MAXIMUM LEAF AREA INDEX                = ',F6.2/14X,'START OF GROWING SEASON "
      "(JULIAN DATE)  = ',I6/14X,'END OF GROWING SEASON (JULIAN DATE)    = ',I6)"};
  static const layout::Layout zone_wind{
      "(14X,'EVAPORATIVE ZONE DEPTH   ',14X,'=',F6.1,'  CM'/14X,'AVERAGE ANNUAL WIND "
      "SPEED',14X,'=',F7.2,' KPH')"};
  static const layout::Layout humidity{
      "(14X,'AVERAGE 1ST QUARTER RELATIVE HUMIDITY  =',F7.2,' %'/14X,'AVERAGE 2ND QUARTER "
      "RELATIVE HUMIDITY  =',F7.2,' %'/14X,'AVERAGE 3RD QUARTER RELATIVE HUMIDITY  =',F7.2,' "
      "%'/14X,'AVERAGE 4TH QUARTER RELATIVE HUMIDITY  =',F7.2,' %')"};
  // No input of this program names the source of the evapotranspiration data.
  static const std::string evt_title(40, ' ');

  std::string& out = sink.report;
  const Layers& ly = s.layers;
  const SiteDesign& site = s.site;

  // Totals over the segments of the evaporative zone. Each addition is rounded back to single
  // precision, so summing in double and rounding once at the end could change the last printed
  // digit.
  float zone_water = 0.0f, zone_upper = 0.0f, zone_lower = 0.0f;  // inches
  for (int i = 1; i <= kZoneSegments; ++i) {
    zone_water = static_cast<float>(zone_water + s.segs.seg_water_d[i]);
    zone_upper = static_cast<float>(zone_upper + s.segs.seg_sat_storage_d[i]);
    zone_lower = static_cast<float>(zone_lower + s.segs.seg_wp_storage_d[i]);
  }

  float layer_water = 0.0f;  // inches
  // One pass both writes the layers and sums their water. Content in vol/vol times thickness in
  // inches gives inches: 0.25 in a layer of 24 inches adds 6 inches, printed later as 15.24 CM.
  for (int l = 1; l <= site.layer_count; ++l) {
    write_layer(s, out, l);
    layer_water += ly.initial_water[l] * ly.thickness[l];
  }
  // Snow enters the total only, since the design block prints snow, layer water and their sum on
  // separate lines.
  const float total_water = layer_water + site.initial_snow;

  layout::write(out, design_title);
  layout::write(out, curve_number, site.curve_number);
  // Ten values for the ten fields of `design`, in the same order. The fraction becomes a
  // percentage (0.8 prints as 80.0), depths go from inches to centimetres, and the total inflow is
  // converted as in write_layer, so it can be compared with the layers' lines.
  layout::write(out, design, site.runoff_area_fraction * 100.0f, site.cell_area,  // hectares
                site.evap_zone_depth * kCmPerInch, zone_water * kCmPerInch, zone_upper * kCmPerInch,
                zone_lower * kCmPerInch, site.initial_snow * kCmPerInch, layer_water * kCmPerInch,
                total_water * kCmPerInch, site.total_subsurface_inflow * kMmPerInch * 365.0f);

  // The forty blanks fill the A40 field, so the line keeps its place and width.
  layout::write(out, weather_title, evt_title);
  layout::write(out, latitude, site.latitude);
  layout::write(out, vegetation, site.max_leaf_area_index, site.growing_season_start,
                site.growing_season_end);
  // Wind speed is held in miles per hour: 10 prints as 16.09 KPH.
  layout::write(out, zone_wind, site.evap_zone_depth * kCmPerInch, site.wind_speed * 1.609f);
  // Each quarter's humidity is read from one day inside that quarter, not averaged here, so the
  // daily table must be filled up to day 360 before this section is written.
  layout::write(out, humidity, site.daily_humidity[90], site.daily_humidity[180],
                site.daily_humidity[270], site.daily_humidity[360]);
  write_climate_notes(s, out);
}

}  // namespace lysim
