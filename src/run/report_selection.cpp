/*
 * Turns the text that picks cells into a kind and, for a list, into sorted ranges, then answers
 * questions about single cells and totals from them. parse is where the ranges are built; wanted,
 * count and text only read them. Since parse joins ranges that touch or overlap, wanted can look
 * at one range and count can add lengths without counting a cell twice. A number past the last
 * cell of the run is accepted, as parse does not know the run's size.
 */
#include "run/report_selection.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace lysim {
namespace {

[[noreturn]] void bad(const std::string& text, const std::string& why) {
  throw std::invalid_argument(
      "expected all, none or cell numbers and ranges such as "
      "1,17,200-210; " +
      why + " in '" + text + "'");
}

int cell_number(const std::string& text, const std::string& item) {
  int n = 0;
  const char* end = item.data() + item.size();
  const auto [ptr, ec] = std::from_chars(item.data(), end, n);
  // from_chars stops at the first character that does not fit, so ptr != end rejects '12x'; a
  // number too large for int sets ec.
  if (item.empty() || ec != std::errc() || ptr != end || n < 1)
    bad(text, "'" + item + "' is not a cell number (1 or more)");
  return n;
}

}  // namespace

ReportSelection ReportSelection::parse(const std::string& text) {
  ReportSelection s;
  if (text == "all") return s;
  s.kind_ = Kind::none;
  if (text == "none") return s;
  s.kind_ = Kind::list;
  std::size_t at = 0;
  // With <=, a text that is empty or ends in a comma yields a last empty item, which cell_number
  // rejects. For "1,5" at goes 0, 2, 4 and the loop ends.
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, comma - at);
    const std::size_t dash = item.find('-');
    int first = 0, last = 0;
    if (dash == std::string::npos) {
      first = last = cell_number(text, item);
    } else {
      first = cell_number(text, item.substr(0, dash));
      last = cell_number(text, item.substr(dash + 1));
      if (last < first) bad(text, "the range '" + item + "' runs backwards");
    }
    s.ranges_.emplace_back(first, last);
    at = comma + 1;
  }
  std::sort(s.ranges_.begin(), s.ranges_.end());
  std::vector<std::pair<int, int>> joined;
  for (const auto& r : s.ranges_) {
    // The + 1 joins neighbours: 1-3 and 4-6 become 1-6. The max keeps 1-9 whole when 2-3 follows.
    if (!joined.empty() && r.first <= joined.back().second + 1)
      joined.back().second = std::max(joined.back().second, r.second);
    else
      joined.push_back(r);
  }
  s.ranges_ = std::move(joined);
  return s;
}

bool ReportSelection::wanted(int cell) const {
  if (kind_ != Kind::list) return kind_ == Kind::all;
  // The last range starting at or before the cell.
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), cell,
                             [](int c, const std::pair<int, int>& r) { return c < r.first; });
  // At begin() every range starts after the cell.
  return it != ranges_.begin() && cell <= std::prev(it)->second;
}

long long ReportSelection::count(int cell_count) const {
  if (kind_ != Kind::list) return kind_ == Kind::all ? std::max(cell_count, 0) : 0;
  long long n = 0;
  // A range crossing the end is cut: 8-12 adds 3 when there are 10 cells.
  for (const auto& [first, last] : ranges_)
    if (first <= cell_count) n += std::min(last, cell_count) - first + 1;
  return n;
}

std::string ReportSelection::text() const {
  if (kind_ == Kind::all) return "all";
  if (kind_ == Kind::none) return "none";
  std::string t;
  for (const auto& [first, last] : ranges_) {
    if (!t.empty()) t += ',';
    t += std::to_string(first);
    if (last > first) t += "-" + std::to_string(last);
  }
  return t;
}

}  // namespace lysim
