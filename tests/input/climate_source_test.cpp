// The climate source of the run parameter file's three files, and its
// description opening the same source in another process.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/errors.hpp"
#include "fixtures.hpp"
#include "input/climate_source.hpp"
#include "input/station_files.hpp"

namespace lysim::testing {
namespace {

using testing::climate_file;
using testing::ClimateKind;
using testing::ScratchDir;

// Gives 0 to 6 by the day alone, ignoring the first argument, so neighbouring days differ and a
// shifted day would show.
double value(int, int day) { return day % 7; }

// The parameters hold bare file names; the tests pass the folder separately when they open the
// source. Both years are written to all three files, which is what the calls of `check` count on.
struct StationRun {
  ScratchDir dir;
  RunParameters p;
  StationRun() {
    p.precip_file_name = "P.DAT";
    p.temperature_file_name = "T.DAT";
    p.solar_file_name = "S.DAT";
    dir.write("P.DAT", climate_file(ClimateKind::Precip, 2, {2001, 2002}, value));
    dir.write("T.DAT", climate_file(ClimateKind::Temperature, 2, {2001, 2002}, value));
    dir.write("S.DAT", climate_file(ClimateKind::SolarMetric, 2, {2001, 2002}, value));
  }
};

TEST(StationFiles, EveryCellHasTheWeatherOfTheThreeFiles) {
  StationRun run;
  const auto source = open_station_files(run.p, run.dir.path().string());
  const std::vector<ClimateFile> files = source->files();
  ASSERT_EQ(files.size(), 3u);
  // The order of the list is part of what is tested: precipitation, temperature, solar radiation.
  const char* roles[] = {"precipitation file", "temperature file", "solar radiation file"};
  const char* names[] = {"P.DAT", "T.DAT", "S.DAT"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(files[i].role, roles[i]);
    EXPECT_EQ(files[i].name, names[i]);
    EXPECT_EQ(files[i].path, run.dir.file(names[i]));
  }
  EXPECT_EQ(source->station_title(), "TEST STATION");
  // One station: the same weather, loaded once, for any cell.
  const auto first = source->weather({1, 1});
  // Compares the pointers, not the contents: a second load would give equal weather at another
  // address.
  EXPECT_EQ(source->weather({40, 977}).get(), first.get());
  // Four header lines, then 37 lines for each of the two years: a year block has room for 366 days
  // at ten to a line.
  EXPECT_EQ(first->precip.line_count(), 4 + 2 * 37);
  EXPECT_TRUE(source->check(2).empty());
  EXPECT_THROW(source->check(3), InputError);  // two years, three wanted
}

TEST(StationFiles, TheDescriptionOpensTheSameSource) {
  StationRun run;
  const auto source = open_station_files(run.p, run.dir.path().string());
  // Only the description passes from one source to the other, as it would between processes; the
  // run parameters are not handed over again.
  const auto again = open_climate_source(source->description());
  ASSERT_EQ(again->files().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(again->files()[i].name, source->files()[i].name);
    EXPECT_EQ(again->files()[i].path, source->files()[i].path);
  }
  // Each source loads its own weather, so here the contents have to be compared.
  const auto a = source->weather({1, 1}), b = again->weather({1, 1});
  // Must hold before the loop, which indexes both lists by the length of the first.
  ASSERT_EQ(a->precip_lines.lines.size(), b->precip_lines.lines.size());
  for (std::size_t i = 0; i < a->precip_lines.lines.size(); ++i)
    EXPECT_EQ(a->precip_lines.lines[i].day, b->precip_lines.lines[i].day) << i;
  // These come from the solar radiation, so they cover a file that the precipitation lines do not.
  EXPECT_EQ(a->winter_radiation_north, b->winter_radiation_north);
  EXPECT_EQ(a->winter_radiation_south, b->winter_radiation_south);
}

TEST(ClimateSource, AnUnknownOrDamagedDescriptionIsRefused) {
  EXPECT_THROW(open_climate_source({"weather balloons", {}}), InputError);
  // The kind is a known one, but two names cannot describe a source of three files.
  EXPECT_THROW(open_climate_source({kStationFilesKind, {"P.DAT", "P.DAT"}}), InputError);
}

}  // namespace
}  // namespace lysim::testing
