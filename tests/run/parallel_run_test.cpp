// Cells in parallel: the console and every output file are the same bytes
// for any number of workers, a failing cell stops the run after the cells
// before it are written, and a cell's lines do not depend on what the state
// held before it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <thread>

#include "base/errors.hpp"
#include "driver/dialogue.hpp"
#include "input/record_lines.hpp"
#include "input/run_parameter_file.hpp"
#include "run/ordered_writer.hpp"
#include "run/parallel_run.hpp"
#include "run/run_files.hpp"
#include "run/run_grid.hpp"
#include "support/case_files.hpp"
#include "support/run_bytes.hpp"

namespace lysim::testing {
namespace {

// The example's run through the console dialogue (continue, all 40 cells)
// and run_grid with `threads`.
RunBytes run_example(int threads) {
  ScratchDir work;
  copy_inputs(example_dir(), work.path());
  const std::set<std::string> inputs = names_in(work.path());
  RunBytes r;
  std::ostringstream console;
  {
    RunParameters p = read_run_parameters(work.path().string(), console);
    auto files = open_run_files(p, work.path().string());
    std::istringstream answers("1\n40\n");
    EXPECT_TRUE(console_dialogue(p, answers, console));
    RunOptions o;
    o.threads = threads;
    o.watch = &r.watch;
    const auto caller = std::this_thread::get_id();
    o.progress = [&](int done, int total) {
      EXPECT_EQ(std::this_thread::get_id(), caller);
      EXPECT_EQ(total, 40);
      r.progress.push_back(done);
    };
    run_grid(p, *files, console, o);
  }  // the files are closed here
  r.console = console.str();
  r.files = files_written(work.path(), inputs);
  return r;
}

TEST(ParallelRun, ExampleIsTheSameBytesOnOneTwoAndThreeThreads) {
  const RunBytes serial = run_example(1);
  ASSERT_EQ(serial.files.size(), 14u);  // report, annual totals, twelve series files
  std::vector<int> all(40);
  for (int i = 0; i < 40; ++i) all[static_cast<std::size_t>(i)] = i + 1;
  ASSERT_EQ(serial.progress, all);
  for (int threads : {2, 3}) {
    const RunBytes parallel = run_example(threads);
    const std::string what = std::to_string(threads) + " threads";
    expect_same_run(parallel, serial, what);
  }
}

// A design file spoiled at one record, run without the check of the file
// before the run, so that the cell itself meets the fault: serially (the
// plain loop of the run), or on `threads` workers.
RunBytes run_spoiled(const std::string& design, int threads) {
  ScratchDir work;
  copy_inputs(example_dir(), work.path());
  { std::ofstream(work.path() / "DESIGN.DAT", std::ios::binary) << design; }
  const std::set<std::string> inputs = names_in(work.path());
  RunBytes r;
  std::ostringstream console;
  {
    RunParameters p = read_run_parameters(work.path().string(), console);
    auto files = open_run_files(p, work.path().string());
    p.cell_count = 40;
    layout::FileLines in(files->design_path, "soil and design file");
    RunOptions o;
    o.threads = threads;
    o.progress = [&](int done, int) { r.progress.push_back(done); };
    try {
      OrderedWriter writer(*files, console, o, p.cell_count);
      if (threads == 1) {
        auto s = std::make_unique<SimulationState>();
        s->run = &p;
        const auto weather = files->climate->weather({1, 1});
        CellOutput out;
        for (int cell = 1; cell <= p.cell_count; ++cell) {
          simulate_numbered_cell(*s, cell, *weather, in, out, nullptr);
          writer.write(cell, out, BalanceWatch{});
        }
      } else {
        run_cells_in_parallel(p, *files->climate, writer, o, in);
      }
    } catch (const InputError& e) {
      r.error = with_folder_as_dir(e.what(), work.path().string());
    }
  }
  r.console = console.str();
  r.files = files_written(work.path(), inputs);
  return r;
}

TEST(ParallelRun, AFailingCellStopsTheRunAfterTheCellsBeforeIt) {
  const std::vector<std::string> lines = example_lines();
  // Line of the first record taking more than one line, and of record 10.
  std::size_t multi = 0, tenth = 0;
  for (std::size_t i = 0, record = 0; i < lines.size(); ++record) {
    const int layers = std::stoi(lines[i].substr(110, 10));
    if (record == 9) tenth = i;
    if (layers > 6 && multi == 0) multi = i;
    i += 1 + static_cast<std::size_t>(layers > 6 ? (layers - 1) / 6 : 0);
  }
  ASSERT_GT(multi, 0u);
  ASSERT_GT(tenth, 0u);

  std::vector<std::string> bad_field = lines;
  bad_field[tenth].replace(160, 10, "     x.xxx");  // thickness of the first layer
  struct Spoiled {
    std::string name, design;
    int cells_written;
  };
  const std::vector<Spoiled> spoiled = {
      {"a field that is not a number", joined(bad_field, bad_field.size()), 9},
      {"the file ending inside a record", joined(lines, multi + 1), 0},
  };
  for (const Spoiled& c : spoiled) {
    const RunBytes serial = run_spoiled(c.design, 1);
    ASSERT_FALSE(serial.error.empty()) << c.name;
    if (c.cells_written > 0) {
      EXPECT_EQ(static_cast<int>(serial.progress.size()), c.cells_written) << c.name;
    }
    for (int threads : {2, 3})
      expect_same_run(run_spoiled(c.design, threads), serial,
                      c.name + ", " + std::to_string(threads) + " threads");
  }
}

// Each cell's lines from a fresh state, and from one state that ran the
// cells in the reverse order before: the same bytes.
TEST(ParallelRun, ACellsLinesDoNotDependOnTheStateBeforeIt) {
  ScratchDir work;
  copy_inputs(example_dir(), work.path());
  std::ostringstream console;
  RunParameters p = read_run_parameters(work.path().string(), console);
  auto files = open_run_files(p, work.path().string());
  p.cell_count = 40;

  std::vector<RecordLines> records;
  layout::FileLines in(files->design_path, "soil and design file");
  for (int cell = 1; cell <= p.cell_count; ++cell) records.push_back(read_record_lines(in));

  auto cell_bytes = [](const CellOutput& o) {
    std::string t = o.console + '|' + o.report + '|' + o.annual;
    for (const auto& s : o.series) t += '|' + s;
    return t;
  };
  std::vector<std::string> fresh(41), reused(41);
  const auto weather = files->climate->weather({1, 1});
  for (int cell = 1; cell <= p.cell_count; ++cell) {
    auto s = std::make_unique<SimulationState>();
    s->run = &p;
    RecordLines r = records[static_cast<std::size_t>(cell - 1)];
    CellOutput out;
    simulate_numbered_cell(*s, cell, *weather, r, out, nullptr);
    fresh[static_cast<std::size_t>(cell)] = cell_bytes(out);
  }
  auto s = std::make_unique<SimulationState>();
  s->run = &p;
  CellOutput out;
  for (int cell = p.cell_count; cell >= 1; --cell) {
    RecordLines r = records[static_cast<std::size_t>(cell - 1)];
    simulate_numbered_cell(*s, cell, *weather, r, out, nullptr);
    reused[static_cast<std::size_t>(cell)] = cell_bytes(out);
    out.clear();
  }
  for (int cell = 1; cell <= p.cell_count; ++cell)
    EXPECT_TRUE(fresh[static_cast<std::size_t>(cell)] == reused[static_cast<std::size_t>(cell)])
        << "cell " << cell;
}

// Records of 1, 7 and 20 layers take 1, 2 and 4 lines; a count outside 1 to
// 20 or unreadable takes the first line only; the line numbers are the
// file's.
TEST(ParallelRun, RecordLinesTakeTheLinesOfTheLayerCount) {
  auto line = [](const std::string& count) {
    return std::string(110, ' ') + count + std::string(30, ' ');
  };
  const std::string text = line("         1") + "\n" + line("         7") + "\ncont\n" +
                           line("        20") + "\nc1\nc2\nc3\n" + line("        25") + "\n" +
                           line("       abc") + "\n" + line("         7") + "\n";
  const layout::TextFile f("DESIGN.DAT", text);
  layout::LineCursor in(f);
  struct Want {
    std::size_t lines;
    int last_line;  // the file's number of the record's last line
  };
  for (const Want& w : {Want{1, 1}, Want{2, 3}, Want{4, 7}, Want{1, 8}, Want{1, 9}}) {
    RecordLines r = read_record_lines(in);
    std::size_t n = 0;
    while (!r.at_end()) {
      r.next();
      ++n;
    }
    EXPECT_EQ(n, w.lines);
    EXPECT_EQ(r.line_number(), w.last_line);
    EXPECT_EQ(in.line_number(), w.last_line);
  }
  // The last record's continuation line is missing: reading it fails as
  // reading past the end of the file does.
  RecordLines r = read_record_lines(in);
  r.next();
  std::string from_record, from_file;
  try {
    r.next("cell 6");
  } catch (const InputError& e) {
    from_record = e.what();
  }
  try {
    in.next("cell 6");
  } catch (const InputError& e) {
    from_file = e.what();
  }
  EXPECT_FALSE(from_file.empty());
  EXPECT_EQ(from_record, from_file);
  EXPECT_EQ(r.name(), "DESIGN.DAT");
}

}  // namespace
}  // namespace lysim::testing
