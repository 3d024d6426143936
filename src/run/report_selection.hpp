#pragma once
// Which cells write the detailed report: all (the default), none, or a list
// of cell numbers and ranges ("1,17,200-210", the cells' places in the run,
// counted from 1). The grid series and annual totals files always hold
// every cell.
#include <string>

#include "input/record_selection.hpp"

namespace lysim {

class ReportSelection {
 public:
  ReportSelection() = default;  // all cells

  // "all", "none" or a list; throws std::invalid_argument saying what is
  // wrong.
  static ReportSelection parse(const std::string& text);

  bool wanted(int cell) const { return kind_ == Kind::list ? list_.contains(cell) : all(); }
  bool all() const { return kind_ == Kind::all; }
  // Cells of 1..cell_count that write the report.
  long long count(int cell_count) const;
  // The highest cell listed; 0 for all and none.
  int last_listed() const { return list_.last(); }
  // "all", "none", or the list sorted with overlapping and adjacent ranges
  // joined: the same text for the same cells.
  std::string text() const;

 private:
  enum class Kind { all, none, list };
  Kind kind_ = Kind::all;
  NumberRanges list_;
};

}  // namespace lysim
