// Lists of record numbers, and the chosen records' lines of a design file.
#include "input/record_selection.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>

#include "base/errors.hpp"
#include "input/design_fields.hpp"

namespace lysim {
namespace {

// Turns a list such as "3,1,5-9" into sorted, joined ranges, and serves from a design file the
// lines of the records those ranges hold. at_end() moves the file forward over the records not
// chosen, each passed by its layer count, and next() then serves the chosen record line by line.
// Both go by the number of records begun and the lines still to come, so records are reached in
// file order unless placed_at() resets that state. An item is taken only when its whole text is a
// number of 1 or more that fits an int.
int listed_number(const std::string& item, const std::string& noun) {
  int n = 0;
  const char* end = item.data() + item.size();
  const auto [ptr, ec] = std::from_chars(item.data(), end, n);
  if (item.empty() || ec != std::errc() || ptr != end || n < 1)
    throw std::invalid_argument("'" + item + "' is not a " + noun + " (1 or more)");
  return n;
}

// The layer count of a record's first line (columns 111-120), when it can be
// read: the record's lines follow from it.
bool read_layer_count(std::string_view line, int& layers) {
  // The format skips the columns before the count: column 111 gives (110X,I10). Being static, it
  // is built once for all records.
  static const layout::Layout count{
      "(" + std::to_string(design::kCellFields[design::kLayerCountField].column - 1) + "X,I10)"};
  try {
    const std::array<layout::Target, 1> t{{layers}};
    count.read_line(line, t);
    return true;
  } catch (const InputError&) {
    return false;
  }
}

}  // namespace

NumberRanges NumberRanges::parse(const std::string& text, const std::string& noun) {
  NumberRanges s;
  std::size_t at = 0;
  // With <= an empty text or a trailing comma still gives an empty item, which listed_number()
  // refuses; with < the list "1," would pass.
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, comma - at);
    const std::size_t dash = item.find('-');
    int first = 0, last = 0;
    if (dash == std::string::npos) {
      first = last = listed_number(item, noun);
    } else {
      first = listed_number(item.substr(0, dash), noun);
      last = listed_number(item.substr(dash + 1), noun);
      if (last < first) throw std::invalid_argument("the range '" + item + "' runs backwards");
    }
    s.ranges_.emplace_back(first, last);
    at = comma + 1;
  }
  std::sort(s.ranges_.begin(), s.ranges_.end());
  std::vector<std::pair<int, int>> joined;
  for (const auto& r : s.ranges_) {
    // The sum is taken as long long because a range may end at the largest int. 1-3 and 4-6 become
    // 1-6, while 1-3 and 5 stay apart.
    if (!joined.empty() && r.first <= joined.back().second + 1LL)
      joined.back().second = std::max(joined.back().second, r.second);
    else
      joined.push_back(r);
  }
  s.ranges_ = std::move(joined);
  // Running totals for at(): the ranges 1-3 and 10-12 give 0 and 3.
  long long before = 0;
  for (const auto& r : s.ranges_) {
    s.before_.push_back(before);
    before += size_of(r);
  }
  return s;
}

bool NumberRanges::contains(int n) const {
  // The last range starting at or before n.
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), n,
                             [](int c, const std::pair<int, int>& r) { return c < r.first; });
  // The ranges are sorted and apart, so no other one can hold n.
  return it != ranges_.begin() && n <= std::prev(it)->second;
}

long long NumberRanges::count_to(int last) const {
  long long n = 0;
  for (const auto& [first, end] : ranges_)
    if (first <= last) n += std::min(end, last) - first + 1;
  return n;
}

int NumberRanges::at(long long place) const {
  if (place < 1 || place > count()) throw std::out_of_range("NumberRanges::at: no such place");
  // The last range with fewer numbers before it than `place`.
  const auto k = std::upper_bound(before_.begin(), before_.end(), place - 1) - before_.begin() - 1;
  // With 1-3 and 10-12, place 5 falls in the second range: 10 + (5 - 1 - 3) = 11.
  const std::size_t i = static_cast<std::size_t>(k);
  return static_cast<int>(ranges_[i].first + (place - 1 - before_[i]));
}

