#include <cmath>

#include "support/checks.hpp"
#include "surface_cell.hpp"

namespace lysim::testing {
namespace {

// Values built with sin, exp or pow may differ from the reference in the
// last bits; a relative 1e-5 still tells every branch apart.
struct Pack {
  float ice = 0, liquid = 0, deficit = 0, index = 0, storage = 0;
  float lag[4] = {0, 0, 0, 0};
};

class Snow : public SurfaceCell {
 protected:
  void set_pack(const Pack& p) {
    SurfaceState& sf = s.surface;
    sf.snow_ice = p.ice;
    sf.snow_liquid = p.liquid;
    sf.snow_heat_deficit = p.deficit;
    sf.snow_temp_index = p.index;
    sf.snow_storage = p.storage;
    for (int k = 1; k <= 4; ++k) sf.snow_lag[k] = p.lag[k - 1];
    sf.snow_total = p.ice + p.liquid + p.storage + p.lag[0] + p.lag[1] + p.lag[2] + p.lag[3];
    sf.snow_water = sf.snow_total / 25.4f;
  }
  int run(float temp_f, float precip_in) {
    weather(temp_f, precip_in);
    int day_type = 0;
    SNOW(s, day_type);
    return day_type;
  }
};

TEST_F(Snow, RainWithNoPackReachesTheSurface) {
  EXPECT_EQ(run(50.0f, 0.3f), 2);
  EXPECT_EQ(s.day.surface_water_input, 0.30000001192092896f);
  EXPECT_EQ(s.day.snow_outflow, 0.0f);
  EXPECT_EQ(s.day.ground_melt, 0.0f);
  EXPECT_EQ(s.surface.snow_water, 0.0f);
}

TEST_F(Snow, ZeroDegreesCelsiusIsRain) {
  EXPECT_EQ(run(32.0f, 0.2f), 2);
  EXPECT_EQ(s.day.surface_water_input, 0.20000000298023224f);
  EXPECT_EQ(s.surface.snow_ice, 0.0f);
}

TEST_F(Snow, ColdDryDayWithNoPackLeavesNothing) {
  EXPECT_EQ(run(20.0f, 0.0f), 1);
  EXPECT_EQ(s.day.surface_water_input, 0.0f);
  EXPECT_EQ(s.day.snow_outflow, 0.0f);
  EXPECT_EQ(s.day.ground_melt, 0.0f);
  EXPECT_EQ(s.surface.snow_total, 0.0f);
  EXPECT_EQ(s.surface.snow_water, 0.0f);
}

TEST_F(Snow, WaitingSurfaceWaterBecomesLiquidInAnEmptyPack) {
  s.day.surface_excess = 0.1f;
  EXPECT_EQ(run(20.0f, 0.0f), 1);
  EXPECT_EQ(s.day.surface_excess, 0.0f);
  EXPECT_EQ(s.surface.snow_ice, 0.0f);
  EXPECT_EQ(s.surface.snow_liquid, 2.5399999618530273f);
  EXPECT_EQ(s.surface.snow_total, 2.5399999618530273f);
  EXPECT_EQ(s.surface.snow_water, 0.10000000149011612f);
  EXPECT_EQ(s.day.surface_water_input, 0.0f);
}

// 36 mm of new snow keeps yesterday's index; more than 36 mm resets it to
// the snow's temperature, and the heat taken from the air then starts from
// that reset index (no change on this day).
TEST_F(Snow, HeavySnowfallResetsTheTemperatureIndex) {
  struct Case {
    float precip_in;
    double ice, deficit, index, water;
  } cases[] = {
      {1.4173228740692139f, 135.5, 2.5576276779174805, -2.9000120162963867, 5.334645748138428},
      {36.1f / 25.4f, 135.60000610351562, 1.12813401222229, -5.000040054321289, 5.338582992553711},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::case_index(cases, c));
    fill_surface_cell(s);
    set_pack({.ice = 100.0f, .index = -2.0f});
    EXPECT_EQ(run(23.0f, c.precip_in), 1);
    expect_close(s.surface.snow_ice, c.ice, "ice");
    expect_close(s.surface.snow_heat_deficit, c.deficit, "heat deficit");
    expect_close(s.surface.snow_temp_index, c.index, "temperature index");
    expect_close(s.surface.snow_water, c.water, "snow water");
    expect_close(s.day.ground_melt, 0.019685039296746254, "ground melt");
    EXPECT_EQ(s.day.surface_water_input, 0.0f);
  }
}

// 6 mm of rain: temperature-index melt plus rain melt; 6.1 mm: energy balance.
TEST_F(Snow, RainOnSnowAboveSixMillimetresUsesTheEnergyBalance) {
  struct Case {
    float precip_mm;
    double ice, liquid, storage, lag1, outflow;
  } cases[] = {
      {6.0f, 78.43172454833984, 0.7843172550201416, 0.04649674892425537, 1.3928203582763672,
       0.9781352281570435},
      {6.1f, 59.47073745727539, 0.5947073698043823, 0.0, 1.2519588470458984, 1.7434093952178955},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::case_index(cases, c));
    fill_surface_cell(s);
    set_pack({.ice = 100.0f});
    EXPECT_EQ(run(41.0f, c.precip_mm / 25.4f), 2);
    expect_close(s.surface.snow_ice, c.ice, "ice");
    expect_close(s.surface.snow_liquid, c.liquid, "liquid");
    expect_close(s.surface.snow_storage, c.storage, "storage");
    expect_close(s.surface.snow_lag[1], c.lag1, "lag slot 1");
    EXPECT_EQ(s.surface.snow_lag[2], 0.0f);
    expect_close(s.day.snow_outflow, c.outflow, "outflow");
    EXPECT_EQ(s.day.surface_water_input, s.day.snow_outflow);  // the rain went into the pack
    EXPECT_EQ(s.surface.snow_temp_index, 0.0f);
  }
}

