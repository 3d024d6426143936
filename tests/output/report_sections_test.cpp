// Report sections of the year and cell ends: monthly rows and their head
// rows, the switches, the annual section's percentages and asterisks, the
// input echo, the peak values with the form feed, and the final storage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/cell.hpp"
#include "output/output.hpp"
#include "output_test_state.hpp"
#include "subsurface/subsurface.hpp"

namespace lysim::testing {
namespace {

using testing::blanks;
using testing::count_of;
using testing::lines_of;
using testing::OutputCell;
using testing::repeat;

// Checks the report sections written at the end of a year and of a cell: monthly and annual
// totals, averages, input echo, peak values and final storage. Each test fills a small OutputCell
// with values in inches, runs one section routine, or the year-end routine where switches matter,
// and searches c.out.report for exact text. Counting matches with count_of also shows that a row
// is not written for a subprofile that should have none. Layer profiles have to be set first,
// since liner, drainage and bottom layers decide which rows appear. Helpers such as this one,
// which repeats a field for half a year's columns, keep the expected rows readable.
std::string six(const std::string& field) {
  std::string r;
  for (int i = 0; i < 6; ++i) r += field;
  return r;
}

// Subprofile 1: drainage layer 2 over a membrane 3 on a barrier soil 4;
// subprofile 2: layer 5, the bottom, without a liner.
void composite_liner(OutputCell& c) { c.profile({1, 2, 4, 3, 1}, {4, 5}, {2}); }

TEST(MonthlySection, RowsAndHeadRowsOnlyForLiners) {
  OutputCell c(1);
  composite_liner(c);
  // Each month gets its own precipitation, so a shifted or swapped month would show in the row;
  // the other values are the same in all months.
  for (int m = 1; m <= 12; ++m) {
    c.s.year.monthly_precipitation[m] = static_cast<float>(m);
    c.s.year.monthly_lateral_drainage[1][m] = 0.5f;
    c.s.year.monthly_head[1][m] = 2.0f;
    c.s.year.monthly_head[2][m] = 9.0f;  // subprofile 2 has no liner: never shown
  }
  OUTMO(c.s, c.out);
  const std::string& r = c.out.report;
  const auto lines = lines_of(r);

  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], " ");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], " " + repeat('*', 79));
  EXPECT_EQ(lines[5], blanks(19) + "MONTHLY TOTALS (IN INCHES) FOR YEAR 1960");

  // A monthly row is split in two lines, January to June and then July to December, and the label
  // takes the first 33 or so characters less the first field's padding.
  const std::string precipitation = " PRECIPITATION         " + blanks(10) +
                                    " 1.00    2.00    3.00    4.00    5.00    6.00\n" + blanks(30) +
                                    "    7.00    8.00    9.00   10.00   11.00   12.00\n";
  EXPECT_EQ(count_of(r, precipitation), 1);

  // The label of this row runs over both lines, with the layer number on the second.
  const std::string drainage = " LATERAL DRAINAGE COLLECTED   " + blanks(2) + six("  0.5000") +
                               "\n   FROM LAYER  2" + blanks(16) + six("  0.5000") + "\n";
  EXPECT_EQ(count_of(r, drainage), 1);
  // Percolation rows name the bottom layer of each subprofile: the barrier soil 4 under the
  // membrane, and layer 5.
  EXPECT_EQ(count_of(r, "\n   LAYER  4" + blanks(21) + six("  0.0000")), 1);
  EXPECT_EQ(count_of(r, "\n   LAYER  5" + blanks(21) + six("  0.0000")), 1);

  // Heads on the upper liner layer (the membrane, 3), for subprofile 1 only.
  EXPECT_EQ(count_of(r, "MONTHLY SUMMARIES FOR DAILY HEADS (INCHES)"), 1);
  const std::string head = " AVERAGE DAILY HEAD ON " + blanks(8) + six("   2.000") +
                           "\n   TOP OF LAYER  3" + blanks(13) + six("   2.000") + "\n";
  EXPECT_EQ(count_of(r, head), 1);
  EXPECT_EQ(count_of(r, "HEAD ON TOP OF LAYER  3"), 1);
  // Layer 3 is named by two head rows, the average and one whose label fits on a single line. A
  // head row for subprofile 2 would raise this count.
  EXPECT_EQ(count_of(r, "TOP OF LAYER"), 2);

  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 4], " ");
  EXPECT_EQ(lines[lines.size() - 3], " " + repeat('*', 79));
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_EQ(lines[lines.size() - 1], "");
}

