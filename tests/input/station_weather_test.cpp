// The weather of stations: the rows of the CSV tables, the stations held
// within a memory limit, each cell given its own station, and the located
// errors of bad station tables, assignments and station files, all listed
// before the first cell.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "base/errors.hpp"
#include "fixtures.hpp"
#include "input/csv_rows.hpp"
#include "input/station_cache.hpp"
#include "input/station_weather.hpp"

namespace lysim {
namespace {

using testing::climate_file;
using testing::ClimateKind;
using testing::message_of;
using testing::ScratchDir;

// ---- the rows of a table ----------------------------------------------------

struct Rows {
  // Line numbers in the file, from 1, of the rows that next() returned; header, comment and blank
  // lines count in the numbering.
  std::vector<int> lines;
  std::vector<std::vector<std::string>> cells;  // of the required columns, in their order
  // Stays empty when the table has no bad row.
  std::string problems;
};

// Writes `text` to a scratch file and reads it through to the end. A bad row doesn't stop the
// loop: the reader passes over it and gathers its problem, so the good rows and the problems of
// one table can be checked together. A bad header throws from the constructor instead.
Rows read_rows(const std::string& text, const std::vector<std::string_view>& columns) {
  ScratchDir d;
  CsvRows rows(d.write("t.csv", text), "test table", columns);
  Rows r;
  while (rows.next()) {
    r.lines.push_back(rows.line());
    std::vector<std::string> c;
    // Looked up by name, so the cells come in the order of `columns`, whatever the order in the
    // file.
    for (std::string_view name : columns) c.emplace_back(rows.cell(rows.column(name)));
    r.cells.push_back(c);
  }
  if (!rows.problems().empty()) r.problems = rows.problems().text("t");
  return r;
}

TEST(CsvRows, ReadsTheCellsOfTheColumnsNamed) {
  // A byte-order mark, CR LF line ends, a comment and blank lines passed
  // over, blanks around cells, quotes holding commas and quotes, other
  // columns in any order.
  const Rows r =
      read_rows("\xEF\xBB\xBFnote, b ,a\r\n# a comment\r\n\r\nx, 2 ,\"one, \"\"1\"\"\"\r\n  ,,\r\n",
                {"a", "b"});
  EXPECT_EQ(r.problems, "");
  EXPECT_EQ(r.lines, (std::vector<int>{4, 5}));
  ASSERT_EQ(r.cells.size(), 2u);
  EXPECT_EQ(r.cells[0], (std::vector<std::string>{"one, \"1\"", "2"}));
  // A line of nothing but blanks and commas is a row of empty cells; only a line without commas is
  // passed over as blank.
  EXPECT_EQ(r.cells[1], (std::vector<std::string>{"", ""}));
}

TEST(CsvRows, RowsOfOtherShapesAreProblemsNamingTheirLines) {
  const Rows r = read_rows("a,b\n1\n1,2,3\n\"1,2\n\"1\"x,2\n5,6\n", {"a", "b"});
  EXPECT_EQ(r.lines, (std::vector<int>{6}));
  for (const char* m : {"t.csv:2: 1 cell, expected 2", "t.csv:3: 3 cells, expected 2",
                        "t.csv:4: the quote in column 1 is not closed on its line",
                        "t.csv:5: column 4: text after a quoted cell; expected a comma"})
    EXPECT_NE(r.problems.find(m), std::string::npos) << m << " in\n" << r.problems;
}

TEST(CsvRows, AHeaderWithoutTheColumnsIsRefused) {
  ScratchDir d;
  // Without a comma the whole header is one cell, 'cell;station', so both columns are reported
  // lacking. The constructor itself throws; next() is not needed.
  EXPECT_NE(message_of([&] {
              CsvRows(d.write("t.csv", "cell;station\n1;a\n"), "assignment", {"cell", "station"});
            })
                .find("t.csv:1: the header of the assignment lacks the columns cell, station; "
                      "expected the header 'cell,station', found 'cell;station' (the cells must "
                      "be separated by commas)"),
            std::string::npos);
  EXPECT_NE(message_of([&] {
              CsvRows(d.write("e.csv", "\n# only\n"), "assignment", {"cell"});
            }).find("the assignment is empty"),
            std::string::npos);
  EXPECT_NE(message_of([&] {
              CsvRows(d.file("none.csv"), "assignment", {"cell"});
            }).find("cannot open the assignment"),
            std::string::npos);
}

// ---- the stations held --------------------------------------------------------

// Weather of about `kilobytes` kB (its precipitation text).
ClimateData weather_of(std::size_t kilobytes) {
  // 100 kB is 100 << 10 = 102400 characters.
  ClimateData c;
  c.precip = layout::TextFile("p", std::string(kilobytes << 10, 'x'));
  return c;
}

struct Loads {
  // One plain counter per station, for stations 0 to 7: loads of different stations touch
  // different elements. `total` is shared by all the loads and therefore atomic.
  std::vector<int> count = std::vector<int>(8, 0);
  std::atomic<int> total = 0;
  // The function returned keeps a pointer to this object, so a Loads must be declared before the
  // cache that uses it and outlive it.
  StationCache::Load load(std::chrono::milliseconds wait = {}) {
    return [this, wait](std::size_t s) {
      ++count[s];
      ++total;
      // Keeps the load under way long enough for other threads to ask for the same station
      // meanwhile.
      std::this_thread::sleep_for(wait);
      return weather_of(100);
    };
  }
};

TEST(StationCache, KeepsStationsWithinTheLimitDroppingTheOneUsedLongestAgo) {
  Loads loads;
  // The limit is 256000 bytes: two stations take about 204800, three about 307200.
  StationCache cache(8, 250 << 10, loads.load());  // room for two stations
  const auto first = cache.get(0);
  EXPECT_EQ(cache.get(0), first);  // held: not loaded again
  cache.get(1);
  cache.get(0);  // used again: station 1 is now the one used longest ago
  cache.get(2);  // drops 1
  cache.get(0);
  EXPECT_EQ(loads.count[0], 1);
  cache.get(1);
  EXPECT_EQ(loads.count[1], 2);
  // The loads are stations 0, 1, 2 and then 1 again; the other three calls find station 0 held.
  EXPECT_EQ(cache.usage().loads, 4u);
  // The bound leaves room for a third station above the two that fit.
  EXPECT_LE(cache.usage().peak_bytes, 3 * climate_bytes(weather_of(100)));
}

TEST(StationCache, StationsThatCellsHoldAreKeptAboveTheLimitAndNoCellWaits) {
  Loads loads;
  StationCache cache(8, 1, loads.load());  // room for none
  std::vector<std::shared_ptr<const ClimateData>> held;
  for (std::size_t s = 0; s < 4; ++s) held.push_back(cache.get(s));
  // The same pointers as before, so a held station is shared and not loaded a second time, even
  // with a limit of one byte.
  for (std::size_t s = 0; s < 4; ++s) EXPECT_EQ(cache.get(s), held[s]);
  EXPECT_EQ(loads.total, 4);
  // Releasing the pointers makes the stations droppable; the next get() then applies the limit,
  // and station 0 has to be loaded anew.
  held.clear();
  cache.get(5);  // the others are dropped now
  cache.get(0);
  EXPECT_EQ(loads.count[0], 2);
}

TEST(StationCache, ManyCellsAskingForOneStationLoadItOnce) {
  Loads loads;
  // Both stations fit in 1 MB, so a second load could only come from threads asking at the same
  // time.
  StationCache cache(8, 1 << 20, loads.load(std::chrono::milliseconds(20)));
  std::vector<std::thread> cells;
  std::vector<const ClimateData*> got(8);
  // Four threads ask for station 0 and four for station 1. Each writes its own element of `got`,
  // which already has its full size, so no lock is needed.
  for (std::size_t i = 0; i < got.size(); ++i)
    cells.emplace_back([&, i] { got[i] = cache.get(i % 2).get(); });
  // The counts and pointers may be read only after every thread has ended.
  for (auto& t : cells) t.join();
  EXPECT_EQ(loads.count[0], 1);
  EXPECT_EQ(loads.count[1], 1);
  // The pointers are compared and not followed, as the threads have already released their shared
  // ownership.
  for (std::size_t i = 2; i < got.size(); ++i) EXPECT_EQ(got[i], got[i % 2]);
}

TEST(StationCache, AStationThatCannotBeLoadedIsTheErrorOfTheCellThatAsked) {
  int tries = 0;
  StationCache cache(1, 1 << 20, [&](std::size_t) -> ClimateData {
    // Only the first try fails. The error must reach the caller unchanged and must not be
    // remembered, or the second get() would fail too.
    if (++tries == 1) throw InputError("station A: cannot be read");
    return weather_of(1);
  });
  EXPECT_EQ(message_of([&] { cache.get(0); }), "station A: cannot be read");
  EXPECT_NE(cache.get(0), nullptr);  // tried again
}

// ---- stations, the assignment and their checks ---------------------------------

double rain(int, int day) { return day % 5; }
double warm(int, int day) { return 5 + day % 20; }
double sun(int, int day) { return 3 + day % 10; }

// A station table of stations A and B (two years each) and an assignment
// of the three cells of a design file (cells 1, 2 and 3 on lines 1 to 3),
// for a run of two years.
struct Stations {
  // The defaults make a valid set. A test changes the strings or the station files first and then
  // calls open(), which writes the strings out.
  ScratchDir dir;
  std::string table =
      "station,precipitation,temperature,solar\nA,A_P.DAT,A_T.DAT,A_S.DAT\n"
      "B,sub/B_P.DAT,sub/B_T.DAT,sub/B_S.DAT\n";
  std::string cells = "cell,station\n1,A\n2,B\n3,A\n";
  std::string design;
  Stations() {
    const std::vector<std::string> lines = testing::example_lines();
    design = lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n";  // records of one line
    // Must come before station("sub/B"), which writes into this folder.
    std::filesystem::create_directory(dir.path() / "sub");
    for (const std::string prefix : {"A", "sub/B"}) station(prefix);
  }
  // Writes the three files of a station, of `years` years from 2001, over those already there. A
  // set_line() on one of them must therefore come after this call.
  void station(const std::string& prefix, int years = 2) const {
    std::vector<int> y;
    for (int i = 0; i < years; ++i) y.push_back(2001 + i);
    dir.write(prefix + "_P.DAT", climate_file(ClimateKind::Precip, 2, y, rain));
    dir.write(prefix + "_T.DAT", climate_file(ClimateKind::Temperature, 2, y, warm));
    dir.write(prefix + "_S.DAT", climate_file(ClimateKind::SolarMetric, 2, y, sun));
  }
  // Writes the two tables and the design file as the strings stand now, so it can be called again
  // after a change or with another thread count.
  std::unique_ptr<ClimateSource> open(int threads = 1) const {
    StationChoice c;
    c.threads = threads;
    c.climate = dir.write("stations.csv", table);
    c.cells = dir.write("cells.csv", cells);
    c.design_path = dir.write("DESIGN.DAT", design);
    return open_station_weather(c);
  }
  // Line n (1-based) of a file of the folder replaced by `text`.
  void set_line(const std::string& name, int n, const std::string& text) const {
    std::istringstream in(testing::read_bytes(dir.path() / name));
    std::string line, all;
    for (int i = 1; std::getline(in, line); ++i) all += (i == n ? text : line) + "\n";
    dir.write(name, all);
  }
};

TEST(StationWeather, EachCellHasTheWeatherOfItsStation) {
  Stations s;
  s.station("sub/B", 3);  // B's weather differs from A's by its third year
  const auto source = s.open();
  // A station may have more years than the run needs: B has three for a run of two, without a
  // warning.
  EXPECT_TRUE(source->check(2).empty());
  EXPECT_EQ(source->station_count(), 2);
  EXPECT_EQ(source->station_title(), "weather of 2 stations (stations.csv)");
  const auto a = source->weather({1, 1});
  // Cells 1 and 3 are both of station A and share one object, not two equal ones.
  EXPECT_EQ(source->weather({3, 3}), a);
  EXPECT_EQ(a->precip.name(), s.dir.file("A_P.DAT"));
  EXPECT_EQ(source->weather({2, 2})->precip.name(), s.dir.file("sub/B_P.DAT"));
  // All three years are kept, 111 lines, not just the two that the run needs.
  EXPECT_EQ(source->weather({2, 2})->precip_lines.lines.size(), 3u * 37);

  // The journal keeps the table, the assignment and every station file.
  const std::vector<ClimateFile> files = source->files();
  // The two tables, then three files for each of two stations: A has entries 2 to 4, B 5 to 7.
  ASSERT_EQ(files.size(), 8u);
  EXPECT_EQ(files[0].role, "station table");
  EXPECT_EQ(files[1].role, "assignment of the cells to stations");
  EXPECT_EQ(files[5].role, "precipitation file of station B");
  // The name is as typed in the table; the path is resolved from the table's folder.
  EXPECT_EQ(files[5].name, "sub/B_P.DAT");
  EXPECT_EQ(files[5].path, s.dir.file("sub/B_P.DAT"));

  // Another process opens the same stations from the description.
  const auto again = open_climate_source(source->description());
  EXPECT_EQ(again->weather({2, 2})->precip.name(), s.dir.file("sub/B_P.DAT"));
  EXPECT_NE(message_of([&] {
              source->weather({4, 4});
            }).find("record 4 is not one of the 3"),
            std::string::npos);
}

struct BadCase {
  // Spoils one thing in a valid set before it is opened.
  std::function<void(Stations&)> make;
  std::vector<std::string> said;  // parts of the message, each in it
};

TEST(StationWeather, BadInputsAreLocatedErrorsBeforeTheFirstCell) {
  const BadCase cases[] = {
      {[](Stations& s) { s.table = "station,precipitation,temperature\nA,a,b\n"; },
       {"stations.csv:1: the header of the station table lacks the column solar"}},
      {[](Stations& s) { s.table += "A,A_P.DAT,A_T.DAT,A_S.DAT\n"; },
       {"stations.csv:4: station A is also on line 2: one row per station"}},
      {[](Stations& s) {
         // The row keeps its four cells, so it is the empty cell that is reported and not the
         // shape of the row.
         s.table = "station,precipitation,temperature,solar\nA,A_P.DAT,,A_S.DAT\n";
       },
       {"stations.csv:2: temperature: empty, expected the temperature file of station A"}},
      {[](Stations& s) { s.table = "station,precipitation,temperature,solar\n"; },
       {"stations.csv: no station below the header"}},
      {[](Stations& s) { std::filesystem::remove(s.dir.path() / "sub/B_S.DAT"); },
       {"station B (", "stations.csv:3): cannot open the solar radiation file", "sub/B_S.DAT"}},
      {[](Stations& s) { s.station("A", 1); },
       {"1 station with problems:", "station A (", "stations.csv:2): climate files: 3 problems",
        "A_P.DAT: holds 1 year (complete blocks of 37 lines), the run needs 2"}},
      {[](Stations& s) { s.set_line("sub/B_P.DAT", 7, "      2001 1.00 2.00-3.00"); },
       {"station B",
        "sub/B_P.DAT:7: year block 1, day 23 (columns 21-25): expected a daily "
        "precipitation of 0 to 2000 mm, found -3"}},
      {[](Stations& s) {  // every station's problems at once
         // A is too short and B lacks a file: the first failure must not hide the second.
         s.station("A", 1);
         std::filesystem::remove(s.dir.path() / "sub/B_P.DAT");
       },
       {"2 stations with problems:", "A_T.DAT: holds 1 year",
        "cannot open the precipitation file"}},
      {[](Stations& s) { s.cells = "cell,station\n1,A\n2,Z\n3,A\n"; },
       {"cells.csv:3: cell 2: station 'Z' is not in the station table"}},
      {[](Stations& s) { s.cells = "cell,station\n1,A\n2,B\n2,A\n3,A\n"; },
       {"cells.csv:4: cell 2 is also assigned on line 3: one station per cell"}},
      {[](Stations& s) { s.cells = "cell,station\nx1,A\n2,B\n3,A\n"; },
       {"cells.csv:2: cell: expected a cell number of the design file, found 'x1'"}},
      {[](Stations& s) { s.cells = "cell,station\n1,A\n2,B\n"; },
       {"cells.csv: cells of the soil and design file",
        "that the assignment gives no station: "
        "cell 3 (record 3, line 3)"}},
      {[](Stations& s) {
         const std::vector<std::string> l = testing::example_lines();
         s.design = l[0] + "\n" + l[1] + "\n" + l[1] + "\n";
       },
       {"1 cell number is used by two records", "cell 2: lines 2 and 3"}},
      {[](Stations& s) { s.cells = "cell;station\n1;A\n"; },
       {"cells.csv:1: the header of the assignment of the cells to stations lacks the columns"}},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(testing::case_index(cases, c));
    Stations s;
    c.make(s);
    // Both calls are inside, since some errors come from opening the source and others from
    // check().
    const std::string m = message_of([&] { s.open()->check(2); });
    // Checked on several threads, the stations are told in the same order.
    EXPECT_EQ(message_of([&] { s.open(3)->check(2); }), m);
    for (const std::string& part : c.said)
      EXPECT_NE(m.find(part), std::string::npos) << part << " in\n" << m;
  }
}

TEST(StationWeather, MissingFilesAreRefusedWhenTheSourceIsOpened) {
  Stations s;
  StationChoice c;
  // The file is only named, never written. The design path stays unset, as both refusals come
  // before it matters.
  c.climate = s.dir.file("none.csv");
  c.cells = s.dir.write("cells.csv", s.cells);
  EXPECT_NE(message_of([&] { open_station_weather(c); }).find("no station table '"),
            std::string::npos);
  // The table now exists, so the assignment is what is missing.
  c.climate = s.dir.write("stations.csv", s.table);
  c.cells = s.dir.file("none.csv");
  EXPECT_NE(
      message_of([&] { open_station_weather(c); }).find("no assignment of the cells to stations '"),
      std::string::npos);
}

TEST(StationWeather, WarningsNameTheStation) {
  Stations s;
  s.table += "C,A_P.DAT,A_T.DAT,A_S.DAT\n";  // no cell has it
  s.set_line("sub/B_T.DAT", 6, " 2001   5.0  5 .0   5.0   5.0   5.0   5.0   5.0   5.0   5.0   5.0");
  const std::vector<std::string> w = s.open()->check(2);
  // Station C uses the files of A, which are in order, so it adds only the warning that no cell
  // has it.
  ASSERT_EQ(w.size(), 2u);
  EXPECT_NE(w[0].find("station B ("), std::string::npos) << w[0];
  EXPECT_NE(w[0].find("'5 .0' has a blank inside the number"), std::string::npos) << w[0];
  EXPECT_NE(w[1].find("stations.csv: 1 station is assigned no cell (C); checked all the same"),
            std::string::npos)
      << w[1];
}

}  // namespace
}  // namespace lysim
