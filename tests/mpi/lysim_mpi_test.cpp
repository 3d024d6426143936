// lysim-mpi started by mpirun, as a user starts it: with 1, 2 and 3
// processes, and 2 processes of 2 threads, on the example and on a grid of
// light and drainage-heavy cells, the console and every output file are the
// bytes of `lysim --threads 1`; a failure ends every process with the
// threaded run's message and status; a process that dies ends the run with
// a message naming it, never a hang.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "cli/program.hpp"
#include "support/case_files.hpp"
#include "support/program_process.hpp"
#include "support/stations.hpp"

namespace lysim::testing {
namespace {

using namespace std::chrono_literals;

fs::path mixed_dir() { return fs::path(LYSIM_TEST_DATA) / "mpi" / "data" / "mixed"; }

// A run folder: the example, or the example's climate with the mixed grid
// and its two-year run parameter file.
void prepare(const std::string& grid, const fs::path& dir) {
  fs::create_directories(dir);
  copy_inputs(example_dir(), dir);
  if (grid == "mixed") copy_inputs(mixed_dir(), dir);
}

// Files of `dir` by name (the inputs left out).
std::map<std::string, std::string> outputs(const fs::path& dir) {
  std::set<std::string> inputs;
  for (const auto& e : fs::directory_iterator(example_dir()))
    inputs.insert(e.path().filename().string());
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (!inputs.count(name)) files[name] = read_bytes(e.path());
  }
  return files;
}

// The summary without its wall time, which differs from run to run.
std::string without_wall_time(const std::string& err) {
  return std::regex_replace(err, std::regex("wall time [^\\n]*"), "wall time T");
}

struct Result {
  int status = -1;  // exit status; -1: killed after the time limit
  std::string console, err;
  std::map<std::string, std::string> files;
};

// lysim in this process, one thread: the reference.
Result reference(const std::string& grid, const std::function<void(const fs::path&)>& spoil = {},
                 const std::string& report = "all", const fs::path& maps_dir = {}) {
  ScratchDir work;
  prepare(grid, work.path());
  if (spoil) spoil(work.path());
  ProgramOptions o;
  o.dir = work.path().string();
  o.answers.go = 1;
  o.all_cells = true;
  o.threads = 1;
  o.summary = true;
  o.report = ReportSelection::parse(report);
  o.maps = !maps_dir.empty();
  o.maps_dir = maps_dir.string();
  std::istringstream in;
  std::ostringstream out, err;
  Result r;
  r.status = run_program(o, in, out, err);
  r.console = out.str();
  r.err = err.str();
  r.files = outputs(work.path());
  return r;
}

// mpirun started on `argv` in the run folder `dir`, its console into `out`
// and its standard error into `err`, in a process group of its own (so that
// a run that hangs is stopped with all its processes).
ProgramProcess start_mpirun(std::vector<std::string> argv, const fs::path& dir, const fs::path& out,
                            const fs::path& err) {
  return ProgramProcess(std::move(argv), err, {dir, out, {}, true});
}

// Its exit status, or -1 when it has not ended within `limit` (it is then
// stopped: mpirun passes SIGTERM on to its processes).
int finish(ProgramProcess& p, std::chrono::seconds limit) {
  const int status = p.finish_within(limit);
  return p.timed_out() ? -1 : status;
}

std::vector<std::string> mpirun(int processes, int threads,
                                const std::vector<std::string>& more = {}) {
  std::vector<std::string> a = {LYSIM_MPIEXEC, LYSIM_MPIEXEC_NUMPROC_FLAG,
                                std::to_string(processes)};
  std::istringstream pre(LYSIM_MPIEXEC_PREFLAGS);
  for (std::string f; pre >> f;) a.push_back(f);
  a.push_back(LYSIM_MPI_EXE);
  a.push_back("--yes");
  // All cells, unless the options choose them.
  if (std::find(more.begin(), more.end(), "--cells") == more.end())
    a.insert(a.end(), {"--cells", "all"});
  a.push_back("--threads");
  a.push_back(std::to_string(threads));
  a.insert(a.end(), more.begin(), more.end());
  a.push_back(".");
  return a;
}

// Open MPI refuses to start as root unless told that it is meant.
void allow_root() {
  setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
  setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
}

Result run_mpi(const std::string& grid, int processes, int threads,
               const std::function<void(const fs::path&)>& spoil = {},
               const std::vector<std::string>& more = {}) {
  allow_root();
  ScratchDir work;
  const fs::path dir = work.path() / "run";
  prepare(grid, dir);
  if (spoil) spoil(dir);
  ProgramProcess mpi =
      start_mpirun(mpirun(processes, threads, more), dir, work.path() / "out", work.path() / "err");
  Result r;
  r.status = finish(mpi, 120s);
  r.console = read_bytes(work.path() / "out");
  r.err = read_bytes(work.path() / "err");
  r.files = outputs(dir);
  return r;
}

void expect_same_files(const Result& got, const Result& want) {
  EXPECT_TRUE(got.console == want.console) << "console differs";
  ASSERT_EQ(got.files.size(), want.files.size());
  for (const auto& [name, bytes] : want.files) {
    auto it = got.files.find(name);
    ASSERT_NE(it, got.files.end()) << name << " not written";
    EXPECT_TRUE(it->second == bytes) << name << " differs";
  }
}

struct MpiSetup {
  std::string grid;
  int processes, threads;
};

void PrintTo(const MpiSetup& s, std::ostream* os) {
  *os << s.grid << ", " << s.processes << " x " << s.threads;
}

class SameBytes : public ::testing::TestWithParam<MpiSetup> {};

TEST_P(SameBytes, AsLysimOnOneThread) {
  const MpiSetup& s = GetParam();
  static std::map<std::string, Result> references;
  if (!references.count(s.grid)) references[s.grid] = reference(s.grid);
  const Result& want = references[s.grid];
  ASSERT_EQ(want.status, 0) << want.err;
  ASSERT_EQ(want.files.size(), 14u);

  const Result got = run_mpi(s.grid, s.processes, s.threads);
  ASSERT_EQ(got.status, 0) << got.err;
  expect_same_files(got, want);
  EXPECT_EQ(without_wall_time(got.err), without_wall_time(want.err));
}

INSTANTIATE_TEST_SUITE_P(LysimMpi, SameBytes,
                         ::testing::Values(MpiSetup{"example", 1, 1}, MpiSetup{"example", 2, 1},
                                           MpiSetup{"example", 3, 1}, MpiSetup{"example", 2, 2},
                                           MpiSetup{"mixed", 1, 1}, MpiSetup{"mixed", 2, 1},
                                           MpiSetup{"mixed", 3, 1}, MpiSetup{"mixed", 2, 2}),
                         [](const ::testing::TestParamInfo<MpiSetup>& i) {
                           return i.param.grid + "_" + std::to_string(i.param.processes) + "x" +
                                  std::to_string(i.param.threads);
                         });

// The report selection reaches every process: the cells chosen write their
// report lines wherever they were simulated, the others write none.
TEST(LysimMpiReport, ASelectionGivesLysimsBytes) {
  for (const std::string report : {"none", "2,5-7,30"}) {
    SCOPED_TRACE(report);
    const Result want = reference("mixed", {}, report);
    ASSERT_EQ(want.status, 0) << want.err;
    const Result got = run_mpi("mixed", 3, 1, {}, {"--report", report});
    ASSERT_EQ(got.status, 0) << got.err;
    expect_same_files(got, want);
  }
}

// Chosen records reach every process: the files are those of lysim on a
// design file that holds only those records.
TEST(LysimMpiCells, ChosenRecordsGiveTheFilesOfADesignFileHoldingOnlyThem) {
  struct Case {
    std::string grid, list;
    std::vector<int> records;
    int processes, threads;
  };
  for (const Case& c : {Case{"example", "2,4-5", {2, 4, 5}, 3, 1},
                        Case{"example",
                             "12,14,21-23,31-40",
                             {12, 14, 21, 22, 23, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40},
                             2,
                             2}}) {
    SCOPED_TRACE(c.list);
    const Result want = reference(
        c.grid, [&](const fs::path& dir) { keep_design_records(dir / "DESIGN.DAT", c.records); },
        "2,3");
    ASSERT_EQ(want.status, 0) << want.err;
    const Result got =
        run_mpi(c.grid, c.processes, c.threads, {}, {"--cells", c.list, "--report", "2,3"});
    ASSERT_EQ(got.status, 0) << got.err;
    expect_same_files(got, want);
  }
}

TEST(LysimMpiCells, AnUnknownOptionEndsEveryProcessWithItsMessage) {
  const Result got = run_mpi("example", 2, 1, {}, {"--mpas"});
  EXPECT_EQ(got.status, 2);
  EXPECT_NE(got.err.find("lysim: unknown option '--mpas' (did you mean --maps?)"),
            std::string::npos)
      << got.err;
  EXPECT_EQ(got.files.size(), 0u);
}

// The run parameter file with its report file name (line 7) replaced.
void report_to(const fs::path& dir, const std::string& name) {
  std::istringstream in(read_bytes(dir / "OUTPARAM.DAT"));
  std::string t;
  int n = 0;
  for (std::string line; std::getline(in, line);) t += (++n == 7 ? name : line) + "\n";
  std::ofstream(dir / "OUTPARAM.DAT", std::ios::binary) << t;
}

// A report that cannot be written (a full device) stops the run at the
// cell where the writing fails, on every process, as lysim stops.
TEST(LysimMpiFailure, AWriteErrorEndsEveryProcessWithLysimsMessage) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  auto spoil = [](const fs::path& dir) { report_to(dir, "/dev/full"); };
  const Result want = reference("mixed", spoil);
  ASSERT_EQ(want.status, 1);
  ASSERT_NE(want.err.find("/dev/full: writing the detailed report failed"), std::string::npos)
      << want.err;
  for (int processes : {2, 3}) {
    SCOPED_TRACE(std::to_string(processes) + " processes");
    const Result got = run_mpi("mixed", processes, 1, spoil);
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.err.substr(0, want.err.size()), want.err);
    expect_same_files(got, want);
  }
}

