// The whole chain of gridded weather: the example's forcing taken by
// lysim-climate to a store for some of the region's cells, a run of those
// cells with the store, and each cell against a run of it alone with its
// grid cell written out by --station-files.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "climate/station_files.hpp"
#include "climate_fixture.hpp"
#include "support/lysim_cli.hpp"
#include "support/stations.hpp"

namespace lysim::testing {
namespace {

// Every cell of the folder `dir`; the messages in `err`.
int run_lysim(const fs::path& dir, std::vector<std::string> args, std::string& err) {
  args.insert(args.begin(), {"--yes", "--cells", "all"});
  args.push_back(dir.string());
  const CliOutcome o = run_lysim_cli(args);
  err = o.err;
  return o.status;
}

TEST(GriddedRun, EachCellHasTheBytesOfARunOfItAloneWithItsGridCellsFiles) {
  const fs::path src(LYSIM_SOURCE_DIR);
  const fs::path region = src / "examples" / "seattle-region";
  const std::string forcing = (src / "examples" / "seattle-region-gridded" / "forcing.nc").string();
  ScratchDir run;
  fs::copy_file(region / "OUTPARAM.DAT", run.path() / "OUTPARAM.DAT");
  fs::copy_file(region / "DESIGN.DAT", run.path() / "DESIGN.DAT");
  // Cells in the north-west, the middle and the south-east of the region.
  keep_design_records(run.path() / "DESIGN.DAT", {1, 2000, 4500, 6144});
  std::string out, err;
  ASSERT_EQ(run_climate({"--design", run.file("DESIGN.DAT"), "--crs", "EPSG:32610",
                         "--precipitation", forcing + ":pr", "--temperature", forcing + ":tas",
                         "--solar", forcing + ":rsds", "--output", run.file("climate")},
                        out, err),
            0)
      << err;
  const std::string store = run.file("climate/climate.nc");
  const std::vector<std::string> weather = {"--climate", store, "--climate-cells",
                                            run.file("climate/climate-cells.csv")};

  std::map<std::string, std::string> one_thread;
  for (const std::string threads : {"1", "2"}) {
    std::vector<std::string> args = weather;
    args.insert(args.end(), {"--threads", threads});
    ASSERT_EQ(run_lysim(run.path(), args, err), 0) << err;
    EXPECT_NE(err.find("weather of 4 stations (climate.nc)"), std::string::npos) << err;
    for (const std::string& f : kRunOutputs) {
      if (threads == "1") one_thread[f] = read_bytes(run.path() / f);
      EXPECT_TRUE(read_bytes(run.path() / f) == one_thread[f]) << f << ", " << threads;
    }
  }

  std::istringstream cells(read_bytes(run.file("climate/climate-cells.csv")));
  std::string line;
  std::getline(cells, line);  // the header
  for (int record = 1; std::getline(cells, line); ++record) {
    const std::string station = line.substr(line.find(',') + 1);
    SCOPED_TRACE("record " + std::to_string(record) + ", station " + station);
    ScratchDir alone;
    ASSERT_EQ(run_climate({"--station-files", station, alone.path().string(), store}, out, err), 0)
        << err;
    make_single_cell_folder(alone.path(), run.path() / "OUTPARAM.DAT", run.path() / "DESIGN.DAT",
                            record,
                            {alone.path() / climate::precipitation_file_name(station),
                             alone.path() / climate::temperature_file_name(station),
                             alone.path() / climate::solar_file_name(station)});
    ASSERT_EQ(run_lysim(alone.path(), {}, err), 0) << err;
    expect_cell_of_run(run.path(), alone.path());
  }
}

}  // namespace
}  // namespace lysim::testing
