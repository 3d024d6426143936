/*
 * Checks soil temperature, temperature stress and the daily crop update, one call at a time on the
 * hand-filled cell. Tables of cases feed parameterized tests, which write a case into the state,
 * run the process and compare the fields it changed. Where a result would not show which branch
 * ran, the fields are preset to values that only the right branch leaves or replaces. Many
 * expected numbers depend on the fixture's constants, such as the base temperature of 5 degC and
 * the optimum of 20, so changing those means recomputing the tables.
 */
#include <cmath>

#include "support/checks.hpp"
#include "surface_cell.hpp"

namespace lysim::testing {
namespace {

// ---- SOLT ----

struct SoilTempCase {
  const char* name;
  float snow_water;  // inches
  float solar;
  float temp_f;
  float cover_biomass;
  double expected_t7;
  // The cover biomass left in the state after the call, which differs from the input only where
  // the cap applies.
  float stored_cover;
};

// Reference values of a separate float32 computation; day 100, April.
const SoilTempCase kSoilTempCases[] = {
    {"over 120 mm of snow: surface at the optimal temperature", 5.0f, 300.0f, 50.0f, 4800.0f,
     17.933319091796875, 4800.0f},
    {"over 120 mm of snow: the air does not matter", 5.0f, 300.0f, 10.0f, 4800.0f,
     17.933319091796875, 4800.0f},
    {"bare of snow, a sunny day", 0.0f, 300.0f, 50.0f, 4800.0f, 15.788287162780762, 4800.0f},
    {"a day without radiation is 5 degC warmer at the surface", 0.0f, 0.0f, 50.0f, 4800.0f,
     16.56829833984375, 4800.0f},
    {"thin snow shades less than the cover", 0.5f, 300.0f, 50.0f, 4800.0f, 15.788287162780762,
     4800.0f},
    {"one inch of snow shades more than the cover", 1.0f, 300.0f, 50.0f, 4800.0f, 17.83493995666504,
     4800.0f},
    {"cover biomass is capped at 20000", 0.0f, 300.0f, 50.0f, 30000.0f, 17.846817016601562,
     20000.0f},
};

// SurfaceCell already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SoilTemperature : public SurfaceCell, public ::testing::WithParamInterface<SoilTempCase> {};

TEST_P(SoilTemperature, BottomOfTheEvaporativeZone) {
  const SoilTempCase& c = GetParam();
  s.surface.snow_water = c.snow_water;
  s.surface.cover_biomass = c.cover_biomass;
  weather(c.temp_f, 0.0f, c.solar);
  SOLT(s);
  expect_close(s.ez.soil_temperature[7], c.expected_t7, c.name);
  // SOLT writes the capped value back: 30000 goes in and 20000 stays in the state, while 4800
  // comes through unchanged. Later users of cover_biomass therefore see the cap too.
  EXPECT_EQ(s.surface.cover_biomass, c.stored_cover) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Surface, SoilTemperature, ::testing::ValuesIn(kSoilTempCases));

// With 127 mm of snow the surface sits at the optimal 20 degC, and the profile falls with depth
// towards the annual mean of 10. The last value is the one the deep-snow rows above expect for
// segment 7.
TEST_F(SurfaceCell, SoilTemperatureOfEverySegmentUnderDeepSnow) {
  s.surface.snow_water = 5.0f;
  SOLT(s);
  const double expected[8] = {0,
                              19.886810302734375,
                              19.663665771484375,
                              19.33693504333496,
                              18.915882110595703,
                              18.511075973510742,
                              18.217853546142578,
                              17.933319091796875};
  for (int l = 1; l <= 7; ++l) expect_close(s.ez.soil_temperature[l], expected[l], "segment");
}

// ---- TSTR ----

struct StressCase {
  float ta, annual_mean;
  float expected;
};

// With dta = ta - 5, r is the square of (20 - ta) / dta: 15 degC gives (5 / 10) squared = 0.25,
// and 6 degC gives (14 / 1) squared = 196. Above 20 degC dta is mirrored about the optimum, so 25
// scores like 15 and 34 like 6. At 5.9 degC r is about 245, past the cutoff of 200.
const StressCase kStressCases[] = {
    {35.0f, 10.0f, 0.0f},  // 2 x 20 - 5: the mirrored dta is 0, r infinite
    {20.0f, 10.0f, 1.0f},
    {15.0f, 10.0f, 0.9739941358566284f},
    {25.0f, 10.0f, 0.9739941358566284f},    // mirrored: dta 40 - 5 - 25
    {6.0f, 10.0f, 1.06701425472977e-09f},   // r = 196, just within 200
    {34.0f, 10.0f, 1.06701425472977e-09f},  // mirrored: dta 1
    {5.9f, 10.0f, 0.0f},                    // r over 200
    {15.0f, 25.0f, 0.0f},                   // 10 degC below the annual mean
    {15.0f, 24.9f, 0.9739941358566284f},
};

class TemperatureStress : public SurfaceCell, public ::testing::WithParamInterface<StressCase> {};

TEST_P(TemperatureStress, Factor) {
  const StressCase& c = GetParam();
  s.surface.annual_mean_temp = c.annual_mean;
  // The caller supplies dta, so the 5 here has to match the base_temperature of the cell.
  TSTR(s.surface, c.ta - 5.0f, c.ta);
  // The tolerance is relative because an absolute one would let 0 pass for the 1e-9 rows. Where 0
  // is expected the tolerance is 0 as well, so the result must be exactly 0.
  EXPECT_NEAR(s.surface.temperature_stress, c.expected, 1e-6 * c.expected) << c.ta;
}

INSTANTIATE_TEST_SUITE_P(Surface, TemperatureStress, ::testing::ValuesIn(kStressCases));

// ---- CRPMOD ----

enum class Seen { dormant, season_start, growing, season_end };

struct PhaseCase {
  int start, end, day;
  Seen seen;
};

// A start after the end makes a season that wraps over New Year: 300 to 100 grows on days 350 and
// 50. With equal days the start wins and the rest of the year grows. The pair 0 and 367 lies
// outside the calendar, so neither boundary day ever comes and it always grows; 367 and 0 wrap
// around nothing and stay dormant.
const PhaseCase kPhaseCases[] = {
    {120, 270, 100, Seen::dormant},      {120, 270, 120, Seen::season_start},
    {120, 270, 200, Seen::growing},      {120, 270, 270, Seen::season_end},
    {120, 270, 300, Seen::dormant},      {300, 100, 350, Seen::growing},
    {300, 100, 300, Seen::season_start}, {300, 100, 50, Seen::growing},
    {300, 100, 100, Seen::season_end},   {300, 100, 200, Seen::dormant},
    {150, 150, 150, Seen::season_start}, {150, 150, 10, Seen::growing},
    {150, 150, 200, Seen::growing},      {0, 367, 1, Seen::growing},
    {0, 367, 366, Seen::growing},        {367, 0, 100, Seen::dormant},
    {367, 0, 366, Seen::dormant},        {367, 0, 1, Seen::dormant},
};

class GrowingSeason : public SurfaceCell, public ::testing::WithParamInterface<PhaseCase> {};

// 5 degC exactly: no heat units and no growth, so each phase leaves its own
// mark; no water in segment 7 stops the residue decay.
TEST_P(GrowingSeason, PhaseOfTheDay) {
  const PhaseCase& c = GetParam();
  s.site.growing_season_start = c.start;
  s.site.growing_season_end = c.end;
  s.calendar.day_of_year = c.day;
  // 41 degF is 5 degC, the base temperature of the cell.
  weather(41.0f, 0.0f);
  s.ez.soil_temperature[7] = 12.0f;
  s.ez.ez_seg_available[7] = 0.0f;
  SurfaceState& sf = s.surface;
  sf.heat_unit_fraction = 0.5f;
  sf.biomass = 100.0f;
  sf.leaf_area_index = 1.0f;
  sf.leaf_area_index_peak = 1.0f;
  sf.residue = 4800.0f;
  // An impossible factor as a marker: it survives only if the phase leaves the stress alone, as
  // the dormant case expects.
  sf.temperature_stress = -1.0f;
  CRPMOD(s);
  switch (c.seen) {
    case Seen::dormant:
      EXPECT_EQ(sf.heat_unit_fraction, 0.5f);
      EXPECT_EQ(sf.biomass, 100.0f);
      EXPECT_EQ(sf.leaf_area_index, 1.0f);
      EXPECT_EQ(sf.temperature_stress, -1.0f);
      break;
    case Seen::season_end:
      EXPECT_EQ(sf.heat_unit_fraction, 0.5f);
      EXPECT_EQ(sf.biomass, 0.0f);
      EXPECT_EQ(sf.leaf_area_index, 0.0f);
      // Ending the season turns part of the crop into residue: a biomass of 100 adds 53 to the
      // 4800.
      EXPECT_EQ(sf.residue, 4853.0f);
      break;
    case Seen::season_start:
      EXPECT_EQ(sf.heat_unit_fraction, 0.0f);
      EXPECT_EQ(sf.biomass, 0.0f);
      EXPECT_EQ(sf.leaf_area_index, 0.0f);
      EXPECT_EQ(sf.temperature_stress, 0.0f);
      break;
    case Seen::growing:
      EXPECT_EQ(sf.heat_unit_fraction, 0.5f);
      EXPECT_EQ(sf.biomass, 100.0f);
      // The index does not build on its preset of 1.0 but drops to the small value that a biomass
      // of 100 supports, and the peak follows it down.
      expect_close(sf.leaf_area_index, 0.045025501400232315, "growth-phase index");
      EXPECT_EQ(sf.leaf_area_index_peak, sf.leaf_area_index);
      EXPECT_EQ(sf.temperature_stress, 0.0f);  // no stress call at the base temperature
      break;
  }
  // Cover is worked out before a boundary day clears the biomass or adds to the residue, so it is
  // still 0.8 x 100 + 4800 = 4880 there. Using the final fields would give 4800 at the start and
  // 4853 at the end of a season.
  EXPECT_EQ(sf.cover_biomass, c.seen == Seen::season_start || c.seen == Seen::season_end
                                  ? 0.8f * 100.0f + 4800.0f
                                  : 0.8f * sf.biomass + 4800.0f);
}

INSTANTIATE_TEST_SUITE_P(Surface, GrowingSeason, ::testing::ValuesIn(kPhaseCases));

// A start day of 0 never matches the calendar, so the usual reset at season start cannot happen;
// day 30 takes its place and clears the 0.9.
TEST_F(SurfaceCell, AllYearCoverRestartsItsHeatUnitsOnDay30) {
  s.site.growing_season_start = 0;
  s.site.growing_season_end = 367;
  s.calendar.day_of_year = 30;
  weather(41.0f, 0.0f);
  s.surface.heat_unit_fraction = 0.9f;
  CRPMOD(s);
  EXPECT_EQ(s.surface.heat_unit_fraction, 0.0f);
}

// At 5 degC no heat units are added, so the fraction is still exactly 0.75 when the phase is
// chosen. The peak tells the branches apart: growth overwrites the preset 2.0 with the new index,
// whereas decline would keep it.
TEST_F(SurfaceCell, HeatUnitFractionOfExactlyThreeQuartersStillGrows) {
  s.calendar.day_of_year = 200;
  weather(41.0f, 0.0f);
  s.surface.heat_unit_fraction = 0.75f;
  s.surface.biomass = 500.0f;
  s.surface.leaf_area_index_peak = 2.0f;
  CRPMOD(s);
  expect_close(s.surface.leaf_area_index, 0.2541274428367615, "growth formula");
  EXPECT_EQ(s.surface.leaf_area_index_peak, s.surface.leaf_area_index);
}

// Full growing days with a transpiration demand the zone meets (water
// stress 1): biomass grows from the intercepted radiation, heat units add
// up, and past 0.75 the index declines from its peak. The all-year cover
// also decays its biomass like the residue.
struct GrowCase {
  const char* name;
  int start, end;
  float lai, peak, biomass, huf;
  double lai_after, peak_after, biomass_after, residue_after, huf_after;
};

// 68 degF is 20 degC, 15 above the base, so the day adds 15 / 1500 = 0.01 to the heat unit
// fraction. The decline uses the updated fraction: (1 - 0.81) / 0.25 = 0.76, squared and times the
// peak of 2.5 gives 1.444. The all-year row ends about 18.25 lower in biomass than the decline
// row, which is the residue's decay fraction applied to the 3000 at the start of the day.
const GrowCase kGrowCases[] = {
    {"growth phase", 120, 270, 1.0f, 1.0f, 500.0f, 0.3f, 0.2977558374404907, 0.2977558374404907,
     574.1972045898438, 4770.7939453125, 0.3100000023841858},
    {"decline phase", 120, 270, 2.0f, 2.5f, 3000.0f, 0.8f, 1.444000005722046, 2.5,
     3110.427490234375, 4770.7939453125, 0.8100000023841858},
    {"all-year cover", 0, 367, 2.0f, 2.5f, 3000.0f, 0.8f, 1.444000005722046, 2.5, 3092.173828125,
     4770.7939453125, 0.8100000023841858},
};

class GrowingDay : public SurfaceCell, public ::testing::WithParamInterface<GrowCase> {};

TEST_P(GrowingDay, Update) {
  const GrowCase& c = GetParam();
  s.site.growing_season_start = c.start;
  s.site.growing_season_end = c.end;
  s.calendar.day_of_year = 200;
  weather(68.0f, 0.0f, 300.0f);
  // Segment 7 keeps its water here, unlike in the phase test, so the residue does decay, from 4800
  // to about 4770.8.
  s.ez.soil_temperature[7] = 12.0f;
  SurfaceState& sf = s.surface;
  sf.leaf_area_index = c.lai;
  sf.leaf_area_index_peak = c.peak;
  sf.biomass = c.biomass;
  sf.heat_unit_fraction = c.huf;
  sf.residue = 4800.0f;
  s.day.subsurface_evap_today = 0.0f;
  // The only evaporation term that is not zero, so the day's total checked at the end must come to
  // this amount.
  s.day.transpiration_today = 0.01f;
  s.day.surface_evap_today = 0.0f;
  s.day.infiltration_today = 0.0f;
  CRPMOD(s);
  expect_close(sf.leaf_area_index, c.lai_after, c.name);
  expect_close(sf.leaf_area_index_peak, c.peak_after, c.name);
  expect_close(sf.biomass, c.biomass_after, c.name);
  expect_close(sf.residue, c.residue_after, c.name);
  expect_close(sf.heat_unit_fraction, c.huf_after, c.name);
  // The air is exactly at the optimal temperature, where the stress factor reaches 1.
  EXPECT_EQ(sf.temperature_stress, 1.0f);
  expect_close(s.day.et_today, 0.010000000707805157, "ETCHK ran once");
}

INSTANTIATE_TEST_SUITE_P(Surface, GrowingDay, ::testing::ValuesIn(kGrowCases));

}  // namespace
}  // namespace lysim::testing