TEST_F(Snow, TinyPackMeltsFromBelowWithItsLagAndStorage) {
  set_pack(
      {.ice = 0.4f, .liquid = 0.1f, .index = -1.0f, .storage = 0.2f, .lag = {0.05f, 0.03f, 0, 0}});
  EXPECT_EQ(run(37.4f, 2.0f / 25.4f), 2);
  EXPECT_EQ(s.day.ground_melt, 0.019685039296746254f);         // (0.4 + 0.1) / 25.4
  EXPECT_EQ(s.day.snow_outflow, 0.011023622006177902f);        // (0.05 + 0.03 + 0.2) / 25.4
  EXPECT_EQ(s.day.surface_water_input, 0.08976377546787262f);  // rain + outflow
  EXPECT_EQ(s.surface.snow_ice, 0.0f);
  EXPECT_EQ(s.surface.snow_liquid, 0.0f);
  EXPECT_EQ(s.surface.snow_storage, 0.0f);
  EXPECT_EQ(s.surface.snow_lag[1], 0.0f);
  EXPECT_EQ(s.surface.snow_lag[2], 0.0f);
  EXPECT_EQ(s.surface.snow_temp_index, 0.0f);
  EXPECT_EQ(s.surface.snow_total, 0.0f);
  EXPECT_EQ(s.surface.snow_water, 0.0f);
}

TEST_F(Snow, NoGroundMeltOnFrozenSoil) {
  s.surface.soil_frozen = 1;
  set_pack({.ice = 0.4f, .liquid = 0.1f, .storage = 0.2f, .lag = {0.05f, 0.03f, 0, 0}});
  EXPECT_EQ(run(20.0f, 0.0f), 1);
  EXPECT_EQ(s.day.ground_melt, 0.0f);
  EXPECT_EQ(s.surface.snow_ice, 0.4f);
  EXPECT_EQ(s.surface.snow_liquid, 0.1f);
  expect_close(s.surface.snow_heat_deficit, 0.13200001418590546, "deficit at 0.33 ice");
  expect_close(s.surface.snow_temp_index, -2.0000159740448, "temperature index");
  EXPECT_EQ(s.surface.snow_lag[1], 0.03f);  // slot 2 moved up
  expect_close(s.day.snow_outflow, 0.009842517785727978, "outflow");
  expect_close(s.surface.snow_water, 0.020866140723228455, "snow water");
}

// A warm dry day on day 280 (n = 200, high-latitude weight a = 0): melt
// factor 3.1396 at 50 degrees, 2.0 at 60 and the mean of both at 55; the
// southern hemisphere counts n from day 263.
TEST_F(Snow, MeltFactorByLatitude) {
  struct Case {
    float latitude;
    double ice, outflow;
  } cases[] = {
      {50.0f, 83.80166625976562, 0.526591420173645},
      {55.0f, 86.65079498291016, 0.41137629747390747},
      {60.0f, 89.49992370605469, 0.29843780398368835},
      {-50.0f, 79.1980972290039, 0.7116807699203491},
      {-60.0f, 84.3413314819336, 0.5046856999397278},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::case_index(cases, c));
    fill_surface_cell(s);
    s.calendar.day_of_year = 280;
    s.site.latitude = c.latitude;
    set_pack({.ice = 100.0f});
    EXPECT_EQ(run(41.0f, 0.0f), 2);
    expect_close(s.surface.snow_ice, c.ice, "ice");
    expect_close(s.day.snow_outflow, c.outflow, "outflow");
  }
}

