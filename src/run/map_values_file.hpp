#pragma once
// The map values of the cells written so far, kept on the disk while a run
// with maps is under way, so that a stopped run, once resumed, writes maps
// of every cell. One record a cell, in cell order, all of one size: the
// cell's place in the run, its climate years, the six quantities of every
// reported year, their means and deviations, the monthly series totals,
// what the cell is (number, subprofiles, liner, bottom layer) and, with
// --maps-monthly, the five quantities of every month, as 4-byte numbers in the byte order of the
// machine (a header says which). The journal records the file's length and a hash of its bytes up
// to there, as it records the outputs' lengths; a resumed run checks both, cuts the file back and
// reads it into the maps. It is removed when the run ends normally, like the journal.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "output/cell_output.hpp"
#include "state/simulation_state.hpp"

namespace lysim {

// The file's extent at a journal update: its length and the hash of its
// bytes up to there. Length 0: the file was not yet begun.
struct MapValuesMark {
  std::uint64_t length = 0;
  std::uint64_t hash = 0;
};

class MapValuesFile {
 public:
  // The file's path in the run folder `dir`.
  static std::string path(const std::string& dir);

  // A new file for cells of `years` reported years (with the monthly
  // values of every year when `monthly`), replacing any file of an earlier
  // run. Throws InputError when it cannot be written.
  static std::unique_ptr<MapValuesFile> create(const std::string& dir, int years, bool monthly);

  // The file of a stopped run with `cells` cells complete, as the journal
  // found it (`mark`): checks that it holds those cells' records with the
  // journal's bytes (else InputError naming the file and what is wrong: a
  // file of an earlier lysim, or kept with or without the monthly values
  // when the resume asks otherwise, is refused),
  // cuts away what lies beyond, hands every record to `each` (cell number
  // in the run, values) in cell order and opens the file to go on.
  static std::unique_ptr<MapValuesFile> resume(
      const std::string& dir, int years, bool monthly, const MapValuesMark& mark, int cells,
      const std::function<void(int cell, const CellMapValues& v)>& each);

  // The file's length once it holds `cells` cells of `years` reported years.
  static std::uint64_t length(int years, bool monthly, int cells);

  // Removes the file of a run that ended normally (or of an earlier run).
  static void remove(const std::string& dir);

  ~MapValuesFile();
  MapValuesFile(const MapValuesFile&) = delete;
  MapValuesFile& operator=(const MapValuesFile&) = delete;

  // Appends cell `cell`'s record (cell must follow the last one appended).
  void append(int cell, const CellMapValues& v);

  // Writes what is buffered and puts the file on the disk; returns its
  // extent for the journal. Throws InputError when it cannot.
  MapValuesMark sync();

 private:
  MapValuesFile(std::string path, int fd, int years, bool monthly, int cells, MapValuesMark mark);
  void write_buffer();

  std::string path_;
  int fd_;
  int years_;
  bool monthly_;
  int cells_;           // records in the file and the buffer
  MapValuesMark mark_;  // of the bytes in the file and the buffer
  std::vector<char> buffer_;
};

}  // namespace lysim
