// Detailed report, daily section: per year a legend of the liner columns and
// a header, one line per day (depths in inches, or millimetres with heads in
// centimetres in a metric report), and at the year end either a table of
// subprofiles 4 to 6 or a closing line of stars.
// The daily output also feeds the grid series files (series.cpp).
#include <string>
#include <string_view>

#include "output/output.hpp"
#include "output/report_common.hpp"
#include "state/units.hpp"

namespace lysim {
namespace {

using output::bottom_layer;
using output::english;
using output::head_layer;
using output::is_liner;
using output::subprofile_exists;

// Daily columns: 7 with subprofile 1 only, 3 more per subprofile shown on
// the daily line (up to 3), then the year-end table takes subprofiles 4 to 6.
int column_count(const SimulationState& s) {
  // Indexed by the deepest existing subprofile; entry 0 is only a filler, since deepest starts at
  // 1. Subprofiles 2 to 5 add three columns each (head, drainage, leakage), while subprofile 6
  // adds leakage alone: a profile reaching subprofile 4 gives 16 columns, one reaching 6 gives 20.
  // write_daily_header and write_year_end select on these exact numbers, so a change here has to
  // be carried into both.
  static constexpr int columns[7] = {7, 7, 10, 13, 16, 19, 20};
  int deepest = 1;
  for (int k = 1; k <= kMaxSubprofiles; ++k) {
    // The last hit wins, so the result follows the deepest subprofile and not how many exist; with
    // none at all it is still 7.
    if (subprofile_exists(s, k)) deepest = k;
  }
  return columns[deepest];
}

// Drainage, head and leakage of subprofile k as printed.
float head_out(const SimulationState& s, int k) {
  // Heads go to centimetres in a metric report, unlike drainage and leakage, which go to
  // millimetres. The product is formed in double and rounded to single precision once.
  const double h = s.sub.liner_head[k];
  return english(s) ? static_cast<float>(h) : static_cast<float>(h * kCmPerInch);
}
// Adds the two parts of the day's drainage, collected and recirculated, as the legend announces
// for the DRAIN columns, and converts the sum rather than each part.
float drainage_out(const SimulationState& s, int k) {
  return output::depth_out(s, s.sub.lateral_drainage[k] + s.sub.recirc_drained[k]);
}
// Used down to subprofile 6, whereas OUTDAY asks for heads and drainage only in subprofiles 1 to
// 5.
float leakage_out(const SimulationState& s, int k) {
  return output::depth_out(s, s.sub.percolation[k]);
}

// Ties the column numbers #1 to #6 of the daily header and the year-end table to layer numbers,
// going down the profile and skipping subprofiles that do not exist.
void write_legend(const SimulationState& s, std::string& out) {
  static const layout::Layout head_drain{
      "(4X,'HEAD  #',I1,':  AVERAGE HEAD ON TOP OF LAYER',I3/4X,'DRAIN #',I1,':  LATERAL "
      "DRAINAGE FROM LAYER',I3,' (RECIRCULATION AND COLLECTION)')"};
  static const layout::Layout leak{
      "(4X,'LEAK  #',I1,':  PERCOLATION OR LEAKAGE THROUGH LAYER',I3)"};
  for (int k = 1; k <= kMaxLiners; ++k) {
    if (!subprofile_exists(s, k)) continue;
    const int L = bottom_layer(s, k);
    // A subprofile that does not end in a liner gets no head or drain entry, only the leakage line
    // that follows.
    if (is_liner(s, L)) {
      const int H = head_layer(s, k);
      // The drainage layer found at set-up; the layer above the head layer
      // when the subprofile has none.
      const int D = output::drain_layer(s, k);
      // With a two-layer liner in layers 4 and 5, L is 5 and H is 4; if no drainage layer was
      // found, the legend names layer 3.
      layout::write(out, head_drain, k, H, k, D > 0 ? D : H - 1);
    }
    layout::write(out, leak, k, L);
  }
  // Subprofile 6 lies beyond the liner loop and has a leakage column only, so it is written apart.
  if (subprofile_exists(s, 6)) layout::write(out, leak, 6, bottom_layer(s, 6));
}

// Writes the heading above the daily lines of one year. The columns argument is the value from
// column_count, and the layout chosen must have as many columns as OUTDAY prints per line.
void write_daily_header(const SimulationState& s, std::string& out, int columns, int year) {
  static const layout::Layout header13_english{
      "(1X/1X,130('*')//52X,'DAILY OUTPUT FOR YEAR',I5/2X,128('-')/'          S'/'  DAY  A  O  "
      "RAIN  RUNOFF   ET   E. ZONE   HEAD      DRAIN  ','   LEAK      HEAD      DRAIN     LEAK "
      "     HEAD      DRAIN  ','   LEAK '/'       I  I                       WATER     #1      "
      "  #1    ','    #1        #2        #2        #2        #3        #3    ','    #3  '/'   "
      "    R  L   IN.    IN.    IN.  IN./IN.    IN.       IN.   ','    IN.       IN.       IN. "
      "      IN.       IN.       IN.   ','    IN. '/'  ---  -  -  ----- ------ ------ ------- -"
      "-------- ---------',' --------- --------- --------- --------- --------- ---------',' ---"
      "------'/)"};
  static const layout::Layout header13_metric{
      "(1X/1X,130('*')//52X,'DAILY OUTPUT FOR YEAR',I5/2X,128('-')/'          S'/'  DAY  A  O  "
      "RAIN  RUNOFF   ET   E. ZONE   HEAD      DRAIN  ','   LEAK      HEAD      DRAIN     LEAK "
      "     HEAD      DRAIN  ','   LEAK '/'       I  I                       WATER     #1      "
      "  #1    ','    #1        #2        #2        #2        #3        #3    ','    #3  '/'   "
      "    R  L   MM     MM     MM    CM/CM     CM        MM    ','    MM        CM        MM  "
      "      MM        CM        MM    ','    MM  '/'  ---  -  -  ----- ------ ------ ------- -"
      "-------- ---------',' --------- --------- --------- --------- --------- ---------',' ---"
      "------'/)"};
  static const layout::Layout header10_english{
      "(1X/1X,100('*')//37X,'DAILY OUTPUT FOR YEAR',I5/2X,98('-')/'          S'/'  DAY  A  O  R"
      "AIN  RUNOFF   ET   E. ZONE   HEAD      DRAIN  ','   LEAK      HEAD      DRAIN     LEAK  "
      " '/'       I  I                       WATER     #1        #1    ','    #1        #2     "
      "   #2        #2    '/'       R  L   IN.    IN.    IN.  IN./IN.    IN.       IN.   ','   "
      " IN.       IN.       IN.       IN.   '/'  ---  -  -  ----- ------ ------ ------- -------"
      "-- ---------',' --------- --------- --------- ---------'/)"};
  static const layout::Layout header10_metric{
      "(1X/1X,100('*')//37X,'DAILY OUTPUT FOR YEAR',I5/2X,98('-')/'          S'/'  DAY  A  O  R"
      "AIN  RUNOFF   ET   E. ZONE   HEAD      DRAIN  ','   LEAK      HEAD      DRAIN     LEAK  "
      " '/'       I  I                       WATER     #1        #1    ','    #1        #2     "
      "   #2        #2    '/'       R  L   MM     MM     MM    CM/CM     CM        MM    ','   "
      " MM        CM        MM        MM    '/'  ---  -  -  ----- ------ ------ ------- -------"
      "-- ---------',' --------- --------- --------- ---------'/)"};
  static const layout::Layout header7_english{
      "(1X/1X,70('*')//22X,'DAILY OUTPUT FOR YEAR',I5/2X,68('-')/'          S'/'  DAY  A  O  RA"
      "IN  RUNOFF   ET   E. ZONE   HEAD      DRAIN  ','   LEAK   '/'       I  I                "
      "       WATER     #1        #1    ','    #1    '/'       R  L   IN.    IN.    IN.  IN./IN"
      ".    IN.       IN.   ','    IN.   '/'  ---  -  -  ----- ------ ------ ------- --------- "
      "---------',' ---------'/)"};
  static const layout::Layout header7_metric{
      "(1X/1X,100('*')//37X,'DAILY OUTPUT FOR YEAR',I5/2X,98('-')/'          S'/'  DAY  A  O  R"
      "AIN  RUNOFF   ET   E. ZONE   HEAD      DRAIN  ','   LEAK   '/'       I  I               "
      "        WATER     #1        #1    ','    #1    '/'       R  L   MM     MM     MM    CM/C"
      "M     CM        MM    ','    MM    '/'  ---  -  -  ----- ------ ------ ------- ---------"
      " ---------',' ---------'/)"};
  const bool en = english(s);
  const layout::Layout* L;
  // Counts 16, 19 and 20 also take the 13-column heading: a daily line never holds more than three
  // subprofiles, and the rest waits for the year-end table.
  if (columns >= 13) {
    L = en ? &header13_english : &header13_metric;
  } else if (columns == 10) {
    L = en ? &header10_english : &header10_metric;
  } else {
    L = en ? &header7_english : &header7_metric;
  }
  layout::write(out, *L, year);
}

// Year end: the table of subprofiles 4 to 6 after the last daily line, or
// the closing star line.
void write_year_end(const SimulationState& s, const ReportWork& work, std::string& out, int columns,
                    int year) {
  static const layout::Layout table456_english{
      "(1X/1X,130('-')////1X,89('-')//32X,'DAILY OUTPUT FOR YEAR',I5//'  DAY     HEAD        DR"
      "AIN       LEAK   ','     HEAD        DRAIN       LEAK        LEAK '/'           #4      "
      "    #4          #4    ','      #5          #5          #5          #6  '/'           IN."
      "         IN.         IN.   ','      IN.         IN.         IN.         IN. '/'  ---   -"
      "--------   ---------   ---------','   ---------   ---------   ---------   ---------'/)"};
  static const layout::Layout table456_metric{
      "(1X/1X,130('-')////1X,89('-')//32X,'DAILY OUTPUT FOR YEAR',I5//'  DAY     HEAD        DR"
      "AIN       LEAK   ','     HEAD        DRAIN       LEAK        LEAK '/'           #4      "
      "    #4          #4    ','      #5          #5          #5          #6  '/'           CM "
      "         MM          MM    ','      CM          MM          MM          MM  '/'  ---   -"
      "--------   ---------   ---------','   ---------   ---------   ---------   ---------'/)"};
  static const layout::Layout table45_english{
      "(1X/1X,130('-')////1X,77('-')//26X,'DAILY OUTPUT FOR YEAR',I5//'  DAY     HEAD        DR"
      "AIN       LEAK   ','     HEAD        DRAIN       LEAK   '/'           #4          #4    "
      "      #4    ','      #5          #5          #5    '/'           IN.         IN.        "
      " IN.   ','      IN.         IN.         IN.   '/'  ---   ---------   ---------   -------"
      "--','   ---------   ---------   ---------'/)"};
  static const layout::Layout table45_metric{
      "(1X/1X,130('-')////1X,77('-')//26X,'DAILY OUTPUT FOR YEAR',I5//'  DAY     HEAD        DR"
      "AIN       LEAK   ','     HEAD        DRAIN       LEAK   '/'           #4          #4    "
      "      #4    ','      #5          #5          #5    '/'           CM          MM         "
      " MM    ','      CM          MM          MM    '/'  ---   ---------   ---------   -------"
      "--','   ---------   ---------   ---------'/)"};
  static const layout::Layout table4_english{
      "(1X/1X,130('-')////1X,41('-')//8X,'DAILY OUTPUT FOR YEAR',I5//'  DAY     HEAD        DRA"
      "IN       LEAK   '/'           #4          #4          #4    '/'           IN.         IN"
      ".         IN.   '/'  ---   ---------   ---------   ---------'/)"};
  static const layout::Layout table4_metric{
      "(1X/1X,130('-')////1X,41('-')//8X,'DAILY OUTPUT FOR YEAR',I5//'  DAY     HEAD        DRA"
      "IN       LEAK   '/'           #4          #4          #4    '/'           CM          MM"
      "          MM    '/'  ---   ---------   ---------   ---------'/)"};
  // One row layout serves all three tables: the day, two groups of head, drainage and leakage for
  // subprofiles 4 and 5, then the single leakage of subprofile 6. Shorter tables pass 3 or 6
  // values instead of 7.
  static const layout::Layout row{"(2X,I3,3X,2(F9.4,3X,G9.4,3X,G9.4,3X),G9.4)"};
  static const layout::Layout stars89{"(1X/1X,89('*'))"};
  static const layout::Layout stars77{"(1X/1X,77('*'))"};
  static const layout::Layout stars41{"(1X/1X,41('*'))"};
  static const layout::Layout stars130{"(1X/1X,130('*'))"};
  static const layout::Layout stars100{"(1X/1X,100('*'))"};
  static const layout::Layout stars70{"(1X/1X,70('*'))"};

  const bool en = english(s);
  // Stays 0 together with a null header when the profile ends at subprofile 3 or higher up; then
  // only the star line is written.
  int values = 0;  // table values per row
  const layout::Layout* header = nullptr;
  const layout::Layout* closing = nullptr;
  // The cases are the results of column_count. The values per row are the columns beyond the 13 of
  // the daily line: 20 - 13 = 7, 19 - 13 = 6, 16 - 13 = 3.
  switch (columns) {
    case 20:
      values = 7;
      header = en ? &table456_english : &table456_metric;
      closing = &stars89;
      break;
    case 19:
      values = 6;
      header = en ? &table45_english : &table45_metric;
      closing = &stars77;
      break;
    case 16:
      values = 3;
      header = en ? &table4_english : &table4_metric;
      closing = &stars41;
      break;
    case 13:
      closing = &stars130;
      break;
    case 10:
      closing = &stars100;
      break;
    default:
      closing = &stars70;
      break;
  }
  if (header != nullptr) {
    layout::write(out, *header, year);
    // These rows were stored by OUTDAY day by day and are printed only now, because the table for
    // a year can start only after that year's last daily line.
    const auto& rows = work.deep_daily_rows;
    for (int d = 1; d <= s.climate.days_in_year; ++d) {
      // The span starts at the value stored as row[1], so a table without subprofile 5 or 6 simply
      // cuts off the tail of the row.
      layout::write(out, row, d, std::span<const float>(rows[d].data(), values));
    }
  }
  layout::write(out, *closing);
}

}  // namespace

// Daily step of the report, to be called once per day in calendar order: day 1 writes the legend
// and header, every day writes a line, and the last day closes the year. daily_header_done must be
// 0 at the first call so that the column count gets set; the caller has to keep both it and
// daily_column_count between calls.
void OUTDAY(const SimulationState& s, ReportWork& work, SeriesAccumulators& series, CellOutput& out,
            float evap_zone_water, int& daily_header_done, char precip_marker, char frozen_marker,
            int& daily_column_count) {
  // Room for 13 values: precipitation, runoff, evapotranspiration and zone water, then three
  // groups of head, drainage and leakage. The metric line gives the first three one decimal less.
  static const layout::Layout line_english{
      "(2X,I3,2X,A1,2X,A1,2X,F5.2,F7.3,F7.3,F8.4,1X,3(F9.4,1X,2(G9.4,1X)))"};
  static const layout::Layout line_metric{
      "(2X,I3,2X,A1,2X,A1,2X,F5.1,F7.2,F7.2,F8.4,1X,3(F9.4,1X,2(G9.4,1X)))"};

  // The grid series is in millimetres and is fed only in a metric report; an English run adds
  // nothing to it.
  if (!english(s)) output::series_day(s, series, out);

  const int day = s.calendar.day_of_year;
  const bool en = english(s);

  // The day's values in the report's units.
  float v[14];
  // Element 0 is not used, so that an index equals the column number on the daily line.
  v[1] = output::depth_out(s, s.climate.daily_precipitation[day]);
  v[2] = output::depth_out(s, s.day.runoff_today);
  v[3] = output::depth_out(s, s.day.et_today);
  // Printed as passed in: the column is a ratio (IN./IN. or CM/CM), so it has the same value in
  // both unit systems.
  v[4] = evap_zone_water;
  // Subprofile 1 fills columns 5 to 7, subprofile 2 columns 8 to 10 and subprofile 3 columns 11 to
  // 13. All three are filled whether or not they exist; the count passed to the line below decides
  // what is printed.
  for (int k = 1; k <= 3; ++k) {
    v[2 + 3 * k] = head_out(s, k);
    v[3 + 3 * k] = drainage_out(s, k);
    v[4 + 3 * k] = leakage_out(s, k);
  }
  // The deeper subprofiles do not fit on the line, so their values are kept under the day number
  // until the year end. All seven are stored even if subprofile 5 or 6 is missing, since
  // write_year_end prints only the part that applies.
  if (subprofile_exists(s, 4)) {
    auto& row = work.deep_daily_rows[day];
    row[1] = head_out(s, 4);
    row[2] = drainage_out(s, 4);
    row[3] = leakage_out(s, 4);
    row[4] = head_out(s, 5);
    row[5] = drainage_out(s, 5);
    row[6] = leakage_out(s, 5);
    row[7] = leakage_out(s, 6);
  }

  // Done on the first call only, so the later years keep the same column count and layouts.
  if (daily_header_done == 0) {
    daily_header_done = 1;
    daily_column_count = column_count(s);
  }

  const int year = s.calendar.years[s.calendar.year_index];
  if (day == 1) {
    static const layout::Layout gap{"(///)"};
    layout::write(out.report, gap);
    write_legend(s, out.report);
    write_daily_header(s, out.report, daily_column_count, year);
  }

  // Caps the line at three subprofiles: a count of 19 prints 13 values here and leaves 6 for the
  // year-end table.
  const int shown = daily_column_count >= 13 ? 13 : daily_column_count;
  // The views point at the by-value parameters, so they hold only until this function returns,
  // which is long enough for the write.
  const std::string_view precip(&precip_marker, 1);
  const std::string_view frozen(&frozen_marker, 1);
  layout::write(out.report, en ? line_english : line_metric, day, precip, frozen,
                std::span<const float>(&v[1], shown));

  // Compared with the length of the current year, so leap years close on their own last day. The
  // day's deep row must be stored by then, as the table includes today.
  if (day == s.climate.days_in_year) write_year_end(s, work, out.report, daily_column_count, year);
}

}  // namespace lysim
