#pragma once
// What a grid run leaves, for the tests that compare runs of the same
// inputs done in different ways (serially, on threads, over MPI processes):
// they must leave the same bytes, progress and water budget watch.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver/cell.hpp"

namespace lysim::testing {

struct RunBytes {
  std::string console;
  std::map<std::string, std::string> files;  // every file the run wrote, by name
  std::string error;          // message of the error the run ended with, if any (its folder as DIR)
  std::vector<int> progress;  // the cells done at each progress call
  BalanceWatch watch;
};

// The names of the files in `dir`.
std::set<std::string> names_in(const std::filesystem::path& dir);

// The files in `dir` but those named in `inputs`, by name.
std::map<std::string, std::string> files_written(const std::filesystem::path& dir,
                                                 const std::set<std::string>& inputs);

// `message` with every `dir` in it written DIR (a scratch folder differs from
// run to run).
std::string with_folder_as_dir(std::string message, const std::string& dir);

// `got` is `want` in every part: console, each file, error, progress calls
// and the watch (its worst years and its cell-years). `what` names the run.
void expect_same_run(const RunBytes& got, const RunBytes& want, const std::string& what);

}  // namespace lysim::testing
