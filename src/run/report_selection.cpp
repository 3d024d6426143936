/*
 * Reads and writes the choice of reported cells: parsing sets one of three kinds, and counting and
 * text consult the number ranges only for a list.
 */
#include "run/report_selection.hpp"

#include <algorithm>
#include <stdexcept>

namespace lysim {

ReportSelection ReportSelection::parse(const std::string& text) {
  ReportSelection s;
  // A default-constructed selection already means all cells, so it is returned untouched.
  if (text == "all") return s;
  s.kind_ = Kind::none;
  if (text == "none") return s;
  s.kind_ = Kind::list;
  try {
    s.list_ = NumberRanges::parse(text, "cell number");
  } catch (const std::invalid_argument& e) {
    throw std::invalid_argument(
        "expected all, none or cell numbers and ranges such as 1,17,200-210; " +
        std::string(e.what()) + " in '" + text + "'");
  }
  return s;
}

long long ReportSelection::count(int cell_count) const {
  // A negative cell_count counts as 0 cells.
  if (kind_ != Kind::list) return kind_ == Kind::all ? std::max(cell_count, 0) : 0;
  return list_.count_to(cell_count);
}

std::string ReportSelection::text() const {
  if (kind_ == Kind::all) return "all";
  if (kind_ == Kind::none) return "none";
  return list_.text();
}

}  // namespace lysim