TEST(MonthlySection, MetricHeadsInCentimetresAndNoHeadsWithoutALiner) {
  {
    OutputCell c(2);
    composite_liner(c);
    // 2 in. x 2.54 gives 5.080 cm: heads are in centimetres although the totals of the same
    // section are in millimetres.
    for (int m = 1; m <= 12; ++m) c.s.year.monthly_head[1][m] = 2.0f;
    OUTMO(c.s, c.out);
    EXPECT_EQ(count_of(c.out.report, "MONTHLY TOTALS (MM) FOR YEAR 1960"), 1);
    EXPECT_EQ(count_of(c.out.report, "MONTHLY SUMMARIES FOR DAILY HEADS (CM)"), 1);
    EXPECT_EQ(count_of(c.out.report, " AVERAGE DAILY HEAD ON " + blanks(8) + six("   5.080")), 1);
  }
  {
    OutputCell c(1);
    // Neither layer is a liner, so the whole head section is left out, heading included, while the
    // percolation row for layer 2 stays.
    c.profile({1, 1}, {2});
    OUTMO(c.s, c.out);
    EXPECT_EQ(count_of(c.out.report, "HEADS"), 0);
    EXPECT_EQ(count_of(c.out.report, "TOP OF LAYER"), 0);
    EXPECT_EQ(count_of(c.out.report, "\n   LAYER  2"), 1);
  }
}

// The two switches work independently: the monthly one decides the text, the summary one decides
// whether the year is added to the sums over the years.
TEST(MonthlySection, SwitchesDecideSumsAndText) {
  struct Case {
    int monthly, summary;
    bool written, summed;
  };
  for (const Case& k : {Case{0, 1, false, true}, Case{1, 0, true, false}, Case{1, 1, true, true}}) {
    SCOPED_TRACE(::testing::Message() << "monthly " << k.monthly << ", summary " << k.summary);
    OutputCell c(1);
    c.run.monthly_output_switch = k.monthly;
    c.run.summary_output_switch = k.summary;
    c.profile({1}, {1});
    // The annual section writes to the same report, so it has to be off for an empty report to say
    // something about the monthly switch.
    c.run.annual_output_switch = 0;
    c.s.year.monthly_runoff[3] = 0.5f;
    year_end_tallies_and_reports(c.s, c.out);
    EXPECT_EQ(!c.out.report.empty(), k.written);
    EXPECT_EQ(c.s.cell.monthly_sum_runoff[3], k.summed ? 0.5f : 0.0f);
    // The second sum takes squares: 0.5 x 0.5 = 0.25.
    EXPECT_EQ(c.s.cell.monthly_sumsq_runoff[3], k.summed ? 0.25f : 0.0f);
  }
}

TEST(AnnualSection, VolumesPercentagesAndAsterisks) {
  OutputCell c(1);
  composite_liner(c);
  c.s.year.annual_runoff = 1.5f;  // on 6.25 ha = 15.4437494 acres (single precision)
  OUTYR(c.s, c.out);
  // No precipitation: percentages print as 0.
  EXPECT_EQ(count_of(c.out.report, "\n   RUNOFF" + blanks(27) + "        1.500" + blanks(5) +
                                       "    84091.219" + " " + "     0.00\n"),
            1);
  EXPECT_EQ(count_of(c.out.report, "\n   AVG. HEAD ON TOP OF LAYER  3"), 1);
  // Subprofile 2 has no liner, so layer 3 is the only one with a head row.
  EXPECT_EQ(count_of(c.out.report, "AVG. HEAD"), 1);
  EXPECT_EQ(count_of(c.out.report, "\n   DRAINAGE COLLECTED FROM LAYER  2"), 1);
  EXPECT_EQ(count_of(c.out.report, "\n   PERC./LEAKAGE THROUGH LAYER  5"), 1);

  OutputCell big(2);
  big.profile({1}, {1});
  big.s.year.annual_precipitation = 1.0e6f;  // 2.54e7 mm on 6.25 ha: 1.6e9 m3
  OUTYR(big.s, big.out);
  // The volume of 1587500000.000 needs 14 characters and its field has 13, so it alone turns to
  // stars. The depth still fits, and precipitation is 100 percent of itself.
  EXPECT_EQ(count_of(big.out.report, "PRECIPITATION" + blanks(20) + " 25400000.00" + blanks(6) +
                                         repeat('*', 13) + "    100.00\n"),
            1);
}

