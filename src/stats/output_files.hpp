#pragma once
// Files that lysim-stats writes: each goes to a temporary file beside it and
// is renamed into place once complete, so that a failure never leaves a
// file cut short under its own name; numbers in the shortest text that
// reads back as the value.
#include <cstdio>
#include <string>

namespace lysim::stats {

inline constexpr double kCellArea = 250.0 * 250.0;  // m2

// `v` with up to 9 significant digits (every digit a float value carries):
// 1226, 0.000123456789, 1.5e-09.
std::string number_text(double v);
// A CSV cell: quoted when it holds a comma, a quote or a line end.
std::string csv_text(const std::string& s);

class OutputFile {
 public:
  // Throws InputError when the file cannot be created.
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(const std::string& text);
  void line(const std::string& text) { write(text + "\n"); }
  // Writes the rest, closes and renames the file into place (InputError on
  // a failure, naming the file).
  void close();
  const std::string& path() const { return path_; }

 private:
  [[noreturn]] void fail(const char* what);
  std::string path_, temp_;
  std::FILE* file_ = nullptr;
};
using CsvWriter = OutputFile;

// A NetCDF-4 file written under a temporary name beside `path`, renamed
// into place by close(); a failure (check of a library call's status)
// removes the temporary file and throws InputError naming `path`.
class NetcdfOutput {
 public:
  explicit NetcdfOutput(std::string path);
  ~NetcdfOutput();
  NetcdfOutput(const NetcdfOutput&) = delete;
  NetcdfOutput& operator=(const NetcdfOutput&) = delete;
  int id() const { return nc_; }
  void check(int status);
  void close();

 private:
  std::string path_, temp_;
  int nc_ = -1;
};

// Makes folder `dir` (and its parents) when missing; InputError otherwise.
void make_folder(const std::string& dir);

}  // namespace lysim::stats
