// lysim-ensemble-mpi started by mpirun, as a user starts it: on 2 and 3
// processes of 1 and 2 threads, every file is the bytes of lysim-ensemble
// on one thread (a Latin hypercube with a limit, and a Morris design); a
// member that fails on whichever process ends every process with the
// one-process run's message and status.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>

#include "ensemble/ensemble_cli.hpp"
#include "support/case_files.hpp"
#include "support/ensemble_run.hpp"
#include "support/program_main.hpp"
#include "support/program_process.hpp"
#include "support/stations.hpp"

namespace lysim::testing {
namespace {

using namespace std::chrono_literals;

// Maps each entry of `dir` from its bare file name to its bytes, so that runs into different
// directories can be compared name by name. A directory that does not exist gives an empty map
// instead of an exception from the iterator; callers therefore check the size before they compare.
std::map<std::string, std::string> files_of(const fs::path& dir) {
  std::map<std::string, std::string> files;
  if (fs::is_directory(dir))
    for (const auto& e : fs::directory_iterator(dir))
      files[e.path().filename().string()] = read_bytes(e.path());
  return files;
}

class EnsembleMpi : public ::testing::Test {
 protected:
  // Runs once for the suite. The tests share this one scratch directory and its prepared inputs,
  // so every run has to write to an output name of its own.
  static void SetUpTestSuite() {
    // Open MPI's mpirun refuses to start as root unless both variables are set, and containers
    // often run as root.
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
    work_ = new ScratchDir;
    prepare_ensemble_run(*work_);
    // This table passes the reader: the failure expected from it names a member and a cell, not a
    // line of the table. It therefore exercises an error raised while members are computed.
    work_->write("bad.csv",
                 "field,class,kind,distribution,a,b\n"
                 "layer 1 field capacity,,value,uniform,0.0,0.06\n");
  }
  static void TearDownTestSuite() { delete work_; }

  // The arguments of a run of the example into `out`.
  static std::vector<std::string> args(const std::string& table, const std::string& sampler,
                                       const std::string& out) {
    // The seed, limit and cells are fixed here, so two runs with the same table and sampler differ
    // only in the output directory and in what the caller appends. The thread count is left out
    // for that reason. Cells start at record 5, which makes cell 1 of a run record 5 in messages.
    return {(work_->path() / "run").string(),
            "--parameters",
            work_->file(table),
            "--sampler",
            sampler,
            "--members",
            "6",
            "--seed",
            "5",
            "--limit",
            "leakage:2:20",
            "--crs",
            "EPSG:32610",
            "--cells",
            "5-30",
            "--output",
            work_->file(out)};
  }

  // lysim-ensemble-mpi on `processes` of `threads`: its exit status and standard error.
  static std::pair<int, std::string> mpirun(int processes, int threads,
                                            std::vector<std::string> a) {
    // The order matters to the launcher: its own flags come before the program's path, and
    // whatever follows the path belongs to the program.
    std::vector<std::string> argv{LYSIM_MPIEXEC, LYSIM_MPIEXEC_NUMPROC_FLAG,
                                  std::to_string(processes)};
    // The flags arrive as one string and are split at white space; an empty string adds no
    // argument, where pushing it whole would hand the launcher an empty one.
    std::istringstream pre(LYSIM_MPIEXEC_PREFLAGS);
    for (std::string f; pre >> f;) argv.push_back(f);
    argv.push_back(LYSIM_ENSEMBLE_MPI_EXE);
    argv.insert(argv.end(), a.begin(), a.end());
    argv.insert(argv.end(), {"--threads", std::to_string(threads)});
    // Every launch uses this same file, so it is read before the function returns and launches
    // must not overlap.
    const fs::path err = work_->path() / "err";
    ProgramProcess p(argv, err, {"", "/dev/null", {}, true});
    const int status = p.finish_within(120s);
    // A run that exceeds the 120 seconds gives -1, which matches neither the 0 nor the 1 the tests
    // expect, so a hang in the message passing is a failure.
    return {p.timed_out() ? -1 : status, read_bytes(err)};
  }