// The processes mpirun started (its children), by rank.
std::map<int, pid_t> ranks_of(pid_t mpirun) {
  std::map<int, pid_t> ranks;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::istringstream stat(read_bytes(e.path() / "stat"));
    std::string pid, comm, state;
    pid_t parent = 0;
    stat >> pid >> comm >> state >> parent;
    if (parent != mpirun) continue;
    const std::string env = read_bytes(e.path() / "environ");
    const std::string key = std::string("OMPI_COMM_WORLD_RANK=");
    const auto at = env.find(key);
    if (at != std::string::npos) ranks[std::stoi(env.substr(at + key.size()))] = std::stoi(name);
  }
  return ranks;
}

// Process 0 holds the run folder: while it runs (held still by SIGSTOP),
// lysim in the same folder stops at once, naming it, and touches nothing;
// the MPI run then ends with the bytes of a run alone.
TEST(LysimMpiLock, ProcessZeroHoldsTheRunFolder) {
  const Result want = reference("mixed");
  ASSERT_EQ(want.status, 0) << want.err;
  allow_root();
  ScratchDir work;
  const fs::path dir = work.path() / "run";
  prepare("mixed", dir);
  ProgramProcess mpi = start_mpirun(mpirun(2, 1, {"--journal-interval", "0"}), dir,
                                    work.path() / "out", work.path() / "err");
  std::map<int, pid_t> ranks;
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (
      std::chrono::steady_clock::now() < until &&
      (read_bytes(work.path() / "out").find("maille") == std::string::npos || ranks.size() < 2)) {
    ranks = ranks_of(mpi.pid());
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(ranks.size(), 2u);
  kill(ranks[0], SIGSTOP);
  // Stopped ("T" in its state) before the files are looked at.
  for (int i = 0; i < 1000; ++i) {
    std::istringstream stat(read_bytes(fs::path("/proc") / std::to_string(ranks[0]) / "stat"));
    std::string pid_text, comm, state;
    stat >> pid_text >> comm >> state;
    if (state == "T") break;
    std::this_thread::sleep_for(1ms);
  }
  const auto during = outputs(dir);
  ProgramOptions o;
  o.dir = dir.string();
  o.answers.go = 1;
  o.all_cells = true;
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(run_program(o, in, out, err), 1);
  EXPECT_NE(err.str().find("another lysim (process " + std::to_string(ranks[0]) + ") is running"),
            std::string::npos)
      << err.str();
  EXPECT_TRUE(outputs(dir) == during);
  kill(ranks[0], SIGCONT);
  Result got;
  got.status = finish(mpi, 120s);
  got.console = read_bytes(work.path() / "out");
  got.files = outputs(dir);
  ASSERT_EQ(got.status, 0) << read_bytes(work.path() / "err");
  expect_same_files(got, want);
}

TEST(LysimMpiFailure, AProcessThatDiesEndsTheRunNamingIt) {
  allow_root();
  ScratchDir work;
  const fs::path dir = work.path() / "run";
  prepare("mixed", dir);
  ProgramProcess mpi = start_mpirun(mpirun(3, 1), dir, work.path() / "out", work.path() / "err");
  // Once cells are being written, process 1 is killed.
  std::map<int, pid_t> ranks;
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < until &&
         (read_bytes(work.path() / "out").find("maille") == std::string::npos || !ranks.count(1))) {
    ranks = ranks_of(mpi.pid());
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(ranks.count(1)) << "process 1 not found";
  kill(ranks[1], SIGKILL);
  const int status = finish(mpi, 60s);
  EXPECT_NE(status, -1) << "the run hung after process 1 died";
  EXPECT_NE(status, 0);
  const std::string err = read_bytes(work.path() / "err");
  EXPECT_NE(err.find("rank 1"), std::string::npos) << err;
}

// The options of a run of every cell of `f` with the weather of its stations.
ProgramOptions station_options(const StationFolder& f) {
  ProgramOptions o;
  o.dir = f.path().string();
  o.answers.go = 1;
  o.all_cells = true;
  o.climate = f.file("stations.csv").string();
  o.climate_cells = f.file("cells.csv").string();
  return o;
}

// lysim in this process on one thread with the options `o`: its console
// and the fourteen files.
Result station_reference(const ProgramOptions& o) {
  std::istringstream in;
  std::ostringstream out, err;
  Result r;
  r.status = run_program(o, in, out, err);
  EXPECT_EQ(r.status, 0) << err.str();
  r.console = out.str();
  for (const std::string& name : kRunOutputs) r.files[name] = read_bytes(fs::path(o.dir) / name);
  return r;
}

// lysim-mpi on `processes` of `threads` threads with `args` in `f` (its
// outputs removed first) gives the console and the files of `want`.
void expect_station_mpi_run(const StationFolder& f, int processes, int threads,
                            const std::vector<std::string>& args, const Result& want) {
  for (const auto& [name, bytes] : want.files) fs::remove(f.file(name));
  ProgramProcess mpi = start_mpirun(mpirun(processes, threads, args), f.path(), f.file("mpi.out"),
                                    f.file("mpi.err"));
  ASSERT_EQ(finish(mpi, 120s), 0) << read_bytes(f.file("mpi.err"));
  EXPECT_EQ(read_bytes(f.file("mpi.out")), want.console);
  for (const auto& [name, bytes] : want.files)
    EXPECT_TRUE(read_bytes(f.file(name)) == bytes) << name;
}

// Cells with the weather of their stations: on 3 processes, and 2 of 2
// threads, every file is the bytes of lysim on one thread, and a cell of
// each station those of a run of it alone with its station's files.
TEST(LysimMpiStations, EveryProcessGivesItsCellsTheirStations) {
  allow_root();
  StationFolder f(three_stations());
  const ProgramOptions o = station_options(f);
  const Result want = station_reference(o);
  for (const auto& [processes, threads] : {std::pair{3, 1}, std::pair{2, 2}}) {
    SCOPED_TRACE(std::to_string(processes) + " x " + std::to_string(threads));
    expect_station_mpi_run(f, processes, threads, f.options(), want);
  }
  std::istringstream in;
  for (int record : {1, 2, 3}) {
    ScratchDir alone;
    make_single_station_folder(alone.path(), record, f.station_of(record));
    ProgramOptions single = o;
    single.dir = alone.path().string();
    single.climate.clear();
    single.climate_cells.clear();
    std::ostringstream o2, e2;
    ASSERT_EQ(run_program(single, in, o2, e2), 0) << e2.str();
    expect_cell_of_run(f.path(), alone.path());
  }
}

// A climate change with rows of one station, over a station table: the
// start message carries it to every process, whose cells get their
// stations' changed weather; the files are the bytes of lysim on one thread.
TEST(LysimMpiStations, AClimateChangeReachesEveryProcess) {
  allow_root();
  StationFolder f(three_stations());
  std::string table = "station,month,precipitation_factor,temperature_offset,solar_factor\n";
  for (int m = 1; m <= 12; ++m) {
    table += "," + std::to_string(m) + ",1.15,+2,1\n";
    if (m >= 6 && m <= 8) table += "UP," + std::to_string(m) + ",0.8,+1.5,1.05\n";
  }
  std::ofstream(f.file("change.csv"), std::ios::binary) << table;
  ProgramOptions o = station_options(f);
  o.climate_change = f.file("change.csv").string();
  const Result want = station_reference(o);
  EXPECT_NE(want.files.at("REPORT.OUT").find("CLIMATE CHANGE OF"), std::string::npos);
  std::vector<std::string> args = f.options();
  args.insert(args.end(), {"--climate-change", o.climate_change});
  expect_station_mpi_run(f, 2, 2, args, want);
}

// Cells with the weather of a store's stations (the gridded example for
// some of the region's cells, taken to a store by lysim-climate): every
// process reads the stations of its cells through the store's module, and
// the files are the bytes of lysim on one thread.
TEST(LysimMpiStations, AStoreGivesEveryProcessTheSameStations) {
  allow_root();
  setenv("LYSIM_CLIMATE_STORE_MODULE", LYSIM_STORE_MODULE, 1);  // for lysim in this process
  const fs::path src(LYSIM_SOURCE_DIR);
  const fs::path region = src / "examples" / "seattle-region";
  const std::string forcing = (src / "examples" / "seattle-region-gridded" / "forcing.nc").string();
  ScratchDir work;
  const fs::path dir = work.path() / "run";
  fs::create_directories(dir);
  fs::copy_file(region / "OUTPARAM.DAT", dir / "OUTPARAM.DAT");
  fs::copy_file(region / "DESIGN.DAT", dir / "DESIGN.DAT");
  keep_design_records(dir / "DESIGN.DAT", {1, 50, 700, 2000, 3100, 4500, 5000, 6144});
  ProgramProcess converter = start_mpirun(
      {LYSIM_CLIMATE_EXE, "--design", (dir / "DESIGN.DAT").string(), "--crs", "EPSG:32610",
       "--precipitation", forcing + ":pr", "--temperature", forcing + ":tas", "--solar",
       forcing + ":rsds", "--output", (work.path() / "climate").string()},
      work.path(), work.path() / "climate.out", work.path() / "climate.err");
  ASSERT_EQ(finish(converter, 120s), 0) << read_bytes(work.path() / "climate.err");

  ProgramOptions o;
  o.dir = dir.string();
  o.answers.go = 1;
  o.all_cells = true;
  o.climate = (work.path() / "climate" / "climate.nc").string();
  o.climate_cells = (work.path() / "climate" / "climate-cells.csv").string();
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(run_program(o, in, out, err), 0) << err.str();
  std::map<std::string, std::string> want;
  for (const std::string& name : kRunOutputs) want[name] = read_bytes(dir / name);
  for (const std::string& name : kRunOutputs) fs::remove(dir / name);
  ProgramProcess mpi =
      start_mpirun(mpirun(3, 1, {"--climate", o.climate, "--climate-cells", o.climate_cells}), dir,
                   work.path() / "mpi.out", work.path() / "mpi.err");
  ASSERT_EQ(finish(mpi, 120s), 0) << read_bytes(work.path() / "mpi.err");
  EXPECT_EQ(read_bytes(work.path() / "mpi.out"), out.str());
  for (const auto& [name, bytes] : want) EXPECT_TRUE(read_bytes(dir / name) == bytes) << name;
}

}  // namespace
}  // namespace lysim::testing

