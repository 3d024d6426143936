#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace lysim {

// Bad input or an I/O failure. The message names the file, the line, the
// columns or field, what was expected and what was found. Ends the run with
// exit status 1.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Problems of an input listed together, so that all are mended at once:
// the first 100 and how many more, thrown as one InputError under a title
// ("parameters table p.csv:").
class ProblemList {
 public:
  explicit ProblemList(std::string title) : title_(std::move(title)) {}
  void add(std::string m) {
    if (list_.size() < kMaxListed)
      list_.push_back(std::move(m));
    else
      ++unlisted_;
  }
  bool empty() const { return list_.empty(); }
  void throw_if_any() const {
    if (list_.empty()) return;
    std::string msg = title_;
    for (const std::string& m : list_) msg += "\n  " + m;
    if (unlisted_ > 0) msg += "\n  (" + std::to_string(unlisted_) + " more problems not listed)";
    throw InputError(msg);
  }

 private:
  static constexpr std::size_t kMaxListed = 100;
  std::string title_;
  std::vector<std::string> list_;
  std::size_t unlisted_ = 0;
};

}  // namespace lysim
