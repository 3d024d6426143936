// The gridded example: the forcing file of examples/seattle-region-gridded
// taken to a store for the cells of the Seattle region.
#include <gtest/gtest.h>

#include <filesystem>

#include "climate/store_reader.hpp"
#include "climate_fixture.hpp"
#include "input/climate.hpp"

namespace lysim::testing {
namespace {

TEST(GriddedExample, TheRegionsCellsGetTheirGridCellsWeather) {
  const fs::path src(LYSIM_SOURCE_DIR);
  const std::string forcing = (src / "examples" / "seattle-region-gridded" / "forcing.nc").string();
  ScratchDir dir;
  std::string out, err;
  ASSERT_EQ(
      run_climate({"--design", (src / "examples" / "seattle-region" / "DESIGN.DAT").string(),
                   "--crs", "EPSG:32610", "--precipitation", forcing + ":pr", "--temperature",
                   forcing + ":tas", "--solar", forcing + ":rsds", "--output", dir.file("climate")},
                  out, err),
      0)
      << err;
  EXPECT_NE(out.find("6144 cells on 187 stations, years 2012-2021"), std::string::npos) << out;
  const std::string cells = read_bytes(dir.file("climate/climate-cells.csv"));
  EXPECT_EQ(std::count(cells.begin(), cells.end(), '\n'), 6145);
  EXPECT_EQ(cells.substr(0, 20), "cell,station\n1,y1x1\n");

  // Every station reads as climate files of the run's ten years, and the
  // uplands of the east are wetter and cooler than the west.
  climate::StoreReader store(dir.file("climate/climate.nc"));
  ASSERT_EQ(store.stations().size(), 187u);
  double west_precip = 0, east_precip = 0, west_temp = 0, east_temp = 0;
  for (std::size_t i = 0; i < store.stations().size(); ++i) {
    const climate::StationTexts t = store.texts(i);
    const ClimateData c =
        load_climate(dir.write("P.DAT", t.precipitation), dir.write("T.DAT", t.temperature),
                     dir.write("S.DAT", t.solar));
    ASSERT_TRUE(check_climate(c, 10).empty()) << store.stations()[i];
    const std::string& id = store.stations()[i];
    if (id != "y1x1" && id != "y1x17") continue;
    double p = 0, temp = 0;
    for (std::size_t l = 0; l < c.precip_lines.lines.size(); ++l)
      for (std::size_t k = 0; k < 10; ++k) {
        p += c.precip_lines.lines[l].day[k];
        temp += c.temperature_lines.lines[l].day[k];
      }
    (id == "y1x1" ? west_precip : east_precip) = p;
    (id == "y1x1" ? west_temp : east_temp) = temp;
  }
  EXPECT_GT(east_precip, 1.3 * west_precip);
  EXPECT_LT(east_temp, west_temp);
}

}  // namespace
}  // namespace lysim::testing
