// The weather store read through the store module: its stations give the
// texts that --station-files writes, which the climate files' loader reads
// without a problem.
#include "climate/weather_store.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "base/errors.hpp"
#include "climate_fixture.hpp"
#include "input/climate.hpp"
#include "support/checks.hpp"

namespace lysim::testing {
namespace {

using climate::WeatherStore;

// The module built with the tests, when the test program runs outside ctest.
const bool module_named = [] {
  setenv(climate::kStoreModuleVariable, LYSIM_STORE_MODULE, 0);
  return true;
}();

TEST(WeatherStore, StationsReadThroughTheModuleAreTheStationFiles) {
  Conversion c;
  ASSERT_EQ(c.run(), 0) << c.err;
  WeatherStore store(c.output() + "/climate.nc");
  EXPECT_EQ(store.stations(), (std::vector<std::string>{"y0x0", "y0x1", "y2x3"}));
  EXPECT_EQ(store.first_year(), 2000);
  EXPECT_EQ(store.last_year(), 2001);
  EXPECT_EQ(store.find("y0x1"), 1u);
  EXPECT_FALSE(store.find("y1x1"));
  for (const std::string& station : store.stations()) {
    SCOPED_TRACE(station);
    std::string out, err;
    const std::string dir = c.dir.file("station");
    ASSERT_EQ(run_climate({"--station-files", station, dir, store.path()}, out, err), 0) << err;
    const climate::StationTexts t = store.read(*store.find(station));
    EXPECT_EQ(t.precipitation, read_bytes(dir + "/" + climate::precipitation_file_name(station)));
    EXPECT_EQ(t.temperature, read_bytes(dir + "/" + climate::temperature_file_name(station)));
    EXPECT_EQ(t.solar, read_bytes(dir + "/" + climate::solar_file_name(station)));
    // The files a single-station run reads: no problem, no warning.
    const ClimateData data = load_climate(dir + "/" + climate::precipitation_file_name(station),
                                          dir + "/" + climate::temperature_file_name(station),
                                          dir + "/" + climate::solar_file_name(station));
    EXPECT_TRUE(check_climate(data, 2).empty());
  }
  // Moved, the store is still open.
  WeatherStore moved = std::move(store);
  EXPECT_EQ(moved.read(2).solar, expected_texts(2, 3).solar);
}

TEST(WeatherStore, AStoreThatCannotBeReadIsNamed) {
  Conversion c;
  ASSERT_EQ(c.run(), 0) << c.err;
  EXPECT_NE(message_of([&] {
              WeatherStore s(c.dir.file("none.nc"));
            }).find("weather store " + c.dir.file("none.nc") + ": cannot be opened"),
            std::string::npos);
  // A CF file that is not a store.
  EXPECT_NE(message_of([&] { WeatherStore s(c.forcing_path()); })
                .find("global attribute lysim_weather_store (not a weather store written by "
                      "lysim-climate?)"),
            std::string::npos);
  std::string out, err;
  EXPECT_EQ(run_climate({"--station-files", "y9x9", c.dir.file("s"), c.output() + "/climate.nc"},
                        out, err),
            1);
  EXPECT_NE(err.find("no station 'y9x9' (it has 3 stations, the first y0x0"), std::string::npos)
      << err;
}

// --station-files writes none of its files when one would be the store or
// stands where a folder is.
TEST(WeatherStore, StationFilesThatWouldReplaceTheStoreOrAFolder) {
  namespace fs = std::filesystem;
  Conversion c;
  ASSERT_EQ(c.run(), 0) << c.err;
  const std::string store = c.dir.file("y0x0_TEMPER.DAT");
  fs::copy_file(c.output() + "/climate.nc", store);
  const std::string bytes = read_bytes(store);
  std::string out, err;
  EXPECT_EQ(run_climate({"--station-files", "y0x0", c.dir.path().string(), store}, out, err), 1);
  EXPECT_NE(err.find("is the weather store"), std::string::npos) << err;
  EXPECT_EQ(read_bytes(store), bytes);
  EXPECT_FALSE(fs::exists(c.dir.file("y0x0_PRECIP.DAT")));

  fs::create_directories(c.dir.file("s/y0x0_SOLAR.DAT"));
  EXPECT_EQ(run_climate({"--station-files", "y0x0", c.dir.file("s"), c.output() + "/climate.nc"},
                        out, err),
            1);
  EXPECT_NE(err.find("y0x0_SOLAR.DAT is a folder"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(c.dir.file("s/y0x0_PRECIP.DAT")));
}

// The module is loaded once per process: each case runs in a process of
// its own with LYSIM_CLIMATE_STORE_MODULE naming a module that is not one.
TEST(WeatherStoreDeathTest, AMissingOrForeignModuleIsNamed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* module;
    const char* message;
  } cases[] = {
      {"/nonexistent/lysim-climate-store.so",
       "the store reader \\(/nonexistent/lysim-climate-store.so\\) cannot be loaded"},
      {"libm.so.6", "cannot be loaded: it is not a lysim weather store module"},
      {LYSIM_FOREIGN_STORE_MODULE, "cannot be loaded: it belongs to another build \\("},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          setenv(climate::kStoreModuleVariable, c.module, 1);
          try {
            climate::load_store_module();
          } catch (const InputError& e) {
            std::cerr << e.what() << "\n";
            std::exit(3);
          }
          std::exit(0);
        },
        ::testing::ExitedWithCode(3), c.message);
  }
}

}  // namespace
}  // namespace lysim::testing
