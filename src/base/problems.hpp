#pragma once
// Problems of the inputs, gathered so that one message lists them all.
#include <cstddef>
#include <string>
#include <vector>

namespace lysim {

class Problems {
 public:
  explicit Problems(std::size_t listed = 100) : listed_(listed) {}
  void add(std::string m) {
    if (items_.size() < listed_) items_.push_back(std::move(m));
    ++count_;
  }
  bool empty() const { return count_ == 0; }
  std::size_t count() const { return count_; }
  // "heading: N problems:" and one line each, or the problem alone after
  // the heading when there is one.
  std::string text(const std::string& heading) const {
    if (count_ == 1) return heading + ": " + items_.front();
    std::string m = heading + ": " + std::to_string(count_) + " problems:";
    for (const std::string& i : items_) m += "\n  " + i;
    if (count_ > items_.size()) m += "\n  and " + std::to_string(count_ - items_.size()) + " more";
    return m;
  }

 private:
  std::size_t listed_;
  std::size_t count_ = 0;
  std::vector<std::string> items_;
};

}  // namespace lysim
