/*
 * Builds run folders whose weather is the example's with its numbers changed, and checks the run
 * of one cell against a run of many. write_derived_station rewrites the three climate files for
 * one station; StationFolder does this for each of its stations and writes the tables that tie
 * cells to them. make_single_cell_folder cuts a design file down to one record and names the given
 * climate files in the parameter file. expect_cell_of_run needs both runs done, as it reads their
 * outputs.
 */
#include "support/stations.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lysim::testing {
namespace {

// The three climate files the example's run parameter file names (lines 1
// to 3).
std::array<std::string, 3> example_climate_files() {
  std::istringstream in(read_bytes(example_dir() / "OUTPARAM.DAT"));
  std::array<std::string, 3> names;
  for (std::string& n : names) {
    std::getline(in, n);
    // Cuts the trailing blanks; for a line of blanks alone npos + 1 is 0, and the whole line goes.
    n.erase(n.find_last_not_of(' ') + 1);
  }
  return names;
}

// Layout of a day line: the width of the part before the first day, the width of a day's field,
// and the decimals written in it.
struct Columns {
  int year, day, decimals;
};

// A climate file of the example with `change` applied to every day field
// that is not blank and to the twelve normals of line 4 (when `normals`),
// title "STATION ID".
template <class Change>
std::string derived_file(const std::string& name, const Columns& c, const std::string& id,
                         bool normals, Change change) {
  std::istringstream in(read_bytes(example_dir() / name));
  std::string line, out;
  char b[32];
  for (int n = 1; std::getline(in, line); ++n) {
    if (n == 3) line = "STATION " + id;
    if (n == 4 && normals) {
      std::string values;
      for (int k = 0; k < 12; ++k) {
        // Twelve fields of six columns: k = 1 reads columns 7 to 12.
        std::snprintf(b, sizeof b, "%6.2f",
                      change(std::stod(line.substr(6 * static_cast<std::size_t>(k), 6))));
        values += b;
      }
      line = values;
    }
    if (n > 4) {
      std::string text = line.substr(0, static_cast<std::size_t>(c.year));
      for (std::size_t at = static_cast<std::size_t>(c.year); at < line.size();
           at += static_cast<std::size_t>(c.day)) {
        const std::string field = line.substr(at, static_cast<std::size_t>(c.day));
        // Blank fields are copied as they are, which keeps the line's length; stod would throw on
        // them.
        if (field.find_first_not_of(' ') == std::string::npos) {
          text += field;
          continue;
        }
        std::snprintf(b, sizeof b, "%*.*f", c.day, c.decimals, change(std::stod(field)));
        // The width given to snprintf is a minimum. With 5 columns and 2 decimals 99.99 fits, but
        // 100.00 takes six and would shift the days after it.
        if (static_cast<int>(std::string(b).size()) != c.day)
          throw std::runtime_error("a derived value does not fit its field: " + std::string(b));
        text += b;
      }
      line = text;
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace

std::array<std::string, 3> write_derived_station(const fs::path& dir, const DerivedStation& s) {
  const std::array<std::string, 3> from = example_climate_files();
  const std::array<std::string, 3> names{s.id + "_P.DAT", s.id + "_T.DAT", s.id + "_S.DAT"};
  const std::array<std::string, 3> texts{
      derived_file(from[0], {10, 5, 2}, s.id, true, [&](double v) { return v * s.precipitation; }),
      derived_file(from[1], {5, 6, 1}, s.id, true, [&](double v) { return v + s.temperature; }),
      derived_file(from[2], {5, 7, 1}, s.id, false, [&](double v) { return v * s.solar; })};
  for (std::size_t i = 0; i < 3; ++i) std::ofstream(dir / names[i], std::ios::binary) << texts[i];
  return names;
}

std::vector<DerivedStation> three_stations() {
  // For UP a day of 10.00 mm becomes 13.00 and 4.0 deg C becomes 0.5; the factors of SEA leave the
  // values as they are.
  return {{"SEA", 1, 0, 1}, {"UP", 1.3, -3.5, 0.95}, {"LOW", 0.8, 0.7, 1.03}};
}

StationFolder::StationFolder(std::vector<DerivedStation> stations, const fs::path& base)
    : dir_(base), stations_(std::move(stations)) {
  copy_inputs(example_dir(), path());
  fs::create_directory(path() / "stations");
  std::string table = "station,precipitation,temperature,solar\n";
  for (const DerivedStation& s : stations_) {
    const auto names = write_derived_station(path() / "stations", s);
    table +=
        s.id + ",stations/" + names[0] + ",stations/" + names[1] + ",stations/" + names[2] + "\n";
  }
  std::ofstream(path() / "stations.csv", std::ios::binary) << table;
  // The cell numbers of the records: columns 1-10 of their first lines.
  std::istringstream in(read_bytes(path() / "DESIGN.DAT"));
  std::string cells = "cell,station\n";
  int record = 0;
  for (std::string line; std::getline(in, line);) {
    const int number = std::stoi(line.substr(0, 10));
    // Skips the record's further layer lines. The layer count stands in columns 111-120, six
    // layers to a line: 6 layers give 0 extra lines, 7 give 1 and 20 give 3.
    for (int extra = (std::stoi(line.substr(110, 10)) - 1) / 6; extra > 0; --extra)
      std::getline(in, line);
    // Raised before use, as station_of counts from 1: with three stations record 4 gets index (4 -
    // 1) % 3 = 0, the first again.
    cells += std::to_string(number) + "," + station_of(++record).id + "\n";
  }
  std::ofstream(path() / "cells.csv", std::ios::binary) << cells;
}

std::vector<std::string> StationFolder::options() const {
  return {"--climate", file("stations.csv").string(), "--climate-cells",
          file("cells.csv").string()};
}

void make_single_cell_folder(const fs::path& dir, const fs::path& parameters,
                             const fs::path& design, int record,
                             const std::array<fs::path, 3>& climate) {
  fs::copy_file(design, dir / "DESIGN.DAT", fs::copy_options::overwrite_existing);
  // Works on the copy, since it writes over the file it is given.
  keep_design_records(dir / "DESIGN.DAT", {record});
  // A climate file already in dir stays where it is, because copying a file onto itself is an
  // error. The folders are compared as written, so both paths must spell dir alike.
  for (const fs::path& f : climate)
    if (f.parent_path() != dir)
      fs::copy_file(f, dir / f.filename(), fs::copy_options::overwrite_existing);
  std::istringstream in(read_bytes(parameters));
  std::string out, line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (n == 4) line = "DESIGN.DAT";
    out += (n <= 3 ? climate[static_cast<std::size_t>(n - 1)].filename().string() : line) + "\n";
  }
  std::ofstream(dir / "OUTPARAM.DAT", std::ios::binary) << out;
}

void make_single_station_folder(const fs::path& dir, int record, const DerivedStation& s) {
  // Written straight into dir, so the call below finds the three files in place and copies none.
  const auto names = write_derived_station(dir, s);
  make_single_cell_folder(dir, example_dir() / "OUTPARAM.DAT", example_dir() / "DESIGN.DAT", record,
                          {dir / names[0], dir / names[1], dir / names[2]});
}

void expect_cell_of_run(const fs::path& run, const fs::path& single) {
  for (const std::string& f : kRunOutputs) {
    const std::string alone = read_bytes(single / f);
    // An empty text is found in any other, so the search below would prove nothing for it. The two
    // main reports must therefore have content; the other outputs may be empty.
    EXPECT_FALSE(alone.empty() && (f == "REPORT.OUT" || f == "ANNUAL.OUT")) << f;
    // The bytes must occur in one unbroken piece, wherever in the larger output the cell stands.
    EXPECT_NE(read_bytes(run / f).find(alone), std::string::npos)
        << f << " of the run of the cell alone (" << single << ") is not part of the run's";
  }
}

}  // namespace lysim::testing
