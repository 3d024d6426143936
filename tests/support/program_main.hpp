#pragma once
// A program's main function called in the test process with its command
// line (lysim-stats, lysim-ensemble), and the CSV files they write.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lysim::testing {

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

using ProgramMain = int (*)(int argc, const char* const* argv, std::ostream& out,
                            std::ostream& err);

// `main` with argv[0] `name` and then `args`.
inline ProgramRun run_main(ProgramMain main, const std::string& name,
                           std::vector<std::string> args) {
  args.insert(args.begin(), name);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  ProgramRun r;
  r.status = main(static_cast<int>(argv.size()), argv.data(), out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// The rows of a CSV file without quoted cells, split at the commas (a line
// ending in a comma ends in an empty cell).
inline std::vector<std::vector<std::string>> read_csv_rows(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    for (std::string c; std::getline(s, c, ',');) cells.push_back(c);
    if (!line.empty() && line.back() == ',') cells.push_back("");
    rows.push_back(cells);
  }
  return rows;
}

}  // namespace lysim::testing
