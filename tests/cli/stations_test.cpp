// Runs whose cells have the weather of their stations (--climate with a
// station table, --climate-cells): every cell's lines are those of a run of
// it alone with its station's files in the run parameter file, with any
// number of threads and any memory limit; the command line's rules; an
// output that is an input of a station refused.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "cli/cli.hpp"
#include "support/case_files.hpp"
#include "support/lysim_cli.hpp"
#include "support/stations.hpp"

namespace lysim::testing {
namespace {

// Every cell of the folder `dir`, the answers given as options.
CliOutcome run_lysim(const fs::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"--yes", "--cells", "all"});
  args.push_back(dir.string());
  return run_lysim_cli(args);
}

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::map<std::string, std::string> outputs_of(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& f : kRunOutputs) files[f] = read_bytes(dir / f);
  return files;
}

TEST(StationRun, EveryCellHasTheBytesOfARunOfItAloneWithItsStation) {
  StationFolder f(three_stations());
  std::map<int, std::map<std::string, std::string>> by_threads;
  std::string console;
  for (int threads : {1, 2}) {
    const CliOutcome o =
        run_lysim(f.path(), with(f.options(), {"--threads", std::to_string(threads)}));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("each cell has the weather of its station: weather of 3 stations"),
              std::string::npos)
        << o.err;
    by_threads[threads] = outputs_of(f.path());
    if (threads == 1) console = o.out;
    EXPECT_EQ(o.out, console) << "the console with " << threads << " threads";
  }
  EXPECT_TRUE(by_threads[1] == by_threads[2]) << "1 and 2 threads give other bytes";

  // A cell of each station (cell 1 the example's own weather; records 2
  // and 11 of two lines, 8 and 12 layers), and the example's weather differs
  // from the others'.
  for (int record : {1, 2, 3, 11}) {
    SCOPED_TRACE("record " + std::to_string(record) + ", station " + f.station_of(record).id);
    ScratchDir alone;
    make_single_station_folder(alone.path(), record, f.station_of(record));
    const CliOutcome o = run_lysim(alone.path(), {});
    ASSERT_EQ(o.status, 0) << o.err;
    expect_cell_of_run(f.path(), alone.path());
  }
  ScratchDir plain;
  copy_inputs(example_dir(), plain.path());
  ASSERT_EQ(run_lysim(plain.path(), {}).status, 0);
  EXPECT_NE(read_bytes(plain.path() / "ANNUAL.OUT"), by_threads[1]["ANNUAL.OUT"]);
  EXPECT_NE(read_bytes(f.file("REPORT.OUT")).find("STATION UP"), std::string::npos);
}

// 25 stations of about 60 kB (three years parsed) for the 40 cells, the
// first 15 twice: within 1 MB the stations are dropped and loaded again,
// and every byte is that of a run that keeps them all.
TEST(StationRun, AMemoryLimitSmallerThanTheStationsGivesTheSameBytes) {
  std::vector<DerivedStation> stations;
  for (int i = 0; i < 25; ++i)
    stations.push_back({"S" + std::to_string(i), 0.8 + 0.02 * i, -1.0 + 0.1 * i, 1.0});
  StationFolder f(stations);
  const CliOutcome large = run_lysim(f.path(), with(f.options(), {"--threads", "2"}));
  ASSERT_EQ(large.status, 0) << large.err;
  EXPECT_NE(large.err.find("weather of 25 stations: 25 loads"), std::string::npos) << large.err;
  const auto kept = outputs_of(f.path());
  for (int threads : {1, 3}) {
    const CliOutcome small = run_lysim(
        f.path(),
        with(f.options(), {"--climate-memory", "1", "--threads", std::to_string(threads)}));
    ASSERT_EQ(small.status, 0) << small.err;
    EXPECT_EQ(small.err.find("weather of 25 stations: 25 loads"), std::string::npos)
        << "no station was loaded again: " << small.err;
    EXPECT_NE(small.err.find("(limit 1024 kB)"), std::string::npos) << small.err;
    EXPECT_TRUE(outputs_of(f.path()) == kept) << threads << " threads";
    EXPECT_EQ(small.out, large.out);
  }
}

TEST(StationRun, TheOptionsGoTogether) {
  StationFolder f(three_stations());
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--climate", f.file("stations.csv").string()},
                                             {"--climate-cells", f.file("cells.csv").string()},
                                             {"--climate-memory", "10"}}) {
    const CliOutcome o = run_lysim(f.path(), args);
    EXPECT_EQ(o.status, kExitBadCommand) << o.err;
    EXPECT_NE(o.err.find("requires"), std::string::npos) << o.err;
  }
  const CliOutcome none = run_lysim(f.path(), with(f.options(), {"--climate-memory", "0"}));
  EXPECT_EQ(none.status, kExitBadCommand) << none.err;
}

TEST(StationRun, AnOutputThatIsAStationFileIsRefused) {
  StationFolder f(three_stations());
  std::istringstream in(read_bytes(f.file("OUTPARAM.DAT")));
  std::string out, line;
  for (int n = 1; std::getline(in, line); ++n) out += (n == 6 ? "stations/UP_T.DAT" : line) + "\n";
  std::ofstream(f.file("OUTPARAM.DAT"), std::ios::binary) << out;
  const std::string before = read_bytes(f.file("stations/UP_T.DAT"));
  const CliOutcome o = run_lysim(f.path(), f.options());
  EXPECT_EQ(o.status, kExitBadInput);
  EXPECT_NE(o.err.find("the annual totals file 'stations/UP_T.DAT', is the temperature file of "
                       "station UP"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(read_bytes(f.file("stations/UP_T.DAT")), before);
}

}  // namespace
}  // namespace lysim::testing