TEST(Averages, OneYearHasNoDeviationAndHeadsOnlyForLiners) {
  OutputCell c(1, 1);
  composite_liner(c);
  for (int m = 1; m <= 12; ++m) {
    c.s.cell.monthly_sum_head[1][m] = 2.0f;
    // The square of the sum would be 4, so 9 would leave a spread if a deviation were formed from
    // it.
    c.s.cell.monthly_sumsq_head[1][m] = 9.0f;  // ignored with one year
  }
  OUTAV(c.s, c.out);
  const std::string& r = c.out.report;
  EXPECT_EQ(count_of(r, "AVERAGE MONTHLY VALUES IN INCHES FOR YEARS 1960 THROUGH 1960"), 1);
  EXPECT_EQ(count_of(r, "AVERAGES OF MONTHLY AVERAGED DAILY HEADS (INCHES)"), 1);
  // The block holds both halves of the year for the averages and then for the deviations; the
  // heads have four decimals here, not three as in the monthly section.
  const std::string head_block = "   DAILY AVERAGE HEAD ON TOP OF LAYER  3\n   " + repeat('-', 37) +
                                 "\n     AVERAGES" + blanks(12) + six("   2.0000") + "\n" +
                                 blanks(25) + six("   2.0000") + "\n \n     STD. DEVIATIONS" +
                                 blanks(5) + six("   0.0000") + "\n";
  EXPECT_EQ(count_of(r, head_block), 1);
  EXPECT_EQ(count_of(r, "DAILY AVERAGE HEAD ON TOP OF LAYER"), 1);
  EXPECT_EQ(count_of(r, "AVERAGE HEAD ON TOP    "), 1);  // annual averages: subprofile 1 only
  // Annual averages without precipitation: percentages 0.
  EXPECT_EQ(count_of(r, "\n  RUNOFF" + blanks(23) + "   0.000   (  0.0000)" + blanks(3) +
                            "       0.00" + blanks(3) + "   0.000\n"),
            1);
}