// A warm day melts more than the ice left after the ground melt: the whole
// pack leaves with its lag, storage and the day's rain, and the ground melt
// of the day is still reported apart.
TEST_F(Snow, MeltBeyondTheIceEmptiesThePack) {
  set_pack(
      {.ice = 3.0f, .liquid = 0.02f, .index = -0.5f, .storage = 0.3f, .lag = {0.1f, 0.05f, 0, 0}});
  EXPECT_EQ(run(50.0f, 0.2f), 2);
  // (2.5 + 0.02 - 0.5 / 3 x 0.02) + 0.15 + 0.3 + 5.08 mm
  expect_close(s.day.snow_outflow, 0.3167978823184967, "outflow");
  EXPECT_EQ(s.day.surface_water_input, s.day.snow_outflow);
  expect_close(s.day.ground_melt, 0.01981627382338047, "ground melt");  // 0.50333 mm
  EXPECT_EQ(s.surface.snow_ice, 0.0f);
  EXPECT_EQ(s.surface.snow_liquid, 0.0f);
  EXPECT_EQ(s.surface.snow_storage, 0.0f);
  EXPECT_EQ(s.surface.snow_lag[1], 0.0f);
  EXPECT_EQ(s.surface.snow_temp_index, 0.0f);
  EXPECT_EQ(s.surface.snow_water, 0.0f);
}

// Melt that covers the heat deficit but not the holding capacity on top of
// it: the deficit refreezes, the rest stays liquid, nothing leaves.
TEST_F(Snow, MeltFillsTheDeficitAndStaysInThePack) {
  set_pack({.ice = 100.0f, .deficit = 2.0f, .index = -1.0f});
  EXPECT_EQ(run(33.0f, 0.0f), 2);
  expect_close(s.surface.snow_ice, 98.72321319580078, "ice");
  expect_close(s.surface.snow_liquid, 0.7767854928970337, "liquid");
  EXPECT_EQ(s.surface.snow_heat_deficit, 0.0f);
  EXPECT_EQ(s.surface.snow_temp_index, 0.0f);
  EXPECT_EQ(s.day.snow_outflow, 0.0f);
  expect_close(s.surface.snow_water, 3.917322874069214, "snow water");
}

// Day 250 of 2013 (n = 170): v = 105/183 = 0.574 lies on the ramp, so the
// high-latitude weight is a = 0.426 and the factor 2.8329 at 60 degrees
// (2.0 if v were counted in whole half-years); 55 degrees takes the mean of
// it and the standard factor.
TEST_F(Snow, HighLatitudeWeightRampsWithTheSeason) {
  struct Case {
    float latitude;
    double ice, outflow;
  } cases[] = {
      {60.0f, 85.33538818359375, 0.46441352367401123},
      {55.0f, 82.53234100341797, 0.5781788229942322},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::case_index(cases, c));
    fill_surface_cell(s);
    s.calendar.day_of_year = 250;
    s.site.latitude = c.latitude;
    set_pack({.ice = 100.0f});
    EXPECT_EQ(run(41.0f, 0.0f), 2);
    expect_close(s.surface.snow_ice, c.ice, "ice");
    expect_close(s.day.snow_outflow, c.outflow, "outflow");
  }
}