int NumberRanges::next_after(int n) const {
  // The first range that ends above n.
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), n,
                             [](int c, const std::pair<int, int>& r) { return c < r.second; });
  if (it == ranges_.end()) return 0;
  // Below the range its first number is next, inside it n + 1: with 1-3 and 10-12, 3 gives 10 and
  // 10 gives 11.
  return std::max(it->first, n + 1);
}

std::string NumberRanges::text() const {
  std::string t;
  for (const auto& [first, last] : ranges_) {
    if (!t.empty()) t += ',';
    t += std::to_string(first);
    if (last > first) t += "-" + std::to_string(last);
  }
  return t;
}

SelectedRecords::SelectedRecords(layout::LineSource& file, NumberRanges chosen)
    : file_(file), chosen_(std::move(chosen)), served_(file.line_number()) {}

// file_ can refer to *owned_ because owned_ is declared, and so initialized, before it.
SelectedRecords::SelectedRecords(std::unique_ptr<layout::LineSource> file, NumberRanges chosen)
    : owned_(std::move(file)),
      file_(*owned_),
      chosen_(std::move(chosen)),
      served_(file_.line_number()) {}

void SelectedRecords::pass_over_record() {
  const std::string_view first = file_.next();
  ++record_;
  int layers = 0;
  if (!read_layer_count(first, layers) || layers < 1 || layers > kMaxLayers) {
    const design::Field& f = design::kCellFields[design::kLayerCountField];
    const std::size_t from = static_cast<std::size_t>(f.column - 1);
    // A line that ends before the field gives an empty text here, where substr() would throw.
    std::string found(from < first.size() ? first.substr(from, 10) : std::string_view());
    found.erase(0, found.find_first_not_of(' '));
    found.erase(found.find_last_not_of(' ') + 1);
    throw InputError(name() + ":" + std::to_string(file_.line_number()) + ": record " +
                     std::to_string(record_) + ", " + f.name + " (columns " +
                     std::to_string(f.column) + "-" + std::to_string(f.column + 9) +
                     "): expected 1 to " + std::to_string(kMaxLayers) + ", found '" + found +
                     "'; the records chosen after it cannot be found");
  }
  for (int extra = design::record_lines(layers) - 1; extra > 0; --extra) file_.next();
}

bool SelectedRecords::at_end() {
  // Inside a record only the file's own end counts, so a record cut short is seen as ended.
  if (lines_left_ > 0) return file_.at_end();
  const int wanted = chosen_.next_after(record_);
  if (wanted == 0) return true;
  for (;;) {
    if (file_.at_end())
      throw InputError(name() + ": the file ends at line " + std::to_string(file_.line_number()) +
                       " after " + std::to_string(record_) + " records; --cells asks for record " +
                       std::to_string(chosen_.last()));
    if (record_ + 1 == wanted) return false;
    pass_over_record();
  }
}

std::string_view SelectedRecords::next(std::string_view what) {
  if (lines_left_ == 0) {
    // The call also does the moving: it leaves the file at the first line of the next chosen
    // record, so a caller need not call at_end() first.
    if (at_end()) {
      // Past the last chosen record: as a file that ends there.
      std::string m = name() + ":" + std::to_string(served_ + 1) + ": ";
      if (!what.empty()) m += std::string(what) + ": ";
      throw InputError(m + "expected a line, found the end of the file");
    }
    const std::string_view line = file_.next(what);
    ++record_;
    int layers = 0;
    lines_left_ = read_layer_count(line, layers) ? design::record_lines(layers) - 1 : 0;
    // Kept apart from the file's own line number, which runs ahead when at_end() passes over
    // records; line_number() must go on naming the line served last.
    served_ = file_.line_number();
    return line;
  }
  const std::string_view line = file_.next(what);
  --lines_left_;
  served_ = file_.line_number();
  return line;
}

void SelectedRecords::placed_at(int record, int line_before) {
  // next() adds 1 when it reads the first line: placed at record 17 this is 16, and at_end() then
  // finds 17 next without passing over anything.
  record_ = record - 1;
  lines_left_ = 0;
  served_ = line_before;
}

std::unique_ptr<layout::LineSource> open_design_records(const std::string& path,
                                                        const NumberRanges* chosen) {
  auto file = std::make_unique<layout::FileLines>(path, "soil and design file");
  if (chosen == nullptr) return file;
  // The ranges are copied, so `chosen` need only last for this call.
  return std::make_unique<SelectedRecords>(std::move(file), *chosen);
}

}  // namespace lysim
