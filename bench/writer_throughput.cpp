// The ordered writing alone, as process 0 of lysim-mpi does it for a cell
// simulated elsewhere: the cell's bytes unpacked and written through the
// ordered writer to the run's files (the console to /dev/null). The cell is
// the first cell of the run folder given, simulated once; it is written N
// times, with its detailed report and without (--report none keeps only the
// console, the annual totals and the series lines). Prints bytes and cells
// per second.
//
//   lysim-writer-bench DIR [N]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "driver/cell.hpp"
#include "driver/run_parameters.hpp"
#include "layout/layout.hpp"
#include "run/ordered_writer.hpp"
#include "run/run_files.hpp"
#include "run/transfer.hpp"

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
  s->climate_data = &files->climate;
  layout::FileLines design(files->design_path, "soil and design file");
  BalanceWatch watch;
  simulate_numbered_cell(*s, 1, design, &watch);

  for (bool report : {true, false}) {
    CellOutput out = s->out;
    if (!report) out.report.clear();
    std::string bytes;
    pack_cell_result(bytes, 1, out, watch);
    auto run_files = open_run_files(p, dir);  // replaced, empty
    RunOptions options;
    OrderedWriter writer(*run_files, null, options, n);
    CellResult r;
    const auto start = std::chrono::steady_clock::now();
    for (int cell = 1; cell <= n; ++cell) {
      std::string_view b = bytes;
      unpack_cell_result(b, r);
      writer.write(cell, r.out, r.watch);
    }
    check_output_files(*run_files, p, true);
    const double sec =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double total = static_cast<double>(bytes.size()) * n;
    std::printf("%-14s %6d cells, %8.1f KB a cell: %7.1f MB/s, %8.0f cells/s (%.2f s)\n",
                report ? "report all" : "report none", n, bytes.size() / 1024.0, total / sec / 1e6,
                n / sec, sec);
  }
  return 0;
}