  // Static because the suite set-up and the helpers `args` and `mpirun` are static too; owned from
  // SetUpTestSuite to TearDownTestSuite.
  static inline ScratchDir* work_ = nullptr;
};

TEST_F(EnsembleMpi, TheSameBytesAsOneThreadOfOneProcess) {
  for (const char* sampler : {"lhs", "morris"}) {
    SCOPED_TRACE(sampler);
    std::vector<std::string> one = args("p.csv", sampler, std::string("one_") + sampler);
    one.insert(one.end(), {"--threads", "1"});
    // The reference runs inside the test process through ensemble_main, without the launcher.
    const ProgramRun r = run_main(ensemble::ensemble_main, "lysim-ensemble", one);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto want = files_of(work_->file(std::string("one_") + sampler));
    // Without a least count, two runs that wrote nothing would compare as equal.
    ASSERT_GE(want.size(), 8u);
    for (const auto& [processes, threads] : {std::pair{2, 1}, {3, 2}}) {
      SCOPED_TRACE(std::to_string(processes) + " processes of " + std::to_string(threads));
      const std::string out = "mpi_" + std::to_string(processes) + "_" + sampler;
      const auto [status, err] = mpirun(processes, threads, args("p.csv", sampler, out));
      ASSERT_EQ(status, 0) << err;
      const auto got = files_of(work_->file(out));
      // Equal sizes rule out extra files; the loop over `want` then finds missing ones, since `at`
      // throws for an absent name.
      ASSERT_EQ(got.size(), want.size());
      // Compared as a bool so that a difference prints the file's name and not its whole contents.
      for (const auto& [name, bytes] : want) EXPECT_TRUE(got.at(name) == bytes) << name;
      // Equal bytes alone would not show that the work was shared: the program must itself report
      // the number of processes it ran on.
      EXPECT_NE(err.find("on " + std::to_string(processes) + " processes of"), std::string::npos)
          << err;
    }
  }
}

// Each cell on its station's weather, changed by a climate-change table:
// every process opens the stations and the change from the start message,
// and the files are those of one thread of one process.
TEST_F(EnsembleMpi, StationsAndAClimateChangeGiveTheBytesOfOneProcess) {
  const StationFolder stations(three_stations());
  std::string change = "month,precipitation_factor,temperature_offset,solar_factor\n";
  // December to February get 1.15, 2.0 and 1; the other nine months get 0.8, 1.5 and 1.02. No
  // month is left unchanged, so a process that missed the table would give other weather.
  for (int m = 1; m <= 12; ++m)
    change += std::to_string(m) + (m <= 2 || m == 12 ? ",1.15,2.0,1\n" : ",0.8,1.5,1.02\n");
  work_->write("change.csv", change);
  auto with = [&](const std::string& out) {
    std::vector<std::string> a = args("p.csv", "lhs", out);
    const std::vector<std::string> o = stations.options();
    a.insert(a.end(), o.begin(), o.end());
    a.insert(a.end(), {"--climate-change", work_->file("change.csv")});
    return a;
  };
  std::vector<std::string> one = with("stations_one");
  one.insert(one.end(), {"--threads", "1"});
  const ProgramRun r = run_main(ensemble::ensemble_main, "lysim-ensemble", one);
  ASSERT_EQ(r.status, 0) << r.err;
  // Shows that the reference really applied the change; otherwise both runs could agree on
  // unchanged weather.
  EXPECT_NE(r.err.find("changed as it is read"), std::string::npos) << r.err;
  const auto want = files_of(work_->file("stations_one"));
  ASSERT_GE(want.size(), 8u);
  const auto [status, err] = mpirun(2, 2, with("stations_mpi"));
  ASSERT_EQ(status, 0) << err;
  const auto got = files_of(work_->file("stations_mpi"));
  ASSERT_EQ(got.size(), want.size());
  for (const auto& [name, bytes] : want) EXPECT_TRUE(got.at(name) == bytes) << name;
}

TEST_F(EnsembleMpi, AFailingMemberEndsEveryProcessWithItsMessage) {
  const ProgramRun one =
      run_main(ensemble::ensemble_main, "lysim-ensemble", args("bad.csv", "lhs", "bad_one"));
  ASSERT_EQ(one.status, 1);
  // Only the first line is compared. If there is no line end, `find` gives npos and `substr` keeps
  // the whole text.
  const std::string message = one.err.substr(0, one.err.find('\n'));
  EXPECT_NE(message.find("member 1, cell 1 (record 5): "), std::string::npos) << message;
  const auto [status, err] = mpirun(3, 1, args("bad.csv", "lhs", "bad_mpi"));
  EXPECT_EQ(status, 1);
  // Searched for within the output, because the launcher may add lines of its own about the failed
  // job.
  EXPECT_NE(err.find(message), std::string::npos) << err;
  // A failed run must leave no output directory that could be taken for a result.
  EXPECT_FALSE(fs::exists(work_->file("bad_mpi")));
}

}  // namespace
}  // namespace lysim::testing
