#pragma once
// Records of the soil and design file chosen by number (`--cells
// 1,17,200-210`), and the file's lines of those records alone: to the
// readers of the design file (the checks before the run, the map grid, the
// run itself) the selection is a design file that holds only them, read
// with the file's own name and line numbers.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "layout/layout.hpp"

namespace lysim {

// Whole numbers of 1 or more listed as numbers and ranges, "1,17,200-210",
// kept sorted with overlapping and adjacent ranges joined.
class NumberRanges {
 public:
  NumberRanges() = default;  // no number

  // Reads a list of numbers and ranges; throws std::invalid_argument saying
  // what is wrong ("'x' is not a <noun> (1 or more)", "the range '9-3' runs
  // backwards").
  static NumberRanges parse(const std::string& text, const std::string& noun);

  bool contains(int n) const;
  long long count() const { return before_.empty() ? 0 : before_.back() + size_of(ranges_.back()); }
  long long count_to(int last) const;  // the numbers listed of 1..last
  int last() const { return ranges_.empty() ? 0 : ranges_.back().second; }
  // The numbers listed are exactly 1..last().
  bool from_one() const { return ranges_.size() == 1 && ranges_.front().first == 1; }
  // The place-th number listed (from 1; place at most count()).
  int at(long long place) const;
  // The first number listed above n; 0 when there is none.
  int next_after(int n) const;
  // The list, sorted and joined: the same text for the same numbers.
  std::string text() const;

 private:
  static long long size_of(const std::pair<int, int>& r) {
    return static_cast<long long>(r.second) - r.first + 1;
  }
  std::vector<std::pair<int, int>> ranges_;  // first, last; sorted, apart
  std::vector<long long> before_;            // numbers listed in the ranges before each
};

// The lines of the chosen records of a design file, in file order, as
// `file` reads them: each record the first line and as many continuation
// lines as its layer count gives (six layers a line; a count that cannot be
// read, or outside 1 to 20, gives the first line only, as the run reads
// it). The records between them are passed over by their layer counts; one
// whose count cannot be read stops the reading with an InputError naming
// it, since the records after it cannot be found. A chosen record that the
// file does not hold throws InputError when the file ends before it.
class SelectedRecords final : public layout::LineSource {
 public:
  SelectedRecords(layout::LineSource& file, NumberRanges chosen);
  // Owns the file.
  SelectedRecords(std::unique_ptr<layout::LineSource> file, NumberRanges chosen);

  std::string_view next(std::string_view what = {}) override;
  // Passes over the records up to the next chosen one; true when the
  // chosen records are all read.
  bool at_end() override;
  int line_number() const override { return served_; }
  const std::string& name() const override { return file_.name(); }

  // The file was placed at the first line of chosen record `record`, after
  // line `line_before` (a reader that seeks in the file).
  void placed_at(int record, int line_before);
  // The number in the file of the record read last.
  int record() const { return record_; }

 private:
  void pass_over_record();

  std::unique_ptr<layout::LineSource> owned_;
  layout::LineSource& file_;
  NumberRanges chosen_;
  int record_ = 0;      // records of the file begun so far
  int lines_left_ = 0;  // lines of the record being read still to come
  int served_ = 0;      // number of the last line served
};

// The soil and design file at `path`, streamed: all its records, or with
// `chosen`, those records only. A missing file throws InputError naming it.
std::unique_ptr<layout::LineSource> open_design_records(const std::string& path,
                                                        const NumberRanges* chosen = nullptr);

}  // namespace lysim