TEST(InputEcho, LayersDesignAndClimatePosition) {
  OutputCell c(1);
  // Layers 1 and 2 are adjacent drainage layers over the membrane 3, and layer 4 is the second
  // subprofile. This tests which of the two drainage layers carries the geometry.
  c.profile({2, 2, 4, 1}, {3, 4}, {2});
  auto& ly = c.s.layers;
  ly.placement_quality[3] = 4;
  ly.drain_slope[2] = 2.0f;
  // 32.81 ft prints as 10.0000 meters, which is the result of dividing by 3.281; the exact factor
  // 0.3048 would give 10.0005.
  ly.drain_length[2] = 32.81f;
  // Water contents of the reported run (10-inch layers): 2.5, 3, 0 and 1 inches.
  ly.initial_water[1] = 0.25f;
  ly.initial_water[2] = 0.3f;
  ly.initial_water[4] = 0.1f;
  c.s.climate_pos = {41, 78, 115};
  // The source codes select the sentence for each climate series: 7 gives the data file text for
  // precipitation, 0 the note for temperature, and 2 the synthetic data text for solar radiation.
  c.s.climate_headers.precip_source_code = 7;
  c.s.climate_headers.temperature_source_code = 0;
  c.s.climate_headers.solar_source_code = 2;
  // Titles are 40 characters wide and padded with blanks; the temperature note below is matched
  // with all 40.
  c.s.climate_headers.precip_title = std::string(40, ' ');
  c.s.climate_headers.temp_title = std::string(40, ' ');
  c.s.climate_headers.solar_title = "SEATTLE" + std::string(33, ' ');
  OUTDAT(c.s, c.out);

  // The echo reads the state and changes none of it.
  EXPECT_EQ(c.s.site.cell_area, 6.25f);
  EXPECT_EQ(c.s.climate_pos.precip_line, 41);
  EXPECT_EQ(c.s.climate_pos.solar_line, 115);

  const std::string& r = c.out.report;
  const auto lines = lines_of(r);
  // The echo is metric although the cell was made with English units: 10 in. of thickness print as
  // 25.40 CM.
  const std::vector<std::string> first = {
      " ",
      blanks(36) + "LAYER  1",
      blanks(36) + "--------",
      "",
      blanks(24) + "TYPE 2 - LATERAL DRAINAGE LAYER",
      blanks(26) + "MATERIAL TEXTURE NUMBER   0",
      blanks(12) + "THICKNESS" + blanks(17) + "  =       25.40      CM",
  };
  // The size has to be checked before the range below is taken, because begin() + 7 would
  // otherwise run past the end of a short report.
  ASSERT_GE(lines.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7), first);
  // Adjacent drainage layers: slope and length once, under the lower one.
  EXPECT_EQ(count_of(r, "SLOPE"), 1);
  const std::string geometry = "\n" + blanks(12) + "SLOPE" + blanks(21) +
                               "  =      2.0000 PERCENT\n" + blanks(12) + "DRAINAGE LENGTH" +
                               blanks(11) + "  =     10.0000  METERS\n";
  EXPECT_EQ(count_of(r, geometry), 1);
  // The first mention of layer 2 comes before the slope, which places the geometry under the lower
  // layer.
  EXPECT_LT(r.find("LAYER  2"), r.find("SLOPE"));
  EXPECT_EQ(count_of(r, "FML PLACEMENT QUALITY       =  4 - POOR     \n"), 1);
  EXPECT_EQ(count_of(r, "FML PINHOLE DENSITY         =      0.00   HOLES/HECTARE\n"), 1);
  EXPECT_EQ(count_of(r, "WAS ENTERED FROM AN ASCII DATA FILE."), 1);
  EXPECT_EQ(count_of(r, "NOTE:  TEMPERATURE DATA FOR     " + std::string(40, ' ') + "\n"), 1);
  EXPECT_EQ(count_of(r, "SOLAR RADIATION DATA WAS SYNTHETICALLY GENERATED USING\n" + blanks(19) +
                            "COEFFICIENTS FOR    SEATTLE"),
            1);
  EXPECT_EQ(count_of(r, " AND STATION LATITUDE  =   0.00 DEGREES\n\n\n\n"), 1);
  // Initial water in the layers: 2.5 + 3 + 0 + 1 inches = 16.51 cm.
  EXPECT_EQ(count_of(r, "INITIAL WATER IN LAYER MATERIALS    =     16.510  CM\n"), 1);
}

TEST(InputEcho, BottomDrainageLayerShowsItsGeometry) {
  OutputCell c(2);
  // The last of the 20 layers is the drainage layer, so there is no layer below it to compare
  // types with. No drainage layer is passed to profile, so the geometry has to follow from the
  // layer type alone.
  std::vector<int> types(20, 1);
  types[19] = 2;
  c.profile(types, {20});
  OUTDAT(c.s, c.out);
  EXPECT_EQ(count_of(c.out.report, "SLOPE"), 1);
  EXPECT_EQ(c.s.site.cell_area, 6.25f);  // hectares in a metric report
}

// Peak values: drainage layer 2, a vertical layer 3 and the liner 4.
void drained_liner(OutputCell& c) {
  c.profile({1, 2, 1, 3}, {4}, {2});
  auto& sub = c.s.sub;
  // Segments 1 to 3 run from layer 2 to the liner 4, with segment 2 as the drainage segment.
  sub.subprofile_first_seg[1] = 1;
  sub.subprofile_drain_seg[1] = 2;
  sub.subprofile_bottom_seg[1] = 3;
  auto& sg = c.s.segs;
  sg.seg_count = 3;
  for (int i = 1; i <= 3; ++i) {
    sg.seg_thickness_d[i] = 10.0;
    sg.seg_sat_conductivity_d[i] = 100.0;
    // Segment 2 is owned by layer 3, but the report still has to name the drainage layer 2 as the
    // place of the maximum head.
    sg.seg_owner_layer[i] = i + 1;  // the drainage segment counts for layer 3
  }
  c.s.layers.drain_length[2] = 100.0f;
  c.s.layers.drain_slope[2] = 2.0f;
  c.s.cell.peak_head[1] = 1.0f;
  c.s.cell.peak_lateral_drainage[1] = 0.1f;
}

