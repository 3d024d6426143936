#pragma once
// Helpers of the end-to-end tests: the case folders under tests/cases, a
// scratch copy of a run folder, whole files as bytes.
#include <filesystem>
#include <string>
#include <vector>

namespace lysim::testing {

namespace fs = std::filesystem;

inline fs::path cases_root() { return fs::path(LYSIM_SOURCE_DIR) / "tests" / "cases"; }
inline fs::path example_dir() { return fs::path(LYSIM_SOURCE_DIR) / "examples" / "seattle"; }

// Names of the case folders, sorted.
std::vector<std::string> case_names();

std::string read_bytes(const fs::path& p);

// A fresh scratch folder, removed when the object goes; in `base` if given
// (and an existing folder), else in the temporary folder.
class ScratchDir {
 public:
  explicit ScratchDir(const fs::path& base = {});
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Copies the input files of a case (everything but expected/, answers and
// README.md) or of an example folder into `to`.
void copy_inputs(const fs::path& from, const fs::path& to);

// The cell count the case answers at the console (second line of `answers`).
int answered_cell_count(const fs::path& case_dir);

}  // namespace lysim::testing
