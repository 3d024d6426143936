#pragma once
// Files of the tests: the case folders under tests/cases, the example, scratch
// folders, whole files as bytes.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lysim::testing {

namespace fs = std::filesystem;

inline fs::path cases_root() { return fs::path(LYSIM_SOURCE_DIR) / "tests" / "cases"; }
inline fs::path example_dir() { return fs::path(LYSIM_SOURCE_DIR) / "examples" / "seattle"; }

// The fourteen output files of the example's run parameter file, in the
// order the run opens them.
inline const std::vector<std::string> kRunOutputs = {"REPORT.OUT",
                                                     "ANNUAL.OUT",
                                                     "S01_PRECIPITATION.OUT",
                                                     "S02_RUNOFF.OUT",
                                                     "S03_EVAPOTRANSPIRATION.OUT",
                                                     "S04_DRAINAGE_1.OUT",
                                                     "S05_PERCOLATION_1.OUT",
                                                     "S06_DRAINAGE_2.OUT",
                                                     "S07_PERCOLATION_2.OUT",
                                                     "S08_DRAINAGE_3.OUT",
                                                     "S09_PERCOLATION_3.OUT",
                                                     "S10_SURFACE_EVAP.OUT",
                                                     "S11_TRANSPIRATION.OUT",
                                                     "S12_SUBSURFACE_EVAP.OUT"};

// Lines of the example's design file, without line ends.
std::vector<std::string> example_lines();

// The example's design file with `edit` applied to each record (its lines,
// without line ends; record numbers from 1), as a design file's text.
std::string edited_example_design(
    const std::function<void(int record, std::vector<std::string>& lines)>& edit);

// The first `count` of `lines`, each ended by a line feed.
std::string joined(const std::vector<std::string>& lines, std::size_t count);

// The records `chosen` (numbers from 1, in the order given) of the design
// file at `path` (records of 1 to 20 layers, six a line), written over it:
// a design file holding only them.
void keep_design_records(const fs::path& path, const std::vector<int>& chosen);

// Names of the case folders, sorted.
std::vector<std::string> case_names();

std::string read_bytes(const fs::path& p);

// A fresh scratch folder of its own, removed when the object goes; in `base` if given
// (and an existing folder), else in the temporary folder.
class ScratchDir {
 public:
  explicit ScratchDir(const fs::path& base = {});
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }
  // The path of file `name` in the folder.
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // Writes `text` to file `name` (bytes as given); returns its path.
  std::string write(const std::string& name, const std::string& text) const;

 private:
  fs::path path_;
};

// Copies the input files of a case (everything but expected/, answers and
// README.md) or of an example folder into `to`.
void copy_inputs(const fs::path& from, const fs::path& to);

// Replaces line n (1-based) of the run parameter file OUTPARAM.DAT in `dir`.
void set_parameter_line(const fs::path& dir, int n, const std::string& text);

// A scratch copy of the example's input files.
class ExampleCopy : public ScratchDir {
 public:
  ExampleCopy() { copy_inputs(example_dir(), path()); }
  std::string dir() const { return path().string(); }
  // Replaces line n (1-based) of its OUTPARAM.DAT.
  void set_line(int n, const std::string& text) const { set_parameter_line(path(), n, text); }
};

// The cell count the case answers at the console (second line of `answers`).
int answered_cell_count(const fs::path& case_dir);

}  // namespace lysim::testing