TEST(PeakValues, FormFeedMaximumHeadAndMethodNote) {
  OutputCell c(1);
  drained_liner(c);
  // The maximum heads are worked out first by peak_mounds and handed to OUTPEK, which needs them
  // beside the state.
  OUTPEK(c.s, peak_mounds(c.s), c.out);
  const std::string& r = c.out.report;
  const auto lines = lines_of(r);
  ASSERT_GE(lines.size(), 3u);
  // The form feed follows a blank on a line of its own and starts the section on a new page.
  EXPECT_EQ(lines[0], " \f");
  EXPECT_EQ(lines[1], " " + repeat('*', 78));
  EXPECT_EQ(lines[3], blanks(17) + "PEAK DAILY VALUES FOR YEARS 1960 THROUGH 1960");
  EXPECT_EQ(count_of(r, "\n       AVERAGE HEAD ON TOP OF LAYER  4" + blanks(8) + "    1.000\n"), 1);
  EXPECT_EQ(count_of(r, "\n       MAXIMUM HEAD ON TOP OF LAYER  4"), 1);
  EXPECT_EQ(count_of(r, "\n       LOCATION OF MAXIMUM HEAD IN LAYER  2\n"), 1);
  // The location of the maximum head has a length unit of its own, and this is the one line that
  // ends in it.
  EXPECT_EQ(count_of(r, " FEET\n"), 1);
  const std::string note = std::string(" \n\n") + blanks(8) +
                           "***  Maximum heads are computed using McEnroe's equations.  ***\n\n" +
                           blanks(13) +
                           "Reference:  Maximum Saturated Depth over Landfill Liner\n" +
                           blanks(25) + "Bruce M. McEnroe, University of Kansas\n" + blanks(25) +
                           "ASCE Journal of Environmental Engineering\n" + blanks(25) +
                           "Vol. 119, No. 2, March 1993, pp. 262-270.\n\n";
  EXPECT_EQ(count_of(r, note), 1);
  // The last 86 characters are a blank, a newline, a blank, 78 stars and five newlines.
  EXPECT_EQ(r.substr(r.size() - 86), " \n " + repeat('*', 78) + "\n\n\n\n\n");
}

TEST(PeakValues, MetricPeaksAndNoNoteWithoutDrainageLayer) {
  OutputCell c(2);
  // Layer 3 is a liner, so an average head is shown, but without a drainage layer there is no
  // maximum head, and with it goes the note on the method.
  c.profile({1, 1, 3}, {3});
  c.s.cell.peak_precipitation = 2.0f;
  c.s.cell.peak_head[1] = 1.0f;
  OUTPEK(c.s, peak_mounds(c.s), c.out);
  const std::string& r = c.out.report;
  EXPECT_EQ(count_of(r, blanks(51) + "(MM)" + blanks(7) + "(CU. METERS)\n"), 1);
  // 2 in. = 50.8 mm; 6.25 ha x 10 x 50.8 mm = 3175 m3.
  EXPECT_EQ(count_of(r, "       PRECIPITATION" + blanks(24) + "     50.80" + blanks(4) +
                            "      3175.000\n"),
            1);
  // Peak heads are in millimetres, 1 in. = 25.400, unlike the monthly heads, which are in
  // centimetres.
  EXPECT_EQ(count_of(r, "AVERAGE HEAD ON TOP OF LAYER  3" + blanks(8) + "   25.400\n"), 1);
  EXPECT_EQ(count_of(r, "MAXIMUM HEAD"), 0);
  EXPECT_EQ(count_of(r, "McEnroe"), 0);
  EXPECT_EQ(c.s.cell.peak_precipitation, 2.0f);  // the state is left in inches
}

