// The ordered writing alone, as process 0 of lysim-mpi does it for a cell
// simulated elsewhere: the cell's bytes unpacked and written through the
// ordered writer to the run's files (the console to /dev/null). The cell is
// the first cell of the run folder given, simulated once; it is written N
// times, with its detailed report and without (--report none keeps only the
// console, the annual totals and the series lines). Prints the bytes a cell
// puts in the files and the console and the bytes of its message (what
// process 0 receives: the lines and the cell's other values), the written
// bytes and cells per second of wall time, and the CPU seconds taken (user and system: the
// writing into the page cache is work of the processor, so on a busy
// machine bytes per CPU second are the steadier figure).
//
//   lysim-writer-bench DIR [N]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "driver/cell.hpp"
#include "input/run_parameter_file.hpp"
#include "layout/layout.hpp"
#include "run/ordered_writer.hpp"
#include "run/run_files.hpp"
#include "run/transfer.hpp"

namespace {

// User and system seconds of this process so far.
double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return sec(u.ru_utime) + sec(u.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lysim;
  if (argc < 2) {
    std::cerr << "usage: lysim-writer-bench DIR [N]\n";
    return 2;
  }
  const std::string dir = argv[1];
  const int n = argc > 2 ? std::stoi(argv[2]) : 2000;
  std::ofstream null("/dev/null");
  RunParameters p = read_run_parameters(dir, null);
  p.cell_count = 1;
  auto files = open_run_files(p, dir);

  auto s = std::make_unique<SimulationState>();
  s->run = &p;
  layout::FileLines design(files->design_path, "soil and design file");
  BalanceWatch watch;
  CellOutput first;
  simulate_numbered_cell(*s, 1, *files->climate->weather({1, 1}), design, first, &watch);

  for (bool report : {true, false}) {
    CellOutput out = first;
    if (!report) out.report.clear();
    std::string bytes;
    pack_cell_result(bytes, 1, out, watch);
    auto run_files = open_run_files(p, dir);  // replaced, empty
    RunOptions options;
    OrderedWriter writer(*run_files, null, options, n);
    CellResult r;
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_seconds();
    for (int cell = 1; cell <= n; ++cell) {
      std::string_view b = bytes;
      unpack_cell_result(b, r);
      writer.write(cell, r.out, r.watch);
    }
    check_output_files(*run_files, p, true);
    const double sec =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpu_seconds() - cpu_start;
    double written =
        static_cast<double>(out.console.size() + out.report.size() + out.annual.size());
    for (const std::string& series : out.series) written += static_cast<double>(series.size());
    const double total = written * n;
    std::printf(
        "%-11s %5d cells, %6.1f KB a cell written (%6.1f KB sent): %7.1f MB/s, %6.0f cells/s "
        "(%.2f s); %7.1f MB and %6.0f cells a CPU second (%.2f s)\n",
        report ? "report all" : "report none", n, written / 1e3, bytes.size() / 1e3,
        total / sec / 1e6, n / sec, sec, total / cpu / 1e6, n / cpu, cpu);
  }
  return 0;
}
