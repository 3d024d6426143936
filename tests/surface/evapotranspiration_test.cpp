/*
 * Checks how a day's evaporative demand is shared out at three levels: the depth weight of one
 * soil layer, the draw on the seven soil segments, and the day's budget at the surface. Tests on
 * the fixture change the inputs they need in its state s, call one routine and read the results
 * back from that same s. Water depths are in inches, but the parts of the snow pack are in
 * millimetres. The WFS and ETCHK results are compared exactly, while most EVAPOT results go
 * through expect_close.
 */
#include <cmath>

#include "support/checks.hpp"
#include "surface_cell.hpp"

namespace lysim::testing {
namespace {

// ---- WFS ----

TEST(DepthWeighting, WholeDepthLeavesAFractionUndrawn) {
  // Three different depths must give one and the same weight, because only the position relative
  // to the extraction depth counts. The weight stops short of 1, so about 0.07 % of a demand
  // spread over the whole depth belongs to no layer.
  for (float d : {1.0f, 7.3f, 10.0f}) {
    float top = 0.0f, bottom = d, depth = d;
    EXPECT_EQ(WFS(top, bottom, depth), 0.9993376135826111f) << d;
  }
  // The layer reaches 2 inches below the extraction depth. Its bottom has to be cut to 10, which
  // makes it the whole-depth layer again with the same weight.
  float top = 0.0f, bottom = 12.0f, depth = 10.0f;  // cut at the extraction depth
  EXPECT_EQ(WFS(top, bottom, depth), 0.9993376135826111f);
  top = 2.0f, bottom = 5.0f;
  EXPECT_EQ(WFS(top, bottom, depth), 0.3420896828174591f);
  // With the bottom cut to 10 and the top at 12 the limits are in reverse order; the weight must
  // then be 0 and not negative.
  top = 12.0f, bottom = 14.0f;  // wholly below the extraction depth
  EXPECT_EQ(WFS(top, bottom, depth), 0.0f);
  top = 3.0f, bottom = 3.0f;
  EXPECT_EQ(WFS(top, bottom, depth), 0.0f);
}

// ---- ETCHK ----
// Pure arithmetic: the reference values of a separate float32 computation
// must be met exactly.

struct ExtractionCase {
  const char* name;
  // Soil evaporation plus transpiration is the demand put on the segments. Surface evaporation
  // takes nothing from them and only adds to the total: in the row with transpiration only, 0.1
  // from the segments + 0.01 at the surface = 0.11.
  float soil_evap, transp, surface_evap, infiltration;
  // Zero is a marker here, not an empty segment. It leaves 0.02 inches per inch above wilting,
  // which over the 10 inches of segments makes 0.2 inches that can be drawn.
  float water_per_inch;  // segment water, inches per inch of thickness (0 = wilting + 0.02)
  double change_copy;
  float conductivity, extraction_depth;
  // The stress factor is the water drawn from the segments over the demand put on them: 0.2 /
  // (0.05 + 0.2) = 0.8 in the nearly dry row. Soil evaporation that cannot be met is also taken
  // back from the stage-one sum: with the 6-inch depth it drops from 0.3 to 0.12, and the sum
  // falls by the same 0.18.
  float stress, soil_evap_after, transp_after, et, soil_evap_sum_after;
  // Counted from 0, while the model's segment arrays are used from 1. In the row where the top
  // segment cannot pass its water on, the first value 0.1085 is the whole soil evaporation of 0.1
  // plus 0.0085 of transpiration.
  float extraction[7];
};

// clang-format off
const ExtractionCase kExtractionCases[] = {
    {"evaporation and transpiration from a moist zone",
     0.1f, 0.15f, 0.02f, 0.3f, 0.25f, 0.0, 10.0f, 10.0f,
     0.9997351765632629f, 0.1f, 0.15000002086162567f, 0.2699337899684906f, 0.3f,
     {0.02743450365960598f, 0.0738711878657341f, 0.062422700226306915f, 0.04173140972852707f,
      0.023966962471604347f, 0.012796495109796524f, 0.0077105117961764336f}},
    {"a nearly dry zone gives what it holds",
     0.05f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0, 10.0f, 10.0f,
     0.8000000715255737f, 0.05f, 0.1500331461429596f, 0.20000001788139343f, 0.3f,
     {0.010000001639127731f, 0.020000003278255463f, 0.030000001192092896f, 0.040000006556510925f,
      0.040000006556510925f, 0.030000001192092896f, 0.030000001192092896f}},
    {"water the top segment cannot pass on evaporates first",
     0.1f, 0.1f, 0.0f, 0.5f, 0.45f, 0.02, 0.05f, 10.0f,
     1.0f, 0.1f, 0.10000000894069672f, 0.20000000298023224f, 0.3f,
     {0.10850000381469727f, 0.033399999141693115f, 0.025200000032782555f, 0.015099999494850636f,
      0.009100000374019146f, 0.005400000140070915f, 0.0032999999821186066f}},
    {"demand below a 6-inch extraction depth is dropped",
     0.3f, 0.05f, 0.0f, 0.0f, 0.0f, 0.0, 10.0f, 6.0f,
     0.48571428656578064f, 0.12000000476837158f, 0.05000000447034836f, 0.17000001668930054f,
     0.12000000476837158f,
     {0.010000001639127731f, 0.020000003278255463f, 0.030000001192092896f, 0.040000006556510925f,
      0.040000006556510925f, 0.028349999338388443f, 0.0016499999910593033f}},
    {"transpiration only",
     0.0f, 0.1f, 0.01f, 0.0f, 0.25f, 0.0, 10.0f, 10.0f,
     1.0000001192092896f, 0.0f, 0.10000000894069672f, 0.11000000685453415f, 0.3f,
     {0.008500000461935997f, 0.033399999141693115f, 0.025200000032782555f, 0.015099999494850636f,
      0.009100000374019146f, 0.005400000140070915f, 0.0032999999821186066f}},
    {"below capacity a segment gives a quarter of it a day",
     0.0f, 1.0f, 0.0f, 0.0f, 0.25f, 0.0, 10.0f, 10.0f,
     0.5f, 0.0f, 0.5f, 0.5f, 0.3f,
     {0.02500000223517418f, 0.05000000447034836f, 0.07500000298023224f, 0.10000000894069672f,
      0.10000000894069672f, 0.07500000298023224f, 0.07500000298023224f}},
};
// clang-format on

class Extraction : public SurfaceCell, public ::testing::WithParamInterface<ExtractionCase> {};

// Sets all seven segments to the same water content per inch, so differences in the draw come from
// thickness and depth and not from the starting profile.
TEST_P(Extraction, FromTheSevenSegments) {
  const ExtractionCase& c = GetParam();
  Segments& sg = s.segs;
  for (int i = 1; i <= 7; ++i) {
    const float t = sg.seg_thickness[i];
    sg.seg_water[i] =
        c.water_per_inch > 0.0f ? c.water_per_inch * t : sg.seg_wp_storage[i] + 0.02f * t;
    sg.seg_change_copy_d[i] = c.change_copy;
    sg.seg_sat_conductivity[i] = c.conductivity;
  }
  s.site.extraction_depth = c.extraction_depth;
  // Starts above zero so that a cut in soil evaporation shows up as a lower sum.
  s.surface.soil_evap_sum = 0.3f;
  s.day.subsurface_evap_today = c.soil_evap;
  s.day.transpiration_today = c.transp;
  s.day.surface_evap_today = c.surface_evap;
  s.day.infiltration_today = c.infiltration;
  // A value ETCHK cannot return as a ratio of water amounts, so a factor that was never written
  // fails the check.
  float stress = -1.0f;
  // Supply can be limited by rate as well as by amount. At 0.25 inches per inch the segments hold
  // 0.15 above wilting, yet give only 0.05 per inch in a day, so 10 inches meet 0.5 of a demand of
  // 1.0 and the factor is 0.5.
  ETCHK(s, stress);
  EXPECT_EQ(stress, c.stress) << c.name;
  EXPECT_EQ(s.day.subsurface_evap_today, c.soil_evap_after) << c.name;
  EXPECT_EQ(s.day.transpiration_today, c.transp_after) << c.name;
  EXPECT_EQ(s.day.et_today, c.et) << c.name;
  EXPECT_EQ(s.surface.soil_evap_sum, c.soil_evap_sum_after) << c.name;
  for (int i = 1; i <= 7; ++i)
    EXPECT_EQ(sg.seg_et_extraction[i], c.extraction[i - 1]) << c.name << " " << i;
}

INSTANTIATE_TEST_SUITE_P(Surface, Extraction, ::testing::ValuesIn(kExtractionCases));

// Without demand the ratio of supply to demand would be 0 / 0. ETCHK must report 0 instead, clear
// the old extraction and still count the surface evaporation in the day's total.
TEST_F(SurfaceCell, NoDemandMeansNoExtractionAndNoStressFactor) {
  s.day.subsurface_evap_today = 0.0f;
  s.day.transpiration_today = 0.0f;
  s.day.surface_evap_today = 0.03f;
  // Leftovers from an earlier day; they must be cleared, or the segments would lose water that
  // nothing asked for.
  s.segs.seg_et_extraction.fill(9.0f);
  s.ez.ez_seg_available[3] = 0.123f;
  float stress = -1.0f;
  ETCHK(s, stress);
  EXPECT_EQ(stress, 0.0f);
  EXPECT_EQ(s.day.et_today, 0.03f);
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(s.segs.seg_et_extraction[i], 0.0f);
  EXPECT_EQ(s.ez.ez_seg_available[3], 0.123f);  // left as it was
}

TEST_F(SurfaceCell, PlantAvailableWaterIncludesTheMidStepChange) {
  s.day.subsurface_evap_today = 0.0f;
  // A small demand is needed here, because with none ETCHK leaves the available water untouched.
  s.day.transpiration_today = 0.01f;
  s.segs.seg_change_copy_d[2] = -0.1;
  float stress = 0.0f;
  ETCHK(s, stress);
  EXPECT_EQ(s.ez.ez_seg_available[1], 0.07500000298023224f);
  // Half of the change counts: -0.1 / 2 + 0.25 of water - 0.1 at wilting = 0.1. The change is held
  // in double, so the sum is rounded to float only at the end.
  EXPECT_EQ(s.ez.ez_seg_available[2], static_cast<float>(-0.05 + 0.25f - 0.1f));
}

// ---- EVAPOT ----

struct EvapIn {
  // Rows name only what differs from these defaults. Designated initializers must follow the order
  // of declaration, so moving a field here can break the table.
  float temp_f = 68, precip = 0, snow_water = 0, snow_index = 0;
  // The water input already contains the snow outflow, so infiltration must not add it twice.
  // First row: 0.3 input + 0.05 excess + 0.02 ground melt - 0.04 runoff = 0.33.
  float water_input = 0, outflow = 0, excess = 0, ground_melt = 0, runoff = 0;
  // Transpiration is a third of the demand per unit of leaf area index, limited to what soil
  // evaporation leaves. At index 1 that is 0.2003 / 3 = 0.0668; at index 3 or 4 only the remaining
  // 0.0463 is left to take.
  float lai = 1, evap_sum = 0, evap_coef = 4.5f;
  // Stage-two evaporation follows the square root of the days counted so far, with the coefficient
  // in millimetres. On the third day, 3.3 x (sqrt 3 - sqrt 2) / 25.4 = 0.0413 inches.
  int stage2_days = 0, frozen = 0;
};
// An output that a row leaves out is still checked, against zero.
struct EvapOut {
  double infiltration = 0, runoff = 0, interception = 0, surface_evap = 0, soil_evap = 0,
         transp = 0, evap_sum = 0;
  int stage2_days = 0;
};
struct EvapCase {
  const char* name;
  EvapIn in;
  EvapOut out;
};

// Day 180 at 47.5 N, 70 % humidity, 500 langleys, cover 4800 kg/ha; a
// separate float32 computation gives the values.
// clang-format off
const EvapCase kEvapCases[] = {
    {"snow no colder than the air: nothing evaporates",
     {.precip = 0.2f, .snow_water = 1.0f, .snow_index = -1.0f, .water_input = 0.3f, .outflow = 0.1f,
      .excess = 0.05f, .ground_melt = 0.02f, .runoff = 0.04f, .evap_sum = 0.5f},
     {.infiltration = 0.33000004291534424, .runoff = 0.04, .evap_sum = 0.16999995708465576}},
    {"frozen soil: interception only",
     {.precip = 0.2f, .water_input = 0.2f, .runoff = 0.01f, .evap_sum = 0.3f, .frozen = 1},
     {.infiltration = 0.17285692691802979, .runoff = 0.01, .interception = 0.017143066972494125,
      .surface_evap = 0.017143066972494125, .evap_sum = 0.12714308500289917}},
    {"22 degF: no soil evaporation",
     {.temp_f = 22, .evap_sum = 0.1f},
     {.evap_sum = 0.1}},
    {"23 degF is warm enough",
     {.temp_f = 23, .evap_sum = 0.1f},
     {.soil_evap = 0.0666973814368248, .transp = 0.018875963985919952,
      .evap_sum = 0.16669738292694092}},
    {"stage one after rain",
     {.precip = 0.1f, .water_input = 0.1f},
     {.infiltration = 0.08290699124336243, .interception = 0.017093006521463394,
      .surface_evap = 0.017093006521463394, .soil_evap = 0.15398715436458588,
      .transp = 0.02917487919330597, .evap_sum = 0.07108016312122345}},
    {"first stage-two day reaching the potential: no transpiration",
     {.evap_sum = 0.4f},
     {.soil_evap = 0.15398715436458588, .evap_sum = 0.5539871454238892, .stage2_days = 1}},
    {"first stage-two day below the potential",
     {.evap_sum = 0.4f, .evap_coef = 2.0f},
     {.soil_evap = 0.07874015718698502, .transp = 0.06675168126821518,
      .evap_sum = 0.4787401556968689, .stage2_days = 1}},
    {"third stage-two day",
     {.evap_sum = 0.4f, .evap_coef = 3.3f, .stage2_days = 2},
     {.soil_evap = 0.04129381105303764, .transp = 0.06675168126821518,
      .evap_sum = 0.4412938058376312, .stage2_days = 3}},
    {"stage one passes the limit and stage two runs the same day",
     {.evap_sum = 0.3f},
     {.soil_evap = 0.15398715436458588, .evap_sum = 0.6079743504524231, .stage2_days = 1}},
    {"same-day stage two below the potential",
     {.evap_sum = 0.3f, .evap_coef = 2.0f},
     {.soil_evap = 0.07874015718698502, .evap_sum = 0.5327273607254028, .stage2_days = 1}},
    {"leaf area index 3 takes all the demand left",
     {.lai = 3},
     {.soil_evap = 0.15398715436458588, .transp = 0.046267881989479065,
      .evap_sum = 0.15398715436458588}},
    {"leaf area index 4 as well",
     {.lai = 4},
     {.soil_evap = 0.15398715436458588, .transp = 0.046267881989479065,
      .evap_sum = 0.15398715436458588}},
    {"outflow, ponded water and ground melt evaporate",
     {.temp_f = 40, .water_input = 0.05f, .outflow = 0.05f, .excess = 0.02f, .ground_melt = 0.01f,
      .runoff = 0.005f, .evap_sum = 0.2f},
     {.surface_evap = 0.07999999821186066, .soil_evap = 0.038587555289268494,
      .evap_sum = 0.23858755826950073}},
    {"infiltration deficit lowers the runoff",
     {.precip = 0.05f, .water_input = 0.05f, .runoff = 0.06f, .evap_sum = 0.2f},
     {.runoff = 0.03378452733159065, .interception = 0.016215473413467407,
      .surface_evap = 0.016215473413467407, .soil_evap = 0.15398715436458588,
      .transp = 0.030052408576011658, .evap_sum = 0.3539871573448181}},
};
// clang-format on

class Evapotranspiration : public SurfaceCell, public ::testing::WithParamInterface<EvapCase> {};

// Runs one day from fluxes that SNOW and RUNOFF would have left in the daily order. Evaporation
// beyond the water on hand is taken out of runoff: 0.05 - 0.06 - 0.0162 = -0.0262, so infiltration
// is 0 and runoff falls from 0.06 to 0.0338.
TEST_P(Evapotranspiration, DayBudget) {
  const EvapIn& in = GetParam().in;
  const EvapOut& out = GetParam().out;
  s.calendar.day_of_year = 180;
  weather(in.temp_f, in.precip, 500.0f);
  SurfaceState& sf = s.surface;
  sf.snow_water = in.snow_water;
  // Inches to millimetres; the whole pack is ice, so ice and total agree with the snow water.
  sf.snow_ice = in.snow_water * 25.4f;
  sf.snow_total = sf.snow_ice;
  sf.snow_temp_index = in.snow_index;
  sf.leaf_area_index = in.lai;
  sf.soil_evap_sum = in.evap_sum;
  sf.stage2_days = in.stage2_days;
  sf.soil_frozen = in.frozen;
  s.site.evap_coef = in.evap_coef;
  DayFluxes& day = s.day;
  day.surface_water_input = in.water_input;
  day.snow_outflow = in.outflow;
  day.surface_excess = in.excess;
  day.ground_melt = in.ground_melt;
  day.runoff_today = in.runoff;
  // Negative marks make a flux that EVAPOT fails to set stand out, even where the expected value
  // is zero.
  day.surface_evap_today = day.subsurface_evap_today = day.transpiration_today = -1.0f;
  day.interception_today = -1.0f;
  EVAPOT(s);
  SCOPED_TRACE(GetParam().name);
  expect_close(day.infiltration_today, out.infiltration, "infiltration");
  expect_close(day.runoff_today, out.runoff, "runoff");
  expect_close(day.interception_today, out.interception, "interception");
  expect_close(day.surface_evap_today, out.surface_evap, "surface evaporation");
  expect_close(day.subsurface_evap_today, out.soil_evap, "soil evaporation");
  expect_close(day.transpiration_today, out.transp, "transpiration");
  expect_close(sf.soil_evap_sum, out.evap_sum, "stage-one sum");
  EXPECT_EQ(sf.stage2_days, out.stage2_days);
}

INSTANTIATE_TEST_SUITE_P(Surface, Evapotranspiration, ::testing::ValuesIn(kEvapCases));

// The pack loses 0.0470 of its 0.5 inches, and every part must shrink by the same factor 0.906,
// the heat deficit included. Scaling only the ice would leave the parts out of step with the
// total.
TEST_F(SurfaceCell, SublimationShrinksEveryPartOfThePack) {
  s.calendar.day_of_year = 180;
  weather(30.0f, 0.0f, 500.0f);  // dry day: dew point -5.95 degC, below the index 0
  SurfaceState& sf = s.surface;
  sf.snow_ice = 12.0f;
  sf.snow_heat_deficit = 0.5f;
  sf.snow_liquid = 0.4f;
  sf.snow_storage = 0.2f;
  sf.snow_lag[1] = 0.1f;
  // Ice, liquid, storage and lag add up to 12.7 mm, or 0.5 inches. The heat deficit is not part of
  // the total.
  sf.snow_total = 12.7f;
  sf.snow_water = 0.5f;
  sf.leaf_area_index = 1.0f;
  sf.soil_evap_sum = 0.2f;
  EVAPOT(s);
  expect_close(sf.snow_water, 0.45301371812820435, "snow water");
  expect_close(sf.snow_ice, 10.872329711914062, "ice");
  expect_close(sf.snow_heat_deficit, 0.45301371812820435, "heat deficit");
  expect_close(sf.snow_liquid, 0.3624109923839569, "liquid");
  expect_close(sf.snow_storage, 0.18120549619197845, "storage");
  expect_close(sf.snow_lag[1], 0.09060274809598923, "lag");
  expect_close(sf.snow_total, 11.506548881530762, "total");
  expect_close(s.day.surface_evap_today, 0.046986281871795654, "sublimation");
  EXPECT_EQ(s.day.subsurface_evap_today, 0.0f);  // the demand is used up on the pack
  EXPECT_EQ(s.day.transpiration_today, 0.0f);
  EXPECT_EQ(sf.soil_evap_sum, 0.2f);  // no infiltration to lower it
}

// The pack holds only 0.001 inches, less than the demand, so the rest passes on to the soil and
// the plants. The emptied pack keeps its index of -3, unlike a pack that melts away in SNOW, where
// the index returns to 0.
TEST_F(SurfaceCell, EvaporatingTheWholePackKeepsItsTemperatureIndex) {
  s.calendar.day_of_year = 180;
  weather(30.0f, 0.0f, 500.0f);
  SurfaceState& sf = s.surface;
  sf.snow_ice = 0.0254f;
  sf.snow_total = 0.0254f;
  sf.snow_water = 0.001f;
  sf.snow_temp_index = -3.0f;
  sf.soil_evap_sum = 0.2f;
  sf.leaf_area_index = 1.0f;
  EVAPOT(s);
  EXPECT_EQ(sf.snow_water, 0.0f);
  EXPECT_EQ(sf.snow_ice, 0.0f);
  EXPECT_EQ(sf.snow_total, 0.0f);
  EXPECT_EQ(sf.snow_temp_index, -3.0f);
  expect_close(s.day.surface_evap_today, 0.001, "the pack");
  expect_close(s.day.subsurface_evap_today, 0.07913340628147125, "soil evaporation");
  expect_close(s.day.transpiration_today, 0.02155693620443344, "transpiration");
  expect_close(sf.soil_evap_sum, 0.2791334092617035, "stage-one sum");
}

}  // namespace
}  // namespace lysim::testing
