// The MPI grid run called directly, on the processes this test program is
// started on (ctest: 3): a cell that fails, on process 0 or on another,
// stops the run as the serial run stops, the cells before it written and its
// error the serial run's; with every cell run on the other processes the
// bytes, the progress calls and the water budget watch are the serial run's.
// Process 0 runs the tests; the others serve the runs until told the tests
// are over.
#include <mpi.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/errors.hpp"
#include "input/run_parameter_file.hpp"
#include "mpi/mpi_run.hpp"
#include "run/run_files.hpp"
#include "run/run_grid.hpp"
#include "support/case_files.hpp"
#include "support/run_bytes.hpp"

namespace lysim::testing {
namespace {

constexpr int kTestsOver = 99;  // the exit status that ends the serving processes

// The example with `design` as its design file (the example's own when
// empty), run without the checks of the design file so that the cell meets
// a fault itself: serially (`processes` 0) or over MPI, process 0
// simulating cells too or not.
RunBytes run(const std::string& design, int processes, bool root_simulates, int threads = 1) {
  ScratchDir work;
  copy_inputs(example_dir(), work.path());
  if (!design.empty()) std::ofstream(work.path() / "DESIGN.DAT", std::ios::binary) << design;
  const std::set<std::string> inputs = names_in(work.path());
  RunBytes r;
  std::ostringstream console;
  {
    RunParameters p = read_run_parameters(work.path().string(), console);
    auto files = open_run_files(p, work.path().string());
    p.cell_count = 40;
    RunOptions o;
    o.threads = threads;
    o.watch = &r.watch;
    o.progress = [&](int done, int) { r.progress.push_back(done); };
    try {
      if (processes == 0) {
        run_grid(p, *files, console, o);
      } else {
        MpiRoot(MPI_COMM_WORLD, root_simulates).run_grid(p, *files, console, o);
      }
    } catch (const InputError& e) {
      r.error = with_folder_as_dir(e.what(), work.path().string());
    }
  }
  r.console = console.str();
  r.files = files_written(work.path(), inputs);
  return r;
}

TEST(MpiRun, EveryCellOnTheOtherProcessesGivesTheSerialBytes) {
  const RunBytes serial = run("", 0, true);
  ASSERT_EQ(serial.files.size(), 14u);
  ASSERT_EQ(serial.progress.size(), 40u);
  expect_same_run(run("", 1, false), serial, "process 0 only writing");
  expect_same_run(run("", 1, false, 2), serial, "process 0 only writing, 2 threads");
}

TEST(MpiRun, AFailingCellStopsTheRunAfterTheCellsBeforeIt) {
  const std::vector<std::string> lines = example_lines();
  std::size_t multi = 0, tenth = 0;  // line of the first record of several lines, of record 10
  for (std::size_t i = 0, record = 0; i < lines.size(); ++record) {
    const int layers = std::stoi(lines[i].substr(110, 10));
    if (record == 9) tenth = i;
    if (layers > 6 && multi == 0) multi = i;
    i += 1 + static_cast<std::size_t>(layers > 6 ? (layers - 1) / 6 : 0);
  }
  std::vector<std::string> bad_field = lines;
  bad_field[tenth].replace(160, 10, "     x.xxx");  // thickness of the first layer
  // A record the checks refuse (as when the file is edited during a run):
  // the process that reads it for its cell checks it again and stops.
  std::vector<std::string> bad_value = lines;
  bad_value[tenth].replace(160, 20, "     -60.0       1.5");
  struct Spoiled {
    std::string name, design;
    std::size_t cells_written;
  };
  for (const Spoiled& c :
       {Spoiled{"a field that is not a number", joined(bad_field, lines.size()), 9},
        Spoiled{"a record the checks refuse", joined(bad_value, lines.size()), 9},
        Spoiled{"the file ending inside a record", joined(lines, multi + 1), 0}}) {
    const RunBytes serial = run(c.design, 0, true);
    ASSERT_FALSE(serial.error.empty()) << c.name;
    if (c.name == "a record the checks refuse") {
      EXPECT_EQ(
          serial.error.rfind("DIR/DESIGN.DAT:10: cell 10, layer 1 thickness (columns 161-170)", 0),
          0u)
          << serial.error;
    }
    if (c.cells_written > 0) {
      EXPECT_EQ(serial.progress.size(), c.cells_written) << c.name;
    }
    expect_same_run(run(c.design, 1, false), serial, c.name + ", on the other processes");
    expect_same_run(run(c.design, 1, true), serial, c.name + ", on every process");
    expect_same_run(run(c.design, 1, true, 2), serial, c.name + ", every process on 2 threads");
  }
}

}  // namespace
}  // namespace lysim::testing

int main(int argc, char** argv) {
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  int rank = 0, size = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  int status = 0;
  if (rank == 0) {
    ::testing::InitGoogleTest(&argc, argv);
    if (size < 2) std::cerr << "test_mpi_run: start it on 2 or more processes (mpirun -n 3)\n";
    status = size < 2 ? 1 : RUN_ALL_TESTS();
    lysim::MpiRoot(MPI_COMM_WORLD).end(lysim::testing::kTestsOver);
  } else {
    while (lysim::mpi_serve(MPI_COMM_WORLD) != lysim::testing::kTestsOver) {
    }
  }
  MPI_Finalize();
  return status;
}
