/*
 * Collects the files a run left in its folder as bytes and compares two such collections. The set
 * from names_in tells files_written which names to leave out, and with_folder_as_dir makes
 * messages from different folders comparable.
 */
#include "support/run_bytes.hpp"

#include <gtest/gtest.h>

#include <utility>

#include "support/case_files.hpp"

namespace lysim::testing {

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

std::map<std::string, std::string> files_written(const fs::path& dir,
                                                 const std::set<std::string>& inputs) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // Chosen by name alone: an input that the run rewrote is left out too.
    if (!inputs.count(name)) files[name] = read_bytes(e.path());
  }
  return files;
}

std::string with_folder_as_dir(std::string message, const std::string& dir) {
  // Each search starts again at the front, so dir must be neither empty nor a part of "DIR", or
  // the loop would not end.
  for (auto at = message.find(dir); at != std::string::npos; at = message.find(dir))
    message.replace(at, dir.size(), "DIR");
  return message;
}

void expect_same_run(const RunBytes& got, const RunBytes& want, const std::string& what) {
  // Compared inside EXPECT_TRUE so that a failure does not print both texts whole.
  EXPECT_TRUE(got.console == want.console) << what << ": console differs";
  // Equal counts, with each wanted name found below, also rule out extra files in got.
  EXPECT_EQ(got.files.size(), want.files.size()) << what;
  for (const auto& [name, bytes] : want.files) {
    auto it = got.files.find(name);
    // A missing file ends this function here, since the iterator could not be read; the later
    // comparisons are then not made.
    ASSERT_NE(it, got.files.end()) << what << ": " << name << " not written";
    EXPECT_TRUE(it->second == bytes) << what << ": " << name << " differs";
  }
  EXPECT_EQ(got.error, want.error) << what;
  EXPECT_EQ(got.progress, want.progress) << what;
  const BalanceWatch &a = got.watch, &b = want.watch;
  EXPECT_EQ(a.cell_years, b.cell_years) << what;
  for (const auto& [x, y] : {std::pair{a.reported, b.reported}, std::pair{a.warm_up, b.warm_up}}) {
    EXPECT_EQ(x.ratio, y.ratio) << what;
    EXPECT_EQ(x.balance, y.balance) << what;
    EXPECT_EQ(x.cell_number, y.cell_number) << what;
    EXPECT_EQ(x.year, y.year) << what;
    EXPECT_EQ(x.record, y.record) << what;
  }
}

}  // namespace lysim::testing