namespace lysim::testing {
namespace {

// SIGTERM to every process, as a scheduler sends it at a job's time limit:
// the run stops with the cells finished written and says how to go on;
// resumed on another number of processes and threads, it ends with every
// file, and the maps, the bytes of an uninterrupted run.
TEST(LysimMpiStop, SigtermThenResumeGivesTheFilesOfAWholeRun) {
  ScratchDir work;
  const fs::path want_maps = work.path() / "want_maps", maps = work.path() / "maps";
  const Result want = reference("mixed", {}, "all", want_maps);
  ASSERT_EQ(want.status, 0) << want.err;
  allow_root();
  const fs::path dir = work.path() / "run";
  prepare("mixed", dir);
  ProgramProcess mpi =
      start_mpirun(mpirun(3, 1, {"--journal-interval", "0", "--maps=" + (maps / "first").string()}),
                   dir, work.path() / "out", work.path() / "err");
  std::map<int, pid_t> ranks;
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < until &&
         (read_bytes(work.path() / "out").find("maille                3") == std::string::npos ||
          ranks.size() < 3)) {
    ranks = ranks_of(mpi.pid());
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(ranks.size(), 3u);
  for (const auto& [rank, p] : ranks) kill(p, SIGTERM);
  const int status = finish(mpi, 60s);
  const std::string err = read_bytes(work.path() / "err");
  EXPECT_EQ(status, 143) << err;
  EXPECT_NE(err.find("stopped by SIGTERM"), std::string::npos) << err;
  EXPECT_NE(err.find("--resume"), std::string::npos) << err;
  const std::string before = read_bytes(work.path() / "out");
  ASSERT_LT(before.size(), want.console.size()) << "the run ended before the signal";

  EXPECT_FALSE(fs::exists(maps / "first")) << "a stopped run writes no maps";

  // The maps may go elsewhere after the resume.
  ProgramProcess again = start_mpirun(mpirun(2, 2, {"--resume", "--maps=" + maps.string()}), dir,
                                      work.path() / "out2", work.path() / "err2");
  EXPECT_EQ(finish(again, 120s), 0) << read_bytes(work.path() / "err2");
  Result resumed;
  resumed.console = before + read_bytes(work.path() / "out2");
  resumed.files = outputs(dir);
  for (const auto& [name, bytes] : want.files) {
    auto it = resumed.files.find(name);
    ASSERT_NE(it, resumed.files.end()) << name << " not written";
    EXPECT_TRUE(it->second == bytes) << name << " differs";
  }
  EXPECT_EQ(resumed.files.size(), want.files.size()) << "a journal or another file is left";
  int map_files = 0;
  for (const auto& e : fs::directory_iterator(want_maps)) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(read_bytes(maps / name) == read_bytes(e.path())) << "map file " << name;
    ++map_files;
  }
  EXPECT_EQ(map_files, 9);  // the NetCDF file, seven GeoTIFFs and the page
}

}  // namespace
}  // namespace lysim::testing