// Final storage: layer 1 (10 in.) and layer 2 (20 in.) share segment 2;
// layer 3 is a barrier soil; layer 4 is subprofile 2.
void storage_profile(OutputCell& c) {
  c.profile({1, 1, 3, 1}, {3, 4});
  auto& ly = c.s.layers;
  ly.thickness[2] = 20.0f;
  ly.thickness[3] = 5.0f;
  ly.initial_water[3] = 0.4f;
  auto& sg = c.s.segs;
  sg.seg_count = 5;
  // Segment 4 is the barrier soil, so it closes subprofile 1, and segment 5 belongs to the layer
  // below it.
  c.s.sub.subprofile_bottom_seg[1] = 4;
  struct Seg {
    float thickness;
    int layer, owner, type;
    double water, change;
  };
  // Segments 1 to 3 add up to 4 + 8 + 18 = 30 in., the thickness of layers 1 and 2. Segment 2
  // covers 4 to 12 in., so 6 in. of it lie in layer 1 and 2 in. in layer 2. The 9.0 in the liner
  // segment is a decoy that must not appear in the report.
  const Seg segs[5] = {{4, 1, 1, 1, 1.0, 0.0},
                       {8, 1, 2, 1, 2.0, 0.0},
                       {18, 2, 2, 1, 3.5, 0.2},
                       {5, 3, 3, 3, 9.0, 0.0},
                       {10, 4, 4, 1, 2.5, 0.0}};
  // The arrays in the state are used from index 1, the table above starts at 0.
  for (int i = 1; i <= 5; ++i) {
    const Seg& g = segs[i - 1];
    sg.seg_thickness[i] = g.thickness;
    sg.seg_layer[i] = g.layer;
    sg.seg_owner_layer[i] = g.owner;
    sg.seg_type[i] = g.type;
    sg.seg_water_d[i] = g.water;
    sg.seg_change_copy_d[i] = g.change;
  }
  c.s.year.end_snow_water = 0.5f;
}

TEST(FinalStorage, LayersShareTheSegmentsTheyOverlap) {
  OutputCell c(1);
  storage_profile(c);
  OUTSW(c.s, c.out);
  // One layer row with the number right-aligned in two characters, which holds for the
  // single-digit layers used here.
  auto layer = [](int l, const char* w, const char* theta) {
    return blanks(22) + " " + std::to_string(l) + blanks(7) + w + blanks(6) + theta;
  };
  // Layer 1 holds 1.0 + 2.0 x 6 / 8 = 2.5 in. Layer 2 holds 2.0 x 2 / 8 + 3.5 + 0.1 = 4.1 in.,
  // where 0.1 is half of the change of 0.2 in segment 3. Layer 3 holds 0.4 x 5 = 2.0 in. Dividing
  // by the layer thickness gives the last column, 4.1 / 20 = 0.2050.
  const std::vector<std::string> expected = {
      " \f",
      " " + repeat('*', 78),
      " ",
      blanks(20) + "FINAL WATER STORAGE AT END OF YEAR 1960",
      blanks(5) + repeat('-', 70),
      blanks(21) + "LAYER" + blanks(8) + "(INCHES)" + blanks(7) + "(VOL/VOL)",
      blanks(21) + "-----" + blanks(8) + "--------" + blanks(7) + "---------",
      layer(1, "     2.5000", "   0.2500"),  // 4/4 of segment 1, 6/8 of segment 2
      "",
      layer(2, "     4.1000", "   0.2050"),  // 2/8 of segment 2, all of segment 3
      "",
      layer(3, "     2.0000", "   0.4000"),  // the liner keeps its initial water
      "",
      layer(4, "     2.5000", "   0.2500"),
      "",
      blanks(19) + "SNOW WATER" + blanks(2) + "     0.500",
      " ",
      " " + repeat('*', 78),
      " " + repeat('*', 78),
      "",
      "",
      "",
      "",
  };
  EXPECT_EQ(lines_of(c.out.report), expected);
}

TEST(FinalStorage, MetricInCentimetres) {
  OutputCell c(2);
  storage_profile(c);
  OUTSW(c.s, c.out);
  const auto lines = lines_of(c.out.report);
  // The layout has the same 23 lines as the English report, so the indexes below carry over.
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[5], blanks(21) + "LAYER" + blanks(10) + "(CM)" + blanks(9) + "(VOL/VOL)");
  EXPECT_EQ(lines[6], blanks(21) + "-----" + blanks(9) + "------" + blanks(8) + "---------");
  // The storage is converted, 2.5 x 2.54 = 6.35 cm, but the water content is a ratio and stays
  // 0.2500.
  EXPECT_EQ(lines[7], blanks(22) + " 1" + blanks(7) + "     6.3500" + blanks(6) + "   0.2500");
  EXPECT_EQ(lines[15], blanks(19) + "SNOW WATER" + blanks(2) + "     1.270");
}

}  // namespace
}  // namespace lysim::testing