// Two days: rain on a ripe pack splits the excess between today and
// tomorrow through the lag slots and the storage; the next, cold day
// releases what waited and builds a heat deficit again.
TEST_F(Snow, ExcessWaterIsLaggedAndAttenuated) {
  set_pack({.ice = 80.0f,
            .liquid = 0.5f,
            .deficit = 1.0f,
            .index = -1.0f,
            .storage = 0.3f,
            .lag = {0.2f, 0, 0, 0}});
  EXPECT_EQ(run(45.0f, 4.0f / 25.4f), 2);
  expect_close(s.surface.snow_ice, 49.77107620239258, "day 1 ice");
  expect_close(s.surface.snow_liquid, 0.49248605966567993, "day 1 liquid");
  EXPECT_EQ(s.surface.snow_storage, 0.0f);
  expect_close(s.surface.snow_lag[1], 0.9874509572982788, "day 1 lag");
  expect_close(s.day.snow_outflow, 1.308892011642456, "day 1 outflow");
  expect_close(s.day.ground_melt, 0.019808070734143257, "day 1 ground melt");
  expect_close(s.surface.snow_water, 2.017756462097168, "day 1 snow water");

  EXPECT_EQ(run(28.0f, 0.0f), 1);
  expect_close(s.surface.snow_ice, 49.27107620239258, "day 2 ice");
  expect_close(s.surface.snow_heat_deficit, 1.0611934661865234, "day 2 deficit");
  expect_close(s.surface.snow_temp_index, -0.6666719913482666, "day 2 index");
  expect_close(s.surface.snow_storage, 0.14571550488471985, "day 2 storage");
  EXPECT_EQ(s.surface.snow_lag[1], 0.0f);
  expect_close(s.day.snow_outflow, 0.033139195293188095, "day 2 outflow");
  expect_close(s.surface.snow_water, 1.9647372961044312, "day 2 snow water");
}

// ---- frozen soil ----

class FrozenSoil : public SurfaceCell {
 protected:
  void day(float temp_f) {
    s.calendar.day_of_year += 1;
    s.climate.daily_temperature[s.calendar.day_of_year] = temp_f;
    FRZCHK(s);
  }
};

TEST_F(FrozenSoil, WindowKeepsTheLastThirtyDays) {
  day(20.0f);
  EXPECT_EQ(s.surface.temp_sum_30, 977.0f);
  EXPECT_EQ(s.surface.temp_mean_30, 977.0f / 30.0f);
  EXPECT_EQ(s.surface.temp_last_30[1], 20.0f);
  EXPECT_EQ(s.surface.temp_last_30[2], 33.0f);
  for (int i = 0; i < 29; ++i) day(33.0f);
  EXPECT_EQ(s.surface.temp_last_30[30], 20.0f);
  day(33.0f);  // the cold day leaves the window
  EXPECT_EQ(s.surface.temp_sum_30, 990.0f);
}

TEST_F(FrozenSoil, CounterStaysWithinItsLimits) {
  s.surface.thaw_counter = 0;
  day(20.0f);
  EXPECT_EQ(s.surface.thaw_counter, 0);  // a cold day at 0 leaves it at 0
  s.surface.thaw_counter = 4;            // at the limit
  day(40.0f);
  EXPECT_EQ(s.surface.thaw_counter, 4);  // a warm day leaves it there
  day(31.9f);
  EXPECT_EQ(s.surface.thaw_counter, 3);
  day(32.0f);  // 32 degF counts as warm
  EXPECT_EQ(s.surface.thaw_counter, 4);
}

TEST_F(FrozenSoil, FreezesWhenTheMeanIsBelowFreezingAndTheCounterIsEmpty) {
  s.surface.thaw_counter = 1;
  s.surface.temp_sum_30 = 30.0f * 31.0f;
  s.surface.temp_last_30.fill(31.0f);
  day(31.0f);  // counter 1 -> 0, then the soil freezes
  EXPECT_EQ(s.surface.thaw_counter, 0);
  EXPECT_EQ(s.surface.soil_frozen, 1);
  EXPECT_EQ(s.site.thaw_counter_limit, 10);
  day(20.0f);
  EXPECT_EQ(s.surface.soil_frozen, 1);
}

TEST_F(FrozenSoil, NoThawUnderSnow) {
  s.surface.soil_frozen = 1;
  s.site.thaw_counter_limit = 10;
  s.surface.thaw_counter = 10;
  s.surface.snow_water = 0.01f;
  day(40.0f);
  EXPECT_EQ(s.surface.soil_frozen, 1);
  EXPECT_EQ(s.surface.thaw_counter, 10);
  s.surface.snow_water = 0.0f;
  day(40.0f);  // bare ground: the soil thaws and the counter starts full
  EXPECT_EQ(s.surface.soil_frozen, 0);
  EXPECT_EQ(s.site.thaw_counter_limit, 4);
  EXPECT_EQ(s.surface.thaw_counter, 4);
}

TEST_F(FrozenSoil, ThawNeedsEnoughNetWarmDays) {
  s.surface.soil_frozen = 1;
  s.site.thaw_counter_limit = 10;
  s.surface.thaw_counter = 8;
  day(40.0f);
  EXPECT_EQ(s.surface.soil_frozen, 1);  // 9 of 10
  day(40.0f);
  EXPECT_EQ(s.surface.soil_frozen, 0);
}

}  // namespace
}  // namespace lysim::testing
