// The winter solar radiation pass and the thaw constants of a cell.
#include <gtest/gtest.h>

#include <memory>

#include "fixtures.hpp"
#include "input/climate.hpp"
#include "input/design_record.hpp"

namespace lysim::testing {
namespace {

using testing::climate_file;
using testing::ClimateKind;
using testing::ScratchDir;

// Solar values that make the two winter windows stand out: days 335-365
// (north) and 152-182 (south) hold the block's window value; their neighbours
// (days 334, 366, 151, 183) a large value that any shifted read would pick up.
testing::DayValue windows(std::vector<double> north, std::vector<double> south, double edge,
                          double other) {
  return [=](int block, int day) {
    if (day >= 335 && day <= 365) return north[block - 1];
    if (day >= 152 && day <= 182) return south[block - 1];
    if (day == 334 || day == 366 || day == 151 || day == 183) return edge;
    return other;
  };
}

struct Thaw {
  float latitude;
  int days_needed, counter_limit;
};

void expect_thaw(const ClimateData& data, std::initializer_list<Thaw> cases) {
  for (const Thaw& c : cases) {
    auto s = std::make_unique<SimulationState>();
    rewind_climate(*s);
    read_climate_headers(*s, data);
    s->site.latitude = c.latitude;
    s->site.solar_data_units = 2;  // as the fixed design values leave it
    // What an earlier cell may have left: a frozen soil and a thaw count.
    s->surface.soil_frozen = 1;
    s->surface.thaw_counter = 5;
    finish_cell_record(*s, data);
    EXPECT_EQ(s->site.thaw_days_needed, c.days_needed) << "latitude " << c.latitude;
    EXPECT_EQ(s->site.thaw_counter_limit, c.counter_limit) << "latitude " << c.latitude;
    // The solar header read again: its unit code back from the file, the
    // daily reads starting at the first year.
    EXPECT_EQ(s->site.solar_data_units, data.solar_unit_code);
    EXPECT_EQ(s->climate_headers.station_latitude, 47.61f);
    EXPECT_EQ(s->climate_pos.solar_line, 5);
    // Frozen-soil history.
    EXPECT_EQ(s->surface.soil_frozen, 0);
    EXPECT_EQ(s->surface.thaw_counter, 0);
    EXPECT_EQ(s->surface.temp_mean_30, 33.0f);
    EXPECT_EQ(s->surface.temp_sum_30, 990.0f);
    for (int d = 1; d <= 30; ++d) EXPECT_EQ(s->surface.temp_last_30[d], 33.0f);
  }
}

ClimateData load(const ScratchDir& dir, const std::string& solar_text) {
  const auto p = dir.write(
      "p.dat", climate_file(ClimateKind::Precip, 2, {2001}, [](int, int) { return 1.0; }));
  const auto t = dir.write(
      "t.dat", climate_file(ClimateKind::Temperature, 2, {2001}, [](int, int) { return 1.0; }));
  const auto r = dir.write("r.dat", solar_text);
  return load_climate(p, t, r);
}

TEST(WinterPass, LangleyFileSixColumnsNoFactor) {
  ScratchDir dir;
  // Two full years and a third cut short (not counted): north mean
  // (40 + 60) / 2 = 50 ly, south (140 + 160) / 2 = 150 ly.
  const ClimateData data =
      load(dir, climate_file(ClimateKind::SolarLangleys, 1, {2001, 2002, 2003},
                             windows({40, 60, 900}, {140, 160, 900}, 999.0, 10.0), 36));
  EXPECT_EQ(data.winter_radiation_north, 50.0f);
  EXPECT_EQ(data.winter_radiation_south, 150.0f);
  // 35.4 - 0.154 * 50 = 27.7 -> 27, (27 + 2) / 3 = 9;
  // 35.4 - 0.154 * 150 = 12.3 -> 12, (12 + 2) / 3 = 4.
  expect_thaw(data, {{47.6f, 27, 9}, {0.0f, 27, 9}, {-0.1f, 12, 4}, {-33.9f, 12, 4}});
}

TEST(WinterPass, MetricFileSevenColumnsTimes2389) {
  ScratchDir dir;
  // North 2.0 MJ/m2 -> 47.78 ly: 35.4 - 7.358 = 28.04 -> 28, limit 10.
  // South 5.0 MJ/m2 -> 119.45 ly: 35.4 - 18.395 = 17.005 -> 17, limit 6.
  const ClimateData data = load(
      dir, climate_file(ClimateKind::SolarMetric, 2, {2001}, windows({2.0}, {5.0}, 99.9, 1.0)));
  EXPECT_NEAR(data.winter_radiation_north, 47.78f, 1e-4f);
  EXPECT_NEAR(data.winter_radiation_south, 119.45f, 1e-3f);
  expect_thaw(data, {{47.6f, 28, 10}, {-47.6f, 17, 6}});
}

TEST(WinterPass, StrongRadiationGivesOneDay) {
  ScratchDir dir;
  // R = 300 ly: 35.4 - 46.2 = -10.8 -> 1, limit 1.
  const ClimateData data = load(
      dir, climate_file(ClimateKind::SolarLangleys, 1, {2001}, windows({300}, {300}, 0.0, 0.0)));
  expect_thaw(data, {{10.0f, 1, 1}, {-10.0f, 1, 1}});
}

TEST(WinterPass, NoCompleteYearGives35And12) {
  ScratchDir dir;
  for (ClimateKind kind : {ClimateKind::SolarLangleys, ClimateKind::SolarMetric}) {
    const int code = kind == ClimateKind::SolarLangleys ? 1 : 2;
    // One year block of 36 lines only.
    const ClimateData data =
        load(dir, climate_file(kind, code, {2001}, windows({50}, {50}, 50.0, 50.0), 36));
    EXPECT_EQ(data.winter_radiation_north, 0.0f);
    EXPECT_EQ(data.winter_radiation_south, 0.0f);
    expect_thaw(data, {{45.0f, 35, 12}, {-45.0f, 35, 12}});
  }
}

}  // namespace
}  // namespace lysim::testing
